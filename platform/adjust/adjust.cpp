#include "adjust.h"

#include <algorithm>
#include <cmath>

namespace adjust {

namespace {

// The full range of the brightness and contrast values.
constexpr double kValueRange = 1000.0;
constexpr double kMiddleLevel = 128.0;

bool usable(const CPICT_INFO& p, int plane) {
    return p.bits != nullptr && p.width > 0 && p.height > 0 && (p.bitsPerPixel == 8 || p.bitsPerPixel == 24) &&
           plane >= kAllPlanes && plane <= kBlue;
}

int luminance(int red, int green, int blue) {
    return static_cast<int>(std::lround(0.299 * red + 0.587 * green + 0.114 * blue));
}

// The value of a pixel in the plane, from its red, green and blue.
int planeValue(int plane, int red, int green, int blue) {
    switch (plane) {
    case kRed: return red;
    case kGreen: return green;
    case kBlue: return blue;
    default: return luminance(red, green, blue);
    }
}

std::uint8_t clampLevel(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

RemapTable tableOf(double (*f)(int, double), double amount) {
    RemapTable table{};
    for (int i = 0; i < 256; ++i) table[i] = clampLevel(f(i, amount));
    return table;
}

}  // namespace

bool computeHistogram(const CPICT_INFO& p, int plane, Histogram& counts) {
    if (!usable(p, plane)) return false;
    counts.fill(0);
    const bool palette = p.bitsPerPixel == 8 && p.palette != nullptr && p.paletteCount > 0;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < p.width; ++x) {
            if (p.bitsPerPixel == 24) {
                ++counts[planeValue(plane, row[3 * x + 2], row[3 * x + 1], row[3 * x])];
            } else if (palette) {
                const int i = std::min<int>(row[x], p.paletteCount - 1);
                ++counts[planeValue(plane, p.palette[3 * i] >> 8, p.palette[3 * i + 1] >> 8,
                                    p.palette[3 * i + 2] >> 8)];
            } else {
                ++counts[row[x]];
            }
        }
    }
    return true;
}

bool applyRemap(CPICT_INFO& p, int plane, const RemapTable& table) {
    if (!usable(p, plane)) return false;
    // Byte offsets of the plane's components in a pixel (blue, green, red).
    const bool red = plane == kAllPlanes || plane == kRed;
    const bool green = plane == kAllPlanes || plane == kGreen;
    const bool blue = plane == kAllPlanes || plane == kBlue;
    if (p.bitsPerPixel == 8 && p.palette != nullptr && p.paletteCount > 0) {
        for (int i = 0; i < p.paletteCount; ++i) {
            std::uint16_t* entry = p.palette + 3 * i;
            const bool on[3] = {red, green, blue};
            for (int c = 0; c < 3; ++c)
                if (on[c]) entry[c] = static_cast<std::uint16_t>(table[entry[c] >> 8] * 257);
        }
        return true;
    }
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        if (p.bitsPerPixel == 8) {
            // A gray picture has one component for all planes: only plane 0
            // changes it.
            if (plane != kAllPlanes) return true;
            for (int x = 0; x < p.width; ++x) row[x] = table[row[x]];
            continue;
        }
        for (int x = 0; x < p.width; ++x) {
            if (blue) row[3 * x] = table[row[3 * x]];
            if (green) row[3 * x + 1] = table[row[3 * x + 1]];
            if (red) row[3 * x + 2] = table[row[3 * x + 2]];
        }
    }
    return true;
}

bool applyBrightness(CPICT_INFO& p, int value) {
    const double amount = std::clamp(value, -1000, 1000) / kValueRange * 255.0;
    return applyRemap(p, kAllPlanes, tableOf([](int i, double a) { return i + a; }, amount));
}

bool applyContrast(CPICT_INFO& p, int value) {
    const double factor = 1.0 + std::clamp(value, -1000, 1000) / kValueRange;
    return applyRemap(p, kAllPlanes,
                      tableOf([](int i, double f) { return kMiddleLevel + (i - kMiddleLevel) * f; }, factor));
}

RemapTable channelTable(int v) {
    v = std::clamp(v, -255, 255);
    RemapTable table{};
    for (int i = 0; i < 256; ++i) {
        const double entry = v > 0 ? v + (255.0 - v) * i / 255.0 : (255.0 + v) * i / 255.0;
        table[i] = static_cast<std::uint8_t>(std::trunc(entry));
    }
    return table;
}

}  // namespace adjust
