// Layout of one rectangle (or line) the user draws on a laid-out page, and
// its merge into the page's result: what the region replaces is removed, the
// characters the new fields cover are cut out of the old ones, fields crossed
// by a drawn separator line (or tables whose separators an excluded area took
// away) are laid out again, and the result is cleaned and put in reading
// order.
#pragma once

#include <cstdint>

struct Fld;
struct FldAttr;
struct RuledLineSet;
struct LayoutResult;

namespace ostrane {

struct LayoutImages;
struct LayoutRect;

// Reading orders of a merged result.
enum DrawnOrderMode : std::int16_t {
    kOrderByDominantDirection = 0,
    kOrderHorizontal = 1,
    kOrderVertical = 2,
};

// Lays out the rectangle with attributes and merges it into current.
//   rect       in: two corner points as left, top, right, bottom; a drawn line
//              (area type 252) keeps its end points paired
//   orderMode  in: DrawnOrderMode; any other value numbers each class in list order
// Returns 1 (also when nothing is to be done: no image bits, or a fixed
// area), -111, or the result of a relayout other than 1.
// Notes:
//  1. A failure before the merge leaves current unchanged; a failure of the
//     merge itself releases current (callers merge on a copy).
int layoutDrawnRect(LayoutResult& current, const LayoutRect& rect, const FldAttr& attributes, std::int16_t orderMode,
                    const LayoutImages& images, const RuledLineSet* rules);

// Merges the region result into current by the area type of the drawn field
// (the first of region.inputFlds; without one nothing happens). Consumes
// region. Returns 1, -111 (region and current released), or the result of a
// relayout other than 1 (likewise).
int mergeDrawnLayout(LayoutResult& region, LayoutResult& current, std::int16_t orderMode,
                     const LayoutImages& images, const RuledLineSet* rules);

// Lays every field of *list that the drawn field crosses (table groups, and
// fields of classLetter) out again from its own rectangle and attributes,
// with relayout's kept separators, and moves the new fields and separators to
// the ends of relayout's lists; the crossed fields are removed.
// Returns 1, -111, or the result of the layout when it is not 1.
int relayoutCrossedFlds(const Fld& drawn, Fld* list, std::uint8_t classLetter, LayoutResult& relayout,
                        const LayoutImages& images, const RuledLineSet* rules);

// Whether the segment (left, top)-(right, bottom) of the record meets the
// rectangle of rect: tested as a vertical segment when it is higher than
// wide, else as a horizontal one.
bool segmentMeetsFld(const Fld& segment, const Fld& rect);

// Removes the fields of classLetter (any class for 0) lying inside the drawn
// field, and with classLetter 'f' the table groups it overlaps whose area is
// less than 1/0.7 times its own. Returns 1.
int removeFldsInsideRect(const Fld* drawn, Fld* list, std::uint8_t classLetter);
// Removes the fields of classLetter overlapping the drawn field; with 0,
// every record whose segment meets it (separator lists). Returns 1 when
// something was removed, else 0.
int removeFldsMeetingRect(const Fld* drawn, Fld* list, std::uint8_t classLetter);
// Removes the separators whose segment meets the drawn field: with userLines
// 1 only user lines, else only the others. Returns 1 when something was
// removed, else 0.
int removeSeparatorsMeetingRect(const Fld* drawn, Fld* list, int userLines);
// Releases the characters of the field's lines that overlap the drawn field
// and refits the lines and the field (lines left empty go). Returns field.
Fld* cutFldByRect(const Fld* drawn, Fld* field);
// cutFldByRect on every field of the list, on the cells of table groups.
void cutFldListByRect(const Fld& drawn, Fld* list);
// Removes text fields ('d', 'g') without lines unless of area type 2, and
// table groups without cells; an empty list is released. Returns 1.
int removeEmptyFlds(Fld** list);

}  // namespace ostrane
