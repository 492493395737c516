// Void ruled lines: the row and column boundaries a table has without
// printed lines, found by laying its rectangle out as a table area.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct RuledLineSet;

namespace ostrane {

struct LayoutRect;

// The white-space row and column lines of the rectangle laid out as a table,
// and the separator lines there that are dotted separators, as segments of
// kind 1 whose mark is the table line's kind (10, 20, 30 or 40).
//   found       out: both lists are set to null first
//   pageRules   in: the page's ruled lines, handed to the layout
//   direction   in: the writing direction of the table area
//   image       in: the 1-bit page; altImage: its closed version, or null
// Returns 1 (also when the image has no bits), or -111 (segments made so far
// stay in found).
int findVoidRuledLines(RuledLineSet& found, const LayoutRect& rect, const RuledLineSet* pageRules, bool horizontal,
                       bool vertical, std::uint8_t direction, CPICT_INFO* image, CPICT_INFO* altImage);

}  // namespace ostrane
