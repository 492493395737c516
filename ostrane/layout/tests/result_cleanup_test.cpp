// The clean-up passes of a layout result, each a table of cases.
#include "layout/cleanup/result_cleanup.h"

#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"
#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

// The tests build small lists of separators and fields by hand, run one or more clean-up passes
// over them and compare the ids, flags or rectangles that are left. A list is a ring closed by a
// header record, so walks start at the header's next and stop at the header. Separators and fields
// use the same record type, and classCode holds flag bits for the first and a class for the
// second. The table-driven tests fill the fixture's lists anew for each row and free them at its
// end, so no row sees the records of the one before.
Fld* addSeparator(Fld** list, Box b, int id, std::uint8_t flags) {
    Fld* s = addFld(list, b, id);
    s->attr.classCode = flags;
    return s;
}

// Here classCode is one value such as kClassFigure, compared as a whole and not bit by bit.
Fld* addField(Fld** list, Box b, int id, std::uint8_t classCode) {
    Fld* f = addFld(list, b, id);
    f->attr.classCode = classCode;
    return f;
}

// The lists are members so that TearDown frees them even when an ASSERT leaves a test early. They
// go before the base class's TearDown, which then finds them released. A list that a test keeps in
// a local variable has to be freed by that test.
class ResultCleanupTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        freeFldList(&separators);
        freeFldList(&fields);
        freeLayoutResult(result);
        LeakCheckedTest::TearDown();
    }
    Fld* separators = nullptr;
    Fld* fields = nullptr;
    LayoutResult result{};
};

TEST_F(ResultCleanupTest, EqualSeparatorsMergeTheirFlagsIntoTheLaterOne) {
    struct Case {
        const char* name;
        std::uint8_t first, second, merged;
    };
    // Of the origin bits, 0x02 wins over 0x04 and 0x04 over 0x08. In the first row 0x02 and 0x24
    // join to 0x26, 0x04 gives way, and 0x22 is left. In the last row 0x42 meets 0x88: the removed
    // separator's 0x40 is lost, 0x08 gives way to 0x02, and 0x82 is left.
    const Case cases[] = {
        // A detected ruled line and a user line: the detected origin wins, the double line stays.
        {"ruled line and user line", 0x02, 0x04 | 0x20, 0x02 | 0x20},
        {"user line and other origin", 0x08 | 0x10, 0x04, 0x04 | 0x10},
        {"two of other origin", 0x08 | 0x01, 0x08, 0x08 | 0x01},
        // Bits 64 and 128 are the kept separator's own.
        {"own bits of the kept one", 0x02 | 0x40, 0x08 | 0x80, 0x02 | 0x80},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addSeparator(&separators, {10, 20, 300, 21}, 1, row.first);
        // A different separator stands between the two equal ones, so the pass has to find
        // duplicates that are not neighbours.
        addSeparator(&separators, {10, 40, 300, 41}, 2, 0x02);
        addSeparator(&separators, {10, 20, 300, 21}, 3, row.second);
        // The 1 is no count of removals: the same call on a null list returns 1 too, as the next
        // test shows.
        EXPECT_EQ(removeDuplicateSeparators(&separators), 1);
        ASSERT_EQ(fldIds(separators), (std::vector<int>{2, 3}));
        // In the ring the header's prev is the last record, here the kept separator with id 3.
        EXPECT_EQ(separators->prev->attr.classCode, row.merged);
        expectWellLinked(separators);
        freeFldList(&separators);
    }
}

TEST_F(ResultCleanupTest, PassesOverAddressesFreeListsTheyEmpty) {
    addSeparator(&separators, {10, 20, 300, 21}, 1, 0x02);
    addField(&fields, {0, 0, 400, 100}, 1, kClassFigure);
    // Removing the last separator also frees the header and sets the caller's pointer to null,
    // which is why the pass takes an address.
    EXPECT_EQ(removeSeparatorsOnFigures(&separators, fields), 1);
    EXPECT_EQ(separators, nullptr);
    Fld* empty = nullptr;
    // createFld on a null list makes the header and a first record; removing that record leaves a
    // header alone.
    createFld(&empty);
    removeFld(empty->next);
    EXPECT_EQ(removeDuplicateFigures(&empty), 1);
    EXPECT_EQ(empty, nullptr) << "a list that had no record is freed too";
    // The pointer is null by now, so this call covers a list that does not exist.
    EXPECT_EQ(removeDuplicateSeparators(&empty), 1);
}

// A detected line across the figure goes when it runs on 50 px at both ends, and stays at 70 px.
// With 70 px at one end and 50 px at the other it goes, so both ends must lie well beyond. The
// rows do not fix the exact limit between the two.
TEST_F(ResultCleanupTest, SeparatorsAcrossFiguresExclusionsAndTextGo) {
    struct Case {
        const char* name;
        Box separator;
        std::uint8_t flags;
        bool kept;
    };
    // A figure (100..200, 100..200), an exclusion (300..400, 300..400), a text
    // line (500..600, 500..520) and a table group (700..780, 100..200).
    const Case cases[] = {
        {"detected line across a figure", {50, 150, 250, 150}, 0x02, false},
        {"user line across a figure", {50, 150, 250, 150}, 0x04, true},
        {"line ending beside a figure", {50, 200, 99, 200}, 0x02, true},
        // A rule drawn across a photograph and on at both ends stays.
        {"detected line on well beyond a figure", {30, 150, 270, 150}, 0x02, true},
        {"detected line on beyond a figure at one end", {30, 150, 250, 150}, 0x02, false},
        {"vertical line on well beyond a figure", {150, 30, 150, 270}, 0x02, true},
        {"inside an exclusion", {300, 350, 400, 350}, 0x02, false},
        {"out of an exclusion", {290, 350, 400, 350}, 0x02, true},
        {"2 px left of a text line", {498, 490, 498, 530}, 0x02, false},
        {"3 px left of a text line", {497, 490, 497, 530}, 0x02, true},
        {"across a table group", {650, 150, 790, 150}, 0x02, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addField(&fields, {100, 100, 200, 200}, 1, kClassFigure);
        Fld* text = addField(&fields, {500, 500, 600, 520}, 2, kClassText);
        // The line has the rectangle of its field, so the distances of the cases count from column
        // 500 either way: 498 is 2 px off, 497 is 3 px off.
        addLine(&text->lines, {500, 500, 600, 520}, 1);
        addField(&fields, {700, 100, 780, 200}, 3, kClassGroup);
        Fld* exclusions = nullptr;
        addFld(&exclusions, {300, 300, 400, 400}, 1);
        addSeparator(&separators, row.separator, 7, row.flags);
        // All three passes run on every row, so a separator counts as kept only if none of them
        // removes it.
        removeSeparatorsOnFigures(&separators, fields);
        removeSeparatorsInExclusions(&separators, exclusions);
        checkSeparatorsAgainstFields(&separators, fields);
        // This test relies on the passes freeing a list they empty; a header left behind would
        // read as a kept separator.
        EXPECT_EQ(separators != nullptr, row.kept);
        freeFldList(&exclusions);
        freeFldList(&separators);
        freeFldList(&fields);
    }
}

TEST_F(ResultCleanupTest, SeparatorsAtTablesAreMarked) {
    addField(&fields, {100, 100, 200, 200}, 1, kClassGroup);
    addSeparator(&separators, {100, 150, 200, 150}, 1, 0x02);  // crosses the group
    addSeparator(&separators, {100, 224, 200, 224}, 2, 0x02);  // 24 px below
    addSeparator(&separators, {100, 225, 200, 225}, 3, 0x02);  // 25 px below
    // The group ends on row 200, so row 224 is near enough and row 225 is not. Marking adds bit
    // 0x01, turning 0x02 into 0x03, and removes nothing, so the list is passed by value.
    markSeparatorsNearTables(separators, fields);
    const std::vector<int> flags = idsOf(separators, [](const Fld& s) { return int{s.attr.classCode}; });
    EXPECT_EQ(flags, (std::vector<int>{0x03, 0x03, 0x02}));
    Fld* crossing = nullptr;
    addSeparator(&crossing, {150, 50, 150, 250}, 1, 0x08);
    // A line across a group is not removed as one across a figure is: it gets the same 0x01 mark,
    // and 0x08 becomes 0x09.
    checkSeparatorsAgainstFields(&crossing, fields);
    EXPECT_EQ(crossing->next->attr.classCode, 0x09);
    freeFldList(&crossing);
}

TEST_F(ResultCleanupTest, OtherOriginsBecomeUserLines) {
    Fld* vertical = nullptr;
    addSeparator(&separators, {0, 0, 10, 0}, 1, 0x08 | 0x02 | 0x10);
    addSeparator(&separators, {0, 5, 10, 5}, 2, 0x02 | 0x01);
    addSeparator(&vertical, {0, 0, 0, 10}, 1, 0x08);
    // Bit 0x08 decides: where it is set, 0x08 and 0x02 are both replaced by 0x04, so 0x1A becomes
    // 0x14. Without it a separator keeps its flags, as 0x03 does.
    userOriginForOtherRules(separators, vertical);
    EXPECT_EQ(idsOf(separators, [](const Fld& s) { return int{s.attr.classCode}; }),
              (std::vector<int>{0x04 | 0x10, 0x02 | 0x01}));
    EXPECT_EQ(vertical->next->attr.classCode, 0x04);
    freeFldList(&vertical);
}

TEST_F(ResultCleanupTest, BorderSeparatorsGo) {
    BitImage page(800, 600);  // 100 bytes per row: 800 columns
    LayoutContext context{};
    context.image = page.info();
    struct Case {
        const char* name;
        Box separator;
        bool horizontal;
        bool kept;
    };
    // With H = 600 and W = 800 the limits are row 596 and column 796. A horizontal separator is
    // judged by its rows and a vertical one by its columns.
    const Case cases[] = {
        {"ending on row H - 4", {100, 590, 700, 596}, true, false},
        {"ending on row H - 5", {100, 590, 700, 595}, true, true},
        {"reaching row 3", {100, 3, 700, 10}, true, false},
        {"from row 4", {100, 4, 700, 10}, true, true},
        {"on column W - 4", {796, 100, 796, 500}, false, false},
        {"left of column W - 4", {780, 100, 795, 500}, false, true},
        {"on column 0", {0, 100, 0, 500}, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addSeparator(row.horizontal ? &result.horzSeparators : &result.vertSeparators, row.separator, 1, 0x02);
        // The result is 1 whether the separator goes or stays, and the list of the other direction
        // is null in each row.
        EXPECT_EQ(removeBorderSeparators(result, context), 1);
        const Fld* list = row.horizontal ? result.horzSeparators : result.vertSeparators;
        EXPECT_EQ(list != nullptr, row.kept) << "a list left empty is freed";
        freeLayoutResult(result);
    }
}

TEST_F(ResultCleanupTest, FigureSizesAt400Dpi) {
    BitImage page(8, 8);
    // Both lengths come from 16 px per mm, a rounded rate; an exact inch of 25.4 mm would give
    // 2362 px for 150 mm. The figures lie far outside the 8 x 8 image, which only supplies the
    // resolution.
    page.info()->effectiveDpi = 400;  // 150 mm = 2400 px, 3 mm = 48 px
    LayoutContext context{};
    context.image = page.info();
    struct Case {
        const char* name;
        Box figure;
        bool kept;
    };
    // Edges are inclusive, so 0 to 2400 is 2401 px. A figure is too large only when both sides
    // exceed 2400 px. The widened figure spans 5000 - 48 = 4952 to 5099 + 48 = 5147, and a figure
    // that fills it exactly still counts as inside.
    const Case cases[] = {
        {"2401 x 2401 px", {0, 0, 2400, 2400}, false},
        {"2400 x 2401 px", {0, 0, 2399, 2400}, true},
        // Nested in the 100 x 100 figure at (5000, 5000) widened by 48 px.
        {"inside the widened figure", {4952, 4952, 5147, 5147}, false},
        {"one pixel beyond it", {4951, 4952, 5000, 5000}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addField(&fields, {5000, 5000, 5099, 5099}, 1, kClassFigure);
        addField(&fields, row.figure, 2, kClassFigure);
        addField(&fields, row.figure, 3, kClassText);  // text is never filtered
        filterFigureSizes(fields, context);
        EXPECT_EQ(fldIds(fields), row.kept ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 3}));
        freeFldList(&fields);
    }
}

TEST_F(ResultCleanupTest, OverlappingFiguresMergeUnlessTheUnionMeetsText) {
    struct Case {
        const char* name;
        bool withText;
        std::vector<int> ids;
        Box first;
    };
    // In the chain, figures 1 and 3 do not touch; they meet only through figure 2, so the grown
    // rectangle has to be compared again. The union goes into the earliest record, which keeps id
    // 1.
    const Case cases[] = {
        {"chain of three", false, {1, 4}, {0, 0, 300, 120}},
        // Text under the union of the first two keeps them apart.
        {"text between", true, {1, 2, 3, 4}, {0, 0, 100, 100}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addField(&fields, {0, 0, 100, 100}, 1, kClassFigure);
        addField(&fields, {90, 20, 200, 120}, 2, kClassFigure);
        addField(&fields, {190, 0, 300, 50}, 3, kClassFigure);
        addField(&fields, {400, 400, 500, 500}, 4, kClassFigure);
        if (row.withText) {
            // Meets the union of the figures but none of them alone.
            addField(&fields, {101, 0, 140, 10}, 5, kClassText);
            // Lies in the union of figures 2 and 3 (90..300, 0..120), but figure 2 ends at column
            // 200 and figure 3 at row 50.
            addField(&fields, {250, 60, 300, 70}, 6, kClassText);
        }
        mergeOverlappingFigures(fields);
        std::vector<int> figures;
        for (const Fld* f = fields->next; f != fields; f = f->next)
            if (f->attr.classCode == kClassFigure) figures.push_back(f->order);
        EXPECT_EQ(figures, row.ids);
        const Fld* first = fields->next;
        EXPECT_EQ((std::vector<int>{first->left, first->top, first->right, first->bottom}),
                  (std::vector<int>{row.first.left, row.first.top, row.first.right, row.first.bottom}));
        freeFldList(&fields);
    }
}

TEST_F(ResultCleanupTest, NeedlesAndDuplicateFiguresGo) {
    addField(&fields, {0, 0, 9, 200}, 1, kClassFigure);   // 10 x 201: 200 < 201, a needle
    addField(&fields, {0, 0, 9, 199}, 2, kClassFigure);   // 10 x 200: stays
    addField(&fields, {0, 0, 200, 9}, 3, kClassFigure);   // 201 x 10: a needle
    addField(&fields, {0, 0, 9, 199}, 4, kClassFigure);   // the same as 2
    addField(&fields, {0, 0, 9, 199}, 5, kClassText);     // text with the same rectangle
    // A needle is more than 20 times as long as it is wide, in either direction.
    removeNeedleFigures(fields);
    EXPECT_EQ(fldIds(fields), (std::vector<int>{2, 4, 5}));
    // Of equal figures the earlier one stays, the reverse of equal separators, where the later one
    // does.
    removeDuplicateFigures(&fields);
    EXPECT_EQ(fldIds(fields), (std::vector<int>{2, 5}));
}

}  // namespace
}  // namespace ostrane
