// Frame edges and white gaps as separators, on typewriter metrics: characters
// 20 x 30 px, pitch P = 26 and line pitch L = 42 at 250 dpi. With the default
// thresholds a gap between strings counts when 31 < d < 930 (120 % of P, 30
// times that); gaps chain within 50 px (120 % of L) and overlapping by at
// least 14 px (70 % of 80 % of P); a gutter must be taller than 138 px (330 %
// of L) and at most 182 px (7 P) wide outside tables.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "morvash_testing.h"
#include "strings_fixture.h"
#include "layout/columns_tables/white_gaps.h"

namespace {

using namespace strings_test;
using ostrane::workList11;

// Rectangles as left, top, right, bottom: compared and printed by gtest.
using Box = std::array<int, 4>;
using Rects = std::vector<Box>;

Rects rectsOf(const Outline* head) {
    Rects out;
    for (const Outline* r : records(head)) out.push_back({r->left, r->top, r->right, r->bottom});
    return out;
}

class WhiteGapsTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        image.width = 2000;
    }

public:
    Outline* add(ostrane::OutlineListId id, const Box& b) { return appendOutlineList(&list(id), {b[0], b[1], b[2], b[3]}); }
    Outline* addString(const Box& b) { return add(ostrane::outlines, b); }
    Outline* addGap(const Box& b) { return add(workList11, b); }
    void clearLists() {
        for (Outline*& l : context.outlineLists) ostrane::releaseOutlines(&l);
    }
};

// ---- findStringGaps

struct GapLimitCase {
    const char* name;
    int distance;  // from S's right edge to T's left edge, both counted (d)
    int pageRight; // from S (no T) to the page's right edge
    Rects gaps;
};

TEST_F(WhiteGapsTest, GapsAreRecordedOnlyStrictlyBetweenTheLimits) {
    // S from x = 5 (1 + 4 px to the left edge: no gap there) to x = 104.
    const GapLimitCase cases[] = {
        {"gap one string join wide", 31, 0, {}},
        {"gap just wider than a join", 32, 0, {{105, 0, 134, 29}}},
        {"gap just narrower than 30 joins", 929, 0, {{105, 0, 1031, 29}}},
        {"gap 30 joins wide", 930, 0, {}},
        // the page edge: distance (width - 1) - S.right, gap up to width - 3
        {"page margin just narrower than 30 joins", 0, 929, {{105, 0, 1031, 29}}},
        {"page margin 30 joins wide: no gutter", 0, 930, {}},
    };
    for (const GapLimitCase& row : cases) {
        SCOPED_TRACE(row.name);
        addString({5, 0, 104, 29});
        if (row.distance > 0) {
            const int left = 104 + row.distance - 1;
            addString({left, 0, left + 99, 29});
            image.width = left + 99 + 5;  // 4 px to the edge
        } else {
            image.width = 104 + row.pageRight + 1;
        }
        ASSERT_EQ(ostrane::findStringGaps(context), 1);
        EXPECT_EQ(rectsOf(list(workList11)), row.gaps);
        if (row.gaps.empty()) {
            EXPECT_EQ(list(workList11), nullptr) << "an empty gap list is released";
        }
        clearLists();
    }
}

struct NeighbourCase {
    const char* name;
    Box s;
    Box t;  // the candidate neighbour to the right of s
    Rects gaps;
};

TEST_F(WhiteGapsTest, NeighboursMustShareTheLine) {
    // Both strings lie more than 30 joins from the page edges; T starts 50 px right of S.
    const NeighbourCase cases[] = {
        {"neighbour on the same line", {1005, 100, 1104, 129}, {1155, 100, 1254, 129}, {{1105, 100, 1154, 129}}},
        {"neighbour one line lower does not count", {1005, 100, 1104, 129}, {1155, 130, 1254, 159}, {}},
        // a dash (under H / 2 high) reaches H / 3 = 10 px up and down
        {"low neighbour just below reaches up", {1005, 100, 1104, 129}, {1155, 138, 1254, 141},
         {{1105, 100, 1154, 151}}},
        {"low neighbour further below", {1005, 100, 1104, 129}, {1155, 141, 1254, 144}, {}},
        // a low S allows H / 3 of slack as well: 10 + 10 px; each string's
        // gap spans the other's reach, and the two gaps join
        {"low string and low neighbour", {1005, 100, 1104, 109}, {1155, 129, 1254, 132}, {{1105, 90, 1154, 142}}},
        // a gap is at least one character high: top + H
        {"gap beside strings lower than H", {1005, 100, 1104, 119}, {1155, 100, 1254, 119}, {{1105, 100, 1154, 130}}},
    };
    for (const NeighbourCase& row : cases) {
        SCOPED_TRACE(row.name);
        image.width = 3000;
        addString(row.s);
        addString(row.t);
        ostrane::sortOutlineByY(list(ostrane::outlines));
        ASSERT_EQ(ostrane::findStringGaps(context), 1);
        EXPECT_EQ(rectsOf(list(workList11)), row.gaps);
        clearLists();
    }
}

TEST_F(WhiteGapsTest, NearerStringBeatsThePageEdgeAndFartherStrings) {
    image.width = 1000;
    addString({5, 0, 104, 29});
    addString({300, 5, 399, 34});  // 196 px from S
    addString({200, 2, 249, 31});  // 96 px from S, 51 px from the string above
    ostrane::sortOutlineByY(list(ostrane::outlines));
    ASSERT_EQ(ostrane::findStringGaps(context), 1);
    // S to its nearest neighbour; that one to both of its neighbours; the
    // last string to the page edge (600 px) and to the middle one.
    EXPECT_EQ(rectsOf(list(workList11)),
              (Rects{{105, 0, 199, 31}, {250, 2, 299, 34}, {400, 5, 997, 34}}));
}

TEST_F(WhiteGapsTest, NarrowStringsNeitherGetNorBoundGaps) {
    // Strings narrower than 8 px (0.8 mm at 250 dpi) are left out.
    addString({5, 0, 104, 29});
    addString({150, 0, 156, 29});  // 7 px wide: S's gap goes on to T
    addString({200, 0, 299, 29});
    image.width = 304;
    ASSERT_EQ(ostrane::findStringGaps(context), 1);
    EXPECT_EQ(rectsOf(list(workList11)), (Rects{{105, 0, 199, 29}}));
}

// ---- mergeOverlappingGaps and trimGapsByStrings

struct MergeCase {
    const char* name;
    Rects gaps;
    Rects merged;
};

TEST_F(WhiteGapsTest, OverlappingGapsJoinToTheirCommonWidth) {
    const MergeCase cases[] = {
        {"overlapping", {{100, 0, 200, 40}, {120, 30, 220, 80}}, {{120, 0, 200, 80}}},
        {"touching corners join", {{100, 0, 200, 40}, {200, 40, 300, 80}}, {{200, 0, 200, 80}}},
        {"one pixel apart", {{100, 0, 200, 40}, {201, 0, 300, 40}}, {{100, 0, 200, 40}, {201, 0, 300, 40}}},
        {"three in a column", {{100, 0, 200, 40}, {110, 40, 210, 80}, {90, 80, 190, 120}}, {{110, 0, 190, 120}}},
    };
    for (const ostrane::GapMergeReach reach : {ostrane::GapMergeReach::untilBelow, ostrane::GapMergeReach::wholeList}) {
        for (const MergeCase& row : cases) {
            SCOPED_TRACE(row.name);
            for (const Box& g : row.gaps) addGap(g);
            ostrane::mergeOverlappingGaps(list(workList11), reach);
            EXPECT_EQ(rectsOf(list(workList11)), row.merged);
            clearLists();
        }
    }
}

struct TrimCase {
    const char* name;
    Box s;
    Rects gaps;  // what is left of the gap {100, 0, 199, 99}
};

TEST_F(WhiteGapsTest, StringsReachingIntoAGapNarrowIt) {
    // trimGapsByStrings(8, 31): a gap narrower than 31 px goes; a string
    // inside the gap closes it when wider than 70 % of W = 14 px.
    const TrimCase cases[] = {
        {"string reaching in from the left", {50, 10, 130, 39}, {{130, 0, 199, 99}}},
        {"string reaching in from the right", {170, 10, 260, 39}, {{100, 0, 170, 99}}},
        {"string across the whole gap", {50, 10, 250, 39}, {}},
        {"narrowed below a join", {50, 10, 170, 39}, {}},
        {"narrow string inside", {140, 10, 153, 39}, {{100, 0, 199, 99}}},
        {"string inside, wider than 70 % of W", {140, 10, 154, 39}, {}},
        {"string narrower than the least width", {95, 10, 101, 39}, {{100, 0, 199, 99}}},
        {"string below the gap", {50, 100, 250, 129}, {{100, 0, 199, 99}}},
    };
    for (const TrimCase& row : cases) {
        SCOPED_TRACE(row.name);
        addString(row.s);
        addGap({100, 0, 199, 99});
        ostrane::trimGapsByStrings(context, 8, 31);
        EXPECT_EQ(rectsOf(list(workList11)), row.gaps);
        clearLists();
    }
}

// ---- chainGapsVertically

struct ChainCase {
    const char* name;
    Rects gaps;
    Rects gutters;
};

TEST_F(WhiteGapsTest, GapsOfSuccessiveLinesChainIntoGutters) {
    const ChainCase cases[] = {
        {"one gap 138 px high (3.3 L) is too short", {{100, 0, 139, 137}}, {}},
        {"one gap 139 px high", {{100, 0, 139, 138}}, {{100, 0, 139, 138}}},
        {"three lines are too short", {{100, 0, 139, 29}, {100, 42, 139, 71}, {100, 84, 139, 113}}, {}},
        {"four lines make a gutter",
         {{100, 0, 139, 29}, {100, 42, 139, 71}, {100, 84, 139, 113}, {100, 126, 139, 155}},
         {{100, 0, 139, 155}}},
        // the common width of the chained gaps is at least 14 px
        {"gaps overlapping by 14 px chain", {{100, 0, 139, 99}, {126, 120, 165, 219}}, {{126, 0, 139, 219}}},
        {"gaps overlapping by 13 px do not", {{100, 0, 139, 99}, {127, 120, 166, 219}}, {}},
        // within 50 px (120 % of L) below
        {"gap starting 50 px below chains", {{100, 0, 139, 99}, {100, 149, 139, 248}}, {{100, 0, 139, 248}}},
        {"gap starting 51 px below does not", {{100, 0, 139, 99}, {100, 150, 139, 249}}, {}},
        // gutters wider than 7 P (182 px) are margins, not gutters
        {"gutter 182 px wide", {{100, 0, 281, 199}}, {{100, 0, 281, 199}}},
        {"gutter 183 px wide", {{100, 0, 282, 199}}, {}},
    };
    for (const ChainCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Box& g : row.gaps) addGap(g);
        ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
        EXPECT_EQ(rectsOf(list(workList11)), row.gutters);
        clearLists();
    }
}

TEST_F(WhiteGapsTest, WideGutterInTableAreas) {
    context.attr.areaType = kAreaTable;
    addGap({100, 0, 282, 199});
    ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
    EXPECT_EQ(rectsOf(list(workList11)), (Rects{{100, 0, 282, 199}}));
}

TEST_F(WhiteGapsTest, RulesAndPictureEdgesEndAGutter) {
    const Rects gaps{{100, 0, 139, 99}, {100, 120, 139, 219}};
    struct Case {
        const char* name;
        Box hSeparator, picture;
        Rects gutters;
    } cases[] = {
        {"nothing across", {}, {}, {{100, 0, 139, 219}}},
        {"a ruled line across", {50, 110, 200, 110}, {}, {}},
        {"a ruled line beside", {150, 110, 300, 110}, {}, {{100, 0, 139, 219}}},
        {"a picture's top edge across", {}, {130, 110, 300, 400}, {}},
        {"a picture beside", {}, {140, 110, 300, 400}, {{100, 0, 139, 219}}},
        {"a picture enclosing the gutter", {}, {0, -10, 300, 400}, {{100, 0, 139, 219}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Box& g : gaps) addGap(g);
        if (row.hSeparator[2] > 0) add(ostrane::hSeparators, row.hSeparator);
        if (row.picture[2] > 0) add(ostrane::pictures, row.picture);
        ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
        EXPECT_EQ(rectsOf(list(workList11)), row.gutters);
        clearLists();
    }
}

TEST_F(WhiteGapsTest, GuttersCrossedByTextGo) {
    // A gutter 220 px high (5.2 L) keeps at most trunc(220 / 42 x 0.5) = 2
    // crossing strings, and at most 220 x 80 / 42 / 100 + 1 = 5.19 small components.
    struct Case {
        const char* name;
        int strings, smalls;
        std::size_t gutters;
    } cases[] = {
        {"two strings across", 2, 0, 1},
        {"three strings across", 3, 0, 0},
        {"five dots", 0, 5, 1},
        {"six dots", 0, 6, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addGap({100, 0, 139, 219});
        for (int i = 0; i < row.strings; ++i) addString({50, i * 50, 250, i * 50 + 29});
        for (int i = 0; i < row.smalls; ++i) add(ostrane::smallOutlines, {110, i * 40, 113, i * 40 + 3});
        ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
        EXPECT_EQ(rectsOf(list(workList11)).size(), row.gutters);
        clearLists();
    }
}

TEST_F(WhiteGapsTest, MissingLineMetricsFallBackWhenSmallComponentsExist) {
    context.charHeight = 0;
    context.gapV = 0;
    addGap({100, 0, 139, 219});
    ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
    EXPECT_EQ(context.charHeight, 0) << "without small components the metrics stay";
    clearLists();
    addGap({100, 0, 139, 219});
    ostrane::ensureOutlineList(&list(ostrane::smallOutlines));
    ASSERT_EQ(ostrane::chainGapsVertically(context), 1);
    EXPECT_EQ(context.charHeight, 48);
    EXPECT_EQ(context.gapV, 36);
}

TEST_F(WhiteGapsTest, ChainingOutOfMemoryReleasesTheCandidates) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        addGap({100, 0, 139, 199});
        addGap({300, 0, 339, 199});
        morvash::failAllocationAt(n);
        const int result = ostrane::chainGapsVertically(context);
        morvash::failAllocationAt(0);
        const std::size_t gutters = rectsOf(list(workList11)).size();
        clearLists();
        if (result == 1) {
            EXPECT_EQ(gutters, 2u);
            break;
        }
        ASSERT_EQ(result, ostrane::kOutOfMemory);
    }
}

TEST_F(WhiteGapsTest, EveryStepReportsOutOfMemory) {
    // Each step is run with its nth allocation failing until it succeeds; the
    // lists it leaves are released with the context.
    struct Case {
        const char* name;
        int (*run)(ostrane::LayoutContext&);
        void (*setUp)(WhiteGapsTest&);
    } cases[] = {
        {"findStringGaps", ostrane::findStringGaps,
         [](WhiteGapsTest& t) {
             t.addString({5, 0, 104, 29});
             t.addString({200, 0, 299, 29});
         }},
        {"placeGapSeparators",
         [](ostrane::LayoutContext& c) { return ostrane::placeGapSeparators(c.outlineLists[workList11], c); },
         [](WhiteGapsTest& t) { t.addGap({100, 0, 139, 199}); }},
        {"addFrameEdgeSeparators", ostrane::addFrameEdgeSeparators,
         [](WhiteGapsTest& t) { t.add(ostrane::pictures, {100, 100, 399, 299})->pixelCount = 60000; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(n);
            row.setUp(*this);
            morvash::failAllocationAt(n);
            const int result = row.run(context);
            morvash::failAllocationAt(0);
            clearLists();
            if (result == 1) {
                EXPECT_GT(n, 1u);
                break;
            }
            ASSERT_EQ(result, ostrane::kOutOfMemory);
        }
    }
}

// ---- placeGapSeparators

struct PlaceCase {
    const char* name;
    int width;  // of the gutter, from x = 100
    int inset;  // of each separator from its side
};

TEST_F(WhiteGapsTest, SeparatorsSitFurtherInInNarrowGutters) {
    // inset = trunc(clamp(46 - (w / W) x 20 / 3, 20, 40)) x w / 100, W = 20
    const PlaceCase cases[] = {
        {"one character wide: 39 %", 20, 7},
        {"two characters wide: 32 %", 40, 12},
        {"four characters wide: 20 %", 80, 16},
        {"ten characters wide: still 20 %", 200, 40},
        {"half a character wide: at most 40 %", 10, 4},
    };
    for (const PlaceCase& row : cases) {
        SCOPED_TRACE(row.name);
        addGap({100, 10, 100 + row.width - 1, 209});
        ASSERT_EQ(ostrane::placeGapSeparators(list(workList11), context), 1);
        const int left = 100 + row.inset;
        const int right = 100 + row.width - 1 - row.inset;
        EXPECT_EQ(rectsOf(list(ostrane::workList6)), (Rects{{left, 10, left + 1, 209}, {right, 10, right + 1, 209}}));
        for (const Outline* s : records(list(ostrane::workList6))) EXPECT_EQ(s->classCode, 2);
        clearLists();
    }
}

TEST_F(WhiteGapsTest, SeparatorsOfSeveralGuttersAreSortedLeftToRight) {
    addGap({500, 0, 539, 199});
    addGap({100, 50, 139, 249});
    ASSERT_EQ(ostrane::placeGapSeparators(list(workList11), context), 1);
    std::vector<int> lefts;
    for (const Outline* s : records(list(ostrane::workList6))) lefts.push_back(s->left);
    EXPECT_EQ(lefts, (std::vector<int>{112, 127, 512, 527}));
    EXPECT_EQ(ostrane::placeGapSeparators(nullptr, context), 1) << "no gutters, nothing to place";
}

// ---- addFrameEdgeSeparators

struct FrameCase {
    const char* name;
    int pixelCount;  // of the 300 x 200 picture at (100, 100): 15 % is 9000
    int height;
    std::int16_t kind, mark;
    Box string;  // a string near the picture, or none
    bool edges;
};

TEST_F(WhiteGapsTest, DarkTallPicturesNotCrossedByTextGetFrameEdges) {
    // The margin around a picture is trunc(250 x 0.04 x 4 / 10) = 4 px.
    const FrameCase cases[] = {
        {"dark frame", 9000, 200, 101, 553, {}, true},
        {"too light", 8999, 200, 101, 553, {}, false},
        {"lower than three characters", 9000, 89, 101, 553, {}, false},
        {"exactly three characters", 9000, 90, 101, 553, {}, true},
        {"classified as text", 9000, 200, 100, 553, {}, false},
        {"text inside", 9000, 200, 101, 553, {150, 150, 300, 179}, true},
        {"text sticking out", 9000, 200, 101, 553, {50, 150, 300, 179}, false},
        {"text sticking out of a confirmed picture", 9000, 200, 101, 552, {50, 150, 300, 179}, true},
        {"text sticking out within the margin", 9000, 200, 101, 553, {96, 150, 300, 179}, true},
        {"text beside, beyond the margin", 9000, 200, 101, 553, {0, 150, 95, 179}, true},
        // strings narrower than W / 3 = 6 px do not count
        {"text 5 px wide sticking out", 9000, 200, 101, 553, {200, 50, 204, 150}, true},
        {"text 6 px wide sticking out", 9000, 200, 101, 553, {200, 50, 205, 150}, false},
    };
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* b = add(ostrane::pictures, {100, 100, 399, 100 + row.height - 1});
        b->pixelCount = row.pixelCount * row.height / 200;
        b->classCode = row.kind;
        b->mark = row.mark;
        if (row.string[2] > 0) addString(row.string);
        ASSERT_EQ(ostrane::addFrameEdgeSeparators(context), 1);
        const int bottom = 100 + row.height - 1;
        if (row.edges) {
            EXPECT_EQ(rectsOf(list(ostrane::workList7)), (Rects{{100, 100, 399, 100}, {100, bottom, 399, bottom}}));
            EXPECT_EQ(rectsOf(list(ostrane::workList8)), (Rects{{100, 100, 100, bottom}, {399, 100, 399, bottom}}));
            for (const Outline* e : records(list(ostrane::workList7))) EXPECT_EQ(e->classCode, 1);
            for (const Outline* e : records(list(ostrane::workList8))) EXPECT_EQ(e->classCode, 2);
        } else {
            EXPECT_EQ(list(ostrane::workList7), nullptr);
            EXPECT_EQ(list(ostrane::workList8), nullptr);
        }
        clearLists();
    }
}

}  // namespace
