#include "adjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

bool hasPalette(const CPICT_INFO& p) { return p.bitsPerPixel == 8 && p.palette != nullptr && p.paletteCount > 0; }

struct Colour {
    double red, green, blue;
};

// Changes every colour of a colour picture: its 24-bit pixels or its
// palette entries. A gray picture has no colour to change.
template <typename Change>
bool changeColours(CPICT_INFO& p, Change change) {
    if (!usable(p, kAllPlanes)) return false;
    if (hasPalette(p)) {
        for (int i = 0; i < p.paletteCount; ++i) {
            std::uint16_t* entry = p.palette + 3 * i;
            const Colour c = change(Colour{entry[0] / 257.0, entry[1] / 257.0, entry[2] / 257.0});
            entry[0] = static_cast<std::uint16_t>(clampLevel(c.red) * 257);
            entry[1] = static_cast<std::uint16_t>(clampLevel(c.green) * 257);
            entry[2] = static_cast<std::uint16_t>(clampLevel(c.blue) * 257);
        }
        return true;
    }
    if (p.bitsPerPixel != 24) return true;
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* pixel = row + 3 * x;
            const Colour c = change(Colour{double(pixel[2]), double(pixel[1]), double(pixel[0])});
            pixel[0] = clampLevel(c.blue);
            pixel[1] = clampLevel(c.green);
            pixel[2] = clampLevel(c.red);
        }
    }
    return true;
}

// One component of every pixel, row after row without padding.
struct PlaneImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
    std::uint8_t at(int x, int y) const {  // clamped to the edges
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[static_cast<std::size_t>(y) * width + x];
    }
    std::array<std::uint8_t, 9> neighbourhood(int x, int y) const {
        std::array<std::uint8_t, 9> around{};
        int k = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) around[k++] = at(x + dx, y + dy);
        return around;
    }
};

// Runs a filter (a PlaneImage in, each pixel's new value out) over each
// component of a 24-bit or gray picture, or over the lightness of a palette
// picture, whose pixels then take the entry of the nearest lightness.
template <typename Filter>
bool filterPlanes(CPICT_INFO& p, Filter filter) {
    if (!usable(p, kAllPlanes)) return false;
    const int components = p.bitsPerPixel == 24 ? 3 : 1;
    const bool palette = hasPalette(p);
    std::array<int, 256> lightnessOf{};
    std::array<std::uint8_t, 256> entryOfLightness{};
    if (palette) {
        for (int i = 0; i < p.paletteCount && i < 256; ++i)
            lightnessOf[i] = luminance(p.palette[3 * i] >> 8, p.palette[3 * i + 1] >> 8, p.palette[3 * i + 2] >> 8);
        for (int level = 0; level < 256; ++level) {
            int best = 0;
            for (int i = 1; i < p.paletteCount && i < 256; ++i)
                if (std::abs(lightnessOf[i] - level) < std::abs(lightnessOf[best] - level)) best = i;
            entryOfLightness[level] = static_cast<std::uint8_t>(best);
        }
    }
    PlaneImage plane{p.width, p.height, std::vector<std::uint8_t>(static_cast<std::size_t>(p.width) * p.height)};
    std::vector<std::uint8_t> result(plane.values.size());
    for (int c = 0; c < components; ++c) {
        for (int y = 0; y < p.height; ++y) {
            const std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
            std::uint8_t* out = plane.values.data() + static_cast<std::size_t>(y) * p.width;
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t v = row[components * x + c];
                out[x] = palette ? static_cast<std::uint8_t>(lightnessOf[std::min<int>(v, p.paletteCount - 1)]) : v;
            }
        }
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                result[static_cast<std::size_t>(y) * p.width + x] = filter(plane, x, y);
        for (int y = 0; y < p.height; ++y) {
            std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
            const std::uint8_t* in = result.data() + static_cast<std::size_t>(y) * p.width;
            for (int x = 0; x < p.width; ++x) row[components * x + c] = palette ? entryOfLightness[in[x]] : in[x];
        }
    }
    return true;
}

// Noise levels: 1 removes nothing, 11 the faintest specks.
constexpr int kNoNoiseRemoval = 1;
constexpr int kStrongestNoiseRemoval = 11;
constexpr double kDegreesPerHueSector = 60.0;

}  // namespace

bool computeHistogram(const CPICT_INFO& p, int plane, Histogram& counts) {
    if (!usable(p, plane)) return false;
    counts.fill(0);
    const bool palette = hasPalette(p);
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
    if (hasPalette(p)) {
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

bool applySaturation(CPICT_INFO& p, int value) {
    const double factor = 1.0 + std::clamp(value, -1000, 1000) / kValueRange;
    return changeColours(p, [factor](Colour c) {
        const double gray = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
        return Colour{gray + (c.red - gray) * factor, gray + (c.green - gray) * factor, gray + (c.blue - gray) * factor};
    });
}

bool applyHue(CPICT_INFO& p, int degrees) {
    const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    return changeColours(p, [turn](Colour c) {
        // Hue, saturation and value, as on the usual hexagonal colour wheel.
        const double high = std::max({c.red, c.green, c.blue});
        const double low = std::min({c.red, c.green, c.blue});
        const double span = high - low;
        if (span <= 0) return c;
        double hue = c.red == high     ? (c.green - c.blue) / span
                     : c.green == high ? 2.0 + (c.blue - c.red) / span
                                       : 4.0 + (c.red - c.green) / span;
        hue = std::fmod(hue * kDegreesPerHueSector + turn + 360.0, 360.0) / kDegreesPerHueSector;
        const int sector = static_cast<int>(hue) % 6;
        const double rising = low + span * (hue - sector);
        const double falling = high - span * (hue - sector);
        switch (sector) {
        case 0: return Colour{high, rising, low};
        case 1: return Colour{falling, high, low};
        case 2: return Colour{low, high, rising};
        case 3: return Colour{low, falling, high};
        case 4: return Colour{rising, low, high};
        default: return Colour{high, low, falling};
        }
    });
}

bool applySharpness(CPICT_INFO& p, int value) {
    const double amount = std::clamp(value, -1000, 1000) / kValueRange;
    if (!usable(p, kAllPlanes)) return false;
    if (amount == 0) return true;
    return filterPlanes(p, [amount](const PlaneImage& plane, int x, int y) {
        int sum = 0;
        for (std::uint8_t v : plane.neighbourhood(x, y)) sum += v;
        const double own = plane.at(x, y);
        return clampLevel(own + amount * (own - sum / 9.0));
    });
}

bool applyNoiseRemoval(CPICT_INFO& p, int level) {
    level = std::clamp(level, kNoNoiseRemoval, kStrongestNoiseRemoval);
    if (!usable(p, kAllPlanes)) return false;
    if (level == kNoNoiseRemoval) return true;
    const int threshold = 256 * (kStrongestNoiseRemoval + 1 - level) / kStrongestNoiseRemoval;
    return filterPlanes(p, [threshold](const PlaneImage& plane, int x, int y) {
        std::array<std::uint8_t, 9> around = plane.neighbourhood(x, y);
        std::nth_element(around.begin(), around.begin() + 4, around.end());
        const std::uint8_t median = around[4];
        const std::uint8_t own = plane.at(x, y);
        return std::abs(own - median) > threshold ? median : own;
    });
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
