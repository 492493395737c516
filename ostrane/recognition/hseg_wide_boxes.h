// Split passes over the wide boxes of a horizontal line: the wide-box pass
// that compares a split's mean score with the box's own, the half-pitch
// pass for poorly read boxes, and the split of European text.
#pragma once

namespace ostrane {

struct SegLine;

enum SplitDirection : int { kSplitFromLeft = 0, kSplitFromRight = 1 };

// All return 1, the engine's result of 0 or less, or -111.
int splitWideBoxes(SegLine& seg, SplitDirection direction, int limit);
int splitHalfPitch(SegLine& seg, SplitDirection direction, int limit);
int splitEuropeanLine(SegLine& seg);

}  // namespace ostrane
