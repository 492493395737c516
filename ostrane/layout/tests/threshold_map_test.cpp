// Block threshold map: block geometry, class thresholds (kept within
// 0..255), the bilinear cells, single block rows and columns, and unevenly
// lit pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "morvash_testing.h"
#include "ostrane.h"
#include "test_images.h"
#include "layout/binarise/threshold_map.h"

namespace {

using ostrane::GrayBlock;

TEST(ThresholdMap, BlockGeometryAt400Dpi) {
    const int side = ostrane::blockSideFor(400, 1000, 1000);
    EXPECT_EQ(side, 53);
    const int columns = (1000 + side - 1) / side;
    EXPECT_EQ(columns, 19);
    std::vector<GrayBlock> blocks(columns * columns);
    ostrane::layoutBlocks(blocks.data(), columns, columns, side, 1000, 1000);
    const GrayBlock& last = blocks[columns - 1];
    EXPECT_EQ(last.left, 954);
    EXPECT_EQ(last.right, 999);
    EXPECT_EQ(last.centreX, 999);
    EXPECT_EQ(blocks[0].right, 53) << "blocks span side + 1 pixels";
    EXPECT_EQ(blocks[0].centreX, 0);
    EXPECT_EQ(blocks[1].centreX, (53 + 106) / 2);
    EXPECT_EQ(ostrane::blockSideFor(400, 40, 300), 40) << "a page narrower than a block";
}

// One block holding the given level:count pairs.
GrayBlock blockOf(std::initializer_list<std::pair<int, int>> levels) {
    GrayBlock block;
    double sum = 0;
    for (auto [level, count] : levels) {
        block.histogram[level] += count;
        block.pixelCount += count;
        sum += static_cast<double>(level) * count;
    }
    block.level = static_cast<std::int16_t>(sum / block.pixelCount);
    return block;
}

struct ClassCase {
    const char* name;
    std::initializer_list<std::pair<int, int>> levels;
    int threshold;
};
const ClassCase kClasses[] = {
    // t = 20, m2 = 220: 20 + trunc(200 x 0.35) = 90.
    {"clear text class", {{20, 100}, {220, 900}}, 90},
    // t = 100, m1 = 100, m2 = 110 (w2 > w1): 100 + 3, lowered by 10.
    {"no contrast, mostly light: lowered", {{100, 40}, {110, 60}}, 93},
    // t = 100, m2 = 110 (w2 < w1): 100 + 3, raised by 10.
    {"no contrast, mostly dark: raised", {{100, 60}, {110, 40}}, 113},
    // t = 250, m2 = 255: 250 + 1, raised by 5 to 256: kept at 255, not 0.
    {"raised past 255 stays 255", {{250, 60}, {255, 40}}, 255},
};

TEST(ThresholdMap, ClassThresholds) {
    for (const ClassCase& row : kClasses) {
        SCOPED_TRACE(row.name);
        GrayBlock block = blockOf(row.levels);
        ostrane::assignBlockThresholds(&block, 1, 1);
        EXPECT_EQ(block.threshold, row.threshold);
    }
}

TEST(ThresholdMap, BlocksOfLevels0To11ShareOneClass) {
    std::vector<GrayBlock> blocks = {blockOf({{0, 10}}), blockOf({{11, 10}}), blockOf({{12, 10}})};
    ostrane::assignBlockThresholds(blocks.data(), 3, 1);
    EXPECT_EQ(blocks[0].classIndex, 0);
    EXPECT_EQ(blocks[1].classIndex, 0);
    EXPECT_EQ(blocks[2].classIndex, 1);
}

TEST(ThresholdMap, BilinearCellStepsTowardsTheRightAndStopsShortOfTheBottom) {
    std::vector<std::uint8_t> cell(4 * 2);
    for (int y = 0; y < 2; ++y) ostrane::fillBilinearCellRow(cell.data() + 4 * y, 4, 2, y, 0, 100, 200, 200);
    // Row 0: 0 -> 100 in four steps from the first column on; row 1: halfway
    // down, 100 -> 150.
    EXPECT_EQ(cell, (std::vector<std::uint8_t>{25, 50, 75, 100, 113, 125, 138, 150}));
}

// The map painted whole, cell after cell, as a reference for the row by
// row painting: positions of the block centres along both axes.
// A single block row or column has its nodes on both page edges.
std::vector<std::uint8_t> referenceMap(const std::vector<int>& across, const std::vector<int>& down,
                                       const std::vector<GrayBlock>& blocks, int columns, int rows, int width,
                                       int height) {
    std::vector<std::uint8_t> map(static_cast<std::size_t>(width) * height, 0);
    auto at = [&](std::size_t i, std::size_t j) {
        const std::size_t row = rows == 1 ? 0 : i, column = columns == 1 ? 0 : j;
        return static_cast<int>(blocks[row * columns + column].threshold);
    };
    for (std::size_t i = 0; i + 1 < down.size(); ++i)
        for (std::size_t j = 0; j + 1 < across.size(); ++j) {
            const int cellWidth = across[j + 1] - across[j] + 1, cellHeight = down[i + 1] - down[i] + 1;
            const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
            for (int y = 0; y < cellHeight; ++y) {
                const double left = a + y * static_cast<double>(c - a) / cellHeight;
                const double right = b + y * static_cast<double>(d - b) / cellHeight;
                const double step = (right - left) / cellWidth;
                for (int x = 0; x < cellWidth; ++x)
                    map[static_cast<std::size_t>(down[i] + y) * width + across[j] + x] =
                        static_cast<std::uint8_t>(std::clamp(static_cast<int>(left + 0.5 + (x + 1) * step), 0, 255));
            }
        }
    return map;
}

struct MapPageCase {
    const char* name;
    int width, height, side;
    bool flatBands;  // every block row has one threshold per column all the way down
};
const MapPageCase kMapPages[] = {
    {"many blocks, odd width", 203, 150, 20, false},
    {"bands that do not change downwards", 131, 97, 16, true},
    {"one block column", 37, 120, 37, false},
    {"one block row", 120, 9, 9, false},
    {"one pixel wide", 1, 40, 1, false},
};

TEST(ThresholdMap, RowByRowPaintingAgreesWithTheWholeMap) {
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24);
    };
    for (const MapPageCase& page : kMapPages) {
        SCOPED_TRACE(page.name);
        const int columns = (page.width + page.side - 1) / page.side, rows = (page.height + page.side - 1) / page.side;
        std::vector<GrayBlock> blocks(static_cast<std::size_t>(columns) * rows);
        ostrane::layoutBlocks(blocks.data(), columns, rows, page.side, page.width, page.height);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                blocks[r * columns + c].threshold = static_cast<std::uint8_t>(page.flatBands ? 60 + 7 * c : next());
        OwnedImage gray, binary;
        makeGray(gray, page.width, page.height, 0);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) grayAt(gray.info, x, y) = static_cast<std::uint8_t>(next());
        makeBinary(binary, (page.width + 31) / 32 * 4, page.height, page.width);
        ostrane::binarizeByBlockThresholds(gray.get(), binary.get(), blocks.data(), columns, rows);

        std::vector<int> across, down;
        for (int c = 0; c < columns; ++c) across.push_back(blocks[c].centreX);
        for (int r = 0; r < rows; ++r) down.push_back(blocks[r * columns].centreY);
        if (columns == 1) across = {0, page.width - 1};
        if (rows == 1) down = {0, page.height - 1};
        const std::vector<std::uint8_t> map = referenceMap(across, down, blocks, columns, rows, page.width, page.height);
        int wrong = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                wrong += pixelOf(binary.info, x, y) !=
                         (grayAt(gray.info, x, y) < map[static_cast<std::size_t>(y) * page.width + x]);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ThresholdMap, StatisticsOfABlock) {
    OwnedImage gray;
    makeGray(gray, 4, 1, 0);
    grayAt(gray.info, 1, 0) = 10;
    grayAt(gray.info, 2, 0) = 20;
    grayAt(gray.info, 3, 0) = 30;
    GrayBlock block;
    block.right = 3;
    EXPECT_EQ(ostrane::blockStatistics(&block, gray.get()), 15);
    EXPECT_NEAR(block.deviation, 12.9099, 1e-4);
    EXPECT_EQ(block.level, 21);  // trunc(15 + 6.45)
    EXPECT_EQ(block.pixelCount, 4);
}

// Pages of a single block column or row at 400 dpi (blocks of 53 pixels, or
// the shorter side): light ground 240 with a dark stroke 40 across the page.
// Only the stroke is black; a map left at its initial 255 would blacken the
// whole ground.
struct SingleLineCase {
    const char* name;
    int width, height;
};
const SingleLineCase kSingleLines[] = {
    {"one block column (narrower than a block)", 40, 300},
    {"one block row", 300, 40},
};

TEST(ThresholdMap, SingleBlockRowOrColumnGetsItsClassThresholds) {
    for (const SingleLineCase& row : kSingleLines) {
        SCOPED_TRACE(row.name);
        OwnedImage gray, binary;
        makeGray(gray, row.width, row.height, 240, 400);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                if (std::abs(x - y) < 3) grayAt(gray.info, x, y) = 40;
        ASSERT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), 1);
        int wrong = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) wrong += pixelOf(binary.info, x, y) != (std::abs(x - y) < 3);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ThresholdMap, MissingResolutionIsTakenAs400AndWrittenBack) {
    OwnedImage gray, binary;
    makeGray(gray, 60, 60, 200, 0);
    ASSERT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), 1);
    EXPECT_EQ(gray->effectiveDpi, 400);
    EXPECT_EQ(binary->effectiveDpi, 0) << "the output takes the resolutions the gray page arrived with";
}

TEST(ThresholdMap, UnevenlyLitPageKeepsTextAndGroundApart) {
    // Ground from 240 on the left down to 90 on the right; text strokes 60
    // levels darker than the ground around them. No single threshold splits
    // them; the map does.
    OwnedImage gray, binary;
    const int width = 600, height = 200;
    makeGray(gray, width, height, 0, 300);
    int strokes = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int ground = 240 - 150 * x / width;
            const bool stroke = (y % 20) >= 8 && (y % 20) < 11 && (x % 12) < 8;
            grayAt(gray.info, x, y) = static_cast<std::uint8_t>(stroke ? ground - 60 : ground);
            strokes += stroke;
        }
    ASSERT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), 1);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool stroke = (y % 20) >= 8 && (y % 20) < 11 && (x % 12) < 8;
            wrong += pixelOf(binary.info, x, y) != stroke;
        }
    EXPECT_LT(wrong, strokes / 20) << "at most 5% of the stroke count misclassified";
}

TEST(ThresholdMap, GrainOfDarkeningPaperStaysWhite) {
    // Paper darkening from 235 at the top to 175 at the bottom under scanner
    // grain (standard deviation about 8 levels), text strokes 80 levels
    // darker in the upper third only. Blocks of similar brightness pool into
    // classes whose grain forms one wide bell: its halves lie closer than
    // the no-contrast limit, yet it is grain, not ink, and must stay white.
    OwnedImage gray, binary;
    const int width = 400, height = 600;
    makeGray(gray, width, height, 0, 200);
    std::uint32_t seed = 12345;
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24);  // 0..255
    };
    auto stroke = [](int x, int y) { return y < 200 && (y % 24) >= 8 && (y % 24) < 12 && (x % 14) < 9; };
    int strokes = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four uniforms summed: close to a bell of deviation 8 around 0.
            const int grain = (uniform() + uniform() + uniform() + uniform() - 510) * 8 / 148;
            const int ground = 235 - 60 * y / height + grain;
            grayAt(gray.info, x, y) = static_cast<std::uint8_t>(std::clamp(stroke(x, y) ? ground - 80 : ground, 0, 255));
            strokes += stroke(x, y);
        }
    ASSERT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), 1);
    int lostStrokes = 0, speckle = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool black = pixelOf(binary.info, x, y);
            if (stroke(x, y) && !black) ++lostStrokes;
            if (y >= 250 && black) ++speckle;
        }
    EXPECT_LT(lostStrokes, strokes / 20) << "at most 5% of the stroke pixels lost";
    EXPECT_LT(speckle, width * (height - 250) / 1000) << "bare paper below the text under 0.1% black";
}

TEST(ThresholdMap, RefusesBitsTooSmallAndReleasesThem) {
    OwnedImage gray, binary;
    makeGray(gray, 64, 64, 200);
    makeBinary(binary, 4, 8);
    EXPECT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), -111);
    EXPECT_EQ(binary->bits, nullptr);
}

}  // namespace

namespace {

TEST(ThresholdMap, ShortMemoryReleasesTheOutput) {
    OwnedImage gray, binary;
    makeGray(gray, 64, 64, 200);
    const std::size_t live = morvash::liveBlocks();
    morvash::failAllocationAt(1);  // the block array
    EXPECT_EQ(ostrane::binariseWithBlockThresholds(gray.get(), binary.get()), -111);
    morvash::failAllocationAt(0);
    EXPECT_EQ(binary->bits, nullptr);
    EXPECT_EQ(morvash::liveBlocks(), live);
}

}  // namespace
