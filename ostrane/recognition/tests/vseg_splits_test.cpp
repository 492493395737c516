// The split pass of vertical lines: a box two characters tall is cut at the
// white band between them, downward or upward, without a score comparison.
#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"  // for BitImage
#include "hseg_fixtures.h"
#include "layout/vert_seg_params.h"
#include "recognition/vseg_splits.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::Rect;
using recognition_test::SegFixture;

// Pieces that start at the box's top and end in the band, or start in the
// band and end at the box's bottom, read well when piecesReadWell is set.
bool piecesReadWell = true;
int readTallBoxPiece(const CPICT_INFO*, Recg* r, const FldLine*, int) {
    const bool upper = r->top == 2 && r->bottom >= 35 && r->bottom <= 44;
    const bool lower = r->bottom == 77 && r->top >= 36 && r->top <= 45;
    r->codes[0] = 0x88A0;
    r->scores[0] = static_cast<std::int16_t>((upper || lower) && piecesReadWell ? 500 : 1500);
    r->candCount = 1;
    return 1;
}

TEST(VsegSplits, TallBoxIsCutAtTheBandBetweenTwoCharacters) {
    ostrane::initVertSegParams();
    ostrane::resetVertSegParams();
    struct Row {
        const char* name;
        ostrane::SplitWay way;
        bool readWell;
        std::size_t boxes;
    } rows[] = {
        {"downward", ostrane::kSplitDownward, true, 2},
        {"upward", ostrane::kSplitUpward, true, 2},
        {"no piece reads well: whole", ostrane::kSplitDownward, false, 1},
    };
    BitImage image(40, 80);
    image.fill(4, 2, 35, 35);
    image.fill(4, 44, 35, 77);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        engine.calls().recognizeBox = readTallBoxPiece;
        engine.applyCalls();
        piecesReadWell = row.readWell;
        SegFixture f({0, 0, 39, 79}, 40, 40, 4);
        f.seg.image = image.info();
        f.seg.mode = 2;
        f.box({4, 2, 35, 77}, 1500);
        ASSERT_EQ(ostrane::splitTallBoxesV(f.seg, ostrane::kSplitFullPitch, row.way, 1100), 1);
        const std::vector<Rect> rects = f.rects();
        ASSERT_EQ(rects.size(), row.boxes);
        if (row.boxes == 2) {
            EXPECT_EQ(rects[0][1], 2) << "top to bottom";
            EXPECT_LE(rects[0][3], 44);
            EXPECT_GE(rects[1][1], 36);
            EXPECT_EQ(rects[1][3], 77);
        }
    }
}

}  // namespace
