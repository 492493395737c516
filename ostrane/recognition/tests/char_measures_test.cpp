// Line measures, typical character sizes, mean scores and box pre-merging.
#include <gtest/gtest.h>

#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/vert_seg_params.h"
#include "recg.h"
#include "recognition/char_measures.h"
#include "recognition/horz_seg_params.h"
#include "recognition/premerge.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

// The typical size is stored in lineHeight, which is the value the tests set to 0 to stand for a
// field without one.
Fld* textField(FieldList& fields, int charWidth, int charHeight, int charGap, int typical) {
    Fld* field = addField(&fields.head, {0, 0, 999, 99}, kClassText, kAreaText);
    field->charWidth = static_cast<std::int16_t>(charWidth);
    field->charHeight = static_cast<std::int16_t>(charHeight);
    field->charGap = static_cast<std::int16_t>(charGap);
    field->lineHeight = static_cast<std::int16_t>(typical);
    return field;
}

// Gives the left and right edge of each box in list order. The line must already have a text list,
// since its head is read at once.
std::vector<std::vector<int>> boxesOf(const FldLine* line) {
    std::vector<std::vector<int>> result;
    for (Recg* r = line->text->next; r != line->text; r = r->next) result.push_back({r->left, r->right});
    return result;
}

}  // namespace

// The line is 16 high against a typical 32, so the measures are halved: 30 becomes 15 and 32
// becomes 16. The gap would be 0 and is raised to 1, yet the pitch is 15 and not 15 + 1, so it
// does not follow from the stored width and gap.
TEST(LineMeasures, ScaleFromTheFieldAndNeverZero) {
    struct Row {
        const char* name;
        int typical;
        std::vector<int> expected;  // width, height, gap, pitch
    };
    const Row rows[] = {
        {"half the typical size", 32, {15, 16, 1, 15}},
        {"typical size 0 keeps the field's measures", 0, {30, 32, 1, 31}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList fields;
        Fld* field = textField(fields, 30, 32, 1, row.typical);  // the gap scales to 0 and is stored as 1
        FldLine* line = addLine(field, {0, 0, 500, 15});
        EXPECT_EQ(scaleLineMeasures(field), 1);
        const std::vector<int> measures = {line->lineValues[kLineCharWidth], line->lineValues[kLineCharHeight],
                                           line->lineValues[kLineCharGap], line->lineValues[kLineCharPitch]};
        EXPECT_EQ(measures, row.expected);
    }
}

// The limits of 60 and 200 % of 30 are 18 and 60, which leaves heights 28, 30, 32 and 30. Their
// mean is 30 and their deviation about 1.4, so trimming keeps the two boxes of 30.
TEST(TypicalSize, TrimsToOneDeviation) {
    FieldList fields;
    Fld* field = textField(fields, 30, 30, 3, 30);
    FldLine* line = addLine(field, {0, 0, 500, 99});
    int left = 0;
    for (int height : {28, 30, 32, 30, 80, 10}) {  // 80 and 10 lie outside 60..200 % of 30
        // Edges are inclusive, hence height - 1 for the bottom. The mark 7 is there to show that
        // the estimate sets each box back to -1, also those it leaves out by size.
        addBox(&line->text, {left, 0, left + 20, height - 1})->segMark = 7;
        left += 25;
    }
    int size = 0;
    EXPECT_EQ(estimateFldCharHeight(&size, field), 1);
    EXPECT_EQ(size, 30);
    for (Recg* r = line->text->next; r != line->text; r = r->next) EXPECT_EQ(r->segMark, -1);
    EXPECT_EQ(estimateFldCharWidth(&size, field), 1) << "widths are measured against the standard height";
    // Each box runs from left to left + 20, which is 21 columns. That is 70 % of the standard
    // height 30 and so inside the same limits.
    EXPECT_EQ(size, 21);
}

// One box is too few for an estimate: the result is 0 and the caller's variable keeps its old
// value, so the result must be checked before the size is used.
TEST(TypicalSize, NeedsTwoBoxes) {
    FieldList fields;
    Fld* field = textField(fields, 30, 30, 3, 30);
    FldLine* line = addLine(field, {0, 0, 500, 99});
    addBox(&line->text, {0, 0, 29, 29});
    int size = -1;
    EXPECT_EQ(estimateFldCharHeight(&size, field), 0);
    EXPECT_EQ(size, -1);
}

TEST(MeanScore, CountsCharactersOfTextFieldsAndCells) {
    FieldList fields;
    Fld* text = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
    FldLine* line = addLine(text, {0, 0, 99, 19});
    addChar(line, {0, 0, 9, 9}, 0x88A0, 800);
    addChar(line, {0, 0, 9, 9}, 0x88A1, 1000);
    addChar(line, {0, 0, 9, 9}, 0x8141, 2000);  // a symbol does not count
    addChar(line, {0, 0, 9, 9}, 0x88A2, 0);     // nor does a score of 0
    addChar(line, {0, 0, 9, 9}, 0x88EA, 3000);  // nor this code
    Fld* table = addField(&fields.head, {0, 100, 99, 199}, kClassGroup, kAreaTable);
    Fld* cell = addField(&table->cells, {0, 100, 99, 199}, kClassLineOrCell, kAreaTable, 0, 1, 1);
    addChar(addLine(cell, {0, 100, 99, 119}), {0, 100, 9, 109}, 0x88A3, 1200);
    addField(&fields.head, {0, 200, 99, 299}, kClassFigure, kAreaFigure);

    // The total is taken over characters, (800 + 1000 + 1200) / 3 = 1000, and not over the two
    // field means, which would give 1050. The table gets its mean from its cell, and the figure
    // adds nothing.
    EXPECT_EQ(getMeanRecogScore(fields.head), 1000);
    EXPECT_EQ(text->meanScore, 900);
    EXPECT_EQ(line->lineValues[kLineMeanScore], 900);
    EXPECT_EQ(table->meanScore, 1200);
    EXPECT_EQ(getMeanRecogScore(nullptr), 0);
}

class Premerge : public ::testing::Test {
protected:
    // The parameters are global, so they are set up and reset before each test. Both sets are
    // loaded because the fixture serves the horizontal tests and the column test.
    void SetUp() override {
        initHorzSegParams();
        resetHorzSegParams();
        initVertSegParams();
        resetVertSegParams();
    }
};

// Expected width 40: reach 10, widest union 48, least overlap 2, small gap 3.
TEST_F(Premerge, JoinsBrokenPiecesByTheirSizes) {
    struct Row {
        const char* name;
        bool close;
        std::vector<Box> boxes;
        std::vector<std::vector<int>> expected;
    };
    // In the first row columns 25 to 29 overlap, five of them, and the union is 34 wide, within
    // 48. The second pair shares 12 of 40 columns, or 30 %, and the third only 8, or 20 %. In the
    // last two rows the blank between the boxes is 2 and then 4 columns, on either side of the
    // small gap of 3.
    const Row rows[] = {
        {"a small box overlapping a neighbour", false, {{0, 0, 29, 39}, {25, 10, 33, 17}}, {{0, 33}}},
        {"large boxes overlapping by 25 % even past 120 %", false, {{0, 0, 39, 39}, {28, 0, 67, 39}}, {{0, 67}}},
        {"large boxes overlapping too little", false, {{0, 0, 39, 39}, {32, 0, 71, 39}}, {{0, 39}, {32, 71}}},
        {"two large boxes with a gap", true, {{0, 0, 29, 39}, {32, 0, 45, 39}}, {{0, 29}, {32, 45}}},
        {"a small box within the small gap", true, {{0, 0, 29, 39}, {32, 10, 37, 15}}, {{0, 37}}},
        {"a small box beyond the small gap", true, {{0, 0, 29, 39}, {34, 10, 39, 15}}, {{0, 29}, {34, 39}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList fields;
        Fld* field = textField(fields, 40, 40, 4, 40);
        FldLine* line = addLine(field, {0, 0, 999, 39});
        for (const Box& box : row.boxes) addBox(&line->text, box);
        // The two forms handle different damage: in these rows the plain one joins boxes that
        // overlap, and the close one also bridges a blank, if one of the boxes is small.
        EXPECT_EQ(row.close ? premergeFieldLinesClose(field) : premergeFieldLines(field), 1);
        EXPECT_EQ(boxesOf(line), row.expected);
    }
}

// With no typical size the expected width is the line height.
TEST_F(Premerge, TypicalSizeZeroTakesTheLineHeight) {
    FieldList fields;
    Fld* field = textField(fields, 40, 40, 4, 0);
    // The line runs from 0 to 39 and is 40 high, so the expected width is again 40 and the pair
    // joins as in the first row of the table above.
    FldLine* line = addLine(field, {0, 0, 999, 39});
    addBox(&line->text, {0, 0, 29, 39});
    addBox(&line->text, {25, 10, 33, 17});
    EXPECT_EQ(premergeFieldLines(field), 1);
    EXPECT_EQ(boxesOf(line), (std::vector<std::vector<int>>{{0, 33}}));
}

// Here the boxes follow each other downwards: rows 25 to 29 overlap and the union is 32 rows long.
// The column is 40 wide, as the lines of the other tests are 40 high, so the same limits apply
// with the axes exchanged.
TEST_F(Premerge, VerticalTwinWorksAlongTheColumn) {
    FieldList fields;
    Fld* field = textField(fields, 40, 40, 4, 40);
    field->attr.direction = 1;
    FldLine* line = addLine(field, {0, 0, 39, 999});
    addBox(&line->text, {0, 0, 39, 29});
    addBox(&line->text, {10, 25, 17, 31});
    EXPECT_EQ(premergeFieldLinesV(field), 1);
    ASSERT_EQ(countRecgs(line->text), 1);
    EXPECT_EQ(line->text->next->bottom, 31);
}
