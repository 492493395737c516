// Field creation: rectangle normalisation, the end points of user-drawn
// lines, the class from the area type, the attribute copy, the page field
// with its numbering, and short memory.
#include <cstring>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/field_create.h"
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

// Holds the list that the tests fill and a small page image. The image's 4-byte rows have room for
// 32 pixels, more than its width of 13, so the page field's right edge shows whether padding is
// counted.
class FieldCreateTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        // Freed before the base class's teardown, so the test's own records do not show up as
        // leaks.
        freeFldList(&list_);
        LeakCheckedTest::TearDown();
    }
    Fld* list_ = nullptr;
    BitImage page_{13, 20, 4};
};

// Starts from the text class, so a table or figure field has to have its class replaced to pass.
// The nonzero language, direction and other values give the whole-block comparison something to
// miss if a copy is partial.
FldAttr attributesOf(std::uint8_t areaType) {
    FldAttr a{};
    a.areaType = areaType;
    a.classCode = kClassText;
    a.language = 1;
    a.direction = 4;
    a.charKinds[0] = 0x1234;
    a.layoutChoice3 = 0x0101;
    return a;
}

struct PlaceCase {
    const char* name;
    int x1, y1, x2, y2;
    std::uint8_t areaType;
    Box expected;
};

// Expected boxes read left, top, right, bottom. For a drawn line these are two end points, so top
// may exceed bottom or left may exceed right. From (10, 0) to (0, 10) both extents are 10, which
// takes the wide rule: the end with x = 0 goes first and gives {0, 10, 10, 0}.
const PlaceCase kPlaces[] = {
    {"area drawn up and to the left is normalised", 100, 50, 10, 5, kAreaText, {10, 5, 100, 50}},
    {"area drawn right to left", 100, 10, 0, 12, kAreaTable, {0, 10, 100, 12}},
    // A line keeps its ends paired; the end with the smaller x comes first on a wide line.
    {"wide line drawn right to left", 100, 10, 0, 12, kAreaDrawnLine, {0, 12, 100, 10}},
    {"wide line drawn left to right", 0, 12, 100, 10, kAreaDrawnLine, {0, 12, 100, 10}},
    {"tall line drawn bottom to top", 5, 100, 7, 0, kAreaDrawnLine, {7, 0, 5, 100}},
    {"tall line drawn top to bottom leaning left", 7, 0, 5, 100, kAreaDrawnLine, {7, 0, 5, 100}},
    {"line as wide as high counts as wide", 10, 0, 0, 10, kAreaDrawnLine, {0, 10, 10, 0}},
};

TEST_F(FieldCreateTest, RectangleFromTwoPoints) {
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(setOneField(&list_, c.x1, c.y1, c.x2, c.y2, attributesOf(c.areaType), page_.info()), kSuccess);
        // The ring's last record is the head's prev, so this is the field just added. The list
        // grows across the cases, and the count at the end shows that each call added one record.
        const Fld* f = list_->prev;
        EXPECT_EQ(f->left, c.expected.left);
        EXPECT_EQ(f->top, c.expected.top);
        EXPECT_EQ(f->right, c.expected.right);
        EXPECT_EQ(f->bottom, c.expected.bottom);
    }
    EXPECT_EQ(countFlds(list_), static_cast<int>(std::size(kPlaces)));
}

// Tables, figures and drawn lines get a class of their own; text, automatic and excluded areas all
// end up with the text class.
TEST_F(FieldCreateTest, ClassFollowsTheAreaType) {
    const struct {
        std::uint8_t areaType;
        std::uint8_t expected;
    } cases[] = {
        {kAreaTable, kClassLineOrCell},   {kAreaFigure, kClassFigure}, {kAreaDrawnLine, kClassDrawnLine},
        {kAreaText, kClassText},          {kAreaAuto, kClassText},     {kAreaExcluded, kClassText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.areaType});
        ASSERT_EQ(setOneField(&list_, 0, 0, 9, 9, attributesOf(c.areaType), page_.info()), kSuccess);
        EXPECT_EQ(list_->prev->attr.classCode, c.expected);
    }
}

TEST_F(FieldCreateTest, AttributesAreCopiedWhole) {
    // Run with and without fixed characters, because neither setting may give a new field
    // recognition records or lines.
    for (std::uint8_t fixedChars : {0, 1}) {
        SCOPED_TRACE(int{fixedChars});
        FldAttr a = attributesOf(kAreaText);
        a.fixedChars = fixedChars;
        // Any non-null address will do: the pointer value itself is compared below and nothing
        // follows it.
        a.userPatterns = &a;
        ASSERT_EQ(setOneField(&list_, 0, 0, 9, 9, a, page_.info()), kSuccess);
        const Fld* f = list_->prev;
        EXPECT_EQ(std::memcmp(&f->attr, &a, sizeof a), 0);
        EXPECT_EQ(f->recgs, nullptr);
        EXPECT_EQ(f->lines, nullptr);
    }
}

// The two earlier fields start with 70 and 80. Adding the page field numbers the whole list afresh
// from 1, the page last, and sets every column to -1.
TEST_F(FieldCreateTest, PageFieldCoversThePaddedRowsAndNumbersTheList) {
    addFld(&list_, {1, 1, 2, 2}, 70);
    addFld(&list_, {3, 3, 4, 4}, 80);
    ASSERT_EQ(setPageFld(&list_, attributesOf(kAreaAuto), page_.info()), kSuccess);
    const Fld* page = list_->prev;
    EXPECT_EQ(page->left, 0);
    EXPECT_EQ(page->top, 0);
    // 4 bytes of 8 pixels make 32 columns, so the last one is 31 and not 12.
    EXPECT_EQ(page->right, 31);  // 4 bytes per row
    EXPECT_EQ(page->bottom, 19);
    EXPECT_EQ(fldIds(list_), (std::vector<int>{1, 2, 3}));
    for (const Fld* f = list_->next; f != list_; f = f->next) EXPECT_EQ(f->column, -1);
}

// With an empty list the first allocation is the head and the second the record. Failing each in
// turn shows that no list is left behind without a head, and that no half-made record stays in the
// list when only the record fails.
TEST_F(FieldCreateTest, ShortMemoryIsReported) {
    morvash::failAllocationAt(1);  // the head
    EXPECT_EQ(setPageFld(&list_, attributesOf(kAreaText), page_.info()), kOutOfMemory);
    EXPECT_EQ(list_, nullptr);
    morvash::failAllocationAt(2);  // the record
    EXPECT_EQ(setOneField(&list_, 0, 0, 5, 5, attributesOf(kAreaText), page_.info()), kOutOfMemory);
    EXPECT_EQ(countFlds(list_), 0);
}

}  // namespace
