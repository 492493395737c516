// Splits of one wide box of a horizontal line into character pieces at cut
// positions near multiples of a pitch, each piece chosen by recognition
// score. A split returns its pieces as a new Recg list (marks -1, left to
// right for the splits from the left, right to left for those from the
// right), or no list when it finds nothing or is dropped.
#pragma once

struct Recg;

namespace ostrane {

struct SegLine;

// One split's settings: limit a (score), cut pitch, step c and tolerance d
// (pixels), and whether a window without a piece moves on (fallback).
struct SplitSettings {
    int limit;
    int cutPitch;
    int step;
    int tolerance;
    bool fallback;
};

// What a split yields: the pieces (null when none) and, for the merge
// splits, the mean of the values of its pieces.
struct SplitPieces {
    Recg* list = nullptr;
    int meanValue;
    int count = 0;
};

// All return 1, the engine's result of 0 or less, or -111; *out is empty
// then. neighbour is the box on the split's far side (right for the splits
// from the left), or null.
int splitFromLeft(SegLine& seg, const Recg* box, const Recg* neighbour, const SplitSettings& s, SplitPieces* out);
int splitByPitchFromLeft(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out);
int splitByPitchFromRight(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out);
// The first piece may be read together with the near neighbour (the left one
// for the split from the left); the piece alone is kept.
int splitWithPrevMerge(SegLine& seg, const Recg* box, const Recg* nearNeighbour, const SplitSettings& s,
                       SplitPieces* out);
int splitWithNextMerge(SegLine& seg, const Recg* box, const Recg* nearNeighbour, const SplitSettings& s,
                       SplitPieces* out);

// Appends a copy of piece (rectangle and result, mark -1). 1 or -111.
int appendSplitPiece(const Recg& piece, SplitPieces* out);
// Releases the pieces of a split that was not used.
void dropPieces(SplitPieces* pieces);

}  // namespace ostrane
