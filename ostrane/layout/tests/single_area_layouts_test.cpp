// The character boxes registered with a fixed-character area, and the
// one-line layout of user areas.
#include "layout/driver/single_area_layouts.h"

#include <gtest/gtest.h>

#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "layout_tables_fixture.h"
#include "recg.h"
#include "records/layout_lists.h"
#include "testing/bit_image_fixture.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

// Draws small synthetic pages and checks the fields, lines and character boxes made from them.
// Each test draws on page before laying out, since the boxes come from its pixels; lineFree stays
// blank throughout. Areas go either into areas, for the calls that take one area, or into
// result.inputFlds, for the call that lays out the whole list.
class SingleAreaTest : public LayoutTablesTest {
protected:
    // Both lists are freed before the base fixture is torn down. An area made by area() belongs to
    // the list it was added to, so no test frees one itself.
    void TearDown() override {
        freeLayoutResult(result);
        freeFldList(&areas);
        LayoutTablesTest::TearDown();
    }
    // A 24 x 24 character (a frame with a bar) at x, y.
    void drawChar(int x, int y) {
        // Strokes are 3 pixels thick and the ends are inclusive, so x to x + 23 is 24 columns. The
        // bar spans x + 6 to x + 17 and touches no side of the frame, yet the tests expect frame
        // and bar to count as one box.
        page.fill(x, y, x + 23, y + 2);
        page.fill(x, y + 21, x + 23, y + 23);
        page.fill(x, y, x + 2, y + 23);
        page.fill(x + 21, y, x + 23, y + 23);
        page.fill(x + 6, y + 11, x + 17, y + 12);
    }
    Fld* area(Box b, std::uint8_t areaType, Fld** list) {
        Fld* f = addFld(list, b, 0);
        f->attr.areaType = areaType;
        f->attr.classCode = kClassText;
        f->attr.fixedChars = 1;
        return f;
    }

    BitImage page{1200, 600};
    BitImage lineFree{1200, 600};
    LayoutResult result{};
    Fld* areas = nullptr;
};

TEST_F(SingleAreaTest, AFixedCharacterAreaRegistersOneBoxPerCharacter) {
    for (int i = 0; i < 10; ++i) drawChar(110 + 40 * i, 210);
    Fld* a = area({100, 200, 520, 250}, kAreaText, &areas);
    ASSERT_EQ(layoutFixedCharsArea(a, page.info(), nullptr), 1);
    ASSERT_EQ(countRecgs(a->recgs), 10);
    std::vector<int> lefts;
    // The list is circular and its head holds no box, so the walk starts at head->next and stops
    // on returning to the head.
    for (const Recg* r = a->recgs->next; r != a->recgs; r = r->next) lefts.push_back(r->left);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts.front(), 10) << "boxes are relative to the area's corner";
    // Any box will do here, as all ten share a row: 210 - 200 = 10 at the top and 233 - 200 = 33
    // at the bottom.
    EXPECT_EQ(a->recgs->next->top, 10);
    EXPECT_EQ(a->recgs->next->bottom, 33);
    // Pixel (110, 210) is the first character's top left corner: byte 13 of the row, mask 0x80 >>
    // 6 = 0x02.
    EXPECT_EQ(page.info()->bits[210 * page.info()->bytesPerRow + 110 / 8] & (0x80 >> (110 % 8)), 0x80 >> (110 % 8))
        << "the page image is not changed";
}

TEST_F(SingleAreaTest, AtMostFiftyBoxesAreRegisteredAndABlankAreaGetsNone) {
    // Draws 4 x 20 = 80 characters, 30 over the limit, all inside the crowded area.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 20; ++i) drawChar(20 + 40 * i, 20 + 40 * row);
    Fld* crowded = area({10, 10, 850, 200}, kAreaText, &areas);
    crowded->attr.direction = kDirectionVertical;  // boxed horizontally all the same
    ASSERT_EQ(layoutFixedCharsArea(crowded, page.info(), nullptr), 1);
    EXPECT_EQ(countRecgs(crowded->recgs), 50);
    Fld* blank = area({10, 400, 500, 500}, kAreaText, &areas);
    EXPECT_EQ(layoutFixedCharsArea(blank, page.info(), nullptr), 0);
    EXPECT_EQ(blank->recgs, nullptr);
}

TEST_F(SingleAreaTest, EveryAreaBecomesOneFieldOfOneLine) {
    for (int i = 0; i < 8; ++i) {
        drawChar(110 + 30 * i, 110);
        drawChar(110 + 30 * i, 150);  // a second row in the same area
        drawChar(710 + 30 * i, 110);
    }
    area({100, 100, 400, 200}, kAreaText, &result.inputFlds);
    area({700, 100, 1000, 200}, kAreaFigure, &result.inputFlds);
    area({100, 300, 400, 400}, kAreaText, &result.inputFlds);  // blank: no field
    // Covers the whole page, characters included, and still must yield no field: four areas go in,
    // two fields come out.
    area({0, 0, 1199, 599}, kAreaExcluded, &result.inputFlds);
    ASSERT_EQ(layOutAreasAsOneLine(result, page.info(), lineFree.info()), 1);
    EXPECT_EQ(result.inputFlds, nullptr);
    ASSERT_EQ(countFlds(result.blockFlds), 2);
    const Fld& twoRows = *result.blockFlds->next;
    EXPECT_EQ(twoRows.attr.classCode, kClassText);
    ASSERT_EQ(countLines(twoRows.lines), 1) << "two rows still make one line";
    EXPECT_EQ(countRecgs(twoRows.lines->next->text), 16);
    const Fld& figure = *result.blockFlds->next->next;
    EXPECT_EQ(figure.attr.classCode, kClassText) << "a figure area is laid out as a text line";
    EXPECT_EQ(countLines(figure.lines), 1);
    EXPECT_EQ(fldIds(result.blockFlds), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace ostrane
