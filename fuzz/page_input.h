// Pages handed to the layout library as the program hands it a page bitmap:
// for the fuzz targets, and for the tests of hostile call sequences.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

namespace fuzz {

// A white 1-bit 300-dpi image of width x height; false when it cannot be made.
bool makeBilevelPage(int width, int height, CPICT_INFO& image);

// Sets the image as the library's page with SetLayoutImageEx of the given
// type (binarisation 1, resolution measured). Returns its result, or -111
// when the page bitmap cannot be made.
int setPage(const CPICT_INFO& image, int type);

// A page of width x height whose rows repeat the bytes (white when there are
// none), set as above.
int setPage(int width, int height, const std::uint8_t* bits, std::size_t size, int type);

}  // namespace fuzz
