// Text pages told from table pages.
#include <gtest/gtest.h>

#include "layout/page_measure.h"
#include "layout_tables_fixture.h"
#include "testing/bit_image_fixture.h"

namespace ostrane {
namespace {

// Draws pages into a bitmap and checks that classifyPageContent succeeds and reports text, both
// for a full grid of character-like boxes and for a page without ink.
class PageContentTest : public LayoutTablesTest {
protected:
    void drawChar(BitImage& page, int x, int y) {
        // A character is a 24 x 24 frame 3 pixels thick, with a separate bar inside it.
        page.fill(x, y, x + 23, y + 2);
        page.fill(x, y + 21, x + 23, y + 23);
        page.fill(x, y, x + 2, y + 23);
        page.fill(x + 21, y, x + 23, y + 23);
        page.fill(x + 6, y + 11, x + 17, y + 12);
    }
};

TEST_F(PageContentTest, APageOfTextLinesIsATextPage) {
    // The grid of 40 by 20 boxes ends at column 1371 and row 978, so none is cut off.
    BitImage page(1600, 1200);
    page.info()->effectiveDpi = page.info()->xDpi = page.info()->yDpi = 300;
    for (int row = 0; row < 20; ++row)
        for (int i = 0; i < 40; ++i) drawChar(page, 100 + 32 * i, 100 + 45 * row);
    int kind = 0;
    ASSERT_EQ(classifyPageContent(&kind, page.info()), 1);
    EXPECT_EQ(kind, kTextPage);
}

TEST_F(PageContentTest, ABlankPageCountsAsText) {
    BitImage page(800, 600);
    page.info()->effectiveDpi = 300;
    int kind = 0;
    ASSERT_EQ(classifyPageContent(&kind, page.info()), 1);
    EXPECT_EQ(kind, kTextPage);
}

}  // namespace
}  // namespace ostrane
