// Specks kept for thin dotted rules: rows and columns of small evenly spaced
// dots stay, a page turned a degree included; scattered specks, short or
// uneven runs go and are cleared from both images; components of the
// speck size and larger always stay.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/components/dot_runs.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"

namespace {

using namespace ostrane;

// Width + height below which a component is a speck: 2 x 2 dots are.
constexpr int kSpeckSize = 5;
constexpr int kSide = 400;

struct Box {
    int left, top, right, bottom;
};

// count dots of side pixels, centres pitch pixels apart from (x, y) along
// the row (or the column), drifting `slope` pixels across per pixel along.
std::vector<Box> dotRun(int count, int x, int y, double pitch, bool row = true, int side = 2, double slope = 0.0) {
    std::vector<Box> dots;
    for (int i = 0; i < count; ++i) {
        const int along = static_cast<int>(std::lround(i * pitch));
        const int across = static_cast<int>(std::lround(along * slope));
        const int left = row ? x + along : x + across;
        const int top = row ? y + across : y + along;
        dots.push_back({left, top, left + side - 1, top + side - 1});
    }
    return dots;
}

// 2 x 2 specks at pseudo-random places of the image's lower half.
std::vector<Box> scatteredSpecks(int count) {
    std::vector<Box> specks;
    unsigned state = 12345;
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range));
    };
    for (int i = 0; i < count; ++i) {
        const int x = next(kSide - 2), y = kSide / 2 + next(kSide / 2 - 2);
        specks.push_back({x, y, x + 1, y + 1});
    }
    return specks;
}

std::vector<Box> withEveryTenthLost(const std::vector<Box>& dots) {
    std::vector<Box> kept;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (i % 10 != 9) kept.push_back(dots[i]);
    }
    return kept;
}

// Centre pitches alternating 3 and 11 pixels.
std::vector<Box> unevenRow(int count) {
    std::vector<Box> dots;
    for (int i = 0, x = 40; i < count; ++i, x += i % 2 == 0 ? 3 : 11) dots.push_back({x, 60, x + 1, 61});
    return dots;
}

// Appends an outline of the box; false when memory is short.
bool appendBox(Outline** list, const Box& b) {
    Outline* o = createOutline(list);
    if (o == nullptr) return false;
    o->left = b.left;
    o->top = b.top;
    o->right = b.right;
    o->bottom = b.bottom;
    return true;
}

struct RunCase {
    const char* name;
    std::vector<Box> specks;
    bool kept;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class DotRunsTest : public LeakCheckedTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void TearDown() override {
        releaseOutlines(&list_);
        LeakCheckedTest::TearDown();
    }
    void add(const Box& b) {
        ASSERT_TRUE(appendBox(&list_, b));
        image_.fill(b.left, b.top, b.right, b.bottom);
        closed_.fill(b.left, b.top, b.right, b.bottom);
    }
    int count() const { return countOutlines(list_); }

    Outline* list_ = nullptr;
    BitImage image_{kSide, kSide};
    BitImage closed_{kSide, kSide};
};

TEST_P(DotRunsTest, KeepsSpecksOnlyInRunsOfEvenlySpacedDots) {
    const RunCase& c = GetParam();
    // A character and a lone dot of the speck size stay whatever happens.
    const Box character{300, 20, 319, 39};
    const Box speckSized{200, 20, 202, 21};
    add(character);
    add(speckSized);
    for (const Box& b : c.specks) add(b);
    const int blackBefore = image_.blackCount();
    const int speckPixels = blackBefore - 20 * 20 - 3 * 2;

    const int removed = dropSpecksOffDotRuns(list_, kSpeckSize, image_.info(), closed_.info());

    const int specks = static_cast<int>(c.specks.size());
    EXPECT_EQ(removed, c.kept ? 0 : specks);
    EXPECT_EQ(count(), 2 + (c.kept ? specks : 0));
    EXPECT_EQ(image_.blackCount(), c.kept ? blackBefore : blackBefore - speckPixels);
    EXPECT_EQ(closed_.blackCount(), image_.blackCount());
    EXPECT_TRUE(image_.black(character.left, character.top) && image_.black(speckSized.left, speckSized.top));
}

const double kOneDegree = std::tan(M_PI / 180.0);

INSTANTIATE_TEST_SUITE_P(
    Specks, DotRunsTest,
    ::testing::Values(RunCase{"row", dotRun(30, 20, 100, 6.0), true},
                      RunCase{"column", dotRun(30, 100, 150, 6.0, false), true},
                      RunCase{"row_turned_one_degree", dotRun(50, 20, 100, 5.0, true, 2, kOneDegree), true},
                      RunCase{"column_turned_one_degree", dotRun(50, 100, 20, 5.0, false, 2, -kOneDegree), true},
                      RunCase{"row_of_one_pixel_dots", dotRun(40, 20, 100, 4.0, true, 1), true},
                      RunCase{"row_with_dots_lost", withEveryTenthLost(dotRun(40, 20, 100, 6.0)), true},
                      RunCase{"seven_dots", dotRun(7, 20, 100, 6.0), false},
                      RunCase{"dots_too_far_apart", dotRun(30, 20, 100, 13.0), false},
                      RunCase{"uneven_gaps", unevenRow(30), false},
                      RunCase{"scattered_specks", scatteredSpecks(300), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without specks under the size nothing is looked at or removed.
TEST(DotRunsNoSpeckTest, LeavesAListWithoutSpecksAlone) {
    BitImage image(kSide, kSide);
    Outline* list = nullptr;
    for (const Box& b : dotRun(3, 20, 100, 40.0, true, 3)) ASSERT_TRUE(appendBox(&list, b));
    EXPECT_EQ(dropSpecksOffDotRuns(list, kSpeckSize, image.info(), nullptr), 0);
    EXPECT_EQ(countOutlines(list), 3);
    EXPECT_EQ(dropSpecksOffDotRuns(nullptr, kSpeckSize, image.info(), nullptr), 0);
    releaseOutlines(&list);
}

}  // namespace
