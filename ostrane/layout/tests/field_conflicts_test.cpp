// Overlapping text fields giving up shared boxes, and captions joining
// their figures.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/driver/driver_services.h"
#include "layout/finishing/field_conflicts.h"
#include "layout/layout_context.h"
#include "records/layout_lists.h"
#include "recg.h"
#include "testing/bit_image_fixture.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

// A text field of one line holding boxes of the given left edges, each w wide.
Fld* textField(Fld** list, int id, int top, const std::vector<int>& lefts, int w, int h = 20) {
    // Edges are inclusive, and the outer box comes from the first and last left edge alone, so
    // lefts must be non-empty and ascending: {0, 30, 70} with w 20 gives a field from 0 to 89.
    Fld* f = addFld(list, {lefts.front(), top, lefts.back() + w - 1, top + h - 1}, id);
    f->attr.classCode = kClassText;
    FldLine* l = addLine(&f->lines, {lefts.front(), top, lefts.back() + w - 1, top + h - 1}, id);
    int i = 0;
    // Boxes are numbered from 1 in the order of lefts, so a test can tell by id which of them a
    // line has kept.
    for (int x : lefts) addRecg(&l->text, {x, top, x + w - 1, top + h - 1}, ++i);
    return f;
}

TEST(FieldConflicts, GapStatsCountTheGapsBetweenNeighbours) {
    Fld* list = nullptr;
    Fld* f = textField(&list, 1, 0, {0, 30, 70}, 20);  // gaps 11 and 21
    int mean = 0;
    // A gap runs from one box's inclusive right edge to the next one's left edge: 30 - 19 = 11 and
    // 70 - 49 = 21, hence two gaps with a mean of 16.
    EXPECT_EQ(lineGapStats(*f->lines->next, 0, &mean), 2);
    EXPECT_EQ(mean, 16);
    Fld* single = textField(&list, 2, 100, {0}, 20);
    EXPECT_EQ(lineGapStats(*single->lines->next, 0, &mean), 0);
    // With one box there is no gap to average, and the mean comes back as INT_MAX rather than 0,
    // which would read as tightly set.
    EXPECT_EQ(mean, INT_MAX);
    // A line without a box list is told apart from a line with a single box: -1 here, 0 above.
    FldLine bare{};
    EXPECT_EQ(lineGapStats(bare, 0, &mean), -1);
    freeFldList(&list);
}

TEST(FieldConflicts, TheWiderSpacedLineGivesUpTheBoxesItShares) {
    Fld* list = nullptr;
    // s: tightly set boxes; q: one shared box and one of its own, widely spaced.
    textField(&list, 1, 0, {0, 22, 44, 66}, 20);
    // The box at 44 coincides with the third box of the first field. That field has gaps of 3 (22
    // - 19), this one a gap of 87 (150 - 63), so this is the line that has to yield.
    Fld* q = textField(&list, 2, 0, {44, 150}, 20);
    resolveOverlappingTextFields(&list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(countFlds(list), 2);
    EXPECT_EQ(recgIds(q->lines->next->text), (std::vector<int>{2}));
    EXPECT_EQ(q->left, 150) << "the field is refitted to what it kept";
    freeFldList(&list);
}

TEST(FieldConflicts, AFieldWhoseLinesLieInsideAnotherDisappears) {
    Fld* list = nullptr;
    textField(&list, 1, 0, {0, 22, 44, 66}, 20);
    // Both boxes also occur in the first field and both lines have gaps of 3, so spacing does not
    // tell them apart; the second line, 22 to 63, lies wholly within 0 to 85.
    textField(&list, 2, 0, {22, 44}, 20);
    resolveOverlappingTextFields(&list);
    EXPECT_EQ(fldIds(list), (std::vector<int>{1}));
    freeFldList(&list);
}

TEST(FieldConflicts, OnlyATrustedPictureSwallowsTheFieldsInsideIt) {
    struct Case {
        const char* name;
        bool black;  // a solid black figure is a picture beyond doubt; a white one is no picture
        std::vector<int> kept;
    };
    const Case cases[] = {{"a picture", true, {1, 3}}, {"not a picture", false, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage page(400, 200);
        // The ink covers the figure's box, so the two cases differ only in what the image shows
        // there, not in the records.
        if (c.black) page.fill(0, 0, 199, 99);
        LayoutContext context{};
        context.image = page.info();
        Fld* list = nullptr;
        addFld(&list, {0, 0, 199, 99}, 1)->attr.classCode = kClassFigure;
        textField(&list, 2, 20, {20, 42}, 20);  // inside the figure
        textField(&list, 3, 150, {250, 272}, 20);
        // The result is 1 in both cases, so it does not tell whether a field was swallowed; only
        // the ids left in the list do.
        ASSERT_EQ(figuresSwallowContents(context, &list), 1);
        EXPECT_EQ(fldIds(list), c.kept);
        freeFldList(&list);
    }
}

// Builds one figure, always with id 1, and text fields around it in a list that is freed after
// each test. The page's characters are 30 by 30, so text of size 20 stands for small print and
// text of size 30 for body text.
class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_.charWidth = 30;
        context_.charHeight = 30;
        context_.lineSpacing = 10;
        context_.columnSpacing = 10;
    }
    void TearDown() override { freeFldList(&list_); }

    Fld* figure(Box b) {
        Fld* f = addFld(&list_, b, 1);
        f->attr.classCode = kClassFigure;
        return f;
    }
    // A one-line text field set in characters of the given size.
    Fld* text(Box b, int id, int charSize) {
        // Two boxes of width 20, one starting at the left edge and one ending at the right, make
        // the field's box exactly b: for 150 to 400 they are 150 to 169 and 381 to 400.
        Fld* f = textField(&list_, id, b.top, {b.left, b.right - 19}, 20, b.bottom - b.top + 1);
        // The recorded size is set apart from the boxes, which stay 20 wide whatever charSize
        // says.
        f->charWidth = f->charHeight = static_cast<std::int16_t>(charSize);
        f->charGap = 4;
        return f;
    }

    LayoutContext context_{};
    Fld* list_ = nullptr;
};

TEST_F(CaptionTest, ASmallCaptionUnderAFigureJoinsIt) {
    Fld* fig = figure({100, 100, 500, 400});
    text({150, 420, 400, 439}, 2, 20);
    ASSERT_EQ(mergeCaptions(context_, list_), 1);
    EXPECT_EQ(fldIds(list_), (std::vector<int>{1}));
    // 439 is the caption's own bottom edge; the caption's record leaves the list and the figure's
    // stays.
    EXPECT_EQ(fig->bottom, 439) << "the figure grows over its caption";
}

TEST_F(CaptionTest, BodyTextFarFromTheFigureStaysApart) {
    figure({100, 100, 500, 400});
    text({100, 450, 500, 479}, 2, 30);  // 50 pixels below: more than a character away
    mergeCaptions(context_, list_);
    EXPECT_EQ(fldIds(list_), (std::vector<int>{1, 2}));
}

TEST_F(CaptionTest, TextLargerThanTheFigureNeverJoins) {
    figure({100, 100, 140, 130});
    // The text starts only 5 pixels below the figure, so distance does not keep it apart; its
    // width does, 801 pixels against the figure's 41.
    text({100, 135, 900, 154}, 2, 20);
    mergeCaptions(context_, list_);
    EXPECT_EQ(fldIds(list_), (std::vector<int>{1, 2}));
}

TEST_F(CaptionTest, BodySizeTextTouchingAFigureJoinsOnlyWhenMostlyBesideIt) {
    struct Case {
        const char* name;
        Box text;
        bool joins;
    };
    // Both texts start on the figure's right edge, at 500, and differ in their rows. The first
    // shares rows 150 to 400 with the figure, 251 of its 301; the second shares rows 100 to 400,
    // 301 of its 401.
    const Case cases[] = {
        {"83 % of its height beside the figure", {500, 150, 540, 450}, true},
        {"75 % of its height beside the figure", {500, 100, 540, 500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture frees the list only when the whole test ends, so each case must drop the
        // fields of the one before, or they would be counted too.
        freeFldList(&list_);
        figure({100, 100, 500, 400});
        text(c.text, 2, 30);
        mergeCaptions(context_, list_);
        EXPECT_EQ(countFlds(list_), c.joins ? 1 : 2);
    }
}

}  // namespace
