// Stand-ins for the block directions and the output of the vertical
// pipeline until they are built, so that a vertical area still gives its
// text: vertical fields whose characters run top to bottom.
#pragma once

struct Fld;

namespace ostrane {

struct LayoutContext;

// Every block of the context's block tree gets the vertical direction.
void markBlocksVertical(LayoutContext& context);

// The blocks become vertical text fields and the pictures figures
// (blocksToFields); the character boxes of every line run top to bottom.
// Returns 1 or -111.
int verticalBlocksToFields(LayoutContext& context, Fld** blockFlds);

}  // namespace ostrane
