// Stand-ins for the last steps of the vertical pipeline until they are
// built, so that a vertical area still gives its text in reading order
// (tiers top to bottom, columns right to left, characters top to bottom).
#pragma once

struct Fld;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Every block of the context's block tree gets the vertical direction.
void markBlocksVertical(LayoutContext& context);

// The blocks become vertical text fields and the pictures figures
// (blocksToFields); the character boxes of every line run top to bottom.
// Returns 1 or -111.
int verticalBlocksToFields(LayoutContext& context, Fld** blockFlds);

// Orders the fields of subResult.blockFlds by tier (bands of fields
// separated by a horizontal white run of at least 1.5 typical character
// heights, top first), then right to left, and numbers them in that order.
void orderFieldsByTiers(LayoutResult& subResult);

}  // namespace ostrane
