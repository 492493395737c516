// Text or picture: seven measures of the pixels and components inside a
// rectangle of a 1-bit page image, fed to two small fixed networks whose
// scores give one of the area kinds of layout/strings_area_classifier.h.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Outline;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// The measures of one rectangle, then the two scores.
struct AreaFeatures {
    double shortRunInverse;   // F0: 1000 x sum of 1 / d^2 over the short runs, per run
    double shortRunSquare;    // F1: sum of d^2 over the short runs, per run, / 10
    double periodicGap;       // F2: mean squared gap of the frequent wide gaps / 10000
    double blackPercent;      // F3: black pixels x 100 / scanned area
    double meanArea;          // F4: mean bounding-box area of the components, px^2
    double areaDeviation;     // F5: standard deviation of those areas
    double typicalPercent;    // F6: share of components within one deviation of the mean, %
    double scoreA, scoreB;    // network outputs, 0..1
};

// Measures the rectangle and scores it (computeAreaFeatures, decideAreaKind).
//   kind    out: 100 text, 101 picture, 103 text lines, 104 picture with lines
//   image   in: 1-bit page image; an image without bits measures as white
//   rect    in: inclusive page rectangle
//   scoreA, scoreB  out: the two network scores
// Returns 1, or -111 when memory runs out (nothing is written then).
// Notes:
//  1. A rectangle too small for the 5 % margins of the run pass still gets
//     a kind, from its components alone.
int classifyArea(std::int16_t* kind, const CPICT_INFO* image, const LayoutRect& rect, double* scoreA,
                 double* scoreB);

// F0..F6 of the rectangle: runLengthFeatures, then componentFeatures.
// Returns 1 or -111.
int computeAreaFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect);

// F0..F3 from the horizontal black runs of the rectangle less a 5 % margin on
// each side (all 0 when nothing is left of it). Returns 1 or -111.
int runLengthFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect);

// F4..F6 from the 8-connected components (width + height at least 6) inside
// the whole rectangle (all 0 without components). Returns 1 or -111.
int componentFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect);

// Scores the features with both networks into features->scoreA/scoreB and
// *scoreA/*scoreB, and writes the kind. Over 75 % black always scores A = 1.
// Returns 1.
int decideAreaKind(std::int16_t* kind, AreaFeatures* features, double* scoreA, double* scoreB);

// Second look at a picture candidate whose score A is undecided (0.6 to
// 0.7): it stays a picture unless one of its outer quarters (by columns or
// rows) is mostly made of the context's character boxes inside it. Returns 1
// when confirmed, 0 when not; a profile that cannot be allocated confirms.
int confirmPicture(const LayoutContext& context, const CPICT_INFO* image, const Outline& candidate, double scoreA);

// The same for candidates scored on both networks: both scores at least 0.55
// and A not just above a weak B; then rejected when character boxes fill the
// two outer quarters together beyond a quarter of the width or height.
int confirmPictureMixed(const LayoutContext& context, const CPICT_INFO* image, const Outline& candidate,
                        double scoreA, double scoreB);

}  // namespace ostrane
