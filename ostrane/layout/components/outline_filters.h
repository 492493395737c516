// Small filters that clean the area's components between extraction and line
// building: nested boxes, frames drawn round text, pieces of broken
// characters, noise on ruled lines, components outside the area, and pictures
// that are really text. Each works on the lists of the layout context and
// allocates only where it adds a record.
#pragma once

#include <cstdint>

struct RuledLineSegment;
struct Outline;

namespace ostrane {

struct LayoutContext;

// Marks of a confirmed picture record and of an unconfirmed one.
inline constexpr std::int16_t kConfirmedPictureMark = 552;
inline constexpr std::int16_t kUnconfirmedPictureMark = 553;

// Sorts `outlines` by top and removes the small boxes (at most 70 % of the
// character size both ways) that lie inside a box of at most three character
// sizes: holes and strokes already counted by their character.
// Returns the number of components left (0 for an empty list).
int removeSmallInsideCharBoxes(LayoutContext& context);

// Sorts `outlines` by top and removes every box of at least three character
// widths or heights that encloses more boxes of at least 20 % of the character
// size than 30 % of its size in characters (at least 5): a frame drawn round
// text. Returns the number of components left; 0, changing nothing, while the
// character size is unknown.
int removeEnclosingFrames(LayoutContext& context);

// Merges overlapping pieces of one character in a list sorted by top:
//   head     the list (null or empty: nothing to do)
//   gap      how far above a record (px) the backward scan looks
//   minSize  both overlap measures at least this (px)
//   maxSize  neither overlap measure above this (px)
// A merged record takes the union rectangle, the sum of the pixel counts and
// mark 1 when either had it. The list ends sorted by top (stable).
// Returns the number of records.
int mergeOverlappingOutlines(Outline* head, int gap, int minSize, int maxSize);

// Removes from `smallOutlines` every record that lies inside a component of
// `outlines`; both lists must be sorted by top. Returns 1.
int absorbSmallOutlinesInside(LayoutContext& context);
// absorbSmallOutlinesInside, and once more when `outlines` is not empty. Returns 1.
int absorbSmallOutlinesTwice(LayoutContext& context);

// Fixed-character areas: removes every component that overlaps a registered
// character box (the context's recgs, relative to the area's top-left corner).
// Returns 1.
int dropOutlinesOnRegisteredChars(LayoutContext& context);
// Removes from `outlines` and `smallOutlines` every record wholly outside
// `areaRect`. Returns 1.
int dropOutlinesOutsideArea(LayoutContext& context);

// Removes each record whose rectangle another record of the list repeats (the
// earlier of the two goes) and releases the list when nothing is left.
// Returns 1.
int removeExactDuplicates(Outline** records);

// Removes each unconfirmed picture of which components of `outlines` that
// overlap it cover more than 70 % (their whole areas summed). Returns 1.
int dropPicturesCoveredByText(LayoutContext& context);
// When `outlines` is not empty, adds an unconfirmed picture covering
// `areaRect` to `pictures`. Returns 1 or -111.
int addAreaFigure(LayoutContext& context);

// Components of `outlines` (sorted by top) at most widthLimit wide that a
// horizontal segment crosses, with 0.3 mm of slack left and right, get class 1
// and are unlinked from the list without being released: the caller holds
// every record and relinks the list afterwards. Returns 1.
int markOutlinesOnSegmentH(const RuledLineSegment& segment, LayoutContext& context, int widthLimit);
// The vertical twin: components at most heightLimit high, slack above and below.
int markOutlinesOnSegmentV(const RuledLineSegment& segment, LayoutContext& context, int heightLimit);

// Removes the thin pieces that lie along long (15 mm) detected separators:
// flat components and small records on horizontal separators, upright ones on
// vertical separators. Returns 1.
int removeFragmentsOnSeparators(LayoutContext& context);

}  // namespace ostrane
