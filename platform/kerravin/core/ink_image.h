// A binary picture held one byte per pixel: the working form of a character
// box or a text line cut out of a 1-bit page image.
#pragma once

#include <cstdint>
#include <vector>

struct CPICT_INFO;

namespace engine {

// Rectangle in pixels, all four edges inclusive, as in the Recg record.
struct BoxRect {
    int left = 0, top = 0, right = -1, bottom = -1;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool isEmpty() const { return right < left || bottom < top; }
    BoxRect united(const BoxRect& other) const;
    bool operator==(const BoxRect&) const = default;
};

struct InkImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row; 1 = ink

    InkImage() = default;
    InkImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    bool ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
    void setInk(int x, int y) { pixels[static_cast<std::size_t>(y) * width + x] = 1; }
};

// True when the descriptor is a 1-bit image whose rows can be read.
bool isReadableBinaryImage(const CPICT_INFO* image);

// Copies box (clipped to the usable image) out of a 1-bit page image; the
// result's origin is the clipped box's top left corner, reported in origin.
// An empty result when nothing of the box lies inside the image.
InkImage cropInk(const CPICT_INFO& image, const BoxRect& box, BoxRect* clipped = nullptr);

// Smallest rectangle holding all ink of area (in image coordinates); empty
// when area holds no ink.
BoxRect inkBounds(const InkImage& image, const BoxRect& area);
BoxRect inkBounds(const InkImage& image);

}  // namespace engine
