#include "output/cell_backgrounds.h"

#include <algorithm>
#include <vector>

#include "document/table_file.h"  // for kWhiteCellColour
#include "idrava_file.h"          // for LoadImageFileProc

namespace varnel::document {

namespace {

// Colours are counted in bins of 3 bits per channel: scanner noise and JPEG
// artefacts of one printed tint stay in one bin.
constexpr int kBinShift = 5;
constexpr int kBinsPerChannel = 1 << (8 - kBinShift);
// Share of the rectangle's width and height left out on each side, so that
// the cell's ruled lines and a neighbour's tint do not count.
constexpr int kInsetPercent = 15;
// At most this many pixels are looked at per row and column of a rectangle
// (a large cell is sampled on a coarser raster).
constexpr int kSamplesPerSide = 64;

struct Rgb {
    int red, green, blue;
};

Rgb pixelAt(const CPICT_INFO& p, int x, int y) {
    const std::uint8_t* row = p.bits + static_cast<std::ptrdiff_t>(y) * p.bytesPerRow;
    if (p.bitsPerPixel == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    int index = row[x];
    if (p.bitsPerPixel == 4) index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    if (p.paletteCount == 0 || index >= p.paletteCount) return {index, index, index};
    const std::uint16_t* entry = p.palette + 3 * index;
    return {entry[0] >> 8, entry[1] >> 8, entry[2] >> 8};
}

}  // namespace

bool CellBackgroundSampler::Load(const std::string& imagePath) {
    std::string path = imagePath;
    image_.fileName = path.data();
    const int loaded = LoadImageFileProc(&image_, 0, 0);
    image_.fileName = nullptr;
    if (loaded <= 0 || image_.bits == nullptr) return false;
    const bool colour = image_.bitsPerPixel == 24 || (image_.bitsPerPixel >= 4 && image_.paletteCount > 0);
    return colour;
}

std::int32_t CellBackgroundSampler::Sample(const TextRect& rect) const {
    const int insetX = (rect.right - rect.left) * kInsetPercent / 100;
    const int insetY = (rect.bottom - rect.top) * kInsetPercent / 100;
    const int left = std::max(0, rect.left + insetX), top = std::max(0, rect.top + insetY);
    const int right = std::min(image_.width, rect.right - insetX), bottom = std::min(image_.height, rect.bottom - insetY);
    if (image_.bits == nullptr || right <= left || bottom <= top) return kWhiteCellColour;
    const int stepX = std::max(1, (right - left) / kSamplesPerSide), stepY = std::max(1, (bottom - top) / kSamplesPerSide);
    struct Bin {
        int count = 0;
        long long red = 0, green = 0, blue = 0;
    };
    std::vector<Bin> bins(kBinsPerChannel * kBinsPerChannel * kBinsPerChannel);
    for (int y = top; y < bottom; y += stepY)
        for (int x = left; x < right; x += stepX) {
            const Rgb c = pixelAt(image_, x, y);
            Bin& b = bins[static_cast<std::size_t>(((c.red >> kBinShift) * kBinsPerChannel + (c.green >> kBinShift)) *
                                                       kBinsPerChannel +
                                                   (c.blue >> kBinShift))];
            ++b.count;
            b.red += c.red, b.green += c.green, b.blue += c.blue;
        }
    const Bin& most = *std::max_element(bins.begin(), bins.end(), [](const Bin& a, const Bin& b) { return a.count < b.count; });
    if (most.count == 0) return kWhiteCellColour;
    const auto mean = [&most](long long sum) { return static_cast<std::int32_t>(sum / most.count); };
    return mean(most.blue) << 16 | mean(most.green) << 8 | mean(most.red);
}

}  // namespace varnel::document
