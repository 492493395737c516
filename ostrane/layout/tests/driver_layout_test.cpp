// The layout drivers on small synthetic pages: the kinds of area, blank and
// crowded areas, and the recognition image.
#include "layout/driver/driver_layout.h"

#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "layout_tables_fixture.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

class DriverLayoutTest : public LayoutTablesTest {
protected:
    void TearDown() override {
        freeLayoutResult(result);
        LayoutTablesTest::TearDown();
    }
    Fld* addArea(Box b, std::uint8_t areaType, std::uint8_t classCode = 'd') {
        Fld* f = addFld(&result.inputFlds, b, 0);
        f->attr.areaType = areaType;
        f->attr.classCode = classCode;
        return f;
    }
    int layout() {
        CPICT_INFO reduced{};
        const LayoutImages images{page.info(), lineFree.info(), nullptr, &reduced};
        const int status = layoutUserFlds(result, images, &rules, kLayoutFull);
        std::free(reduced.bits);
        return status;
    }
    // Characters of 24 x 24 px (a frame with a bar) in rows.
    void drawText(int left, int top, int rows, int columns) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int x = left + c * 30;
                const int y = top + r * 40;
                page.fill(x, y, x + 23, y + 2);
                page.fill(x, y + 21, x + 23, y + 23);
                page.fill(x, y, x + 2, y + 23);
                page.fill(x + 21, y, x + 23, y + 23);
                page.fill(x + 6, y + 11, x + 17, y + 12);
            }
        }
    }

    BitImage page{800, 600};
    BitImage lineFree{800, 600};
    RuledLineSet rules{};
    LayoutResult result{};
};

TEST_F(DriverLayoutTest, onlyExcludedAreasGiveAnEmptyResult) {
    drawText(50, 50, 3, 10);
    addArea({0, 0, 799, 599}, kAreaExcluded);
    ASSERT_EQ(layout(), 1);
    EXPECT_EQ(result.inputFlds, nullptr);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, figureAndDrawnLineAreasAreTakenAsTheyAre) {
    addArea({-20, 500, 900, 700}, kAreaFigure);
    addArea({10, 10, 20, 20}, kAreaDrawnLine, 0xFF);     // as wide as high: vertical
    addArea({10, 100, 300, 102}, kAreaDrawnLine, 0x02);  // wider than high: horizontal
    ASSERT_EQ(layout(), 1);
    ASSERT_EQ(countFlds(result.blockFlds), 1);
    const Fld& figure = *result.blockFlds->next;
    EXPECT_EQ(figure.attr.classCode, 'e');
    EXPECT_EQ(figure.left, -20) << "a figure keeps its own rectangle";
    EXPECT_EQ(figure.right, 900);
    ASSERT_EQ(countFlds(result.vertSeparators), 1);
    // A user line is no double line: the separator measurement clears that flag.
    EXPECT_EQ(result.vertSeparators->next->attr.classCode, (0xFF & 0xE4 & ~0x20) | 4);
    ASSERT_EQ(countFlds(result.horzSeparators), 1);
    EXPECT_EQ(result.horzSeparators->next->attr.classCode, 4);
}

TEST_F(DriverLayoutTest, blankAreaGivesNoField) {
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, textAreaBecomesOneBlockWithItsLinesAndBoxes) {
    drawText(100, 100, 3, 12);
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    ASSERT_EQ(countFlds(result.blockFlds), 1);
    const Fld& field = *result.blockFlds->next;
    EXPECT_EQ(field.attr.classCode, 'd');
    EXPECT_EQ(field.attr.areaType, kAreaText);
    EXPECT_EQ(field.order, 1);
    EXPECT_EQ(field.left, 100);
    EXPECT_EQ(field.top, 100);
    ASSERT_EQ(countLines(field.lines), 3);
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        EXPECT_EQ(countRecgs(line->text), 12);
    }
}

TEST_F(DriverLayoutTest, pageWithMoreComponentsThanTheLimitGivesNothing) {
    // A million 8 x 8 squares one pixel apart.
    BitImage crowded(9000, 9000);
    for (int y = 0; y < 9000; y += 9) {
        for (int x = 0; x < 9000; x += 9) crowded.fill(x, y, x + 7, y + 7);
    }
    BitImage crowdedLineFree(crowded);
    addArea({0, 0, 8999, 8999}, kAreaText);
    CPICT_INFO reduced{};
    const LayoutImages images{crowded.info(), crowdedLineFree.info(), nullptr, &reduced};
    ASSERT_EQ(layoutUserFlds(result, images, &rules, kLayoutFull), 1);
    EXPECT_EQ(countFlds(result.blockFlds), 0);
}

TEST_F(DriverLayoutTest, textLinesReachTheRecognitionImage) {
    drawText(100, 100, 2, 10);
    addArea({0, 0, 799, 599}, kAreaAuto);
    ASSERT_EQ(layout(), 1);
    EXPECT_TRUE(lineFree.black(100, 100));
    EXPECT_EQ(lineFree.blackCount(), page.blackCount());
}

TEST_F(DriverLayoutTest, horizontalSegmentationParametersResetToTheirDefaults) {
    horzSegParams[0] = 1;
    resetHorzSegParams();
    EXPECT_EQ(horzSegParams[0], 120);
    EXPECT_EQ(horzSegParams[19], 250);
}

}  // namespace
}  // namespace ostrane
