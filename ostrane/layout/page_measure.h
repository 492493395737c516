// Whole-page measurement run before any area is laid out: the typical
// character size of the page and the effective resolution derived from it.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct FldAttr;

namespace ostrane {

// Typical character size (the larger of width and height, pixels) of a 1-bit
// page, measured as one text area at a nominal 150 dpi.
//   size   out: written when a first estimate was made (also when the
//          clean-up estimate fails afterwards)
//   image  in: the page, left as it was (the measurement erases the speckle
//          of a page with very many components, and small components, on a
//          copy)
// Returns 1 measured, 0 no characters found (or too many components),
// -111 when memory is short.
// Notes:
//  1. The working layout thresholds are left scaled for 150 dpi.
int measurePageCharSize(int* size, CPICT_INFO* image);

// Effective resolution of a 1-bit page: the resolution at which its typical
// character would be a tenth of an inch tall, at least width / 80.
//   resolution  out: the measured value, -1 unless the result is 1
//   image       in: the page, left as it was (see measurePageCharSize)
// Returns 1 measured, 0 no characters found, -111 when memory is short.
// Notes:
//  1. The page's nominal resolution plays no part: 40-pixel characters give
//     400 whatever it says.
int measureEffectiveResolution(std::int16_t* resolution, CPICT_INFO* image);

}  // namespace ostrane

namespace ostrane {

struct LayoutRect;

// Page content kinds of classifyPageContent.
enum PageContentKind : int { kTextPage = 2, kTablePage = -1 };

// Lays out rect of the page as far as strings and table regions with the
// given attributes, without erasing anything from the image.
//   textArea, tableArea  out: summed areas of the strings and of the table
//                        regions (both 0 when the page has too many components)
// Returns 1 measured, 0 when no component is left to measure, -111.
int measurePageContent(const LayoutRect& rect, std::int64_t* textArea, std::int64_t* tableArea, CPICT_INFO* image,
                       const FldAttr& attributes);

// Whether the page is a text page (2) or a table page (-1): a table page
// has table regions and little text (at most 50 x 50 mm of strings and less
// than 0.6 times the table area). The page's 1.5 mm margins are left out.
// Returns 1 with *kind written, or -111.
int classifyPageContent(int* kind, CPICT_INFO* image);

}  // namespace ostrane
