// A region drawn on a laid-out page: the removal and cutting of what it
// replaces, as tables of cases, and its layout merged into synthetic pages.
#include "layout/driver/drawn_region.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/bit_image_fixture.h"
#include "layout/driver/driver_layout.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "layout_tables_fixture.h"
#include "recg.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

// Checks what drawing a region does to fields that already exist, first on hand-built lists, then
// on whole pages. The first group of tests calls the removal and cutting steps one at a time. The
// second group draws character shapes into a bitmap, lays the page out and merges a region through
// layoutDrawnRect, or calls a merge step directly. A list is a ring with a head record: list->next
// is the first field, and a walk ends when it is back at the head. The table-driven tests release
// their lists or page after each row, so the next row starts from nothing.
Fld* addField(Fld** list, Box b, int id, std::uint8_t classCode, std::uint8_t areaType = kAreaAuto) {
    Fld* f = addFld(list, b, id);
    f->attr.classCode = classCode;
    f->attr.areaType = areaType;
    return f;
}

// A drawn field of its own list, released by the caller.
Fld* drawnField(Fld** list, Box b, std::uint8_t areaType) { return addField(list, b, 0, 'd', areaType); }

// A text field with one line of 20 x 20 characters every 30 px from left.
Fld* addTextField(Fld** list, int left, int top, int characters, int id, std::uint8_t areaType = kAreaText) {
    // The right edge is that of the last character, as boxes include their last pixel: five
    // characters from 100 give 100 + 150 - 11 = 239, and the fifth covers 220..239.
    Fld* f = addField(list, {left, top, left + 30 * characters - 11, top + 19}, id, kClassText, areaType);
    FldLine* line = addLine(&f->lines, {f->left, f->top, f->right, f->bottom}, 1);
    // The codes count from 0, so a character's code also tells its column; the cutting test works
    // out expected edges from that.
    for (int i = 0; i < characters; ++i) addRecg(&line->text, {left + 30 * i, top, left + 30 * i + 19, top + 19}, i);
    return f;
}

// Owns the two lists the edit tests work on: the drawn region and the fields it is applied to.
class DrawnRegionEditTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        // The lists go before the base class is torn down. Tests that loop over cases have mostly
        // released them by then, so freeFldList must leave the pointer in a state that can be
        // freed again or refilled.
        freeFldList(&drawn);
        freeFldList(&fields);
        LeakCheckedTest::TearDown();
    }
    Fld* drawn = nullptr;
    Fld* fields = nullptr;
};

// A field goes only if it lies wholly inside the region, but a table goes as soon as the region's
// whole area exceeds 0.7 of the table's. The overlap is not what counts: the first table shares
// just 200 x 190 = 38000 px with the region, less than 39900, and is still removed. The letter
// limits removal to one class, and 0 lifts that limit.
TEST_F(DrawnRegionEditTest, FieldsInsideTheRegionAndReplacedTablesGo) {
    struct Case {
        const char* name;
        Box field;
        std::uint8_t fieldClass;
        std::uint8_t letter;
        bool removed;
    };
    // The region: 100..299 x 100..299 (40000 px).
    const Case cases[] = {
        {"text inside", {100, 100, 299, 299}, 'd', 'd', true},
        {"text one pixel out", {99, 100, 299, 299}, 'd', 'd', false},
        {"figure inside, class text asked", {120, 120, 200, 200}, 'e', 'd', false},
        {"any class inside with 0", {120, 120, 200, 200}, 'e', 0, true},
        // 0.7 x 57000 = 39900 < 40000: the table goes though not inside.
        {"table 70 % covered", {50, 100, 349, 289}, 'f', 'f', true},
        // 0.7 x 57400 = 40180 >= 40000: it stays.
        {"table less covered", {50, 100, 349, 291}, 'f', 'f', false},
        {"table with the text letter", {120, 120, 200, 200}, 'f', 'd', false},
        {"table inside with 0", {120, 120, 200, 200}, 'f', 0, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        drawnField(&drawn, {100, 100, 299, 299}, kAreaText);
        addField(&fields, row.field, 1, row.fieldClass);
        // A second field of the same class, clear of the region, must survive in every row; it
        // shows that position and not class alone decides.
        addField(&fields, {400, 400, 500, 500}, 2, row.fieldClass);
        // The result is a status and not a count: 1 is expected also where nothing is removed.
        EXPECT_EQ(removeFldsInsideRect(drawn->next, fields, row.letter), 1);
        EXPECT_EQ(fldIds(fields), row.removed ? (std::vector<int>{2}) : (std::vector<int>{1, 2}));
        freeFldList(&fields);
        freeFldList(&drawn);
    }
}

TEST_F(DrawnRegionEditTest, RecordsMeetingTheRegionGo) {
    struct Case {
        const char* name;
        Box record;
        std::uint8_t recordClass;
        std::uint8_t letter;
        int result;
    };
    const Case cases[] = {
        {"table merely overlapped", {290, 290, 500, 500}, 'f', 'f', 1},
        {"table beside", {300, 100, 500, 500}, 'f', 'f', 0},
        {"figure overlapped", {0, 0, 100, 100}, 'e', 'e', 1},
        {"text with the figure letter", {0, 0, 100, 100}, 'd', 'e', 0},
        // With 0 every record is a segment: a horizontal one through the region...
        {"segment through", {0, 200, 500, 200}, 0x02, 0, 1},
        // ...and a vertical one (higher than wide) passing beside it.
        {"vertical segment beside", {310, 0, 320, 500}, 0x02, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        drawnField(&drawn, {100, 100, 299, 299}, kAreaAuto);
        addField(&fields, row.record, 1, row.recordClass);
        EXPECT_EQ(removeFldsMeetingRect(drawn->next, fields, row.letter), row.result);
        // With a single record in the list, the result 1 must go with an empty list and 0 with an
        // untouched one.
        EXPECT_EQ(countFlds(fields), 1 - row.result);
        freeFldList(&fields);
        freeFldList(&drawn);
    }
    EXPECT_EQ(removeFldsMeetingRect(nullptr, fields, 'f'), 0) << "no region";
    drawnField(&drawn, {100, 100, 299, 299}, kAreaAuto);
    EXPECT_EQ(removeFldsMeetingRect(drawn->next, nullptr, 'f'), 0) << "no list";
}

// The last argument selects the origin: 0 removes detected lines and 1 removes user lines, in both
// cases only those that meet the region.
TEST_F(DrawnRegionEditTest, SeparatorsMeetingTheRegionGoByTheirOrigin) {
    drawnField(&drawn, {100, 100, 299, 299}, kAreaAuto);
    addField(&fields, {0, 150, 500, 150}, 1, 0x04);  // user line
    addField(&fields, {0, 200, 500, 200}, 2, 0x02);  // detected line
    addField(&fields, {0, 400, 500, 400}, 3, 0x04);  // user line beside
    EXPECT_EQ(removeSeparatorsMeetingRect(drawn->next, fields, 0), 1);
    EXPECT_EQ(fldIds(fields), (std::vector<int>{1, 3}));
    // The user line at y 150 still crosses the region, yet a second pass for detected lines finds
    // nothing to remove.
    EXPECT_EQ(removeSeparatorsMeetingRect(drawn->next, fields, 0), 0);
    EXPECT_EQ(removeSeparatorsMeetingRect(drawn->next, fields, 1), 1);
    EXPECT_EQ(fldIds(fields), (std::vector<int>{3}));
}

// A character goes when the cut touches it at all: the first one covers 100..119, so a cut
// starting at x 119 takes it. A field that loses its last character is dropped later by
// removeEmptyFlds if its area was automatic, but kept if it was a text area.
TEST_F(DrawnRegionEditTest, CuttingReleasesCoveredCharactersAndEmptyFieldsGo) {
    struct Case {
        const char* name;
        Box cut;
        std::uint8_t areaType;
        std::vector<int> left;  // codes of the characters left
        bool fieldKept;         // after removeEmptyFlds
    };
    // Five characters at x 100, 130, 160, 190, 220 (20 px wide).
    const Case cases[] = {
        {"middle characters", {125, 0, 185, 400}, kAreaText, {0, 3, 4}, true},
        {"touching the first's right edge", {119, 0, 120, 400}, kAreaText, {1, 2, 3, 4}, true},
        {"all of an automatic area's field", {0, 0, 999, 999}, kAreaAuto, {}, false},
        {"all of a text area's field", {0, 0, 999, 999}, kAreaText, {}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Fld* field = addTextField(&fields, 100, 100, 5, 1, row.areaType);
        Fld* table = addField(&fields, {0, 500, 400, 600}, 2, kClassGroup);
        // The cell sits at y 550..569, out of reach of the cuts that end at 400. Being a text area
        // it outlives its characters, so the table keeps a cell and stays in the count below.
        Fld* cell = addTextField(&table->cells, 100, 550, 2, 1);
        drawnField(&drawn, row.cut, kAreaText);
        cutFldListByRect(*drawn->next, fields);
        // Once the last character is gone the line list itself is null, so it has to be tested
        // before its first line is read.
        const FldLine* lines = field->lines;
        EXPECT_EQ(lines ? recgIds(lines->next->text) : std::vector<int>{}, row.left);
        if (!row.left.empty()) {
            EXPECT_EQ(field->left, 100 + 30 * row.left.front()) << "refitted to what is left";
            EXPECT_EQ(field->right, 119 + 30 * row.left.back());
        }
        EXPECT_EQ(cell->lines == nullptr, row.cut.bottom >= 550) << "cells are cut as fields";
        removeEmptyFlds(&fields);
        EXPECT_EQ(countFlds(fields), row.fieldKept ? 2 : 1);
        freeFldList(&fields);
        freeFldList(&drawn);
    }
    EXPECT_EQ(cutFldByRect(nullptr, nullptr), nullptr);
    addField(&fields, {0, 0, 10, 10}, 1, kClassGroup);  // a group without cells
    removeEmptyFlds(&fields);
    EXPECT_EQ(fields, nullptr) << "the emptied list is freed";
}

// Merges on a synthetic page laid out first as one automatic area.
class DrawnRegionMergeTest : public LayoutTablesTest {
protected:
    // Releases the page and the reduced bitmap, whose bits may be allocated during layout and are
    // freed with std::free; with no bitmap made, the pointer is still null from the initialiser
    // and the call does nothing.
    void TearDown() override {
        freeLayoutResult(page);
        std::free(reduced.bits);
        LayoutTablesTest::TearDown();
    }
    // Drawn text goes into image alone; lineFree starts blank and is filled by the layout. The
    // reduced image is handed over by address, so its bits come back to the fixture.
    LayoutImages images() { return {image.info(), lineFree.info(), nullptr, &reduced}; }
    // Characters of 24 x 24 px (a frame with a bar) in rows, 30 px apart, rows 40 px apart.
    void drawText(int left, int top, int rows, int columns) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int x = left + c * 30;
                const int y = top + r * 40;
                // The frame is 3 px thick and the bar keeps 3 px clear of its sides, so a
                // character consists of two separate pieces of ink. Neighbours are 6 px apart in a
                // row and 16 px between rows.
                image.fill(x, y, x + 23, y + 2);
                image.fill(x, y + 21, x + 23, y + 23);
                image.fill(x, y, x + 2, y + 23);
                image.fill(x + 21, y, x + 23, y + 23);
                image.fill(x + 6, y + 11, x + 17, y + 12);
            }
        }
    }
    // Returns void because ASSERT_EQ can only be used in such a function.
    void layOutPage() {
        Fld* area = addFld(&page.inputFlds, {0, 0, 799, 599}, 0);
        area->attr.classCode = kClassText;
        ASSERT_EQ(layoutUserFlds(page, images(), &rules, kLayoutFull), 1);
    }
    // The class is text for every kind of region; the area type decides what becomes of it, as the
    // figure case below shows.
    int drawRegion(Box b, std::uint8_t areaType, std::int16_t orderMode = 1, std::uint8_t fixedArea = 0) {
        FldAttr attributes{};
        attributes.areaType = areaType;
        attributes.classCode = kClassText;
        attributes.fixedArea = fixedArea;
        return layoutDrawnRect(page, {b.left, b.top, b.right, b.bottom}, attributes, orderMode, images(), &rules);
    }
    // Lists the block classes in list order; a page without a block list gives an empty vector.
    std::vector<std::uint8_t> classes() {
        return [this] {
            std::vector<std::uint8_t> c;
            for (const Fld* f = page.blockFlds ? page.blockFlds->next : nullptr; f && f != page.blockFlds; f = f->next)
                c.push_back(f->attr.classCode);
            return c;
        }();
    }

    BitImage image{800, 600};
    BitImage lineFree{800, 600};
    CPICT_INFO reduced{};
    RuledLineSet rules{};
    LayoutResult page{};
};

// The region touches the first seven of twelve columns (100 to 280), so a cut would show in the
// character count. Comparing the pointer also rules out a field that was rebuilt with the same
// content.
TEST_F(DrawnRegionMergeTest, FixedAreaLeavesTheLayoutUnchanged) {
    drawText(100, 100, 3, 12);
    layOutPage();
    const Fld* before = page.blockFlds->next;
    ASSERT_EQ(drawRegion({90, 90, 300, 300}, kAreaText, 1, 1), 1);
    EXPECT_EQ(page.blockFlds->next, before);
    EXPECT_EQ(countLines(before->lines), 3);
    EXPECT_EQ(countRecgs(before->lines->next->text), 12);
}

TEST_F(DrawnRegionMergeTest, RegionsInEmptySpace) {
    struct Case {
        const char* name;
        std::uint8_t areaType;
        std::vector<std::uint8_t> added;  // classes after the old text field
    };
    const Case cases[] = {
        {"figure", kAreaFigure, {kClassFigure}},
        {"blank text region stays a field", kAreaText, {kClassText}},
        {"excluded region is no field", kAreaExcluded, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        drawText(100, 100, 2, 10);
        layOutPage();
        // The old text ends at x 393 and y 163, well clear of this region, so nothing needs
        // cutting or laying out again.
        ASSERT_EQ(drawRegion({500, 400, 700, 550}, row.areaType), 1);
        std::vector<std::uint8_t> expected{kClassText};
        expected.insert(expected.end(), row.added.begin(), row.added.end());
        EXPECT_EQ(classes(), expected);
        // The head's prev is the last field, where the new one is expected. For the excluded
        // region this is still the old text field, hence the test before its edges are checked.
        const Fld* last = page.blockFlds->prev;
        if (!row.added.empty()) {
            EXPECT_EQ(last->left, 500);
            EXPECT_EQ(last->bottom, 550);
        }
        EXPECT_EQ(countRecgs(page.blockFlds->next->lines->next->text), 10) << "the old field is untouched";
        freeLayoutResult(page);
    }
}

// The eighth character ends at 310 + 23 = 333, before the region's left edge at 335, and the ninth
// starts at 340. Each line is therefore split into 8 and 4 characters with none lost or counted
// twice.
TEST_F(DrawnRegionMergeTest, TextRegionOverPartOfAFieldCutsOnlyItsCharacters) {
    drawText(100, 100, 3, 12);  // characters at x 100 + 30 k
    layOutPage();
    ASSERT_EQ(countFlds(page.blockFlds), 1);
    // Over the last four characters of every line.
    ASSERT_EQ(drawRegion({335, 90, 470, 200}, kAreaText), 1);
    ASSERT_EQ(countFlds(page.blockFlds), 2);
    const Fld* old = page.blockFlds->next;
    const Fld* added = old->next;
    EXPECT_EQ(old->right, 100 + 30 * 7 + 23) << "the old field ends before the region";
    for (const FldLine* line = old->lines->next; line != old->lines; line = line->next)
        EXPECT_EQ(countRecgs(line->text), 8);
    // The new text field is fitted to its ink at 340 and not to the drawn edge at 335, whereas a
    // figure keeps the rectangle as drawn.
    EXPECT_EQ(added->left, 340);
    EXPECT_EQ(countLines(added->lines), 3);
    EXPECT_EQ(countRecgs(added->lines->next->text), 4);
    EXPECT_EQ((std::vector<int>{old->order, added->order}), (std::vector<int>{1, 2}));
}

TEST_F(DrawnRegionMergeTest, DrawnLineThroughABlockLaysItOutAgain) {
    drawText(100, 100, 3, 12);
    layOutPage();
    ASSERT_EQ(countFlds(page.blockFlds), 1);
    page.blockFlds->next->meanScore = 77;  // marks the old block
    // A vertical line in the gap after the sixth column.
    ASSERT_EQ(drawRegion({277, 60, 277, 240}, kAreaDrawnLine), 1);
    // The number of new blocks is left open, as the layout may or may not split at the line; what
    // must hold is that all 3 x 12 = 36 characters are found again.
    ASSERT_GE(countFlds(page.blockFlds), 1);
    int characters = 0;
    for (const Fld* f = page.blockFlds->next; f != page.blockFlds; f = f->next) {
        EXPECT_NE(f->meanScore, 77) << "the old block is replaced by the new layout";
        for (const FldLine* line = f->lines->next; line != f->lines; line = line->next)
            characters += countRecgs(line->text);
    }
    EXPECT_EQ(characters, 36);
    // The drawn line itself becomes a vertical separator with its exact coordinates, not a block.
    ASSERT_EQ(countFlds(page.vertSeparators), 1);
    const Fld* line = page.vertSeparators->next;
    EXPECT_EQ((std::vector<int>{line->left, line->top, line->right, line->bottom}), (std::vector<int>{277, 60, 277, 240}));
    EXPECT_EQ(line->order, 1);
}

TEST_F(DrawnRegionMergeTest, DrawnLineThroughAWideTableIsTestedAsAVerticalLine) {
    // The line is vertical even though the table is wider than high: it passes beside it.
    Fld* wide = nullptr;
    // The table ends at x 500 and the line stands at x 510, so they do not meet. These lists are
    // local, so the fixture does not release them and the test must do it at its end.
    Fld* table = addField(&wide, {100, 100, 500, 150}, 1, kClassGroup);
    Fld* drawn = nullptr;
    addField(&drawn, {510, 50, 510, 400}, 0, 'i', kAreaDrawnLine);
    LayoutResult relayout{};
    EXPECT_EQ(relayoutCrossedFlds(*drawn->next, wide, kClassText, relayout, images(), &rules), 1);
    EXPECT_EQ(wide->next, table) << "a horizontal test would have met it";
    freeFldList(&drawn);
    freeFldList(&wide);
    freeLayoutResult(relayout);
}

// The direction covering more area sets the reading order for the whole page, and a tie goes to
// horizontal. With three characters both fields measure 80 x 20 px; with six the vertical one has
// 170 x 20 = 3400 px against 1600.
TEST_F(DrawnRegionMergeTest, DominantDirectionDecidesTheOrder) {
    struct Case {
        const char* name;
        int verticalCharacters;  // of the vertical field beside a horizontal one of three
        int horizontalOrder;
        int verticalOrder;
    };
    // In list order the horizontal field at the bottom right comes first.
    const Case cases[] = {
        {"equal areas: horizontal reading order", 3, 2, 1},
        // Read as a vertical page: the field further right first.
        {"more vertical: vertical reading order", 6, 1, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Fld* h = addTextField(&page.blockFlds, 500, 400, 3, 0);
        Fld* v = addTextField(&page.blockFlds, 50, 50, row.verticalCharacters, 0);
        // Only this flag makes the field vertical; its characters are still placed side by side.
        v->attr.direction = 1;
        LayoutResult region{};
        // An excluded region away from both fields adds no field and cuts nothing, which leaves
        // the numbering as the one effect of the merge.
        drawnField(&region.inputFlds, {700, 10, 790, 20}, kAreaExcluded);
        ASSERT_EQ(mergeDrawnLayout(region, page, 0, images(), &rules), 1);
        EXPECT_EQ(h->order, row.horizontalOrder);
        EXPECT_EQ(v->order, row.verticalOrder);
        freeLayoutResult(page);
    }
}

}  // namespace
}  // namespace ostrane
