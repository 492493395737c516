// The borders of table cells from the separators, and the merging of cells
// that no line parts.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/cleanup/result_cleanup.h"  // for SeparatorFlag
#include "layout/columns_tables/table_cells.h"
#include "layout/columns_tables/table_groups.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"  // for clampRectToImage
#include "layout/lines/strings_separator_contact.h"
#include "layout/resolution_scale.h"  // for tenthMillimetresToPixels
#include "layout_result.h"
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/status.h"

namespace ostrane {

namespace {

// The table is searched for its lines this far beyond its rectangle (tenths of a mm).
constexpr double kGroupMarginTenths = 20;
// A cell without a neighbour looks this far beyond its inner part (tenths of a mm).
constexpr double kNeighbourReachTenths = 150;
// The inner part of a cell: its box less these shares of it on each side.
constexpr double kInsetHorizontal = 0.3;
// The share follows the direction of the table, not the side: direction 0 takes 0.3 of both width
// and height, any other direction 0.2. A cell 100 wide at x 0 thus keeps columns 30..69 or 20..79.
constexpr double kInsetVertical = 0.2;

// Search limits shared by the cells of one table; reach applies where a cell inside the table has
// no neighbour on a side.
struct Probe {
    LayoutRect group;  // the table widened, where its separators must lie
    int reach;
};

// Position and size of a cell in pixels. With an even size the centre is the lower of the two
// middle pixels: 4 pixels from 10 on give 11.
struct Box {
    int x, y, width, height;
    int centreX() const { return x + (width - 1) / 2; }
    int centreY() const { return (y + (y + height - 1)) / 2; }
};

// Takes the cell's own geometry (cellLeft and so on), not the left, top, right and bottom of the
// record.
Box boxOf(const Fld& cell) { return {cell.cellLeft, cell.cellTop, cell.cellWidth, cell.cellHeight}; }

// One origin is taken even if several flags are set, ruled before user before other; dotted and
// double are added on top of it.
std::int16_t borderValue(const Fld& separator) {
    const std::uint8_t flags = separator.attr.classCode;
    std::int16_t value = (flags & kSeparatorFromRuledLine) != 0 ? kBorderRuled
                         : (flags & kSeparatorUserLine) != 0    ? kBorderUser
                         : (flags & kSeparatorOtherOrigin) != 0 ? kBorderOther
                                                                : kBorderNone;
    if ((flags & kSeparatorDotted) != 0) value |= kBorderDotted;
    if ((flags & kSeparatorDouble) != 0) value |= kBorderDouble;
    return value;
}

// The near-table mark has to be set before borders are looked for, as a separator without it is
// passed over. A dotted one counts only if the cell's option for that direction is on.
bool usable(const Fld& separator, std::uint8_t dottedOption) {
    const std::uint8_t flags = separator.attr.classCode;
    return (flags & kSeparatorNearTable) != 0 && !((flags & kSeparatorDotted) != 0 && dottedOption == 0);
}

enum class Axis { kHorizontal, kVertical };

// A result of 1 means contact. Other values tell how the two lie to each other, and firstSeparator
// uses one of them per axis to stop early.
int meets(Axis axis, const Fld& s, const LayoutRect& rect) {
    return axis == Axis::kHorizontal ? segmentMeetsRectH(s.left, s.top, s.right, s.bottom, rect)
                                     : segmentMeetsRectV(s.left, s.top, s.right, s.bottom, rect);
}

// The first usable separator of the table that passes test, or null. The
// walk ends where the table lies wholly before the rest of the list.
template <typename Test>
const Fld* firstSeparator(const Fld* list, Axis axis, std::uint8_t dottedOption, const Probe& probe, Test test) {
    if (list == nullptr) return nullptr;
    // Stopping early relies on the order of the lists: horizontal separators from top to bottom,
    // vertical ones from left to right. In an unsorted list, matches behind the first separator
    // past the table would be missed.
    const int endOfWalk = axis == Axis::kHorizontal ? kRectAboveSegment : kRectLeftOfSegment;
    for (const Fld* s = list->next; s != list; s = s->next) {
        const int contact = meets(axis, *s, probe.group);
        if (contact == endOfWalk) return nullptr;
        if (contact != 1 || !usable(*s, dottedOption)) continue;
        // The first match in list order wins, not the one nearest to the cell.
        if (test(*s)) return s;
    }
    return nullptr;
}

// Without a separator only the origin bits are cleared, and weight keeps its former value.
void setSide(std::int16_t& border, std::int16_t& weight, const Fld* separator) {
    if (separator == nullptr) {
        border = static_cast<std::int16_t>(border & ~kBorderOriginMask);
        return;
    }
    border = borderValue(*separator);
    weight = separator->lineWeight;
}

// The four sides of one cell. Neighbours are given along the reading of the
// table: before and after across rows (top, bottom), across columns (left, right).
struct Neighbours {
    // A null pointer and an edge flag mean different things: null with the flag unset is a gap
    // inside the table, searched up to the probe's reach, while a set flag opens the search as far
    // as the widened table goes.
    const Fld *above, *right, *below, *left;
    bool firstRow, lastRow, firstColumn, lastColumn;
};

// Each side is sought in a band from the centre of the neighbour to the centre of this cell, as
// wide as the inner part, so lines touching only the cell's corners do not count. With cells at
// rows 0..39 and 40..79 the line between them is sought in rows 19..59.
void findBorders(Fld& cell, const Neighbours& n, double inset, const Probe& probe, const LayoutResult& result) {
    const Box b = boxOf(cell);
    const int cx = b.centreX(), cy = b.centreY();
    // Adding 0.5 rounds to the nearest pixel: a width of 25 with inset 0.3 gives 7.5 and so 8,
    // leaving 9 columns.
    const int mx = static_cast<int>(b.width * inset + 0.5), my = static_cast<int>(b.height * inset + 0.5);
    const int ix0 = b.x + mx, ix1 = b.x + b.width - mx - 1, iy0 = b.y + my, iy1 = b.y + b.height - 1 - my;
    // The dotted options come from the cell, one for horizontal and one for vertical separators,
    // so cells of one table may differ in the lines they accept.
    const std::uint8_t hDotted = cell.attr.hDottedCellLines, vDotted = cell.attr.vDottedCellLines;
    const auto crossing = [](Axis axis, const LayoutRect& r) {
        return [axis, r](const Fld& s) { return meets(axis, s, r) == 1; };
    };
    const Fld* top = nullptr;
    if (!n.firstRow) {
        const int from = n.above != nullptr ? boxOf(*n.above).centreY() : iy0 - probe.reach;
        top = firstSeparator(result.horzSeparators, Axis::kHorizontal, hDotted, probe,
                             crossing(Axis::kHorizontal, {ix0, from, ix1, cy}));
    } else {
        // In the top row there is no centre above to end the band, so a separator wholly above the
        // cell's centre that spans some of its inner columns will do; probe.group still bounds it.
        top = firstSeparator(result.horzSeparators, Axis::kHorizontal, hDotted, probe, [&](const Fld& s) {
            return s.top < cy && s.bottom < cy && s.left <= ix1 && s.right >= ix0;
        });
    }
    const Fld* bottom = nullptr;
    if (!n.lastRow) {
        // Starting at the centre, not at the cell's lower edge, also catches a line drawn somewhat
        // inside the cell's box.
        const int to = n.below != nullptr ? boxOf(*n.below).centreY() : iy1 + probe.reach;
        bottom = firstSeparator(result.horzSeparators, Axis::kHorizontal, hDotted, probe,
                                crossing(Axis::kHorizontal, {ix0, cy, ix1, to}));
    } else {
        bottom = firstSeparator(result.horzSeparators, Axis::kHorizontal, hDotted, probe, [&](const Fld& s) {
            return s.top > cy && s.bottom > cy && s.left <= ix1 && s.right >= ix0;
        });
    }
    const Fld* right = nullptr;
    if (!n.lastColumn) {
        // The band now runs along x, and the inner rows iy0..iy1 take the part the inner columns
        // had above.
        const int to = n.right != nullptr ? boxOf(*n.right).centreX() : ix1 + probe.reach;
        right = firstSeparator(result.vertSeparators, Axis::kVertical, vDotted, probe,
                               crossing(Axis::kVertical, {cx, iy0, to, iy1}));
    } else {
        right = firstSeparator(result.vertSeparators, Axis::kVertical, vDotted, probe, [&](const Fld& s) {
            return s.left > cx && s.right > cx && s.top <= iy1 && s.bottom >= iy0;
        });
    }
    const Fld* left = nullptr;
    if (!n.firstColumn) {
        const int from = n.left != nullptr ? boxOf(*n.left).centreX() : ix0 - probe.reach;
        left = firstSeparator(result.vertSeparators, Axis::kVertical, vDotted, probe,
                              crossing(Axis::kVertical, {from, iy0, cx, iy1}));
    } else {
        // Both ends must lie left of the centre, so a slanted separator crossing it is not taken
        // as the left side.
        left = firstSeparator(result.vertSeparators, Axis::kVertical, vDotted, probe, [&](const Fld& s) {
            return s.left < cx && s.right < cx && s.top <= iy1 && s.bottom >= iy0;
        });
    }
    setSide(cell.borderTop, cell.weightTop, top);
    setSide(cell.borderRight, cell.weightRight, right);
    setSide(cell.borderBottom, cell.weightBottom, bottom);
    setSide(cell.borderLeft, cell.weightLeft, left);
}

void cellBorders(Fld& group, const Probe& probe, const LayoutResult& result) {
    const CellIndex index(group);
    const bool horizontal = group.attr.direction == 0;
    forEachCell(group, [&](Fld& cell) {
        // Borders of an earlier run are wiped first, since setSide clears no more than the origin
        // when nothing is found.
        cell.borderTop = cell.borderRight = cell.borderBottom = cell.borderLeft = kBorderNone;
        // Row and column count from 1, which the edge tests below depend on.
        const int row = cell.order, column = cell.column;
        if (horizontal) {
            const Neighbours n{index.at(row - 1, column), index.at(row, column + 1), index.at(row + 1, column),
                               index.at(row, column - 1), row <= 1, row >= index.rows(), column <= 1,
                               column >= index.columns()};
            findBorders(cell, n, kInsetHorizontal, probe, result);
        } else {
            // Vertical tables: rows run right to left, columns top to bottom.
            const Neighbours n{index.at(row, column - 1), index.at(row - 1, column), index.at(row, column + 1),
                               index.at(row + 1, column), column <= 1, column >= index.columns(), row >= index.rows(),
                               row <= 1};
            // The neighbours are turned to page sides here. For row 2, column 3 the cell above is
            // (2,2), the one to the right (1,3), below (2,4) and left (3,3).
            findBorders(cell, n, kInsetVertical, probe, result);
        }
    });
}

// ---------------------------------------------------------------- merging

bool bothCarry(std::int16_t a, std::int16_t b, std::int16_t origin) {
    // Both facing sides must show the same origin; the mask keeps dotted and double out of the
    // comparison.
    return (a & kBorderOriginMask) == origin && (b & kBorderOriginMask) == origin;
}

// Two neighbours may merge when neither a ruled nor a user line parts them
// and the borders along their other sides agree.
bool mayMerge(std::int16_t sideA, std::int16_t sideB, std::int16_t alongA1, std::int16_t alongB1,
              std::int16_t alongA2, std::int16_t alongB2) {
    // The sides along the pair are compared as whole values, so a dotted and a solid line there
    // differ and prevent the merge. A line of other origin between the two cells does not.
    return !bothCarry(sideA, sideB, kBorderRuled) && !bothCarry(sideA, sideB, kBorderUser) && alongA1 == alongB1 &&
           alongA2 == alongB2;
}

int membersInColumn(Fld& group, std::int16_t number, int column) {
    int count = 0;
    forEachCell(group, [&](const Fld& c) { count += c.mergeGroup == number && c.column == column; });
    return count;
}

// First means first in the cell list. The result is null if no cell holds the number.
const Fld* firstMember(Fld& group, std::int16_t number) {
    for (Fld* c = group.cells->next; c != group.cells; c = c->next) {
        if (c->mergeGroup == number) return c;
    }
    return nullptr;
}

void renumber(Fld& group, std::int16_t from, std::int16_t to) {
    forEachCell(group, [&](Fld& c) {
        if (c.mergeGroup == from) c.mergeGroup = to;
    });
}

// Hands out merge numbers from 1 up; 0 marks a cell in no group.
struct MergeWalk {
    Fld& group;
    const CellIndex& index;
    std::int16_t last = 0;  // the highest merge number given

    // Cells across rows: the upper one starts a group the lower joins.
    void joinAcrossRows(Fld& upper, Fld& lower) {
        // An upper cell that already has a number passes it on, so three cells in a chain share
        // one: the first pair gets 1, and the second pair extends it.
        if (upper.mergeGroup == 0) upper.mergeGroup = ++last;
        lower.mergeGroup = upper.mergeGroup;
    }

    // Cells across columns, left and right, in horizontal writing.
    void joinAcrossColumns(Fld& left, Fld& right) {
        // A group is joined sideways only from the row of its first member, so its lower rows do
        // not decide again. firstMember cannot be null here, as left itself holds the number.
        if (left.mergeGroup != 0 && firstMember(group, left.mergeGroup)->order != left.order) return;
        if (left.mergeGroup == 0 && right.mergeGroup == 0) {
            left.mergeGroup = right.mergeGroup = ++last;
        } else if (left.mergeGroup != 0 && right.mergeGroup != 0) {
            // Equal heights keep the merged area a rectangle: two rows beside two rows become one
            // group, two beside three stay apart. Afterwards the right-hand number has no cells,
            // which gatherLines allows for.
            if (left.mergeGroup != right.mergeGroup &&
                membersInColumn(group, left.mergeGroup, left.column) ==
                    membersInColumn(group, right.mergeGroup, right.column)) {
                renumber(group, right.mergeGroup, left.mergeGroup);
            }
        } else if (left.mergeGroup != 0 && membersInColumn(group, left.mergeGroup, left.column) == 1) {
            // A single cell joins only a group one row high; beside a taller one it would leave a
            // notch.
            right.mergeGroup = left.mergeGroup;
        }
    }
};

bool holdsLines(const Fld& cell) { return !list::isEmpty(cell.lines); }

// Numbers held by one cell only go, and in vertical writing groups of more
// than one cell with text; the numbers above move down.
void dropLoneGroups(Fld& group, std::int16_t& last, bool vertical) {
    // k stays put after a removal because the next number has moved into its place. If 2 of 1..3
    // goes, 3 becomes 2 and is tested next.
    for (std::int16_t k = 1; k <= last;) {
        int members = 0, withText = 0;
        forEachCell(group, [&](const Fld& c) {
            if (c.mergeGroup != k) return;
            ++members;
            withText += holdsLines(c);
        });
        if (members == 1 || (vertical && withText >= 2)) {
            renumber(group, k, 0);
            // Going upwards, each number moves into one just vacated; going downwards would fuse
            // neighbouring groups.
            for (std::int16_t higher = static_cast<std::int16_t>(k + 1); higher <= last; ++higher) {
                renumber(group, higher, static_cast<std::int16_t>(higher - 1));
            }
            --last;
            continue;
        }
        ++k;
    }
}

bool overlapsHalf(int aFrom, int aTo, int bFrom, int bTo) {
    // Ends are inclusive. Rows 10..29 and 20..59 share 10, half of the first range's 20, so they
    // pass; ranges that are apart give zero or less and fail.
    const int overlap = std::min(aTo, bTo) - std::max(aFrom, bFrom) + 1;
    return overlap * 2 >= aTo - aFrom + 1 || overlap * 2 >= bTo - bFrom + 1;
}

// Lines of the field that lie side by side (one above the other in vertical
// cells) over at least half of either become one, with the character boxes
// of both. Returns 1 or -111.
int mergeLines(Fld& field, bool vertical) {
    if (list::isEmpty(field.lines)) return kSuccess;
    const auto sideBySide = [vertical](const FldLine& a, const FldLine& b) {
        return vertical ? overlapsHalf(a.left, a.right, b.left, b.right)
                        : overlapsHalf(a.top, a.bottom, b.top, b.bottom);
    };
    // The first pair found merges; the search starts again after each merge.
    for (bool merged = true; merged;) {
        // Each merge removes one line, so the repeated search comes to an end. Starting over is
        // needed as the grown line may now overlap one that was passed before.
        merged = false;
        for (FldLine* a = field.lines->next; a != field.lines && !merged; a = a->next) {
            FldLine* b = a->next;
            while (b != field.lines && !sideBySide(*a, *b)) b = b->next;
            if (b == field.lines) continue;
            a->left = std::min(a->left, b->left);
            a->top = std::min(a->top, b->top);
            a->right = std::max(a->right, b->right);
            a->bottom = std::max(a->bottom, b->bottom);
            // The boxes of b must go over to a before b is removed.
            if (addRecgList(&b->text, &a->text) != kSuccess || addRecgList(&b->chars, &a->chars) != kSuccess)
                return kOutOfMemory;
            removeLine(b);
            merged = true;
        }
    }
    refitFldToLines(&field);
    if (list::isEmpty(field.lines)) return kSuccess;
    // Vertical lines are read from right to left, horizontal ones from top to bottom.
    if (vertical) {
        sortLineByRightDesc(field.lines);
    } else {
        sortLineByY(field.lines);
    }
    for (FldLine* l = field.lines->next; l != field.lines; l = l->next) {
        // The boxes of two lines now stand in one list, so they are put back in order along the
        // writing.
        for (Recg* boxes : {l->text, l->chars}) {
            if (boxes == nullptr) continue;
            if (vertical) {
                sortRecgByY(boxes);
            } else {
                sortRecgByX(boxes);
            }
        }
    }
    return kSuccess;
}

// The first cell of each merge group takes the lines of the others.
int gatherLines(Fld& group, std::int16_t last) {
    for (std::int16_t k = 1; k <= last; ++k) {
        Fld* first = nullptr;
        for (Fld* c = group.cells->next; c != group.cells; c = c->next) {
            if (c->mergeGroup != k) continue;
            if (first == nullptr) {
                first = c;
                continue;
            }
            // A cell without a line list gives nothing and leaves the direction of the first cell
            // alone; otherwise the last contributing cell sets it, and mergeLines works by it.
            if (c->lines == nullptr) continue;
            if (addLineList(&c->lines, &first->lines) != kSuccess) return kOutOfMemory;
            first->attr.direction = c->attr.direction;
        }
        // first is null for a number that lost its cells when two groups were joined.
        if (first != nullptr && mergeLines(*first, first->attr.direction != 0) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int mergeGroupCells(Fld& group) {
    // Merging changes merge numbers but neither rows nor columns, so one index serves both passes.
    const CellIndex index(group);
    const bool horizontal = group.attr.direction == 0;
    const bool wholeExtent = group.attr.wholeAreaExtent != 0;
    MergeWalk walk{group, index};
    // Along the writing's lines first: cells one above the other (side by side in vertical writing).
    const bool skipFirst = !wholeExtent && (horizontal ? group.attr.layoutOpt2 == 1 : group.attr.layoutOpt3 == 1);
    // The options swap with the direction so that each keeps its meaning on the page: layoutOpt2
    // at 1 stops merges one above the other, layoutOpt3 at 1 stops those side by side.
    // wholeAreaExtent overrides either.
    if (!skipFirst) {
        for (int column = 1; column <= index.columns(); ++column) {
            for (int k = 1; k < index.rows(); ++k) {
                Fld* a = index.at(k, column);
                Fld* b = index.at(k + 1, column);
                if (a == nullptr || b == nullptr) continue;
                // In vertical writing row k + 1 lies left of row k, so the left side of a faces
                // the right side of b.
                const bool may = horizontal ? mayMerge(a->borderBottom, b->borderTop, a->borderRight, b->borderRight,
                                                       a->borderLeft, b->borderLeft)
                                            : mayMerge(a->borderLeft, b->borderRight, a->borderTop, b->borderTop,
                                                       a->borderBottom, b->borderBottom);
                if (may) walk.joinAcrossRows(*a, *b);
            }
        }
    }
    const bool skipSecond = !wholeExtent && (horizontal ? group.attr.layoutOpt3 == 1 : group.attr.layoutOpt2 == 1);
    if (!skipSecond) {
        for (int row = 1; row <= index.rows(); ++row) {
            for (int l = 1; l < index.columns(); ++l) {
                Fld* a = index.at(row, l);
                Fld* b = index.at(row, l + 1);
                if (a == nullptr || b == nullptr) continue;
                const bool may = horizontal ? mayMerge(a->borderRight, b->borderLeft, a->borderTop, b->borderTop,
                                                       a->borderBottom, b->borderBottom)
                                            : mayMerge(a->borderBottom, b->borderTop, a->borderRight, b->borderRight,
                                                       a->borderLeft, b->borderLeft);
                if (!may) continue;
                // In horizontal writing the first pass may have built groups several rows high, so
                // the sideways join has to compare heights.
                if (horizontal) {
                    walk.joinAcrossColumns(*a, *b);
                } else {
                    walk.joinAcrossRows(*a, *b);
                }
            }
        }
    }
    // Dissolving comes before gathering, as lines moved into a first cell are not given back.
    dropLoneGroups(group, walk.last, group.attr.direction == 1);
    return gatherLines(group, walk.last);
}

}  // namespace

// Has to run before mergeCells, which decides by the borders set here. Without an image there is
// no resolution, and the cells stay untouched.
int findCellBorders(LayoutResult& result, const CPICT_INFO* image) {
    if (image == nullptr) return kSuccess;
    const std::int16_t dpi = pageResolution(image);
    const int margin = tenthMillimetresToPixels(dpi, kGroupMarginTenths);
    forEachTableGroup(result.blockFlds, [&](Fld& group) {
        // The margin is 2 mm, about 24 pixels at 300 dpi, so that lines just outside the table's
        // rectangle still serve its outer cells.
        LayoutRect widened{group.left - margin, group.top - margin, group.right + margin, group.bottom + margin};
        clampRectToImage(widened, *image);
        cellBorders(group, Probe{widened, tenthMillimetresToPixels(dpi, kNeighbourReachTenths)}, result);
    });
    return kSuccess;
}

int mergeCells(LayoutResult& result) {
    if (result.blockFlds == nullptr) return kSuccess;
    for (Fld* f = result.blockFlds->next; f != result.blockFlds; f = f->next) {
        // Numbers are reset for tables that are not merged below too, so none is left from an
        // earlier run.
        f->mergeGroup = 0;
        if (f->cells == nullptr) continue;
        forEachCell(*f, [](Fld& c) { c.mergeGroup = 0; });
    }
    int status = kSuccess;
    forEachTableGroup(result.blockFlds, [&](Fld& group) {
        // The callback cannot end the walk, so after a failure the remaining tables are passed
        // over and the first error is returned.
        if (status != kSuccess) return;
        // With both options at 1 the table is skipped even if wholeAreaExtent is set; that
        // attribute only lifts a single option.
        if ((group.attr.layoutOpt2 == 1 && group.attr.layoutOpt3 == 1) || group.attr.noCellMerge == 1) return;
        status = mergeGroupCells(group);
    });
    return status;
}

}  // namespace ostrane
