// The rule removal behind restoreRuledLineTouchedChars, open to tests: they
// hand in a removal over a ruled-line set built by hand.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct LayoutResult;
struct RuledLineSet;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Erases the rules of `rules` inside rect of lineFreeImage and redraws the
// character strokes they crossed; params: character width, character height,
// English flag. Returns -111 on failure, kNotBuilt when no removal exists,
// anything else on success.
using RestoreTouchedChars = int (*)(CPICT_INFO* image, RuledLineSet& rules, const LayoutRect& rect,
                                    CPICT_INFO* lineFreeImage, const std::int16_t params[3]);

int restoreRuledLineTouchedChars(LayoutContext& context, LayoutResult& subResult, RestoreTouchedChars restore);

}  // namespace ostrane
