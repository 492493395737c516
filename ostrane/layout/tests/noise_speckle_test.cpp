// Speckle removal: clusters of tiny outlines go, with the small outlines that
// reach into their boxes; sparse dots, outlines outside the rectangle and
// larger shapes stay; a page with more than 30000 tiny outlines loses every
// outline up to 50 pixels in size.
#include <string>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/components/noise_speckle.h"
#include "records/status.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"

namespace {

using namespace ostrane;

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// Lengths at 400 dpi: tiny 3, near 32, cluster box 48, small 21 pixels.
class SpeckleTest : public LeakCheckedTest {
protected:
    SpeckleTest() : image_(400, 400) { context_.image = image_.info(); }
    void TearDown() override {
        releaseOutlines(&context_.outlineLists[outlines]);
        LeakCheckedTest::TearDown();
    }

    // Appends the outline in list order and draws it as a filled rectangle.
    void add(Rect r) {
        Outline* o = createOutline(&context_.outlineLists[outlines]);
        ASSERT_NE(o, nullptr);
        *o = Outline{o->prev, r.left, r.top, r.right, r.bottom, 7, 7, 1, nullptr, 0, 0, nullptr, o->next};
        image_.fill(r.left, r.top, std::min(r.right, 399), std::min(r.bottom, 399));
    }
    void addAll(const std::vector<Rect>& rects) {
        for (const Rect& r : rects) add(r);
    }
    std::vector<Rect> left() const {
        std::vector<Rect> rects;
        const Outline* head = context_.outlineLists[outlines];
        if (head == nullptr) return rects;
        for (const Outline* o = head->next; o != head; o = o->next) rects.push_back({o->left, o->top, o->right, o->bottom});
        return rects;
    }
    int run(LayoutRect rect = {0, 0, 399, 399}, int noErase = 0) { return removeSpeckleNoise(context_, rect, noErase); }

    BitImage image_;
    LayoutContext context_{};
};

const Rect kCharacter{100, 100, 129, 129};  // 30 x 30: larger than small

struct ClusterCase {
    const char* name;
    std::vector<Rect> outlines;
    std::vector<Rect> kept;
};

const ClusterCase kClusters[] = {
    {"five dots in a 10 x 10 box go",
     {{10, 10, 10, 10}, {14, 12, 14, 12}, {19, 19, 19, 19}, {12, 17, 13, 18}, {16, 15, 16, 15}},
     {}},
    {"seed and one neighbour are no cluster", {{10, 10, 10, 10}, {14, 12, 14, 12}}, {{10, 10, 10, 10}, {14, 12, 14, 12}}},
    // Three 3 x 3 dots score 2 / 81 x 10000 / sqrt(box area): 39.6 over 13 x 3, 21.7 over 43 x 3.
    {"close 3 x 3 dots go", {{0, 50, 2, 52}, {5, 50, 7, 52}, {10, 50, 12, 52}}, {}},
    {"spread 3 x 3 dots stay",
     {{0, 50, 2, 52}, {20, 50, 22, 52}, {40, 50, 42, 52}},
     {{0, 50, 2, 52}, {20, 50, 22, 52}, {40, 50, 42, 52}}},
    {"dots farther than near stay apart",
     {{10, 10, 10, 10}, {50, 10, 50, 10}, {90, 10, 90, 10}},
     {{10, 10, 10, 10}, {50, 10, 50, 10}, {90, 10, 90, 10}}},
    // A box may grow past 48 pixels in one direction only.
    {"a long row of dots is one cluster",
     {{0, 200, 0, 200}, {30, 200, 30, 200}, {60, 200, 60, 200}, {90, 200, 90, 200}},
     {}},
    {"a small shape touching the cluster box goes with it",
     {{10, 10, 10, 10}, {14, 12, 14, 12}, {19, 19, 19, 19}, {15, 15, 34, 34}},
     {}},
    {"a character-sized shape in the box stays",
     {{90, 90, 90, 90}, {94, 92, 94, 92}, {99, 99, 99, 99}, kCharacter},
     {kCharacter}},
};

TEST_F(SpeckleTest, ClustersOfTinyOutlines) {
    for (const ClusterCase& c : kClusters) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&context_.outlineLists[outlines]);
        image_.clear();
        addAll(c.outlines);
        ASSERT_EQ(run(), kSuccess);
        EXPECT_EQ(left(), c.kept);
        int keptPixels = 0;
        for (const Rect& r : c.kept) keptPixels += (r.right - r.left + 1) * (r.bottom - r.top + 1);
        EXPECT_EQ(image_.blackCount(), keptPixels) << "removed outlines are erased";
    }
}

TEST_F(SpeckleTest, OnlyTheRectangleIsSearchedAndNoEraseKeepsPixels) {
    const std::vector<Rect> dots = {{10, 10, 10, 10}, {14, 12, 14, 12}, {19, 19, 19, 19}};
    addAll(dots);
    ASSERT_EQ(run({0, 0, 15, 399}), kSuccess);  // the dot at x 19 lies outside: two dots are no cluster
    EXPECT_EQ(left(), dots);
    ASSERT_EQ(run({0, 0, 399, 399}, 1), kSuccess);
    EXPECT_TRUE(left().empty());
    EXPECT_EQ(image_.blackCount(), 3);
}

TEST_F(SpeckleTest, EveryOutlineEndsUnclassifiedAndUnmarked) {
    addAll({{10, 10, 10, 10}, {14, 12, 14, 12}, {19, 19, 19, 19}, kCharacter, {300, 300, 300, 300}});
    ASSERT_EQ(run(), kSuccess);
    const Outline* head = context_.outlineLists[outlines];
    ASSERT_EQ(countOutlines(head), 2);
    for (const Outline* o = head->next; o != head; o = o->next) {
        EXPECT_EQ(o->classCode, -1);
        EXPECT_EQ(o->mark, 0);
    }
}

TEST_F(SpeckleTest, SpeckleFieldRemovesSmallOutlinesEverywhere) {
    // 30001 tiny outlines inside the rectangle (top rows), a 2 x 2 dot and a
    // 26 x 25 shape (size 51) outside it.
    for (int k = 0; k < 30001; ++k) add({(k % 200) * 2, (k / 200) * 2, (k % 200) * 2, (k / 200) * 2});
    add({390, 390, 391, 391});
    add({300, 360, 325, 384});
    ASSERT_EQ(run({0, 0, 399, 350}), kSuccess);
    EXPECT_EQ(left(), (std::vector<Rect>{{300, 360, 325, 384}}));
    const Outline* survivor = context_.outlineLists[outlines]->next;
    EXPECT_EQ(survivor->classCode, 0);  // the classes of the tiny test stay
    EXPECT_EQ(survivor->mark, 1);
    EXPECT_EQ(image_.blackCount(), 26 * 25);
}

TEST_F(SpeckleTest, NoListIsDone) { EXPECT_EQ(run(), kSuccess); }

TEST_F(SpeckleTest, ShortMemoryForTheClusterListIsReported) {
    addAll({{10, 10, 10, 10}, {14, 12, 14, 12}, {19, 19, 19, 19}});
    morvash::failAllocationAt(1);
    EXPECT_EQ(run(), kOutOfMemory);
    EXPECT_EQ(countOutlines(context_.outlineLists[outlines]), 3);
    EXPECT_EQ(image_.blackCount(), 3);
}

}  // namespace
