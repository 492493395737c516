#include "adjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// The luminance's weights of red, green and blue, in thousandths and as
// fractions (the doubles nearest to 0.299, 0.587 and 0.114).
constexpr int kRedPerMille = 299;
constexpr int kGreenPerMille = 587;
constexpr int kBluePerMille = 114;
constexpr double kRedWeight = kRedPerMille / 1000.0;
constexpr double kGreenWeight = kGreenPerMille / 1000.0;
constexpr double kBlueWeight = kBluePerMille / 1000.0;

int luminance(int red, int green, int blue) {
    return static_cast<int>(std::lround(kRedWeight * red + kGreenWeight * green + kBlueWeight * blue));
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

// The nearest level, halves away from zero, within 0..255: the value is
// limited first (rounding keeps the order) and then rounded by its integer
// part, exactly as std::lround would but without a library call per pixel.
// NaN gives 0.
std::uint8_t clampLevel(double v) {
    double limited = v > 0.0 ? v : 0.0;
    limited = limited < 255.0 ? limited : 255.0;
    const int whole = static_cast<int>(limited);
    return static_cast<std::uint8_t>(limited - whole >= 0.5 ? whole + 1 : whole);
}

RemapTable tableOf(double (*f)(int, double), double amount) {
    RemapTable table{};
    for (int i = 0; i < 256; ++i) table[i] = clampLevel(f(i, amount));
    return table;
}

bool hasPalette(const CPICT_INFO& p) { return p.bitsPerPixel == 8 && p.palette != nullptr && p.paletteCount > 0; }

const RemapTable& identityTable() {
    static const RemapTable identity = [] {
        RemapTable table{};
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
        return table;
    }();
    return identity;
}

// Remaps the components of every pixel (or palette entry) in one pass: red,
// green and blue each by its own table, the levels of a gray picture by
// `gray`. A null table leaves its component as it is.
bool remapComponents(CPICT_INFO& p, const RemapTable* red, const RemapTable* green, const RemapTable* blue,
                     const RemapTable* gray) {
    if (hasPalette(p)) {
        const RemapTable* tables[3] = {red, green, blue};
        for (int i = 0; i < p.paletteCount; ++i) {
            std::uint16_t* entry = p.palette + 3 * i;
            for (int c = 0; c < 3; ++c)
                if (tables[c] != nullptr) entry[c] = static_cast<std::uint16_t>((*tables[c])[entry[c] >> 8] * 257);
        }
        return true;
    }
    const int width = p.width;  // in a local: stores through bytes could change the descriptor
    if (p.bitsPerPixel == 8) {
        if (gray == nullptr) return true;
        for (int y = 0; y < p.height; ++y) {
            std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
            for (int x = 0; x < width; ++x) row[x] = (*gray)[row[x]];
        }
        return true;
    }
    if (red == nullptr && green == nullptr && blue == nullptr) return true;
    // Unchanged components go through the identity: one loop without tests.
    const RemapTable& r = red != nullptr ? *red : identityTable();
    const RemapTable& g = green != nullptr ? *green : identityTable();
    const RemapTable& b = blue != nullptr ? *blue : identityTable();
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = b[row[3 * x]];
            row[3 * x + 1] = g[row[3 * x + 1]];
            row[3 * x + 2] = r[row[3 * x + 2]];
        }
    }
    return true;
}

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
    // In a local: stores through bytes could change the descriptor's width.
    const int width = p.width;
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + 3 * x;
            const Colour c = change(Colour{double(pixel[2]), double(pixel[1]), double(pixel[0])});
            pixel[0] = clampLevel(c.blue);
            pixel[1] = clampLevel(c.green);
            pixel[2] = clampLevel(c.red);
        }
    }
    return true;
}

// Three neighbouring rows of one component of the pixels, as a 3 x 3 filter
// reads them: `own` is the row being filtered, `above` and `below` its
// neighbours (the row itself at the picture's top and bottom). Each row
// holds `count` values, a component's horizontal neighbours `step` apart
// (the components of a pixel are interleaved), and `step` values more on
// either side that repeat the edge pixels, so that [i - step] and
// [i + step] are valid for every i in 0..count - 1.
struct RowWindow {
    const std::uint8_t* above;
    const std::uint8_t* own;
    const std::uint8_t* below;
    int count;
    int step;
};

// Runs a 3 x 3 filter (a RowWindow in, `count` values out) over each
// component of a 24-bit or gray picture, or over the lightness of a palette
// picture, whose pixels then take the entry of the nearest lightness. The
// picture is filtered in place row by row: three padded rows of its former
// values are kept, no copy of the whole picture.
template <typename Filter>
bool filterPlanes(CPICT_INFO& p, Filter filter) {
    if (!usable(p, kAllPlanes)) return false;
    const int step = p.bitsPerPixel == 24 ? 3 : 1;
    const bool palette = hasPalette(p);
    std::array<std::uint8_t, 256> lightnessOf{};
    std::array<std::uint8_t, 256> entryOfLightness{};
    if (palette) {
        for (int i = 0; i < p.paletteCount && i < 256; ++i)
            lightnessOf[i] = static_cast<std::uint8_t>(
                luminance(p.palette[3 * i] >> 8, p.palette[3 * i + 1] >> 8, p.palette[3 * i + 2] >> 8));
        // Indices beyond the palette stand for its last entry.
        for (int i = p.paletteCount; i < 256; ++i) lightnessOf[i] = lightnessOf[std::min<int>(p.paletteCount, 256) - 1];
        for (int level = 0; level < 256; ++level) {
            int best = 0;
            for (int i = 1; i < p.paletteCount && i < 256; ++i)
                if (std::abs(lightnessOf[i] - level) < std::abs(lightnessOf[best] - level)) best = i;
            entryOfLightness[level] = static_cast<std::uint8_t>(best);
        }
    }
    const int count = p.width * step;
    const std::size_t padded = static_cast<std::size_t>(count) + 2 * step;
    std::vector<std::uint8_t> rows[3] = {std::vector<std::uint8_t>(padded), std::vector<std::uint8_t>(padded),
                                         std::vector<std::uint8_t>(padded)};
    std::vector<std::uint8_t> levels(palette ? count : 0);
    const auto pictureRow = [&p](int y) { return p.bits + static_cast<std::size_t>(y) * p.bytesPerRow; };
    // Row y of the picture into its ring buffer, with its edge pixels repeated.
    const auto load = [&](int y) {
        std::uint8_t* values = rows[y % 3].data();
        const std::uint8_t* source = pictureRow(y);
        if (palette) {
            for (int i = 0; i < count; ++i) values[step + i] = lightnessOf[source[i]];
        } else {
            std::memcpy(values + step, source, count);
        }
        std::memcpy(values, values + step, step);
        std::memcpy(values + step + count, values + count, step);
    };
    load(0);
    for (int y = 0; y < p.height; ++y) {
        // The row below is read before this row is overwritten.
        if (y + 1 < p.height) load(y + 1);
        const RowWindow window{rows[std::max(y - 1, 0) % 3].data() + step, rows[y % 3].data() + step,
                               rows[std::min(y + 1, p.height - 1) % 3].data() + step, count, step};
        std::uint8_t* out = pictureRow(y);
        if (!palette) {
            filter(window, out);
            continue;
        }
        filter(window, levels.data());
        for (int i = 0; i < count; ++i) out[i] = entryOfLightness[levels[i]];
    }
    return true;
}

// The middle of three values.
std::uint8_t middleOf(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The noise filter of a row: a value further than `threshold` from the
// median of its 3 x 3 neighbourhood takes the median. The median of nine
// values comes from the sorted columns of three (their lowest, middle and
// highest, at -step, 0 and +step): it is the middle of the highest low, the
// middle middle and the lowest high. The filtered row is none of the rows
// read (as the compiler is told, so that it vectorises).
void filterByMedian(const std::uint8_t* __restrict low, const std::uint8_t* __restrict middle,
                    const std::uint8_t* __restrict high, const std::uint8_t* __restrict own,
                    std::uint8_t* __restrict filtered, int count, int step, int threshold) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t median = middleOf(std::max(std::max(low[i - step], low[i]), low[i + step]),
                                             middleOf(middle[i - step], middle[i], middle[i + step]),
                                             std::min(std::min(high[i - step], high[i]), high[i + step]));
        filtered[i] = std::abs(own[i] - median) > threshold ? median : own[i];
    }
}

// Noise levels: 1 removes nothing, 11 the faintest specks.
constexpr int kNoNoiseRemoval = 1;
constexpr int kStrongestNoiseRemoval = 11;
constexpr double kDegreesPerHueSector = 60.0;
constexpr double kWholeTurn = 360.0;

// An angle of 0 up to three whole turns, degrees, taken modulo a turn: the
// value std::fmod gives, without its library call per pixel. Both
// subtractions are exact, as the angle is within twice what is subtracted.
double withinOneTurn(double degrees) {
    if (degrees >= 2 * kWholeTurn) return degrees - 2 * kWholeTurn;
    return degrees >= kWholeTurn ? degrees - kWholeTurn : degrees;
}

// Red, green and blue of a colour in a sector (0..5) of the hexagonal colour
// wheel, from its highest and lowest component and the two that lie between
// in the sector, rising from the lowest or falling from the highest.
template <typename Level>
std::array<Level, 3> onWheel(int sector, Level high, Level low, Level rising, Level falling) {
    switch (sector) {
    case 0: return {high, rising, low};
    case 1: return {falling, high, low};
    case 2: return {low, high, rising};
    case 3: return {low, falling, high};
    case 4: return {rising, low, high};
    default: return {high, low, falling};
    }
}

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
    const auto on = [plane, &table](int channel) { return plane == kAllPlanes || plane == channel ? &table : nullptr; };
    // A gray picture has one component for all planes: only plane 0
    // changes it.
    return remapComponents(p, on(kRed), on(kGreen), on(kBlue), plane == kAllPlanes ? &table : nullptr);
}

bool applyChannelRemaps(CPICT_INFO& p, const RemapTable& red, const RemapTable& green, const RemapTable& blue) {
    if (!usable(p, kAllPlanes)) return false;
    const auto changing = [](const RemapTable& table) { return table == identityTable() ? nullptr : &table; };
    return remapComponents(p, changing(red), changing(green), changing(blue), nullptr);
}

RemapTable brightnessTable(int value) {
    const double amount = std::clamp(value, -1000, 1000) / kValueRange * 255.0;
    return tableOf([](int i, double a) { return i + a; }, amount);
}

RemapTable contrastTable(int value) {
    const double factor = 1.0 + std::clamp(value, -1000, 1000) / kValueRange;
    return tableOf([](int i, double f) { return kMiddleLevel + (i - kMiddleLevel) * f; }, factor);
}

RemapTable composeTables(const RemapTable& first, const RemapTable& then) {
    RemapTable table{};
    for (int i = 0; i < 256; ++i) table[i] = then[first[i]];
    return table;
}

bool applyBrightness(CPICT_INFO& p, int value) { return applyRemap(p, kAllPlanes, brightnessTable(value)); }

bool applyContrast(CPICT_INFO& p, int value) { return applyRemap(p, kAllPlanes, contrastTable(value)); }

bool applySaturation(CPICT_INFO& p, int value) {
    value = std::clamp(value, -1000, 1000);
    const double factor = 1.0 + value / kValueRange;
    const auto saturate = [factor](Colour c) {
        const double gray = kRedWeight * c.red + kGreenWeight * c.green + kBlueWeight * c.blue;
        return Colour{gray + (c.red - gray) * factor, gray + (c.green - gray) * factor,
                      gray + (c.blue - gray) * factor};
    };
    if (!usable(p, kAllPlanes) || p.bitsPerPixel != 24) return changeColours(p, saturate);
    // 24-bit pixels in integers: 1000 x the gray is a whole number, and a
    // component's new level times a million is
    //   1000 gray + (1000 component - 1000 gray) x (1000 + value).
    // Rounded it is the level the floating-point formula gives, whose error
    // (under 1e-12) is far below the exact value's distance to a half
    // (a millionth at least); only a level exactly at a half is left to that
    // formula, which may fall on either side of it.
    constexpr int kScale = 1000 * 1000;
    const int scaledFactor = 1000 + value;
    const auto level = [scaledFactor](int gray, int component, bool& half) {
        const int scaled = 1000 * gray + (1000 * component - gray) * scaledFactor;
        half |= scaled % kScale == kScale / 2;
        return scaled <= 0 ? 0 : std::min(255, (scaled + kScale / 2) / kScale);
    };
    const int width = p.width;  // in a local: stores through bytes could change the descriptor
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + 3 * x;
            const int gray = kRedPerMille * pixel[2] + kGreenPerMille * pixel[1] + kBluePerMille * pixel[0];
            bool half = false;
            const int blue = level(gray, pixel[0], half), green = level(gray, pixel[1], half),
                      red = level(gray, pixel[2], half);
            if (half) {
                const Colour c = saturate(Colour{double(pixel[2]), double(pixel[1]), double(pixel[0])});
                pixel[0] = clampLevel(c.blue);
                pixel[1] = clampLevel(c.green);
                pixel[2] = clampLevel(c.red);
                continue;
            }
            pixel[0] = static_cast<std::uint8_t>(blue);
            pixel[1] = static_cast<std::uint8_t>(green);
            pixel[2] = static_cast<std::uint8_t>(red);
        }
    }
    return true;
}

bool applyHue(CPICT_INFO& p, int degrees) {
    const double turn = std::fmod(std::fmod(degrees, kWholeTurn) + kWholeTurn, kWholeTurn);
    const auto turnColour = [turn](Colour c) {
        // Hue, saturation and value, as on the usual hexagonal colour wheel.
        const double high = std::max({c.red, c.green, c.blue});
        const double low = std::min({c.red, c.green, c.blue});
        const double span = high - low;
        if (span <= 0) return c;
        double hue = c.red == high     ? (c.green - c.blue) / span
                     : c.green == high ? 2.0 + (c.blue - c.red) / span
                                       : 4.0 + (c.red - c.green) / span;
        hue = withinOneTurn(hue * kDegreesPerHueSector + turn + kWholeTurn) / kDegreesPerHueSector;
        const int sector = static_cast<int>(hue) % 6;
        const std::array<double, 3> rgb =
            onWheel(sector, high, low, low + span * (hue - sector), high - span * (hue - sector));
        return Colour{rgb[0], rgb[1], rgb[2]};
    };
    if (!usable(p, kAllPlanes) || p.bitsPerPixel != 24) return changeColours(p, turnColour);
    // 24-bit pixels in integers: span x the turned angle in degrees is a
    // whole number, and so is 60 x the distance `shift` of the rising and
    // falling components from the lowest and highest. Rounded, the shift is
    // what the floating-point formula gives, its error (under 1e-12) being
    // far below the exact value's distance to a half (a sixtieth at least);
    // only a shift exactly at a half is left to that formula.
    const int sectorDegrees = static_cast<int>(kDegreesPerHueSector);
    const int turnedBy = static_cast<int>(turn + kWholeTurn);  // a whole number of degrees, kept positive
    const int width = p.width;  // in a local: stores through bytes could change the descriptor
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + 3 * x;
            const int red = pixel[2], green = pixel[1], blue = pixel[0];
            const int high = std::max({red, green, blue}), low = std::min({red, green, blue});
            const int span = high - low;
            if (span == 0) continue;
            int angle = red == high     ? span * turnedBy + sectorDegrees * (green - blue)
                        : green == high ? span * (2 * sectorDegrees + turnedBy) + sectorDegrees * (blue - red)
                                        : span * (4 * sectorDegrees + turnedBy) + sectorDegrees * (red - green);
            const int wholeTurn = static_cast<int>(kWholeTurn) * span;
            while (angle >= wholeTurn) angle -= wholeTurn;
            const int sector = angle / (sectorDegrees * span);
            const int rest = angle - sector * sectorDegrees * span;
            std::array<int, 3> rgb{};
            if (rest % sectorDegrees == sectorDegrees / 2) {
                const Colour c = turnColour(Colour{double(red), double(green), double(blue)});
                rgb = {clampLevel(c.red), clampLevel(c.green), clampLevel(c.blue)};
            } else {
                const int shift = (rest + sectorDegrees / 2) / sectorDegrees;
                rgb = onWheel(sector, high, low, low + shift, high - shift);
            }
            pixel[0] = static_cast<std::uint8_t>(rgb[2]);
            pixel[1] = static_cast<std::uint8_t>(rgb[1]);
            pixel[2] = static_cast<std::uint8_t>(rgb[0]);
        }
    }
    return true;
}

bool applySharpness(CPICT_INFO& p, int value) {
    const double amount = std::clamp(value, -1000, 1000) / kValueRange;
    if (!usable(p, kAllPlanes)) return false;
    if (amount == 0) return true;
    // Sums of the three values above one another, for the padded row.
    std::vector<int> columnSums;
    return filterPlanes(p, [amount, &columnSums](const RowWindow& w, std::uint8_t* out) {
        columnSums.resize(static_cast<std::size_t>(w.count) + 2 * w.step);
        int* sums = columnSums.data() + w.step;
        // Bounds in locals: stores through bytes could alias the window.
        const int count = w.count, step = w.step;
        const std::uint8_t *above = w.above, *own = w.own, *below = w.below;
        for (int i = -step; i < count + step; ++i) sums[i] = above[i] + own[i] + below[i];
        for (int i = 0; i < count; ++i) {
            const int sum = sums[i - step] + sums[i] + sums[i + step];
            const double level = own[i];
            out[i] = clampLevel(level + amount * (level - sum / 9.0));
        }
    });
}

bool applyNoiseRemoval(CPICT_INFO& p, int level) {
    level = std::clamp(level, kNoNoiseRemoval, kStrongestNoiseRemoval);
    if (!usable(p, kAllPlanes)) return false;
    if (level == kNoNoiseRemoval) return true;
    const int threshold = 256 * (kStrongestNoiseRemoval + 1 - level) / kStrongestNoiseRemoval;
    // Each column of three values sorted: its lowest, middle and highest,
    // for the padded row.
    std::vector<std::uint8_t> sortedColumns;
    return filterPlanes(p, [threshold, &sortedColumns](const RowWindow& w, std::uint8_t* out) {
        const int padded = w.count + 2 * w.step;
        sortedColumns.resize(3 * static_cast<std::size_t>(padded));
        std::uint8_t* low = sortedColumns.data() + w.step;
        std::uint8_t* middle = low + padded;
        std::uint8_t* high = middle + padded;
        // Bounds in locals: stores through bytes could alias the window.
        const int count = w.count, step = w.step;
        const std::uint8_t *above = w.above, *own = w.own, *below = w.below;
        // One loop per output: each vectorises with few overlap checks.
        for (int i = -step; i < count + step; ++i) low[i] = std::min(std::min(above[i], own[i]), below[i]);
        for (int i = -step; i < count + step; ++i) middle[i] = middleOf(above[i], own[i], below[i]);
        for (int i = -step; i < count + step; ++i) high[i] = std::max(std::max(above[i], own[i]), below[i]);
        filterByMedian(low, middle, high, own, out, count, step, threshold);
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
