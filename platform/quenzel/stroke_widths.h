// Stroke measures of a character's ink that tell the typeface: Mincho faces
// draw horizontal strokes hairline-thin, Gothic faces draw every stroke the
// same, much thicker width.
#pragma once

#include <cstdint>

struct CPICT_INFO;

namespace quenzel {

struct StrokeWidths {
    double horizontalStrokes = 0;  // mean length of the short ink runs along columns: horizontal strokes' thickness
    int runCount = 0;              // short runs measured
    int inkHeight = 0;             // pixels
};

StrokeWidths measureStrokes(const CPICT_INFO& image, int left, int top, int right, int bottom);

// Mincho when the horizontal strokes are thinner than kThinStroke of the
// line's character height. Measured on IPA Mincho and IPA Gothic at 10.5 pt
// and 300 dpi (44-pixel characters): the mean short run is 1.2 to 3.1 pixels
// in Mincho (median 2.5), 2.9 to 4.1 in Gothic (median 3.3); the limit lies
// between (at 3.0), as a share of the height so that it holds at other resolutions.
constexpr double kThinStroke = 3.0 / 44;
constexpr double kLongestStrokeRun = 0.15;  // of the ink height: longer runs follow a stroke
constexpr int kLeastRuns = 12;  // fewer runs: too little ink to tell

// characterHeight: the height of the line's full-size characters.
std::uint8_t classify(const StrokeWidths& strokes, int characterHeight);

}  // namespace quenzel
