// Writing direction and orientation of a 1-bit page. The orientation is
// decided by reading: character-sized samples are read in their four
// quarter-turn orientations and the orientation in which they read best
// wins.
#pragma once

#include <array>
#include <cstdint>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;

namespace ostrane {

// Writing direction of the rectangle's text: *direction 0 horizontal, 1
// vertical. Returns 1 (also with direction 0 when there are too many
// components to tell), -111.
// Notes:
//  1. A page of more than 8000 components loses its speckles first (the
//     image is changed).
int imageDirection(CPICT_INFO* image, const LayoutRect& rect, int* direction);

// Results of the orientation operations.
enum OrientationResult : int {
    kOrientationFailed = -1,     // memory, or the engine refused
    kOrientationUndecided = 0,   // angle 0
    kOrientationUpright = 1,     // angle 0
    kOrientationTurned = 2,      // angle 90, 180 or 270
    kOrientationNoBits = 3,
};

// The counter-clockwise turn (0, 90, 180, 270 degrees) that makes the page
// upright, from samples taken cell by cell over a grid. With applyRotation
// the image is replaced by the turned image.
int detectAndRotatePage(CPICT_INFO* image, bool applyRotation, int* angle);
// The same from samples chosen over the whole page by their shape (square or
// 1:2 boxes), with a scoring that also counts which orientation each sample
// read best in.
int detectAndRotatePaper(CPICT_INFO* image, bool applyRotation, int* angle);

// Turns the image counter-clockwise by 90, 180 or 270 degrees in place (0:
// nothing). Returns 1 or -111 (image unchanged).
int turnImageCounterClockwise(CPICT_INFO* image, int angle);

// ---- Shared by the two probes ---------------------------------------------

// First-candidate scores of one sample read in its four orientations (index
// i: after i clockwise quarter turns), lower is better.
using OrientationScores = std::array<int, 4>;

// Reads the sample box in four orientations. Returns 1, or -111 when memory
// is short or the engine fails.
int readInFourOrientations(const CPICT_INFO* image, const Outline& sample, OrientationScores* scores);

// The angle of an orientation index: 0 -> 0, 1 -> 270, 2 -> 180, 3 -> 90.
int angleOfOrientation(int index);

// Acceptance threshold T of a first-candidate score, and the limit L2 of a
// very confident reading, for the engine in use.
int acceptanceThreshold();
int confidentLimit();

}  // namespace ostrane
