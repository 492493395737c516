// Cut candidates inside a character box: the valleys of its black-pixel
// profile, regular positions at multiples of the character pitch from both
// edges, and (horizontally) the box's own edges.
#pragma once

#include <vector>

struct CPICT_INFO;
struct Recg;

namespace ostrane {

// Column positions in page pixels, ascending (duplicates stay). Empty when
// the box has no black column, or is heavily black (mean column count above
// 60 % of its height) and narrower than 1.2 times its height.
// Notes:
//  1. A pitch of 0 or less adds no regular positions.
std::vector<int> findCutPositions(const CPICT_INFO* image, const Recg* box, int pitch);
// Row positions of a vertical box: the valleys and the regular positions
// from both ends; no early exit for heavy boxes and no edges.
std::vector<int> findCutPositionsV(const Recg* box, const CPICT_INFO* image, int pitch);

}  // namespace ostrane
