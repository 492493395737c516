#include "layout/columns_tables/separator_weight.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"  // for SeparatorFlag
#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn, countBlackPixelsPerRow
#include "layout/image/bitimage.h"          // for pageResolution
#include "records/status.h"

namespace ostrane {

namespace {

// Probe windows: five along the line, half a window about 0.4 mm (at least 4 pixels).
constexpr int kProbes = 5;
constexpr int kProbeSteps = kProbes + 1;
constexpr int kMinHalfWindow = 4;
constexpr double kHalfWindowPerDpi = 4.0 / 100.0;
// A stroke row is black over 80 % of the window.
constexpr double kStrokeShare = 0.8;
// More probes than this showing two strokes make a double line.
constexpr int kDoubleProbes = 3;
constexpr std::uint8_t kNotMeasured = kSeparatorDotted | kSeparatorUserLine | kSeparatorOtherOrigin;

// Two stroke rows (columns across a vertical line) with an empty one between.
bool twoStrokes(const std::vector<int>& across, int full) {
    enum { kFirst, kGap, kSecond } state = kFirst;
    for (const int black : across) {
        if (state == kFirst && black >= full) state = kGap;
        else if (state == kGap && black == 0) state = kSecond;
        else if (state == kSecond && black >= full) return true;
    }
    return false;
}

void measure(Fld& separator, const CPICT_INFO& image, int half, bool vertical) {
    if ((separator.attr.classCode & kNotMeasured) != 0) {
        separator.lineWeight = 0;
        separator.attr.classCode = static_cast<std::uint8_t>(separator.attr.classCode & ~kSeparatorDouble);
        return;
    }
    const int from = vertical ? separator.top : separator.left;
    const int length = (vertical ? separator.bottom - separator.top : separator.right - separator.left) + 1;
    const int centre = vertical ? (separator.left + separator.right) / 2 : (separator.top + separator.bottom) / 2;
    const int step = length / kProbeSteps;
    const int acrossLimit = vertical ? 8 * image.bytesPerRow - 1 : image.height - 1;
    double total = 0.0;
    int doubles = 0;
    for (int k = 1; k <= kProbes; ++k) {
        const int a0 = from + k * step, a1 = std::min(a0 + half, from + length - 1);
        const int c0 = std::max(0, centre - half), c1 = std::min(acrossLimit, centre + half);
        if (a1 < a0 || c1 < c0) continue;
        const std::int32_t rect[4] = {vertical ? c0 : a0, vertical ? a0 : c0, vertical ? c1 : a1, vertical ? a1 : c1};
        // Along the line: how many pixels of each position are black across it.
        std::vector<int> along(static_cast<std::size_t>(a1 - a0 + 1), 0);
        std::vector<int> across(static_cast<std::size_t>(c1 - c0 + 1), 0);
        if (vertical) {
            countBlackPixelsPerRow(along.data(), &image, rect);
            countBlackPixelsPerColumn(across.data(), &image, rect);
        } else {
            countBlackPixelsPerColumn(along.data(), &image, rect);
            countBlackPixelsPerRow(across.data(), &image, rect);
        }
        const int windowAcross = c1 - c0 + 1, windowAlong = a1 - a0 + 1;
        long long sum = 0;
        int counted = 0;
        for (const int black : along) {
            if (black > windowAcross - 1) continue;  // a full position is something crossing the line
            sum += black;
            ++counted;
        }
        if (counted > 0) total += static_cast<double>(sum) / counted;
        if (twoStrokes(across, static_cast<int>(kStrokeShare * windowAlong))) ++doubles;
    }
    separator.lineWeight = static_cast<std::int16_t>(total / kProbes + 0.5);
    if (doubles > kDoubleProbes) {
        separator.attr.classCode = static_cast<std::uint8_t>(separator.attr.classCode | kSeparatorDouble);
    }
}

}  // namespace

int measureSeparators(LayoutResult& result, const CPICT_INFO* image) {
    if (image == nullptr || image->bits == nullptr) return kSuccess;
    const int half = std::max(kMinHalfWindow, static_cast<int>(pageResolution(image) * kHalfWindowPerDpi + 0.5));
    for (const auto& [list, vertical] : {std::pair{result.horzSeparators, false}, std::pair{result.vertSeparators, true}}) {
        if (list == nullptr) continue;
        for (Fld* f = list->next; f != list; f = f->next) measure(*f, *image, half, vertical);
    }
    return kSuccess;
}

}  // namespace ostrane
