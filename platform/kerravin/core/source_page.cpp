#include "source_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "cpict_info.h"  // for CPICT_INFO
#include "ink_image.h"   // for cropInk

namespace engine {
namespace {

const CPICT_INFO* registeredGray = nullptr;
double registeredEnlargement = 1.0;

bool isGrayPage(const CPICT_INFO* image) {
    return image && image->bits && image->bitsPerPixel == 8 && image->paletteCount == 0 && image->width > 0 &&
           image->height > 0 && image->bytesPerRow >= image->width;
}

// Mean gray under the 1-bit page's ink and around it; nothing when the cut
// holds no ink or nothing but ink.
struct InkAndGround {
    double ink, ground;
};

std::optional<InkAndGround> meanGrays(const GrayImage& gray, const InkImage& ink) {
    if (ink.width != gray.width || ink.height != gray.height) return std::nullopt;
    std::uint64_t inkSum = 0, groundSum = 0;
    std::size_t inkCount = 0;
    for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
        if (ink.pixels[i] != 0) {
            inkSum += gray.pixels[i];
            ++inkCount;
        } else {
            groundSum += gray.pixels[i];
        }
    }
    const std::size_t groundCount = gray.pixels.size() - inkCount;
    if (inkCount == 0 || groundCount == 0) return std::nullopt;
    return InkAndGround{static_cast<double>(inkSum) / inkCount, static_cast<double>(groundSum) / groundCount};
}

// Whether the 1-bit page's ink lies on the light pixels of the gray cut: the
// layout turned a white-on-black area of the scan black-on-white, and the
// reading must see the gray pixels the same way round.
bool isReverseVideo(const GrayImage& gray, const InkImage& ink) {
    const auto means = meanGrays(gray, ink);
    return means && means->ink > means->ground;
}

// Printed text stands 75 to 190 gray levels off its ground on the scans we
// read; uneven light and scanner noise that a binarisation took for ink, 30
// or less.
constexpr double kFaintestInk = 40.0;

GrayImage cutOf(const CPICT_INFO& gray, const BoxRect& inside) {
    GrayImage out{inside.width(), inside.height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width],
                    gray.bits + static_cast<std::size_t>(inside.top + y) * gray.bytesPerRow + inside.left,
                    static_cast<std::size_t>(out.width));
    return out;
}

const CPICT_INFO* sourceOf(const CPICT_INFO& binary) {
    const CPICT_INFO* gray = registeredGray;
    return gray && gray->width == binary.width && gray->height == binary.height ? gray : nullptr;
}

BoxRect insidePage(const CPICT_INFO& page, const BoxRect& box) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, page.width - 1),
            std::min(box.bottom, page.height - 1)};
}

void invert(GrayImage& gray) {
    for (std::uint8_t& value : gray.pixels) value = static_cast<std::uint8_t>(255 - value);
}

// A row of a horizontal line's margin (a pixel column of a vertical
// column's) is a rule along its side where the page's ink covers more than
// this share of the line's length: the strokes of characters, even those
// touching the rule, cover well under half.
constexpr double kRuleCover = 0.6;
// Beside a vertical column the rule is also longer than this many characters
// (the column's width), as the layout asks of a rule it cuts: the straight
// strokes of two or three characters of a neighbouring column, or a frame's
// side, can run most of the length of a short column (a page number). Under
// (over) a horizontal line the cover alone decides: a word of one or two
// characters is underlined too, and what lies in the margin beyond the line's
// box is no ink of the line's own.
constexpr int kSideRuleLeastChars = 3;

// The 1-bit page's ink in a line's margin, seen with "along" running with the
// line and "depth" counted outwards from the line (0: next to it).
struct MarginView {
    InkImage ink;
    bool vertical;
    bool outwardsIsAfter;  // outwards is to the right (below) of the line
    int depth() const { return vertical ? ink.width : ink.height; }
    int length() const { return vertical ? ink.height : ink.width; }
    bool inkAt(int along, int step) const {
        const int d = outwardsIsAfter ? step : depth() - 1 - step;
        return vertical ? ink.ink(d, along) : ink.ink(along, d);
    }
};

// How far out from the line the first row (pixel column) of margin lies whose
// ink runs along the line's length as a rule; -1 when none does. margin spans
// the cut across the line, beside it.
int ruleDistance(const CPICT_INFO& binary, const BoxRect& margin, const BoxRect& line, bool vertical,
                 bool outwardsIsAfter) {
    if (margin.isEmpty()) return -1;
    const BoxRect band = vertical ? BoxRect{margin.left, line.top, margin.right, line.bottom}
                                  : BoxRect{line.left, margin.top, line.right, margin.bottom};
    const MarginView view{cropInk(binary, band), vertical, outwardsIsAfter};
    const int length = vertical ? line.height() : line.width();
    const int thickness = vertical ? line.width() : line.height();
    const int leastCover = vertical ? kSideRuleLeastChars * thickness : 0;
    for (int step = 0; step < view.depth(); ++step) {
        int covered = 0;
        for (int a = 0; a < view.length(); ++a) covered += view.inkAt(a, step) ? 1 : 0;
        if (covered > kRuleCover * length && covered > leastCover) return step;
    }
    return -1;
}

std::uint8_t groundGray(const GrayImage& cut) {
    std::vector<std::uint8_t> grays = cut.pixels;
    const auto at = grays.begin() + static_cast<std::ptrdiff_t>(kGroundShare * static_cast<double>(grays.size() - 1));
    std::nth_element(grays.begin(), at, grays.end());
    return *at;
}

}  // namespace

void paintOutSideRules(GrayImage& cut, const BoxRect& cutBox, const CPICT_INFO& binary, const BoxRect& line,
                       bool vertical) {
    if (cut.pixels.empty() || cut.width != cutBox.width() || cut.height != cutBox.height() || line.isEmpty()) return;
    std::uint8_t ground = 0;
    bool groundKnown = false;
    // Paints the cut's rows (pixel columns) from..to, counted across the line.
    auto paint = [&](int from, int to) {
        if (!groundKnown) ground = groundGray(cut), groundKnown = true;
        for (int y = vertical ? 0 : from; y <= (vertical ? cut.height - 1 : to); ++y)
            for (int x = vertical ? from : 0; x <= (vertical ? to : cut.width - 1); ++x)
                cut.pixels[static_cast<std::size_t>(y) * cut.width + x] = ground;
    };
    const int cutFirst = vertical ? cutBox.left : cutBox.top;
    const int cutLast = vertical ? cutBox.right : cutBox.bottom;
    const int lineFirst = vertical ? line.left : line.top;
    const int lineLast = vertical ? line.right : line.bottom;
    const auto marginBox = [&](int first, int last) {
        return vertical ? BoxRect{first, cutBox.top, last, cutBox.bottom} : BoxRect{cutBox.left, first, cutBox.right, last};
    };
    const int beforeLast = std::min(lineFirst - 1, cutLast);
    if (const int distance = ruleDistance(binary, marginBox(cutFirst, beforeLast), line, vertical, false);
        distance >= 0)
        paint(0, beforeLast - distance - cutFirst);
    const int afterFirst = std::max(lineLast + 1, cutFirst);
    if (const int distance = ruleDistance(binary, marginBox(afterFirst, cutLast), line, vertical, true); distance >= 0)
        paint(afterFirst + distance - cutFirst, cutLast - cutFirst);
}

void setSourcePage(const CPICT_INFO* gray, double enlargement) {
    registeredGray = isGrayPage(gray) ? gray : nullptr;
    registeredEnlargement = std::isfinite(enlargement) && enlargement > 1.0 ? enlargement : 1.0;
}

double sourceEnlargement() { return registeredEnlargement; }

GrayImage cropSource(const CPICT_INFO& binary, const BoxRect& box, BoxRect* clipped) {
    const CPICT_INFO* gray = sourceOf(binary);
    if (!gray) return {};
    const BoxRect inside = insidePage(*gray, box);
    if (inside.isEmpty()) return {};
    if (clipped) *clipped = inside;
    GrayImage out = cutOf(*gray, inside);
    if (isReverseVideo(out, cropInk(binary, inside))) invert(out);
    return out;
}

bool isFaintInk(const CPICT_INFO& binary, const BoxRect& box) {
    const CPICT_INFO* gray = sourceOf(binary);
    if (!gray) return false;
    const BoxRect inside = insidePage(*gray, box);
    if (inside.isEmpty()) return false;
    const auto means = meanGrays(cutOf(*gray, inside), cropInk(binary, inside));
    return means && std::abs(means->ground - means->ink) < kFaintestInk;
}

}  // namespace engine
