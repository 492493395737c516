// What every fuzz target shares: the libFuzzer entry point, and the input
// handed to the readers as a file, since they all read from paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A scratch folder made once per process and removed at its exit.
const std::string& scratchFolder();

// Writes the bytes to path (replacing it); false when that fails.
bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
