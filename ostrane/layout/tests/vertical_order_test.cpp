// Reading order of vertical areas: right to left and top to bottom within a
// tier, tiers one after the other, barriers that nothing crosses, and the
// separators placed in the white between fields.
#include <gtest/gtest.h>

#include <vector>

#include "fld.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/reading_order/reading_order.h"
#include "layout/vert_pass_params.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

// A field of the vertical area: a column of vertical writing unless told.
Fld* addField(Fld** list, Box b, int id, std::uint8_t classLetter = 'd',
              std::uint8_t direction = kDirectionVertical) {
    Fld* f = addFld(list, b, id);
    f->attr.classCode = classLetter;
    f->attr.direction = direction;
    f->cellLeft = id;  // the id survives renumbering, which rewrites order and column
    return f;
}

std::vector<int> readingIds(const Fld* head) {
    return idsOf(head, [](const Fld& f) { return f.cellLeft; });
}

class VerticalOrderTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 300);
        initLayPassParams();
        scaleLayPassParams(300);
        createLayoutContext(context);
        context.extractRect = {0, 0, 1999, 2999};
        context.charWidth = context.charHeight = 40;
        context.gapH = 20;
        context.gapV = 4;
        context.columnWidth = 40;
        context.columnSpacing = 20;
    }
    void TearDown() override {
        freeFldList(&fields);
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    // Orders the fields as the pipeline does after the output of the blocks.
    std::vector<int> order() {
        EXPECT_EQ(addSeparatorsBetweenFields(fields, context), 1);
        EXPECT_EQ(orderVerticalFields(fields, context), 1);
        expectWellLinked(fields);
        return readingIds(fields);
    }

    LayoutContext context{};
    Fld* fields = nullptr;
};

TEST_F(VerticalOrderTest, columnsSideBySideAreReadRightToLeft) {
    addField(&fields, {100, 100, 300, 900}, 2);
    addField(&fields, {400, 100, 600, 900}, 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(fields->next->order, 1);
}

TEST_F(VerticalOrderTest, overlappingFieldsAreSideBySideWhenTheyShareMoreHeightThanWidth) {
    // Two fields of one tier whose boxes overlap: side by side (the right
    // block took in a speck of the rule at the top of the left one's first
    // column, both starting on the same row) they read right to left;
    // stacked (the lower one reaching a little up into the upper one) they
    // read top to bottom, whichever is further right.
    struct Case {
        const char* name;
        Box first, second;  // in reading order
    };
    const Case cases[] = {
        {"side by side, tops level", {488, 138, 1026, 769}, {138, 138, 505, 768}},
        {"side by side, the left one higher", {900, 300, 1400, 900}, {100, 100, 950, 880}},
        {"stacked, the lower one further right", {100, 100, 900, 500}, {150, 480, 1000, 900}},
    };
    for (const Case& c : cases) {
        freeFldList(&fields);
        addField(&fields, c.second, 2);
        addField(&fields, c.first, 1);
        EXPECT_EQ(order(), (std::vector<int>{1, 2})) << c.name;
        EXPECT_EQ(compareVerticalOrder(*fields->next, *fields->next->next, context), -1) << c.name;
        EXPECT_EQ(compareVerticalOrder(*fields->next->next, *fields->next, context), 1) << c.name;
    }
}

TEST_F(VerticalOrderTest, aCaptionSetAcrossInTwoPiecesIsReadFromTheLeft) {
    // Under a column, a caption set across and split at its wide space, and
    // a table under the caption.
    addField(&fields, {100, 1000, 300, 1040}, 2, 'd', kDirectionHorizontal);
    addField(&fields, {360, 1000, 700, 1040}, 3, 'd', kDirectionHorizontal);
    addField(&fields, {500, 100, 700, 900}, 1);
    addField(&fields, {100, 1100, 700, 1500}, 4, 'f', kDirectionHorizontal);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(VerticalOrderTest, theUpperTierIsReadRightToLeftBeforeTheLowerOne) {
    // Two tiers of two blocks with a white band between them, listed in any
    // order, and the tier separator the band got when the tiers were found.
    Outline* tierSeparator = createOutline(&context.outlineLists[workList5]);
    tierSeparator->left = 100, tierSeparator->top = 1000, tierSeparator->right = 600, tierSeparator->bottom = 1001;
    tierSeparator->classCode = 1;
    addField(&fields, {100, 1100, 300, 1900}, 4);
    addField(&fields, {400, 100, 600, 900}, 1);
    addField(&fields, {100, 100, 300, 900}, 2);
    addField(&fields, {400, 1100, 600, 1900}, 3);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(VerticalOrderTest, aFieldOverTheWholeHeightIsABarrier) {
    // A heading column down the middle with nothing above or below it: the
    // two tiers right of it come first, then the tiers left of it.
    addField(&fields, {900, 100, 1000, 1900}, 3);
    addField(&fields, {1200, 100, 1400, 900}, 1);
    addField(&fields, {1200, 1100, 1400, 1900}, 2);
    addField(&fields, {100, 100, 300, 900}, 4);
    addField(&fields, {100, 1100, 300, 1900}, 5);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        EXPECT_EQ(f->laidOut, f->cellLeft == 3 ? 1 : 0) << "field " << f->cellLeft;
    }
}

TEST_F(VerticalOrderTest, aPictureIsOrderedWithTheTextAndNumberedOfItsOwn) {
    addField(&fields, {100, 100, 300, 900}, 3);
    addField(&fields, {400, 100, 600, 900}, 2, 'e');
    addField(&fields, {700, 100, 900, 900}, 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    std::vector<std::pair<char, int>> numbers;
    for (const Fld* f = fields->next; f != fields; f = f->next) numbers.emplace_back(f->attr.classCode, f->order);
    EXPECT_EQ(numbers, (std::vector<std::pair<char, int>>{{'d', 1}, {'e', 1}, {'d', 2}}));
}

TEST_F(VerticalOrderTest, aDividingSeparatorHasFieldsAboveAndBelowIt) {
    addField(&fields, {100, 100, 300, 900}, 1);
    addField(&fields, {100, 1100, 300, 1900}, 2);
    Outline* separators = nullptr;
    for (const Box& b : {Box{100, 1000, 300, 1001}, Box{1500, 1000, 1700, 1001}, Box{100, 950, 101, 1050}}) {
        Outline* s = createOutline(&separators);
        s->left = b.left, s->top = b.top, s->right = b.right, s->bottom = b.bottom;
    }
    markDividingSeparators(fields, separators);
    std::vector<int> classes;
    for (const Outline* s = separators->next; s != separators; s = s->next) classes.push_back(s->classCode);
    EXPECT_EQ(classes, (std::vector<int>{1, -1, -1})) << "between the fields; beside them; not horizontal";
    releaseOutlines(&separators);
}

}  // namespace
}  // namespace ostrane
