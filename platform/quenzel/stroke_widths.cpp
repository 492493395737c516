/*
 * Measures how thick a character's horizontal strokes are on a 1-bit image and turns that into a
 * typeface class. measureStrokes walks the box column by column, gathers the vertical ink runs and
 * averages the short ones. classify compares that average with a height the caller supplies, so a
 * line's characters are measured before the first is classified.
 */
#include "stroke_widths.h"

#include <algorithm>
#include <vector>

#include "cpict_info.h"  // for CPICT_INFO
#include "quenzel.h"     // for TypefaceClass

namespace quenzel {
namespace {

// The leftmost pixel is a byte's highest bit: x = 10 tests byte 1 with mask 0x20.
bool ink(const CPICT_INFO& image, int x, int y) {
    return image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + (x >> 3)] & (0x80 >> (x & 7));
}

}  // namespace

StrokeWidths measureStrokes(const CPICT_INFO& image, int left, int top, int right, int bottom) {
    StrokeWidths strokes;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.bytesPerRow * 8 - 1);
    bottom = std::min(bottom, image.height - 1);
    if (!image.bits || right < left || bottom < top) return strokes;
    std::vector<int> runs;
    int inkTop = bottom + 1, inkBottom = top - 1;
    for (int x = left; x <= right; ++x) {
        // Goes one row past the box so that a run reaching the bottom is still closed and stored.
        for (int y = top, run = 0; y <= bottom + 1; ++y) {
            if (y <= bottom && ink(image, x, y)) {
                ++run;
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
    }
    strokes.inkHeight = std::max(0, inkBottom - inkTop + 1);
    // Runs across a stroke are short; runs along a vertical stroke are long
    // and say nothing about thickness.
    const int longest = std::max(1, static_cast<int>(kLongestStrokeRun * strokes.inkHeight));
    double sum = 0;
    for (int run : runs) {
        // With 44 rows of ink the limit is 6 pixels, so a run of 7 is left out.
        if (run > longest) continue;
        sum += run;
        ++strokes.runCount;
    }
    if (strokes.runCount > 0) strokes.horizontalStrokes = sum / strokes.runCount;
    return strokes;
}

std::uint8_t classify(const StrokeWidths& strokes, int characterHeight) {
    if (strokes.runCount < kLeastRuns || characterHeight <= 0) return kTypefaceUnknown;
    return strokes.horizontalStrokes < kThinStroke * characterHeight ? kTypefaceMincho : kTypefaceGothic;
}

}  // namespace quenzel
