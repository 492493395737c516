// Line height, line spacing and string clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/lines/layout_lines.h"
#include "morvash_testing.h"
#include "strings_fixture.h"
#include "testing/bit_image_fixture.h"

namespace {

using namespace strings_test;

class LinesTest : public LayoutTest {
protected:
    // A string: the record alone, its members do not matter here.
    Outline* addString(Rect r) { return appendOutlineList(&list(ostrane::outlines), r); }
    // A long line of height h starting at y.
    Outline* addLine(int y, int h) { return addString({0, y, 400, y + h - 1}); }
};

struct HeightCase {
    const char* name;
    std::vector<int> heights;  // one long line each, 40 px apart
    int result;
    int lineHeight;
};

TEST_F(LinesTest, LineHeightFromStringsOfPlausibleHeight) {
    const HeightCase cases[] = {
        {"equal lines", {30, 30, 30}, 1, 30},
        // qualifying: 21 < h < 60; mean 31, sd 2: 36 is left out
        {"an outlier among lines", {30, 30, 29, 31, 36}, 1, 30},
        {"too low and too high", {21, 60}, 0, -1},
        {"one string, whatever its size", {500}, 1, 500},
    };
    for (const HeightCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.lineHeight = -1;
        int y = 0;
        for (int h : row.heights) addLine(y, h), y += h + 40;
        EXPECT_EQ(ostrane::estimateLineHeight(context), row.result);
        EXPECT_EQ(context.lineHeight, row.lineHeight);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(LinesTest, NarrowStringsGiveNoLineHeightOutsideTables) {
    addString({0, 0, 300, 29});  // 301 px: more than 10 H (300) ...
    addString({0, 50, 299, 79}); // ... and not
    EXPECT_EQ(ostrane::estimateLineHeight(context), 1);
    list(ostrane::outlines)->next->right = 299;
    EXPECT_EQ(ostrane::estimateLineHeight(context), 0);
    context.attr.areaType = kAreaTable;
    EXPECT_EQ(ostrane::estimateLineHeight(context), 1);
}

TEST_F(LinesTest, LineSpacingIsTheWhiteGapToTheLineBelow) {
    context.lineHeight = 30;
    addLine(0, 30);
    EXPECT_EQ(ostrane::estimateLineSpacing(context), 0) << "fewer than two strings";
    addString({500, 0, 900, 29});  // beside it, not below
    EXPECT_EQ(ostrane::estimateLineSpacing(context), 0) << "no string below";
    for (int y = 45; y < 45 * 5; y += 45) addLine(y, 30);
    ASSERT_EQ(ostrane::estimateLineSpacing(context), 1);
    EXPECT_EQ(context.lineSpacing, 20);  // rows 45 apart: 45 - 29 + 1 = 17, raised to 2 x 30 / 3
    ostrane::releaseOutlines(&list(ostrane::outlines));
    for (int y = 0; y < 60 * 5; y += 60) addLine(y, 30);
    ASSERT_EQ(ostrane::estimateLineSpacing(context), 1);
    EXPECT_EQ(context.lineSpacing, 32);  // 60 - 29 + 1
}

TEST_F(LinesTest, LineSpacingBufferFailure) {
    addLine(0, 30);
    addLine(50, 30);
    morvash::failAllocationAt(1);
    EXPECT_EQ(ostrane::estimateLineSpacing(context), ostrane::kOutOfMemory);
}

struct DarkCase {
    const char* name;
    int blackInBand;
    int stringsLeft;
};

TEST_F(LinesTest, StringsInDarkPicturesGo) {
    // The string 20 x 10 at (10, 20); band = 10 x 80 % = 8 above and below:
    // a band area of 20 x 16 = 320 px, of which 35 % is exactly 112.
    const DarkCase cases[] = {
        {"35 % dark stays", 112, 1},
        {"just above 35 % goes", 113, 0},
    };
    for (const DarkCase& row : cases) {
        SCOPED_TRACE(row.name);
        BitImage page(64, 64);
        for (int i = 0; i < row.blackInBand; ++i) page.set(10 + i % 20, i < 160 ? 12 + i / 20 : 30 + (i - 160) / 20);
        context.image = page.info();
        context.lineHeight = 10;
        context.lineSpacing = 10;
        addString({10, 20, 29, 29});
        appendOutlineList(&list(ostrane::pictures), {0, 0, 63, 63});
        ASSERT_EQ(ostrane::removeStringsInDarkBoxes(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.stringsLeft);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::pictures));
        context.image = &image;
    }
}

TEST_F(LinesTest, SmallStringsInPicturesGoOutsidePicturesStay) {
    BitImage page(64, 64);
    context.image = page.info();
    context.lineHeight = 10;
    context.lineSpacing = 10;
    addString({10, 10, 14, 30});   // 5 px wide: at most half a line height
    addString({40, 40, 60, 50});   // outside the picture grown by 5
    appendOutlineList(&list(ostrane::pictures), {5, 5, 30, 34});
    ASSERT_EQ(ostrane::removeStringsInDarkBoxes(context), 1);
    ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
    EXPECT_EQ(list(ostrane::outlines)->next->left, 40);
    context.image = &image;
}

TEST_F(LinesTest, HalftoneDotsRemoveTheStringTheyCover) {
    // Strings of one cell (20 x 20 against cells of 26 x 42): c = r = 1, so a
    // string goes with more than 6 dots on it.
    addString({0, 0, 19, 19});
    addString({100, 0, 119, 19});
    for (int i = 0; i < 7; ++i) appendOutlineList(&list(ostrane::smallOutlines), {i * 2, 5, i * 2 + 1, 6});
    for (int i = 0; i < 6; ++i) appendOutlineList(&list(ostrane::smallOutlines), {100 + i * 2, 5, 101 + i * 2, 6});
    ASSERT_EQ(ostrane::removeDottedStrings(context), 1);
    ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
    EXPECT_EQ(list(ostrane::outlines)->next->left, 100);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::smallOutlines)), 6);
}

struct ClassCase {
    const char* name;
    std::uint8_t areaType;
    std::uint8_t multilingual;
    std::vector<std::int16_t> classes;  // ruby, base line, tall string, 1.6-line string
};

TEST_F(LinesTest, HeightClasses) {
    const ClassCase cases[] = {
        {"Japanese: ruby over a wider line", kAreaText, 0, {2, 1, 0, 0}},
        {"alphabetic: no ruby, limit 1.5 times higher", kAreaText, 1, {1, 1, 0, 1}},
        {"table: all one line", kAreaTable, 0, {1, 1, 1, 1}},
    };
    for (const ClassCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = row.areaType;
        context.attr.multilingual = row.multilingual;
        context.lineHeight = 30;
        context.lineSpacing = 15;
        addString({50, 0, 90, 11});      // 12 px, below 60 % of 30
        addString({0, 14, 400, 43});     // the line it sits on
        addString({0, 100, 400, 199});   // 100 px: above 155 % and 232 %
        addString({0, 300, 400, 347});   // 48 px: above 46, within 69
        ASSERT_EQ(ostrane::classifyStringHeights(context), 1);
        std::vector<std::int16_t> classes;
        for (const Outline* s : records(list(ostrane::outlines))) classes.push_back(s->classCode);
        EXPECT_EQ(classes, row.classes);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(LinesTest, SmallStringWithoutALineBelowIsNotRuby) {
    context.lineHeight = 30;
    context.lineSpacing = 15;
    addString({50, 0, 90, 11});
    addString({0, 40, 400, 69});  // 29 px below: beyond the line spacing
    ASSERT_EQ(ostrane::classifyStringHeights(context), 1);
    EXPECT_EQ(list(ostrane::outlines)->next->classCode, ostrane::kStringOneLine);
}

}  // namespace
