// Area measurement: character metrics and the writing-direction decision.
#include "layout/area_measure.h"

#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"

namespace ostrane {
namespace {

class AreaMeasureTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 400);
        createLayoutContext(context);
        context.image = image.info();
    }
    void TearDown() override {
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    // Rows of 30 x 30 characters, 6 px apart, 20 px between rows.
    void addCharacters(int rows, int columns) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                Outline* o = createOutline(&context.outlineLists[outlines]);
                o->left = 10 + c * 36;
                o->top = 10 + r * 50;
                o->right = o->left + 29;
                o->bottom = o->top + 29;
            }
        }
    }

    BitImage image{1600, 1600};
    LayoutContext context{};
};

TEST_F(AreaMeasureTest, directionFollowsTypeShapeAndScript) {
    struct Case {
        const char* name;
        std::uint8_t areaType, direction, multilingual;
        LayoutRect rect;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"table 1000 x 200 deciding: horizontal by shape, as 0", 255, 4, 0, {0, 0, 999, 199}, 0},
        {"text 100 x 1200 deciding: vertical by shape, stays 3", 2, 4, 0, {0, 0, 99, 1199}, 3},
        {"alphabetic area deciding: horizontal at once", 0, 4, 1, {0, 0, 999, 999}, 0},
        {"given vertical stays", 0, 1, 0, {0, 0, 999, 999}, 1},
        {"wide gaps between rows: horizontal decided", 0, 4, 0, {0, 0, 999, 999}, 2},
        {"decided horizontal of a table becomes 0", 255, 2, 0, {0, 0, 999, 999}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayoutContext(context);
        addCharacters(8, 20);
        context.attr.areaType = c.areaType;
        context.attr.direction = c.direction;
        context.attr.multilingual = c.multilingual;
        context.areaRect = c.rect;
        ASSERT_EQ(measureArea(context, c.rect), 1);
        EXPECT_EQ(context.attr.direction, c.expected);
        EXPECT_EQ(context.charWidth, 30);
        EXPECT_EQ(context.charHeight, 30);
        EXPECT_EQ(context.outlineLists[outlines]->next->classCode, -1);
    }
}

TEST_F(AreaMeasureTest, areaWithoutComponentsMeasuresNothing) {
    context.areaRect = {0, 0, 999, 999};
    EXPECT_EQ(measureArea(context, context.areaRect), 0);
    EXPECT_EQ(context.outlineLists[outlines], nullptr);
}

}  // namespace
}  // namespace ostrane
