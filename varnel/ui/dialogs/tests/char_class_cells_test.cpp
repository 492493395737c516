// Character classes of table cells: the cells each range button reaches, the
// cell under a picture point, and a change reaching the area, its laid-out
// table and the cells of the range only.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <utility>

#include "ui/dialogs/char_class_cells.h"
#include "ui/dialogs/char_class_dialog.h"  // for the class bits

namespace varnel {
namespace {

// A circular list of fields with its head node, as the layout library keeps.
struct FieldList {
    FieldList() { head.prev = head.next = &head; }
    Fld* add(int left, int top, int right, int bottom) {
        Fld& f = nodes.emplace_back();
        f.left = left, f.top = top, f.right = right, f.bottom = bottom;
        f.prev = head.prev, f.next = &head;
        head.prev->next = &f;
        head.prev = &f;
        return &f;
    }
    Fld head{};
    std::deque<Fld> nodes;
};

// A laid-out 3 x 3 table of 100-pixel cells at (100, 100), its area around it.
struct Table {
    Table() {
        area.left = 90, area.top = 90, area.right = 410, area.bottom = 410;
        area.attr.areaType = kAreaTable;
        table = layout.add(100, 100, 400, 400);
        table->attr.classCode = kClassGroup;
        table->cells = &cells.head;
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 3; ++column) {
                Fld* cell = cells.add(column * 100, row * 100, column * 100 + 100, row * 100 + 100);
                cell->attr.classCode = kClassLineOrCell;
                cell->column = column;
                cell->order = row;
            }
    }
    // The cells holding the mask, as (column, row).
    std::set<std::pair<int, int>> cellsWith(int mask) const {
        std::set<std::pair<int, int>> out;
        for (const Fld& c : cells.nodes)
            if (c.attr.charKinds[0] == mask) out.insert({c.column, c.order});
        return out;
    }
    Fld area{};
    FieldList layout;
    FieldList cells;
    Fld* table = nullptr;
};

TEST(CellClasses, EachRangeReachesItsCellsFromTheChosenOne) {
    using Cells = std::set<std::pair<int, int>>;
    const struct {
        CellRange range;
        Cells reached;  // from the middle cell (2, 2)
    } cases[] = {
        {CellRange::kCell, {{2, 2}}},
        {CellRange::kColumn, {{2, 1}, {2, 2}, {2, 3}}},
        {CellRange::kColumnDown, {{2, 2}, {2, 3}}},
        {CellRange::kColumnUp, {{2, 1}, {2, 2}}},
        {CellRange::kRow, {{1, 2}, {2, 2}, {3, 2}}},
        {CellRange::kRowRight, {{2, 2}, {3, 2}}},
        {CellRange::kRowLeft, {{1, 2}, {2, 2}}},
        {CellRange::kAll, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.range));
        Table t;
        const ClassChange change{kClassDigits, 0, 2, 2, c.range};
        applyCellClasses(&t.layout.head, &t.area, nullptr, change);
        EXPECT_EQ(t.cellsWith(kClassDigits), c.reached);
        EXPECT_EQ(rangeRects(&t.layout.head, t.area, change).size(), c.reached.size());
        // The area and its laid-out table take the classes with the cells.
        EXPECT_EQ(t.area.attr.charKinds[0], kClassDigits);
        EXPECT_EQ(t.table->attr.charKinds[0], kClassDigits);
    }
}

TEST(CellClasses, APointChoosesTheCellStrictlyInsideAndItsClasses) {
    Table t;
    t.cells.nodes[5].attr.charKinds[0] = kClassKanji | kClassIndividual;  // (3, 2)
    t.cells.nodes[5].attr.charKinds[1] = 7;
    const std::optional<ChosenCell> inside = cellAt(&t.layout.head, 350, 250);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(std::pair(inside->column, inside->row), std::pair(3, 2));
    EXPECT_EQ(inside->mask, kClassKanji | kClassIndividual);
    EXPECT_EQ(inside->specNumber, 7);
    EXPECT_FALSE(cellAt(&t.layout.head, 300, 250).has_value()) << "on the line between two cells";
    EXPECT_FALSE(cellAt(&t.layout.head, 50, 50).has_value()) << "outside the table";
}

TEST(CellClasses, EveryClassIsStoredAsNoLimitAndATextAreaKeepsItsCell) {
    Table t;
    applyCellClasses(&t.layout.head, &t.area, nullptr, {kAllCharClasses, 0, 1, 1, CellRange::kCell});
    EXPECT_EQ(t.cellsWith(0).size(), 9u) << "63 is stored as 0";
    // A text area over the same laid-out table: a click changes no cell.
    t.area.attr.areaType = kAreaText;
    applyCellClasses(&t.layout.head, &t.area, nullptr, {kClassDigits, 0, 1, 1, CellRange::kCell});
    EXPECT_TRUE(t.cellsWith(kClassDigits).empty());
    EXPECT_EQ(t.area.attr.charKinds[0], kClassDigits);
    // Without an area the record takes them.
    FldAttr record{};
    applyCellClasses(&t.layout.head, nullptr, &record, {kClassAlphabet | kClassIndividual, 12, 1, 1, CellRange::kAll});
    EXPECT_EQ(record.charKinds[0], kClassAlphabet | kClassIndividual);
    EXPECT_EQ(record.charKinds[1], 12);
    EXPECT_TRUE(t.cellsWith(kClassAlphabet | kClassIndividual).empty());
}

}  // namespace
}  // namespace varnel
