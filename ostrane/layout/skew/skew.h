// Skew of the text on a 1-bit page: measured from the centres of
// character-sized components (strip method) or from points along component
// contours (contour method), both ending in one estimator that finds the
// angle at which the projected points pile up most sharply; and straightened
// by rotation, for a whole page, one rectangle or the two pages of a spread.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;

namespace ostrane {

// Kinds of page the measurement is tuned for (the skew mode).
enum SkewMode : int {
    kSkewTablePage = -1,   // contour method first, tolerance 0.2 degrees
    kSkewDecidePage = 0,   // decided from the page (classifyPageContent)
    kSkewTextPage = 2,     // any other value: strip method first, tolerance 0.4 degrees
};

// Writing directions of the strip method; 2 and 3 read as 0 and 1.
enum SkewDirection : int {
    kSkewHorizontal = 0,
    kSkewVertical = 1,
    kSkewDecideDirection = 4,  // imageDirection over the whole image
};

// Results of the deskew operations.
enum DeskewResult : int {
    kDeskewFailed = -1,        // memory
    kDeskewNothingMeasured = 0,  // regions and spreads
    kDeskewStraight = 1,       // within the tolerance, or nothing measured on a whole page
    kDeskewFound = 2,          // skewed (and straightened when asked)
    kDeskewNoBits = 3,         // an image without bits, or a piece that cannot be pasted back
    kDeskewTooSteep = 4,       // beyond +-20 degrees: reported, never corrected
};

// The seven slope thresholds (defaults) and their working copy.
void writeSlopeThresholdDefaults();
// Working copy for reduction s at `resolution` dpi; returns working value 7.
int normalizeSlopeThresholds(double s, int resolution);
// Working value i (1..7) of the last normalizeSlopeThresholds.
int slopeThreshold(int number);

struct SkewPoint {
    int x, y;
};

// The angle (degrees) at which the points projected onto the direction
// theta in from..to (step `step`) pile up most sharply, less 90.
// Returns 1 found, 0 not found (fewer than 2 points: angle not written;
// otherwise angle 0).
int estimateSkewFromPoints(double* angle, const std::vector<SkewPoint>& points, double from, double to,
                           double step);

// The angle (degrees, less 90 as above) of text lines through the points,
// the centres of characters about bandWidth pixels apart across a line at
// most: projected onto the normal of every angle in from..to, the points of
// a line fall into a narrow band, and the angle whose bands are fullest
// (the largest sum of squared band counts) is the lines'. Searched coarse to
// fine over the whole range, so that any turn within it is found. Returns
// 1 found, 0 not found (too few points, or no angle stands out: angle 0).
int estimateLineAngle(double* angle, const std::vector<SkewPoint>& points, double from, double to, int bandWidth);

// Character-sized components of a cell for the strip method. Returns 1, 0
// (a figure cell, too many or no components), -111.
int getSlopeLetterRect(Outline** list, CPICT_INFO* image, const LayoutRect& rect, double s);
// Merges into each outline (in top order) every later outline whose
// rectangle reaches its rectangle grown by overlapSlack on all sides.
void mergeNearOutlines(Outline* list, int overlapSlack);

// Strip method: 1 found, 0 not found, -1 failure.
int skewFromStrips(CPICT_INFO* image, double s, double* angle, int direction);
// Contour method: 1 found, 0 not found, -1 failure.
int skewFromContours(CPICT_INFO* image, double s, double* angle);
// Both methods in the mode's order: 1 found, 0 not found, -1 failure.
int measureSkew(CPICT_INFO* image, double s, double* angle, int mode, int direction);

int deskewWholeImage(double* angle, CPICT_INFO* image, int mode, int direction, bool applyCorrection);
int deskewRegion(double* angle, CPICT_INFO* image, const LayoutRect& rect, int mode, int direction,
                 bool applyCorrection);
int deskewTwoPages(double* angleLeft, double* angleRight, LayoutRect* rectLeft, LayoutRect* rectRight,
                   CPICT_INFO* image, int mode, int direction, bool applyCorrection);
// deskewTwoPages when twoPages, else deskewWholeImage; 3 without bits.
int deskewImage(double* angle1, double* angle2, LayoutRect* rect1, LayoutRect* rect2, CPICT_INFO* image, int mode,
                int direction, bool twoPages, bool applyCorrection);

// The two pages of a spread inside region, split at the middle of the text
// found there. Returns 1, 0 (no text), -111.
int splitTwoPages(const LayoutRect& region, LayoutRect* left, LayoutRect* right, CPICT_INFO* image);

}  // namespace ostrane
