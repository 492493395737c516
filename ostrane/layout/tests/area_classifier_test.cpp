// The text-or-picture classifier: its measures on drawn patterns, its scores
// against an independent evaluation of the two networks, a rendered text
// block and a dithered photograph, the second looks at doubtful pictures and
// the out-of-memory paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "layout/pictures/area_classifier.h"
#include "cpict_info.h"
#include "records/outline.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for InitCPictInfo, ClearCPictInfo
#include "layout/layout_context.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"  // for failAllocationAt
#include "layout/lines/strings_area_classifier.h"

namespace {

using ostrane::AreaFeatures;
using ostrane::LayoutRect;

// A white 1-bit image whose bits the test owns.
class Bits {
public:
    Bits(int width, int height) : bytes_(static_cast<std::size_t>((width + 7) / 8) * height, 0) {
        info_.bitsPerPixel = 1;
        info_.width = width;
        info_.height = height;
        info_.bytesPerRow = (width + 7) / 8;
        info_.xDpi = info_.yDpi = info_.effectiveDpi = 300;
        info_.bits = bytes_.data();
    }
    void set(int x, int y) { bytes_[static_cast<std::size_t>(y) * info_.bytesPerRow + x / 8] |= 0x80 >> (x % 8); }
    void fill(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) set(x, y);
    }
    const CPICT_INFO* info() const { return &info_; }

private:
    std::vector<std::uint8_t> bytes_;
    CPICT_INFO info_{};
};

std::string fixturePath(const char* name) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/ostrane/layout/tests/" + name;
}

class AreaClassifierTest : public LeakCheckedTest {};

struct FeatureCase {
    const char* name;
    void (*draw)(Bits&);
    // F0..F6 worked out by hand from the drawing.
    double expected[7];
};

// Every row of the inner box crosses two 2-px stripes 201 px apart (counted
// gap 241 - 41 + 1): the first run's d is 203 (long), the last run's d is 2
// (short: 1/4 and 4); the gap 201 recurs in 182 rows of the small-run
// histogram. Both stripes are 2 x 200 components.
void twoStripes(Bits& b) {
    b.fill(40, 0, 41, 199);
    b.fill(241, 0, 242, 199);
}

// Components of area 9, 9 and 100 (mean 39.33, deviation 52.54): the two
// small ones lie within one deviation of the mean, the large one not; the
// 2 x 2 dot is below the minimum size and the inner box (19..380, 9..190)
// holds no pixel of the first square.
void threeSquares(Bits& b) {
    b.fill(2, 2, 4, 4);
    b.fill(100, 100, 102, 102);
    b.fill(200, 50, 209, 59);
    b.fill(300, 150, 301, 151);
}

TEST_F(AreaClassifierTest, MeasuresRunsAndComponents) {
    const double squaresMean = 118.0 / 3;
    const double squaresDeviation =
        std::sqrt((2 * (9 - squaresMean) * (9 - squaresMean) + (100 - squaresMean) * (100 - squaresMean)) / 2);
    const double squaresBlack = (9.0 + 100 + 4) / (182.0 * 362) * 100;  // the 2 x 2 dot still counts as pixels
    const double squaresRuns = 3 + 10 + 2;                                 // rows holding a run, one run each
    // run lengths: 3 (3 rows), 10 (10 rows), 2 (2 rows); every run is the last of its row
    const double inverse = 1000 * (3 / 9.0 + 10 / 100.0 + 2 / 4.0) / squaresRuns;
    const double square = (3 * 9.0 + 10 * 100.0 + 2 * 4.0) / squaresRuns / 10;
    const FeatureCase cases[] = {
        {"two stripes", twoStripes, {125.0, 0.2, 201.0 * 201 / 10000, 400.0 / 362, 400.0, 0.0, 0.0}},
        {"three squares", threeSquares,
         {inverse, square, 0.0, squaresBlack, squaresMean, squaresDeviation, 100.0 * 2 / 3}},
    };
    for (const FeatureCase& row : cases) {
        SCOPED_TRACE(row.name);
        Bits image(400, 200);
        row.draw(image);
        AreaFeatures f{};
        ASSERT_EQ(ostrane::computeAreaFeatures(&f, image.info(), {0, 0, 399, 199}), 1);
        const double got[7] = {f.shortRunInverse, f.shortRunSquare, f.periodicGap, f.blackPercent,
                               f.meanArea,        f.areaDeviation,  f.typicalPercent};
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(got[i], row.expected[i], 1e-9) << "F" << i;
    }
}

TEST_F(AreaClassifierTest, RunOpenAtTheRightEdgeStopsOneColumnBefore) {
    // Inner box of (0, 0, 399, 199) is columns 19..380: a run reaching 380
    // ends at 379 and a lone pixel at 380 is no run.
    Bits image(400, 200);
    image.fill(370, 9, 380, 9);
    image.set(380, 11);
    AreaFeatures f{};
    ASSERT_EQ(ostrane::runLengthFeatures(&f, image.info(), {0, 0, 399, 199}), 1);
    EXPECT_NEAR(f.blackPercent, 10 * 100.0 / (182.0 * 362), 1e-12);
    EXPECT_NEAR(f.shortRunInverse, 1000 / 100.0, 1e-12) << "one run of length 10";
}

// Scores of both networks from an independent evaluation (Python, double
// precision) of the weights on the features given.
struct ScoreCase {
    const char* name;
    LayoutRect black;  // filled rectangle, or left > right for none
    double scoreA, scoreB;
    std::int16_t kind;
};

TEST_F(AreaClassifierTest, EdgeRectanglesScoreAsTheNetworksSay) {
    const ScoreCase cases[] = {
        // no runs and no components: every input at its clamped minimum
        {"white", {1, 0, 0, 0}, 0.45314123568793785, 0.9408589828260647, ostrane::kAreaKindTextLines},
        // F3 = 100 x 181/182 (> 75) forces A to 1; F4 = 20000, network B says 0.4503
        {"solid black", {0, 0, 199, 99}, 1.0, 0.450308370001112, ostrane::kAreaKindPicture},
    };
    for (const ScoreCase& row : cases) {
        SCOPED_TRACE(row.name);
        Bits image(256, 128);
        if (row.black.left <= row.black.right) image.fill(row.black.left, row.black.top, row.black.right, row.black.bottom);
        std::int16_t kind = 0;
        double a = -1, b = -1;
        ASSERT_EQ(ostrane::classifyArea(&kind, image.info(), {0, 0, 199, 99}, &a, &b), 1);
        EXPECT_NEAR(a, row.scoreA, 1e-12);
        EXPECT_NEAR(b, row.scoreB, 1e-12);
        EXPECT_EQ(kind, row.kind);
    }
}

TEST_F(AreaClassifierTest, OnlyOverThreeQuartersBlackForcesPicture) {
    // Otherwise all-zero features: network A alone gives 0.45096 at both.
    const struct {
        double black;
        double scoreA;
        std::int16_t kind;
    } cases[] = {{75.0, 0.4509582422564561, ostrane::kAreaKindText}, {76.0, 1.0, ostrane::kAreaKindPicture}};
    for (const auto& row : cases) {
        AreaFeatures f{};
        f.blackPercent = row.black;
        std::int16_t kind = 0;
        double a = 0, b = 0;
        ASSERT_EQ(ostrane::decideAreaKind(&kind, &f, &a, &b), 1);
        EXPECT_NEAR(a, row.scoreA, 1e-12) << row.black;
        EXPECT_EQ(f.scoreA, a);
        EXPECT_EQ(kind, row.kind) << row.black;
    }
}

// The left column of a rendered two-column page (300 dpi, 10.5 pt Mincho,
// tools/render_pages, the fixture of the string tests): lines 1 to 13.
// Rendered text is sparse (F3 near 7.6 %): network A calls it text (0.449),
// network B leans to its second answer (0.607), so the kind is 103, which
// picture separation and string building take as text like 100.
TEST_F(AreaClassifierTest, RenderedTextBlockIsNoPicture) {
    CPICT_INFO page;
    InitCPictInfo(&page);
    std::string name = fixturePath("strings_page_two_columns.tif");
    page.fileName = name.data();
    ASSERT_EQ(LoadImageFileProc(&page, 0, 0), 1);
    page.fileName = nullptr;
    ASSERT_EQ(page.bitsPerPixel, 1);
    std::int16_t kind = 0;
    double a = 0, b = 0;
    const int result = ostrane::classifyArea(&kind, &page, {62, 206, 714, 1098}, &a, &b);
    ClearCPictInfo(&page);
    ASSERT_EQ(result, 1);
    EXPECT_LT(a, 0.5) << "B " << b;
    EXPECT_TRUE(kind == ostrane::kAreaKindText || kind == ostrane::kAreaKindTextLines) << "kind " << kind;
}

// A smooth photograph-like tone field, ordered-dithered with a 4 x 4 Bayer
// matrix: dense, fine, irregular ink everywhere.
TEST_F(AreaClassifierTest, DitheredPhotographIsPicture) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bits image(800, 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const double tone = 0.5 + 0.3 * std::sin(x / 57.0) * std::cos(y / 41.0) + 0.15 * std::sin((x + y) / 23.0);
            if (tone * 16 > bayer[y % 4][x % 4] + 0.5) image.set(x, y);
        }
    }
    std::int16_t kind = 0;
    double a = 0, b = 0;
    ASSERT_EQ(ostrane::classifyArea(&kind, image.info(), {0, 0, 799, 599}, &a, &b), 1);
    EXPECT_TRUE(kind == ostrane::kAreaKindPicture || kind == ostrane::kAreaKindPictureLines)
        << "kind " << kind << " A " << a << " B " << b;
}

TEST_F(AreaClassifierTest, MemoryShortageIsReportedWithNothingLeaked) {
    Bits image(400, 200);
    threeSquares(image);
    int failures = 0;
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        morvash::failAllocationAt(n);
        std::int16_t kind = -1;
        double a = -1, b = -1;
        const int result = ostrane::classifyArea(&kind, image.info(), {0, 0, 399, 199}, &a, &b);
        morvash::failAllocationAt(0);
        if (result == 1) break;
        ASSERT_EQ(result, -111);
        EXPECT_EQ(kind, -1) << "no kind on failure";
        ++failures;
    }
    EXPECT_GE(failures, 2) << "the run buffer and the component extraction";
}

// A 160 x 160 candidate on a white page; character boxes 16 x 16 fill its
// left quarter (41 columns, more than 160 / 8) when coverLeft is set.
class ConfirmPictureTest : public AreaClassifierTest {
protected:
    void SetUp() override {
        AreaClassifierTest::SetUp();
        ostrane::createLayoutContext(context);
        candidate = addBox({0, 0, 159, 159});
    }
    void TearDown() override {
        ostrane::freeLayoutContext(context);
        AreaClassifierTest::TearDown();
    }
    Outline* addBox(LayoutRect r) {
        Outline* o = ostrane::createOutline(&context.outlineLists[ostrane::outlines]);
        o->left = r.left;
        o->top = r.top;
        o->right = r.right;
        o->bottom = r.bottom;
        return o;
    }
    void coverLeft() {
        for (int y = 0; y + 15 < 160; y += 20)
            for (int x = 0; x < 48; x += 16) addBox({x, y, x + 15, y + 15});
    }

    Bits image{160, 160};
    ostrane::LayoutContext context{};
    Outline* candidate = nullptr;
};

TEST_F(ConfirmPictureTest, DoubtfulPicturesFullOfCharacterBoxesFail) {
    const struct {
        const char* name;
        bool covered;
        double scoreA;
        int confirmed;
    } cases[] = {
        {"weak score, clean", false, 0.59, 0},
        {"doubtful, clean", false, 0.65, 1},
        {"doubtful, covered", true, 0.65, 0},
        {"certain, covered: no look", true, 0.7, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.covered) coverLeft();
        EXPECT_EQ(ostrane::confirmPicture(context, image.info(), *candidate, row.scoreA), row.confirmed);
        ostrane::releaseOutlines(&context.outlineLists[ostrane::outlines]);
        candidate = addBox({0, 0, 159, 159});
    }
}

TEST_F(ConfirmPictureTest, BlackPixelsOutweighTheBoxesOverThem) {
    // Eight boxes over each column of solid ink: cover 8 x 16 = 128 counts
    // twice against 160 black pixels; one box (16) does not.
    coverLeft();
    image.fill(0, 0, 47, 159);
    EXPECT_EQ(ostrane::confirmPicture(context, image.info(), *candidate, 0.65), 0) << "160 < 2 x 128";
    Bits solid(160, 160);
    solid.fill(0, 0, 159, 159);
    ostrane::releaseOutlines(&context.outlineLists[ostrane::outlines]);
    candidate = addBox({0, 0, 159, 159});
    for (int x = 0; x < 48; x += 16) addBox({x, 0, x + 15, 15});  // cover 16 < 160 / 2
    EXPECT_EQ(ostrane::confirmPicture(context, solid.info(), *candidate, 0.65), 1);
}

TEST_F(ConfirmPictureTest, MixedCandidatesNeedBothScoresAndAClearLead) {
    const struct {
        const char* name;
        bool covered;
        double scoreA, scoreB;
        int confirmed;
    } cases[] = {
        {"A weak", false, 0.54, 0.9, 0},
        {"B weak", false, 0.9, 0.54, 0},
        {"A barely over a weak B", false, 0.62, 0.58, 0},
        {"A barely over a strong B", false, 0.64, 0.6, 1},
        {"B over A", false, 0.58, 0.62, 1},
        {"strong, covered", true, 0.9, 0.9, 0},
        {"strong, clean", false, 0.9, 0.9, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.covered) coverLeft();
        EXPECT_EQ(ostrane::confirmPictureMixed(context, image.info(), *candidate, row.scoreA, row.scoreB),
                  row.confirmed);
        ostrane::releaseOutlines(&context.outlineLists[ostrane::outlines]);
        candidate = addBox({0, 0, 159, 159});
    }
}

TEST_F(ConfirmPictureTest, ProfilesWithoutMemoryConfirm) {
    coverLeft();
    morvash::failAllocationAt(1);
    EXPECT_EQ(ostrane::confirmPicture(context, image.info(), *candidate, 0.65), 1);
    morvash::failAllocationAt(1);
    EXPECT_EQ(ostrane::confirmPictureMixed(context, image.info(), *candidate, 0.9, 0.9), 1);
    morvash::failAllocationAt(0);
}

}  // namespace
