// The fragment pass: small pieces low in a line (or right in a column), such
// as the parts of broken or voiced characters, are merged with a neighbour or
// two when the united box reads better than its parts.
#pragma once

namespace ostrane {

struct SegLine;

// Horizontal lines. Returns 1, the engine's result of 0 or less, or -111.
int mergeSmallFragments(SegLine& seg);
// Vertical lines.
int mergeSmallFragmentsV(SegLine& seg);

}  // namespace ostrane
