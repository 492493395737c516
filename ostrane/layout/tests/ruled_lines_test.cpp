// Ruled lines on small drawn images: detection of runs, joining broken and
// thick lines, the crossing point of two separators, dotted separators, and
// a page of very many short dashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fld.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"  // for kSeparatorDotted
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"
#include "test_images.h"

namespace {

using namespace ostrane;

// At 250 dpi every scaled length equals its tuned value.
constexpr std::int16_t kTunedDpi = 250;

struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << '(' << s.x1 << ',' << s.y1 << ")-(" << s.x2 << ',' << s.y2 << ')';
}

std::vector<Segment> segmentsOf(const RuledLineSegment* head) {
    std::vector<Segment> out;
    if (head == nullptr) return out;
    for (const RuledLineSegment* s = head->next; s != head; s = s->next) out.push_back({s->x1, s->y1, s->x2, s->y2});
    return out;
}

void fill(CPICT_INFO& image, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) setPixelOf(image, x, y);
}

void makePage(OwnedImage& image, int bytesPerRow, int height, std::int16_t dpi = kTunedDpi) {
    makeBinary(image, bytesPerRow, height);
    image->xDpi = image->yDpi = image->effectiveDpi = dpi;
}

struct OwnedSet {
    RuledLineSet set{};
    ~OwnedSet() {
        freeRuledLineList(&set.horizontal);
        freeRuledLineList(&set.vertical);
    }
};

RuledLineSegment* add(RuledLineSegment** list, Segment s) {
    RuledLineSegment* r = createRuledLine(list);
    r->x1 = s.x1;
    r->y1 = s.y1;
    r->x2 = s.x2;
    r->y2 = s.y2;
    r->mark = 1;
    return r;
}

class RuledLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        initRuledLineParams();
        scaleRuledLineParams(kTunedDpi);
    }
};

TEST_F(RuledLinesTest, HorizontalRunsSplitAtFourWhitePixelsAndMergeOntoTheUpperRow) {
    struct Row {
        const char* name;
        int gapFrom, gapTo;  // white pixels inside the line, inclusive; none when from > to
        int thickness;
        std::vector<Segment> expected;
    };
    const Row rows[] = {
        // Bytes 12 and 13: 3 trailing white pixels of one plus 0 leading of the next stay one run.
        {"three white pixels", 101, 103, 1, {{40, 50, 400, 50}}},
        // One more white pixel: a gap of 4 ends the run at the last black pixel.
        {"four white pixels", 101, 104, 1, {{40, 50, 100, 50}, {105, 50, 400, 50}}},
        // A two-row line is one segment on its upper row.
        {"two rows thick", 1, 0, 2, {{40, 50, 400, 50}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedImage image;
        makePage(image, 64, 120);
        fill(*image.get(), 40, 50, 399, 50 + row.thickness - 1);
        for (int x = row.gapFrom; x <= row.gapTo; ++x) setPixelOf(*image.get(), x, 50, false);
        OwnedSet lines;
        ASSERT_EQ(detectHorizontalRuns(&lines.set.horizontal, *image.get()), kSuccess);
        EXPECT_EQ(segmentsOf(lines.set.horizontal), row.expected);
    }
}

TEST_F(RuledLinesTest, VerticalRunsNeedTheirMinimumHeightAndEndAtTheImageEdge) {
    const int shortest = ruledLineParams[vMinRunLength] - 1;  // 39 rows at 250 dpi
    struct Row {
        const char* name;
        int top, rows;
        int height;
        std::vector<Segment> expected;
    };
    const Row rows[] = {
        {"exactly the shortest run", 10, shortest, 200, {{44, 10, 44, 10 + shortest}}},
        {"one row shorter", 10, shortest - 1, 200, {}},
        // A run down to the last row ends on it.
        {"touching the bottom edge", 100, 100, 200, {{44, 100, 44, 199}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedImage image;
        makePage(image, 16, row.height);
        fill(*image.get(), 44, row.top, 44, row.top + row.rows - 1);
        OwnedSet lines;
        ASSERT_EQ(detectVerticalRuns(&lines.set.vertical, *image.get()), kSuccess);
        EXPECT_EQ(segmentsOf(lines.set.vertical), row.expected);
    }
}

TEST_F(RuledLinesTest, CollinearPiecesJoinUnlessADifferentBorderEndsAtEachFacingEnd) {
    struct Row {
        const char* name;
        std::vector<Segment> horizontal, vertical;
        std::size_t expectedCount;
    };
    const Row rows[] = {
        {"gap within the join gap", {{10, 50, 200, 50}, {215, 51, 400, 51}}, {}, 1},
        {"gap beyond the join gap", {{10, 50, 200, 50}, {230, 50, 400, 50}}, {}, 2},
        {"too far apart across", {{10, 50, 200, 50}, {210, 70, 400, 70}}, {}, 2},
        // One table border ends next to both facing ends: still one line.
        {"one border at both ends", {{10, 50, 200, 50}, {212, 50, 400, 50}}, {{206, 50, 206, 300}}, 1},
        // A different border ends at each facing end: two cells' lines.
        {"a border at each end",
         {{10, 50, 200, 50}, {212, 50, 400, 50}},
         {{201, 52, 201, 300}, {211, 52, 211, 300}},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedSet lines;
        for (const Segment& s : row.horizontal) add(&lines.set.horizontal, s);
        for (const Segment& s : row.vertical) add(&lines.set.vertical, s);
        if (lines.set.vertical == nullptr) {
            RuledLineSegment* none = createRuledLine(&lines.set.vertical);
            removeRuledLine(none);
        }
        joinCollinearHorizontal(lines.set.horizontal, lines.set.vertical);
        const std::vector<Segment> joined = segmentsOf(lines.set.horizontal);
        ASSERT_EQ(joined.size(), row.expectedCount);
        if (row.expectedCount == 1) {
            EXPECT_EQ(joined[0].x1, 10);
            EXPECT_EQ(joined[0].x2, 400);
        }
    }
}

TEST_F(RuledLinesTest, ThickAndBrokenLinesOfAPageComeOutWhole) {
    struct Row {
        const char* name;
        int thickness;
        int gap;  // white pixels cut out of the middle of the line
    };
    const Row rows[] = {
        {"hairline", 1, 0},
        {"three pixels", 3, 0},
        {"ten pixels", 10, 0},
        {"broken by 12 pixels", 2, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedImage image;
        makePage(image, 100, 400);
        fill(*image.get(), 50, 100, 649, 100 + row.thickness - 1);
        if (row.gap > 0) {
            for (int y = 100; y < 100 + row.thickness; ++y)
                for (int x = 300; x < 300 + row.gap; ++x) setPixelOf(*image.get(), x, y, false);
        }
        OwnedSet lines;
        ASSERT_EQ(extractPageRuledLines(lines.set, image.get(), kRuledLinesForLayout), kSuccess);
        const std::vector<Segment> found = segmentsOf(lines.set.horizontal);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].x1, 50, 2);
        EXPECT_NEAR(found[0].x2, 649, 2);
        EXPECT_NEAR(found[0].y1, 100, 2);
        EXPECT_EQ(lines.set.vertical, nullptr);
    }
}

TEST_F(RuledLinesTest, CrossingPointsOfParallelOrFarLinesAreNotComputed) {
    const LayoutRect page{0, 0, 999, 999};
    struct Row {
        const char* name;
        LayoutRect horizontal, vertical;
        bool crosses;
        CrossingPoint point;
    };
    const Row rows[] = {
        {"a table corner", {100, 200, 500, 200}, {300, 50, 300, 700}, true, {300, 200}},
        {"slanted lines", {100, 200, 500, 204}, {300, 50, 304, 700}, true, {302, 202}},
        {"parallel horizontals", {100, 200, 500, 200}, {100, 300, 500, 300}, false, {}},
        {"one line a point", {100, 200, 500, 200}, {300, 300, 300, 300}, false, {}},
        // The lines cross far outside the page: no point, and nothing overflows.
        {"nearly parallel", {0, 0, 1000000, 1}, {0, 10, 1000000, 12}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CrossingPoint p{-1, -1};
        ASSERT_EQ(crossingOf(row.horizontal, row.vertical, page, p), row.crosses);
        if (row.crosses) {
            EXPECT_NEAR(p.x, row.point.x, 1);
            EXPECT_NEAR(p.y, row.point.y, 1);
        }
    }
}

// A context whose outlines are the given boxes, measured as 30 x 30
// characters with 5-pixel gaps at 250 dpi.
class DottedSeparatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, kTunedDpi);
        createLayoutContext(context);
        image.xDpi = image.yDpi = image.effectiveDpi = kTunedDpi;
        context.image = &image;
        context.charWidth = context.charHeight = 30;
        context.gapH = context.gapV = 5;
        context.attr.hDottedLines = 1;
        context.attr.vDottedLines = 1;
        context.extractRect = context.areaRect = {0, 0, 1999, 1999};
    }
    void TearDown() override {
        freeLayoutContext(context);
        freeLayoutResult(result);
    }
    void addBox(int left, int top, int right, int bottom) {
        Outline* o = createOutline(&context.outlineLists[outlines]);
        o->left = left;
        o->top = top;
        o->right = right;
        o->bottom = bottom;
        o->pixelCount = (right - left + 1) * (bottom - top + 1);
    }
    LayoutContext context{};
    LayoutResult result{};
    CPICT_INFO image{};
};

TEST_F(DottedSeparatorTest, RegularDotsBecomeOneSeparatorAndIrregularOnesDoNot) {
    struct Row {
        const char* name;
        int dots, pitch;
        bool crossedByText;
        int separators;
    };
    const Row rows[] = {
        // Edge gaps of 7 pixels lie within the join gap: one chain of 193 pixels.
        {"twenty dots 10 apart", 20, 10, false, 1},
        // 37-pixel gaps exceed the join gap: no chain at all.
        {"twenty dots 40 apart", 20, 40, false, 0},
        // Four dots give three distances: too few to judge.
        {"four dots", 4, 10, false, 0},
        {"dots crossed by a text line", 20, 10, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        for (int i = 0; i < row.dots; ++i) addBox(100 + i * row.pitch, 500, 102 + i * row.pitch, 502);
        if (row.crossedByText) {
            for (int i = 0; i < 6; ++i) addBox(100 + i * 35, 485, 129 + i * 35, 514);
        }
        ASSERT_EQ(findDottedSeparators(context, result), kSuccess);
        ASSERT_EQ(countFlds(result.horzSeparators), row.separators);
        if (row.separators == 1) {
            const Fld& s = *result.horzSeparators->next;
            EXPECT_EQ(s.attr.classCode, kSeparatorDotted | kSeparatorFromRuledLine);
            EXPECT_EQ(s.left, 100);
            EXPECT_EQ(s.right, 102 + (row.dots - 1) * row.pitch);
            EXPECT_EQ(s.top, 501);
            EXPECT_EQ(s.bottom, 501);
            EXPECT_EQ(countOutlines(context.outlineLists[outlines]), 0) << "the dots are no characters";
        }
    }
}

// The straight strokes of a photograph (a horizon, a mast) are no ruled
// lines; a line beside the photograph stays one.
TEST_F(RuledLinesTest, LinesInsideAPhotographGoAndALineBesideItStays) {
    OwnedImage image;
    makePage(image, 100, 700);
    fill(*image.get(), 50, 50, 649, 52);  // a line above the photograph
    // The photograph: grain of about half black, crossed by a horizon and a mast.
    std::uint32_t seed = 12345;
    for (int y = 100; y <= 400; ++y) {
        for (int x = 100; x <= 400; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 100 < 45) setPixelOf(*image.get(), x, y);
        }
    }
    fill(*image.get(), 102, 250, 398, 252);
    fill(*image.get(), 250, 102, 252, 398);
    // Text: two lines of character-sized boxes with a stroke inside each.
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 12; ++i) {
            const int left = 60 + 40 * i, top = 500 + 50 * row;
            fill(*image.get(), left, top, left + 25, top + 2);
            fill(*image.get(), left, top, left + 2, top + 25);
            fill(*image.get(), left + 12, top + 10, left + 14, top + 25);
        }
    }
    OwnedSet lines;
    ASSERT_EQ(extractPageRuledLines(lines.set, image.get(), kRuledLinesForLayout), kSuccess);
    bool lineKept = false;
    for (const Segment& s : segmentsOf(lines.set.horizontal)) {
        lineKept |= s.y1 >= 49 && s.y1 <= 53 && s.x2 - s.x1 > 590;
        EXPECT_FALSE(s.y1 > 100 && s.y2 < 400 && s.x1 >= 100 && s.x2 <= 400) << "inside the photograph";
    }
    for (const Segment& s : segmentsOf(lines.set.vertical))
        EXPECT_FALSE(s.x1 > 100 && s.x2 < 400 && s.y1 >= 100 && s.y2 <= 400) << "inside the photograph";
    EXPECT_TRUE(lineKept) << ::testing::PrintToString(segmentsOf(lines.set.horizontal));
}

// A halftone photograph (a screen of dots growing darker to the right, the
// dark part one connected mass as in print) crossed by a ruled line: the
// rows and columns of the screen's dots are no lines, the crossing line is
// found whole.
TEST_F(RuledLinesTest, AHalftonePhotographCrossedByALineKeepsTheLineWhole) {
    struct Row {
        RuledLineMode mode;
        bool dotsAreNoLines;  // only page layout drops the lines inside pictures
    };
    const Row rows[] = {
        {kRuledLinesForLayout, true},
        {kRuledLinesForPreparation, false},
        {kRuledLinesForErasing, false},
    };
    constexpr int kLeft = 150, kTop = 150, kRight = 555, kBottom = 455, kLineY = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        OwnedImage image;
        makePage(image, 100, 700);
        constexpr int kScreenPitch = 6;
        for (int y = kTop; y <= kBottom - kScreenPitch; y += kScreenPitch) {
            for (int x = kLeft; x <= kRight - kScreenPitch; x += kScreenPitch) {
                const int dot = 1 + (x - kLeft) * 6 / 400;
                fill(*image.get(), x, y, x + dot - 1, y + dot - 1);
            }
        }
        fill(*image.get(), 40, kLineY, 660, kLineY + 2);  // across the page and the photograph
        OwnedSet lines;
        ASSERT_EQ(extractPageRuledLines(lines.set, image.get(), row.mode), kSuccess);
        const std::vector<Segment> horizontal = segmentsOf(lines.set.horizontal);
        const bool whole = std::ranges::any_of(horizontal, [](const Segment& s) {
            return std::abs(s.y1 - kLineY) <= 4 && std::abs(s.y2 - kLineY) <= 4 && s.x1 <= 45 && s.x2 >= 655;
        });
        EXPECT_TRUE(whole) << ::testing::PrintToString(horizontal);
        if (!row.dotsAreNoLines) continue;
        const auto inPhotograph = [](const Segment& s) {
            return s.x1 >= kLeft && s.x2 <= kRight && s.y1 >= kTop && s.y2 <= kBottom;
        };
        EXPECT_EQ(std::ranges::count_if(horizontal, inPhotograph), 0) << ::testing::PrintToString(horizontal);
        const std::vector<Segment> vertical = segmentsOf(lines.set.vertical);
        EXPECT_EQ(std::ranges::count_if(vertical, inPhotograph), 0) << ::testing::PrintToString(vertical);
    }
}

TEST_F(RuledLinesTest, PageOfAHundredThousandShortDashesFinishes) {
    // Dashes just long enough to be runs, four rows apart so that no two merge.
    constexpr int kDash = 44, kPitch = 52, kRowPitch = 5, kBytesPerRow = 650;
    const int perRow = 8 * kBytesPerRow / kPitch;
    const int rowsNeeded = 100000 / perRow + 1;
    OwnedImage image;
    makePage(image, kBytesPerRow, rowsNeeded * kRowPitch + 10);
    for (int r = 0; r < rowsNeeded; ++r) {
        std::uint8_t* row = image->bits + static_cast<std::size_t>(r * kRowPitch) * kBytesPerRow;
        for (int d = 0; d < perRow; ++d)
            for (int x = d * kPitch; x < d * kPitch + kDash; ++x) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    OwnedSet lines;
    ASSERT_EQ(detectHorizontalRuns(&lines.set.horizontal, *image.get()), kSuccess);
    EXPECT_GE(countRuledLines(lines.set.horizontal), 100000);
    OwnedSet page;
    EXPECT_EQ(extractPageRuledLines(page.set, image.get(), kRuledLinesForLayout), kSuccess);
    EXPECT_EQ(page.set.horizontal, nullptr) << "dashes are too short to be lines";
}

}  // namespace
