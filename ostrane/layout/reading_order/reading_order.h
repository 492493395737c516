// Reading order of the fields of a horizontal area or result: virtual
// separators in wide white bands between blocks, then a topological sort of
// the partial order of the blocks (columns over columns, left before right
// unless something stands between them across both). Vertical areas: an
// insertion sort whose comparison weighs the separators between two fields.
#pragma once

#include <cstdint>

struct Fld;
struct LayoutResult;
struct Outline;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Class of the virtual separators placed in white bands.
inline constexpr std::int16_t kVirtualSeparatorClass = 16;

// Places a horizontal (vertical) white-space separator of class 16 through
// every white band between the blocks of extractRect that is high (wide)
// enough and not already crossed in its middle by a separator the other way.
// Returns 1 or -111.
int addVirtualSeparators(const Fld* blocks, LayoutContext& context);

// Re-orders the blocks (sorted by top on entry) into reading order and
// numbers text fields, figures and table groups, each class separately.
// Block a goes before block b when their columns overlap and a stands above
// b, or when a lies wholly left of b and no other block, horizontal rule or
// white band stands between them in height across both; blocks no rule
// orders go top down. Returns 1 or -111 (the order is then left as it was).
// Notes:
//  1. Each field's laidOut value is set to its barrier mark (0 or 1): a
//     barrier (nothing beside it) goes after all above it and before all
//     below it.
int orderBlocks(Fld* blocks, LayoutContext& context);

// Vertical areas: separators through the white bands between the fields,
// vertical ones (class 16) in bands wider than twice the column spacing and
// horizontal ones (class 16) in bands higher than 1.25 vertical pitches,
// unless a separator the other way already spans the band in its middle.
// Returns 1 or -111.
int addSeparatorsBetweenFields(const Fld* fields, LayoutContext& context);

// Vertical areas: re-orders the fields right to left and top to bottom within
// a tier, tiers one after the other, and numbers text fields, figures and
// table groups, each class separately. Returns 1 or -111 (the order is then
// left sorted by right edge).
// Notes:
//  1. Each field's laidOut value is used as its barrier mark (0 or 1): a
//     field no dividing horizontal separator and no other field stands
//     above or below keeps its place, and no field moves across it.
int orderVerticalFields(Fld* fields, LayoutContext& context);
// Steps of orderVerticalFields, exposed for their tests.
// Class 1 for every horizontal separator (at least as wide as high) with
// fields above and below it in its columns, or a field across it; -1 otherwise.
void markDividingSeparators(const Fld* fields, Outline* separators);
int markBarrierFields(LayoutContext& context, Fld* fields);
// -1 when a comes before b, 1 when b comes first.
int compareVerticalOrder(const Fld& a, const Fld& b, const LayoutContext& context);
// Whether the overlap of two overlapping fields is a larger share of the
// shorter one's height than of the narrower one's width: they stand side by
// side rather than one on the other (both reading orders ask this).
bool sharesMoreHeightThanWidth(const Fld& a, const Fld& b);

// Gives the fields of one class the order numbers 1, 2, 3 ... in list order
// and column -1; other fields are untouched. Returns 1.
int numberFldsOfKind(Fld* fields, std::uint8_t classLetter);

// Sorts a whole result's blocks and separators and re-orders its blocks as a
// horizontal page. Returns 1 or -111.
int reorderResultHorizontal(LayoutResult& result);

// The same for a vertical page: fields by right edge, the separators placed
// between them and the vertical reading order. Returns 1 or -111.
int reorderResultVertical(LayoutResult& result);

// Writes 2 (vertical) into *ordering when the text fields whose direction is
// not 0 cover more area than those whose direction is 0, else 1. Returns 1.
int getDominantDirection(std::int16_t* ordering, const Fld* fields);

// A context that describes a result: the union of its blocks as extractRect,
// the mean metrics of its text blocks (50 each without any) and its
// separators as outlines. Returns 1 or -111.
int contextFromResult(const LayoutResult& result, LayoutContext& context);
// Its vertical twin: the means go to charHeight, gapV and columnSpacing.
int contextFromResultVertical(const LayoutResult& result, LayoutContext& context);

// Steps of the above, exposed for their tests.
// One outline per maximal run of rows (columns) of extractRect that no block
// reaching strictly inside it covers; it spans the rectangle's full width
// (height). Appended to *bands. Return 1 or -111.
int findHorzWhiteBands(Outline** bands, const Fld* blocks, const LayoutContext& context);
int findVertWhiteBands(Outline** bands, const Fld* blocks, const LayoutContext& context);
// Class 1 for every vertical separator (at least as high as wide) that a
// block overlaps horizontally or that has blocks on both sides; -1 otherwise.
void classifyVertSeparators(const Fld* blocks, Outline* separators);
// Sets laidOut to 1 on the blocks no class-1 vertical separator and no other
// block stands beside, 0 on the others. Returns 1 or -111.
int markOrderBarriers(LayoutContext& context, Fld* blocks);
// Horizontal (h) and vertical (v) separation in percent across the gap
// rectangle, from the separators of the context; below 10 counts as 0. The
// gap's left and right edges are the two blocks' facing edges: a horizontal
// separator counts only when it spans the gap from one to the other.
void separatorStrength(const LayoutRect& gap, const LayoutContext& context, int* h, int* v);
// Whether the later block goes before the earlier one by that order when no
// other block stands between them (only the separators of the context).
bool compareBlocksForOrder(const Fld& earlier, const Fld& later, const LayoutContext& context);

}  // namespace ostrane
