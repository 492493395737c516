// Hand-over of picture candidates to an area's outline list: the minimum
// size by writing direction, the match within the edge tolerance, and the
// copy of an unmatched picture.
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/components/outline_extract_pictures.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"

namespace {

using namespace ostrane;

// At 400 dpi the edge tolerance is 16 pixels; characters are 10 x 20.
class PictureOutlinesTest : public LeakCheckedTest {
protected:
    PictureOutlinesTest() {
        context_.image = page_.info();
        context_.charWidth = 10;
        context_.charHeight = 20;
    }
    void TearDown() override {
        // Both lists are released before the base class's TearDown runs, so outlines kept by a
        // test do not count as leaks.
        releaseOutlines(&pictures_);
        releaseOutlines(&context_.outlineLists[outlines]);
        LeakCheckedTest::TearDown();
    }
    // The returned outline belongs to the list. Its edges are inclusive, so a width of 150 from 0
    // has its right edge at 149.
    static Outline* add(Outline** list, int left, int top, int right, int bottom, std::int16_t mark = 0) {
        Outline* o = createOutline(list);
        o->left = left;
        o->top = top;
        o->right = right;
        o->bottom = bottom;
        o->mark = mark;
        return o;
    }

    BitImage page_{8, 8};
    LayoutContext context_{};
    Outline* pictures_ = nullptr;
};

TEST_F(PictureOutlinesTest, MinimumSizeFollowsTheWritingDirection) {
    struct Case {
        std::uint8_t direction;
        int width, height;
        bool kept;
    };
    // With characters of 10 x 20, directions 0 and 2 need 15 character widths by 2 heights, which
    // is 150 x 40. Directions 1 and 4 need 2 widths by 15 heights, which is 20 x 300. Cases one
    // pixel short on either side of the horizontal minimum fix the limit as inclusive.
    const Case cases[] = {
        {0, 150, 40, true}, {0, 149, 40, false}, {0, 150, 39, false}, {2, 150, 40, true},
        {1, 20, 300, true}, {1, 19, 300, false}, {1, 150, 40, false}, {4, 20, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.direction} << " " << c.width << " x " << c.height);
        context_.attr.direction = c.direction;
        add(&pictures_, 0, 0, c.width - 1, c.height - 1, 553);
        ASSERT_EQ(mergePictureOutlines(pictures_, context_), kSuccess);
        // A picture below the minimum is removed from the candidates too, not merely left
        // uncopied.
        EXPECT_EQ(countOutlines(pictures_), c.kept ? 1 : 0);
        EXPECT_EQ(countOutlines(context_.outlineLists[outlines]), c.kept ? 1 : 0);
        releaseOutlines(&pictures_);
        releaseOutlines(&context_.outlineLists[outlines]);
    }
}

TEST_F(PictureOutlinesTest, AMatchingOutlineTakesClassAndMark) {
    Outline* near = add(&context_.outlineLists[outlines], 115, 115, 415, 215);  // every edge 15 away
    Outline* picture = add(&pictures_, 100, 100, 400, 200, 553);
    picture->classCode = 101;
    ASSERT_EQ(mergePictureOutlines(pictures_, context_), kSuccess);
    // A matched picture leaves the candidate list once its class and mark are handed over, so the
    // test does not use its pointer after the merge.
    EXPECT_EQ(countOutlines(pictures_), 0);
    EXPECT_EQ(countOutlines(context_.outlineLists[outlines]), 1);
    EXPECT_EQ(near->classCode, 101);
    EXPECT_EQ(near->mark, 553);
}

TEST_F(PictureOutlinesTest, AnUnmatchedPictureIsCopiedAndStays) {
    add(&context_.outlineLists[outlines], 116, 100, 400, 200);   // left edge 16 away: no match
    add(&context_.outlineLists[outlines], 100, 132, 400, 200);   // 2 x 16 below: ends the walk
    add(&context_.outlineLists[outlines], 100, 100, 400, 200);   // not reached
    Outline* picture = add(&pictures_, 100, 100, 400, 200, 553);
    picture->pixelCount = 1234;
    ASSERT_EQ(mergePictureOutlines(pictures_, context_), kSuccess);
    EXPECT_EQ(countOutlines(pictures_), 1);
    // The head's prev is the last record, which is where the copy is appended after the three
    // outlines already there.
    const Outline* copy = context_.outlineLists[outlines]->prev;
    ASSERT_EQ(countOutlines(context_.outlineLists[outlines]), 4);
    EXPECT_EQ(copy->left, 100);
    EXPECT_EQ(copy->bottom, 200);
    EXPECT_EQ(copy->mark, 553);
    EXPECT_EQ(copy->pixelCount, 1234);
    // The third outline has exactly the picture's rectangle, yet its mark is still 0: the walk
    // stopped at the second one, whose top lies 32 pixels lower.
    EXPECT_EQ(context_.outlineLists[outlines]->next->next->next->mark, 0);
}

TEST_F(PictureOutlinesTest, NullListAndShortMemory) {
    EXPECT_EQ(mergePictureOutlines(nullptr, context_), kSuccess);
    // At 301 x 101 the picture passes the minimum size, so the merge gets as far as needing a new
    // outline in the empty area list.
    add(&pictures_, 100, 100, 400, 200);
    morvash::failAllocationAt(1);  // the head of the first list
    EXPECT_EQ(mergePictureOutlines(pictures_, context_), kOutOfMemory);
}

}  // namespace
