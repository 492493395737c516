// Reading order of the fields of an area or result: separators in wide white
// bands between blocks, then a topological sort of the partial order of the
// blocks. A horizontal page reads columns over columns, left before right
// unless something stands between them across both; a vertical page reads by
// the same rules mirrored: columns right to left within a tier, tiers top down.
#pragma once

#include <cstdint>

struct Fld;
struct LayoutResult;
struct Outline;

namespace ostrane {

struct LayoutContext;

// Class of the virtual separators placed in white bands.
inline constexpr std::int16_t kVirtualSeparatorClass = 16;

// Places a horizontal (vertical) white-space separator of class 16 through
// every white band between the blocks of extractRect that is high (wide)
// enough and not already crossed in its middle by a separator the other way.
// Returns 1 or -111.
int addVirtualSeparators(const Fld* blocks, LayoutContext& context);

// The way a page's lines run: across (columns left to right, read top down)
// or down (columns right to left, the page set in tiers read top down).
enum class PageDirection : std::uint8_t { kHorizontal, kVertical };

// Re-orders the blocks into reading order and numbers text fields, figures
// and table groups, each class separately. On a horizontal page block a goes
// before block b when their columns overlap and a stands above b, or when a
// lies wholly left of b and no other block, horizontal rule or white band
// stands between them in height across both; blocks no rule orders go top
// down, then left to right. A vertical page is read by the mirror of these
// rules: a goes before b when their rows overlap and a stands right of b, or
// when a lies wholly above b (a higher tier) and no other block, vertical
// rule or white band stands between them in width across both; blocks no
// rule orders go right to left, then top down. Two pieces of a line set
// across on a vertical page (a caption split at its wide space) read from
// the left. Returns 1 or -111 (the order is then left as it was).
// Notes:
//  1. Each field's laidOut value is set to its barrier mark (0 or 1): a
//     barrier (nothing beside it on a horizontal page, nothing above or below
//     it on a vertical one, no separator between it and another block) goes
//     after all that precede it in that direction and before all that follow.
int orderBlocks(Fld* blocks, LayoutContext& context, PageDirection direction);

// Vertical areas: separators through the white bands between the fields,
// vertical ones (class 16) in bands wider than twice the column spacing and
// horizontal ones (class 16) in bands higher than 1.25 vertical pitches,
// unless a separator the other way already spans the band in its middle.
// Returns 1 or -111.
int addSeparatorsBetweenFields(const Fld* fields, LayoutContext& context);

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
// Whether the later block goes before the earlier one on a horizontal page
// when no other block stands between them (only the separators of the context).
bool compareBlocksForOrder(const Fld& earlier, const Fld& later, const LayoutContext& context);

}  // namespace ostrane
