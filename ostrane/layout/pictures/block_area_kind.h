// The area classifier's verdict on a block, line or picture rectangle, as the
// block filters ask it.
#pragma once

#include <cstdint>

#include "records/outline.h"  // for isPictureKind, the kinds

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Writes the classifier's kind for the rectangle of the context's image into
// *kind. Until a classifier is installed every rectangle counts as text,
// so that nothing is deleted as a figure on no evidence. Returns 1, or -111
// when the classifier runs out of memory.
int classifyBlockArea(const LayoutContext& context, const LayoutRect& rect, std::int16_t* kind);

}  // namespace ostrane
