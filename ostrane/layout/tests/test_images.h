// Small images for the binarisation tests: descriptors that own their bits
// and release them through the image library, and pages loaded with Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpict_info.h"

// A descriptor released with ClearCPictInfo when it goes out of scope.
struct OwnedImage {
    CPICT_INFO info{};
    OwnedImage();
    ~OwnedImage();
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    CPICT_INFO* operator->() { return &info; }
    CPICT_INFO* get() { return &info; }
};

// White 1-bit image with `bytesPerRow` bytes per row (width = 8 x that unless given).
void makeBinary(OwnedImage& image, int bytesPerRow, int height, int width = -1);
// 8-bit gray image, rows padded to a multiple of 4, filled with `value`.
void makeGray(OwnedImage& image, int width, int height, int value, int dpi = 300);

bool pixelOf(const CPICT_INFO& image, int x, int y);
// Black pixels within the width field.
int blackPixelCount(const CPICT_INFO& image);
void setPixelOf(CPICT_INFO& image, int x, int y, bool black = true);
std::uint8_t& grayAt(CPICT_INFO& image, int x, int y);

// Pixels drawn as text rows: '#' black, anything else white.
void drawRows(CPICT_INFO& image, const std::vector<std::string>& rows, int x0 = 0, int y0 = 0);
std::vector<std::string> rowsOf(const CPICT_INFO& image, int x0, int y0, int width, int height);

// A random 1-bit image; the padding bits are random too.
void makeRandomBinary(OwnedImage& image, int bytesPerRow, int height, unsigned seed, int blackPercent = 50);

// An image file (any format and depth the image library reads) as an 8-bit
// gray image, scaled smoothly by `scale`; false when it cannot be read.
bool loadGrayImage(OwnedImage& image, const std::string& path, double scale = 1.0);
// The same for a page of the shared data folder.
bool loadGrayPage(OwnedImage& image, const std::string& name, double scale = 1.0);
