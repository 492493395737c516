// The effective resolution of a page comes from its characters, not from
// the resolution its file states.
#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"
#include "api/library_init.h"
#include "layout/driver/driver_services.h"
#include "layout/page_measure.h"
#include "testing/leak_check.h"
#include "testing/page_image_fixture.h"
#include "recognition/horz_seg_params.h"

namespace {

// Shared by the page measurement tests; textPage draws the synthetic pages that they measure.
class PageMeasureTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        // Set once for the whole suite, before any test calls into the library.
        ostrane::recognitionServices.resetHorzSegParams = ostrane::resetHorzSegParams;
        ostrane::resetLibraryState();
    }
    static BitImage textPage(int width, int height, int glyph, int nominalDpi) {
        BitImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (page_fixture::textPagePixel(x, y, glyph)) image.set(x, y);
        // All three resolution fields get the stated value, so a result that merely echoed one of
        // them would miss the expected figure.
        image.info()->xDpi = image.info()->yDpi = image.info()->effectiveDpi = static_cast<std::int16_t>(nominalDpi);
        return image;
    }
};

TEST_F(PageMeasureTest, ResolutionFollowsTheCharacters) {
    struct Case {
        const char* name;
        int width, glyph, nominal, expected;
    };
    // The first three rows differ only in the stated resolution and must agree. The larger of two
    // figures wins: 40 pixels give 10 x 40 = 400, above 1600 / 12 = 133.
    const Case cases[] = {
        {"40-pixel characters at 200 dpi", 1600, 40, 200, 400},
        {"40-pixel characters at 300 dpi", 1600, 40, 300, 400},
        {"40-pixel characters at 1200 dpi", 1600, 40, 1200, 400},
        {"24-pixel characters", 1600, 24, 300, 240},
        // 10 x 12 = 120 is below the width rule 2480 / 12 = 206.
        {"12-pixel characters on a wide page", 2480, 12, 300, 206},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BitImage page = textPage(row.width, 400, row.glyph, row.nominal);
        std::int16_t dpi = 0;
        ASSERT_EQ(ostrane::measureEffectiveResolution(&dpi, page.info()), 1);
        EXPECT_EQ(dpi, row.expected);
    }
}

TEST_F(PageMeasureTest, BlankPageIsNotMeasured) {
    BitImage page(800, 400);
    std::int16_t dpi = 0;
    EXPECT_EQ(ostrane::measureEffectiveResolution(&dpi, page.info()), 0);
    // The start value 0 shows that -1 was really written by the call that returned 0.
    EXPECT_EQ(dpi, -1);
}

// Failing each allocation of a clean run in turn: the measurement either
// absorbs the failure (the context's optional arrays) or reports -111.
TEST_F(PageMeasureTest, MemoryShortageAtEveryAllocationIsReportedAndLeaksNothing) {
    BitImage page = textPage(800, 300, 40, 300);
    // The clean run is counted first, because its number of allocations sets how many failures the
    // loop has to try.
    const std::size_t before = morvash::allocationCalls();
    std::int16_t dpi = 0;
    ASSERT_EQ(ostrane::measureEffectiveResolution(&dpi, page.info()), 1);
    const std::size_t allocations = morvash::allocationCalls() - before;
    ASSERT_GT(allocations, 10u);
    int failures = 0;
    for (std::size_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        morvash::failAllocationAt(n);
        const int result = ostrane::measureEffectiveResolution(&dpi, page.info());
        // Disarmed before the checks below, so that only the measurement itself meets the failing
        // allocation.
        morvash::failAllocationAt(0);
        ASSERT_TRUE(result == 1 || result == -111) << result;
        // An absorbed failure may not change the answer: it is still 10 x 40 = 400. A reported one
        // must leave -1, not the 400 of the previous round.
        EXPECT_EQ(dpi, result == 1 ? 400 : -1);
        failures += result == -111;
    }
    // Without at least one -111 the loop would not have shown that a shortage is ever reported.
    EXPECT_GT(failures, 0);
}

}  // namespace
