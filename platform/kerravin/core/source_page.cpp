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

// A pixel column of a vertical column's margin is a rule down its side where
// the page's ink covers more than this share of the column's length: the
// strokes of characters, even those touching the rule, cover well under half.
constexpr double kRuleCover = 0.6;
// The rule is also longer than this many characters (the column's width), as
// the layout asks of a rule it cuts: the straight strokes of two or three
// characters of a neighbouring column, or a frame's side, can run most of
// the length of a short column (a page number).
constexpr int kRuleLeastChars = 3;

// How far out from the column (0: the margin's pixel column next to it) the
// first pixel column of margin lies whose ink runs down the column's length
// as a rule; -1 when none does.
int ruleDistance(const CPICT_INFO& binary, const BoxRect& margin, const BoxRect& column, bool outwardsIsRight) {
    if (margin.isEmpty()) return -1;
    const InkImage ink = cropInk(binary, {margin.left, column.top, margin.right, column.bottom});
    for (int step = 0; step < ink.width; ++step) {
        const int x = outwardsIsRight ? step : ink.width - 1 - step;
        int covered = 0;
        for (int y = 0; y < ink.height; ++y) covered += ink.ink(x, y) ? 1 : 0;
        if (covered > kRuleCover * column.height() && covered > kRuleLeastChars * column.width()) return step;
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

void paintOutSideRules(GrayImage& cut, const BoxRect& cutBox, const CPICT_INFO& binary, const BoxRect& column) {
    if (cut.pixels.empty() || cut.width != cutBox.width() || cut.height != cutBox.height() || column.isEmpty()) return;
    std::uint8_t ground = 0;
    bool groundKnown = false;
    auto paintColumns = [&](int from, int to) {
        if (!groundKnown) ground = groundGray(cut), groundKnown = true;
        for (int y = 0; y < cut.height; ++y)
            for (int x = from; x <= to; ++x) cut.pixels[static_cast<std::size_t>(y) * cut.width + x] = ground;
    };
    const BoxRect left{cutBox.left, cutBox.top, std::min(column.left - 1, cutBox.right), cutBox.bottom};
    if (const int distance = ruleDistance(binary, left, column, false); distance >= 0)
        paintColumns(0, left.right - distance - cutBox.left);
    const BoxRect right{std::max(column.right + 1, cutBox.left), cutBox.top, cutBox.right, cutBox.bottom};
    if (const int distance = ruleDistance(binary, right, column, true); distance >= 0)
        paintColumns(right.left + distance - cutBox.left, cut.width - 1);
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
