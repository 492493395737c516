// Reading whole files and file heads into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idrava {

// Up to maxBytes from the start of the file; kIdravaCannotOpen when it cannot be opened.
int readFileHead(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// The whole file; kIdravaTooLarge beyond 2^31 bytes plus headers.
int readWholeFile(const char* path, std::vector<std::uint8_t>& out);

}  // namespace idrava
