// Splits of tall boxes of a vertical line into character pieces at cut
// rows near multiples of a pitch, downward or upward; the pieces replace
// the box without a score comparison.
#pragma once

struct Recg;

namespace ostrane {

struct SegLine;
struct SplitSettings;
struct SplitPieces;

enum SplitMode : int { kSplitFullPitch = 0, kSplitHalfPitch = 1 };
enum SplitWay : int { kSplitDownward = 0, kSplitUpward = 1 };

// Pieces top to bottom (downward) or bottom to top (upward), marks -1.
// Returns 1, the engine's result of 0 or less, or -111.
int splitByPitchDownward(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out);
int splitByPitchUpward(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out);

// Splits every undecided box taller than the mode's least standard height
// that reads at least the score limit (or, at full pitch, is taller than
// 1.6 character heights).
int splitTallBoxesV(SegLine& seg, SplitMode mode, SplitWay way, int limit);

}  // namespace ostrane
