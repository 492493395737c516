// A 1-bit page made from fuzz bytes, handed to the layout library as the
// program hands it a page bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets a page of width x height whose rows repeat the bytes (white when there
// are none) with SetLayoutImageEx of the given type. Returns its result.
int setPage(int width, int height, const std::uint8_t* bits, std::size_t size, int type);

}  // namespace fuzz
