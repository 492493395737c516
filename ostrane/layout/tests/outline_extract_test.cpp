// Component extraction: connectivity, pixel counts, clipping, reduction, the
// size and count limits, the dot-flood check, short memory, and agreement
// with a plain flood fill on random pages.
#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/components/outline_extract.h"
#include "records/status.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"

namespace {

using namespace ostrane;

// Edges are inclusive, so a single pixel has left == right and top == bottom. The member order is
// the brace order of the expected tables, while key() compares top before left, so sorted lists
// run down the page.
struct Found {
    int left, top, right, bottom, pixels;
    bool operator==(const Found&) const = default;
    auto key() const { return std::tie(top, left, bottom, right, pixels); }
    bool operator<(const Found& o) const { return key() < o.key(); }
};

// The head is a sentinel of a circular list and holds no component: the walk starts behind it and
// ends on coming back to it. List order is kept, because ComponentsOfShapes checks it.
std::vector<Found> outlinesOf(const Outline* head) {
    std::vector<Found> found;
    if (head == nullptr) return found;
    for (const Outline* o = head->next; o != head; o = o->next) {
        found.push_back({o->left, o->top, o->right, o->bottom, o->pixelCount});
    }
    return found;
}

constexpr LayoutRect kWhole{0, 0, 100000, 100000};

class OutlineExtractTest : public LeakCheckedTest {
protected:
    // googletest calls this also after a failed ASSERT has left a test, so records of an
    // interrupted loop are freed here, before the base class teardown runs.
    void TearDown() override {
        releaseOutlines(&list_);
        LeakCheckedTest::TearDown();
    }
    // The defaults keep the limits out of play: no minimum size, a count out of reach, no erasing.
    // New records are appended to list_, so a test that extracts repeatedly must release between
    // runs or count the old ones in.
    int extract(BitImage& image, LayoutRect rect = kWhole, int factor = 1, int minSize = 0, int maxCount = 1000000,
                int noErase = 1) {
        return extractOutlines(&list_, image.info(), rect, factor, minSize, maxCount, noErase);
    }
    // Passed by address: the extraction creates the head when this is null, and leaves it null
    // after giving up or running out of memory.
    Outline* list_ = nullptr;
};

struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Found> expected;  // in output order
};

// The row after a component's last row decides its place in the output, then
// the order in which components were opened.
const ShapeCase kShapes[] = {
    {"diagonal neighbours join", {"#.", ".#"}, {{0, 0, 1, 1, 2}}},
    {"anti-diagonal neighbours join", {".#", "#."}, {{0, 0, 1, 1, 2}}},
    {"knight step stays apart", {"#..", "..#"}, {{0, 0, 0, 0, 1}, {2, 1, 2, 1, 1}}},
    {"U whose arms meet in the last row", {"#...#", "#...#", "#####"}, {{0, 0, 4, 2, 9}}},
    {"U arms of different heights", {"....#", "#...#", "#...#", "#####"}, {{0, 0, 4, 3, 10}}},
    {"comb of three teeth joined below", {"#.#.#", "#.#.#", "#####"}, {{0, 0, 4, 2, 11}}},
    {"inverted U splits into two legs", {"#####", "#...#", "#...#"}, {{0, 0, 4, 2, 9}}},
    {"ring", {"###", "#.#", "###"}, {{0, 0, 2, 2, 8}}},
    {"earlier ending component comes first", {"#..#", "#..#", "...#"}, {{0, 0, 0, 1, 2}, {3, 0, 3, 2, 3}}},
    {"same end row keeps opening order", {"..#.#", "#...."}, {{2, 0, 2, 0, 1}, {4, 0, 4, 0, 1}, {0, 1, 0, 1, 1}}},
    {"merge into the later component", {"..#", "#.#", "###"}, {{0, 0, 2, 2, 6}}},
    {"run across a byte boundary", {"......########.."}, {{6, 0, 13, 0, 8}}},
    {"full bytes in a row", {"################", "################"}, {{0, 0, 15, 1, 32}}},
    {"empty image", {"....", "...."}, {}},
};

TEST_F(OutlineExtractTest, ComponentsOfShapes) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        BitImage image = BitImage::fromRows(c.rows);
        ASSERT_EQ(extract(image), kSuccess);
        // Vector equality checks the order too. For the earlier ending component, column 0 stops
        // in row 1 and column 3 in row 2, so column 0 comes first.
        EXPECT_EQ(outlinesOf(list_), c.expected);
        releaseOutlines(&list_);
    }
}

TEST_F(OutlineExtractTest, NewOutlinesHaveNoClassAndAppendToTheList) {
    BitImage image = BitImage::fromRows({"#"});
    Outline* existing = createOutline(&list_);
    existing->pixelCount = 99;
    ASSERT_EQ(extract(image), kSuccess);
    ASSERT_EQ(countOutlines(list_), 2);
    // The old record stays first; the new one is at head->prev, the tail.
    EXPECT_EQ(list_->next, existing);
    EXPECT_EQ(list_->prev->classCode, -1);
    EXPECT_EQ(list_->prev->pixelCount, 1);
}

struct ClipCase {
    const char* name;
    LayoutRect rect;
    std::vector<Found> expected;
};

// A 13-pixel-wide image in two bytes per row: padding columns 13..15 are
// addressable. A bar spans columns 2..14 of row 1; a dot sits at (0, 0).
TEST_F(OutlineExtractTest, RectanglesAreClippedToTheRectAndTheImage) {
    // Edges are inclusive: columns 3 to 10 cut 8 pixels out of the bar. Clipping goes by the
    // padded width, so column 14 still yields a pixel though the image is 13 wide.
    const ClipCase cases[] = {
        {"rect beyond every edge", {-5, -5, 400, 400}, {{0, 0, 0, 0, 1}, {2, 1, 14, 1, 13}}},
        {"left and right inside a byte", {3, 0, 10, 2}, {{3, 1, 10, 1, 8}}},
        {"first and last pixel inside one byte", {9, 1, 11, 1}, {{9, 1, 11, 1, 3}}},
        {"one pixel at the padded right edge", {15, 0, 15, 2}, {}},
        {"bar end at the padded right edge", {14, 0, 30, 2}, {{14, 1, 14, 1, 1}}},
        {"rect below the image", {0, 3, 15, 9}, {}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage image = BitImage::fromRows({"#............", "..###########", "............."});
        // The row string reaches only column 12; these two calls lengthen the bar into the
        // padding, from 11 pixels to 13.
        image.set(13, 1);
        image.set(14, 1);
        ASSERT_EQ(extract(image, c.rect), kSuccess);
        EXPECT_EQ(outlinesOf(list_), c.expected);
        releaseOutlines(&list_);
    }
}

// A rectangle that is empty after reduction and clipping counts as success. Rows of 4 pixels are
// padded to 8, so the last column is 7: a left of 40 at factor 4 becomes 10 and lies beyond it.
TEST_F(OutlineExtractTest, EmptyReducedRectangleLeavesListAndImageUntouched) {
    struct Case {
        const char* name;
        LayoutRect rect;
        int factor;
    };
    const Case cases[] = {
        {"right left of left", {3, 0, 2, 1}, 1},
        {"bottom above top", {0, 1, 3, 0}, 1},
        {"wholly right of the padded row", {8, 0, 20, 1}, 1},
        {"reduced left beyond the clamped right", {40, 0, 60, 1}, 4},
        {"wholly below the image", {0, 2, 7, 9}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage image = BitImage::fromRows({"####", "####"});
        Outline* existing = createOutline(&list_);
        ASSERT_EQ(extract(image, c.rect, c.factor, 100, 0, 0), kSuccess);  // limits that would act
        EXPECT_EQ(list_->next, existing);
        EXPECT_EQ(countOutlines(list_), 1);
        EXPECT_EQ(image.blackCount(), 8);
        releaseOutlines(&list_);
    }
}

TEST_F(OutlineExtractTest, ImageWithoutBitsIsDone) {
    BitImage image(8, 8);
    image.info()->bits = nullptr;
    EXPECT_EQ(extract(image), kSuccess);
    EXPECT_EQ(list_, nullptr);
}

TEST_F(OutlineExtractTest, ReducedImageGivesScaledRectanglesAndReducedCounts) {
    // The image is already reduced by 4; rect and minimum size are full resolution.
    BitImage image = BitImage::fromRows({"........", ".##.....", ".##....#", "........"});
    ASSERT_EQ(extract(image, {0, 0, 31, 15}, 4, 8, 1000000, 1), kSuccess);
    // Sizes in reduced pixels: 4 for the square, 2 for the dot; the minimum 8 / 4 = 2 keeps both.
    EXPECT_EQ(outlinesOf(list_), (std::vector<Found>{{4, 4, 8, 8, 4}, {28, 8, 28, 8, 1}}));
    releaseOutlines(&list_);
    // The dot's size 1 + 1 = 2 is now below the minimum, while the square's 2 + 2 = 4 still
    // passes.
    ASSERT_EQ(extract(image, {0, 0, 31, 15}, 4, 12, 1000000, 1), kSuccess);  // minimum 3
    EXPECT_EQ(outlinesOf(list_), (std::vector<Found>{{4, 4, 8, 8, 4}}));
}

TEST_F(OutlineExtractTest, SmallComponentsAreErasedUnlessNoErase) {
    const std::vector<std::string> rows = {"#.....", "...###", "...###", "#....."};
    for (int noErase : {0, 1}) {
        SCOPED_TRACE(noErase);
        // Built anew per pass, since the pass with noErase 0 changes the image.
        BitImage image = BitImage::fromRows(rows);
        ASSERT_EQ(extract(image, kWhole, 1, 3, 1000000, noErase), kSuccess);
        EXPECT_EQ(outlinesOf(list_), (std::vector<Found>{{3, 1, 5, 2, 6}}));  // size 5 kept, dots of size 2 dropped
        EXPECT_EQ(image.black(0, 0), noErase == 1);
        EXPECT_EQ(image.black(0, 3), noErase == 1);
        EXPECT_TRUE(image.black(4, 2));
        releaseOutlines(&list_);
    }
}

TEST_F(OutlineExtractTest, ReachingTheMaximumCountGivesUp) {
    // Four dots in four rows; each finishes on the following row.
    BitImage image = BitImage::fromRows({"#...", "....", "..#.", "....", "#...", "....", "...#"});
    Outline* existing = createOutline(&list_);
    ASSERT_NE(existing, nullptr);
    // Four components against a limit of 4: reaching the limit is enough. The whole list is freed,
    // the record held before included, so existing dangles from here on.
    EXPECT_EQ(extract(image, kWhole, 1, 0, 4), kNothingDone);
    EXPECT_EQ(list_, nullptr);
    EXPECT_EQ(extract(image, kWhole, 1, 0, 5), kSuccess);
    EXPECT_EQ(countOutlines(list_), 4);
    releaseOutlines(&list_);
    // The last component ends with the page: the count is tested after each final outline.
    BitImage last = BitImage::fromRows({"#..#"});
    EXPECT_EQ(extract(last, kWhole, 1, 0, 2), kNothingDone);
    EXPECT_EQ(list_, nullptr);
}

TEST_F(OutlineExtractTest, FloodOfDotsIsRemovedBandByBand) {
    // 5001 single-pixel dots (size 2) and 10 squares of 3 x 3 (size 6) that stay.
    BitImage image(400, 60);
    int dots = 0;
    // A step of 2 both ways leaves white between the dots, so none join. A row takes 200, so 25
    // rows hold 5000 and the last dot stands alone at (0, 50), clear of the squares from row 55.
    for (int y = 0; y < 52 && dots < 5001; y += 2) {
        for (int x = 0; x < 400 && dots < 5001; x += 2, ++dots) image.set(x, y);
    }
    for (int k = 0; k < 10; ++k) image.fill(10 * k, 55, 10 * k + 2, 57);
    for (int noErase : {1, 0}) {
        SCOPED_TRACE(noErase);
        BitImage page(image);
        // The minimum size is 0, so the dots go by the flood check alone. With noErase 1 they
        // leave the list but not the page.
        ASSERT_EQ(extract(page, kWhole, 1, 0, 1000000, noErase), kSuccess);
        EXPECT_EQ(countOutlines(list_), 10);
        EXPECT_EQ(page.blackCount(), noErase ? 5001 + 90 : 90);
        releaseOutlines(&list_);
    }
    // 5000 dots are no flood.
    image.set(0, 0, false);
    ASSERT_EQ(extract(image), kSuccess);
    EXPECT_EQ(countOutlines(list_), 5010);
}

TEST_F(OutlineExtractTest, ShortMemoryFreesTheListAtEveryAllocation) {
    // 320 components open at once make the component store grow.
    BitImage image(640, 4);
    for (int x = 0; x < 640; x += 2) image.set(x, 0);
    for (int x = 0; x < 640; x += 5) image.set(x, 2);
    ASSERT_EQ(extract(image), kSuccess);
    const int complete = countOutlines(list_);
    releaseOutlines(&list_);
    int result = kOutOfMemory;
    // Fails the first allocation, then the second, and so on, until n lies beyond the last one the
    // extraction makes and it succeeds.
    for (std::size_t n = 1; result == kOutOfMemory; ++n) {
        SCOPED_TRACE(n);
        // Made before the failure is armed, so its own allocations are not the ones to fail. After
        // a failed pass list_ is null and a fresh list starts, so the final one has exactly this
        // record plus complete.
        createOutline(&list_);  // a list the caller held before
        morvash::failAllocationAt(n);
        result = extract(image);
        morvash::failAllocationAt(0);
        if (result == kOutOfMemory) {
            EXPECT_EQ(list_, nullptr);
        }
        ASSERT_LT(n, 10000u);
    }
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(countOutlines(list_), complete + 1);
}

// Reference: 8-connected components by flood fill over the clipped rectangle.
std::vector<Found> floodFill(const BitImage& image, LayoutRect r) {
    std::vector<Found> found;
    const int w = r.right - r.left + 1;
    std::vector<bool> seen(static_cast<std::size_t>(w) * (r.bottom - r.top + 1));
    auto index = [&](int x, int y) { return static_cast<std::size_t>(y - r.top) * w + (x - r.left); };
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            if (!image.black(x, y) || seen[index(x, y)]) continue;
            Found f{x, y, x, y, 0};
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Marked when pushed, not when popped; otherwise a pixel with several black neighbours
            // could be pushed and counted more than once.
            seen[index(x, y)] = true;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++f.pixels;
                f = {std::min(f.left, px), std::min(f.top, py), std::max(f.right, px), std::max(f.bottom, py), f.pixels};
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        // Tested first, since index() is valid only inside the rectangle. The
                        // centre, dx = dy = 0, needs no exception: it is already seen.
                        if (nx < r.left || nx > r.right || ny < r.top || ny > r.bottom) continue;
                        if (!image.black(nx, ny) || seen[index(nx, ny)]) continue;
                        seen[index(nx, ny)] = true;
                        stack.push_back({nx, ny});
                    }
                }
            }
            found.push_back(f);
        }
    }
    // The scan finds a component by its first pixel in its top row, which need not lie in its
    // leftmost column, so the order must be made comparable by sorting.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(OutlineExtractTest, AgreesWithFloodFillOnRandomPages) {
    std::mt19937 random(7);
    for (int page = 0; page < 60; ++page) {
        SCOPED_TRACE(page);
        // At most 307 x 40 pixels hold about 154 x 20 = 3080 separate dots, too few for the
        // dot-flood check to step in and part from the reference.
        const int width = 8 + static_cast<int>(random() % 300);
        const int height = 1 + static_cast<int>(random() % 40);
        BitImage image(width, height);
        // Dense noise, or sparse noise with long bars so that whole white and black words occur.
        const bool sparse = page % 2 == 1;
        const unsigned density = sparse ? 1 : 20 + random() % 50;  // percent
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < image.width(); ++x) image.set(x, y, random() % 100 < density);
        }
        for (int bar = 0; sparse && bar < 4; ++bar) {
            const int x = static_cast<int>(random() % image.width());
            const int y = static_cast<int>(random() % height);
            image.fill(x, y, std::min(image.width() - 1, x + static_cast<int>(random() % 200)), y);
        }
        const LayoutRect rect{static_cast<int>(random() % 9), static_cast<int>(random() % 3),
                              image.width() - 1 - static_cast<int>(random() % 9), height - 1};
        if (rect.left > rect.right) continue;
        ASSERT_EQ(extract(image, rect), kSuccess);
        std::vector<Found> found = outlinesOf(list_);
        // The extraction orders by end row, the reference by top and left.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, floodFill(image, rect));
        releaseOutlines(&list_);
    }
}

}  // namespace
