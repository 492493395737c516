// The caller's 1-bit page as a BMP file in the work folder, loaded into the
// engine as the page to recognise.
#pragma once

#include <cstdint>
#include <string>

namespace tessoran {

// Writes the page (rows of 16-bit aligned bytes, bit 1 black, top row
// first) as a bottom-up 1-bit BMP at path, readable by the user only.
// False when the file cannot be created or written.
bool writePageBmp(const std::string& path, const std::uint8_t* bits, int width, int height, int dpi);
// Bytes of a row of the caller's page and of the file.
int sourceRowBytes(int width);
int fileRowBytes(int width);

// 0 when the page was written and loaded, -2 for a size the engine
// refuses, -1 otherwise.
int loadPageImage(const std::uint8_t* bits, int width, int height, int dpi);
// Frees the engine's page and removes the page image file.
void releasePageImage();

}  // namespace tessoran
