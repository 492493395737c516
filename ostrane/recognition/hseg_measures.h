// Estimation of a line's character measures from its recognised boxes: the
// character width, height, gap and pitch, the unsettled-pitch flag and the
// score limit, from the boxes whose candidates have a stable size.
#pragma once

namespace ostrane {

struct SegLine;

// Horizontal lines. Returns 1.
int estimateLineMeasures(SegLine& seg);
// Vertical lines: height along the line, width across it. Returns 1.
int estimateLineMeasuresV(SegLine& seg);

}  // namespace ostrane
