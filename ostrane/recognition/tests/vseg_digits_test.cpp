// Two digits side by side in one box of a vertical line: split at a clean
// white band when both halves read as digits.
#include <gtest/gtest.h>

#include "testing/bit_image_fixture.h"  // for BitImage
#include "hseg_fixtures.h"
#include "recognition/recog_cache.h"  // for passedOverMode
#include "recognition/vseg_digits.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::FakeReading;
using recognition_test::Rect;
using recognition_test::SegFixture;

constexpr std::uint16_t kCapitalI = 0x8268;
constexpr std::uint16_t kDigitOne = 0x8250;
constexpr std::uint16_t kDigitThree = 0x8252;
constexpr std::uint16_t kKanji = 0x88A0;

TEST(VsegDigits, TwoDigitsAcrossTheColumnBecomeTwoBoxes) {
    struct Row {
        const char* name;
        bool inkInBand;
        FakeReading left, right;
        std::vector<Rect> rects;
        std::vector<int> marks;
        std::vector<std::uint16_t> codes;
        std::size_t reads;  // boxes the engine was asked to read
        bool rightPassedOver;  // the right half recorded as weighed but not read
    } rows[] = {
        {"I and 3: the I becomes the digit one", false, {{kKanji, kCapitalI}, {900, 950}},
         {{kDigitThree}, {800}}, {{4, 5, 15, 34}, {24, 5, 35, 34}}, {10, 10}, {kDigitOne, kDigitThree}, 2, false},
        {"a black pixel in the band: whole", true, {{kCapitalI}, {900}}, {{kDigitThree}, {800}},
         {{4, 5, 35, 34}}, {-1}, {kKanji}, 0, false},
        {"right half no digit: whole", false, {{kCapitalI}, {900}}, {{kKanji}, {800}}, {{4, 5, 35, 34}}, {-1},
         {kKanji}, 2, false},
        {"left half no digit: whole, right half not read", false, {{kKanji}, {900}}, {{kDigitThree}, {800}},
         {{4, 5, 35, 34}}, {-1}, {kKanji}, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitImage image(40, 40);
        image.fill(4, 5, 15, 34);
        image.fill(24, 5, 35, 34);
        if (row.inkInBand) image.set(20, 20);
        FakeEngine engine;
        engine.setReading({4, 5, 15, 34}, row.left);
        engine.setReading({24, 5, 35, 34}, row.right);
        SegFixture f({0, 0, 39, 39}, 30, 30, 5);
        f.seg.image = image.info();
        f.seg.mode = 2;
        f.box({4, 5, 35, 34}, 1500, kKanji);
        ASSERT_EQ(ostrane::splitHorizontalDigitsPass(f.seg), 1);
        EXPECT_EQ(f.rects(), row.rects);
        EXPECT_EQ(f.marks(), row.marks);
        std::vector<std::uint16_t> codes;
        for (const Recg* r : f.boxes()) codes.push_back(r->codes[0]);
        EXPECT_EQ(codes, row.codes);
        EXPECT_EQ(engine.boxLog().size(), row.reads);
        // An unread half still counts as looked at (in the digits' mode)
        // where the lattice asks for a reading of its rectangle.
        Recg rightHalf{};
        rightHalf.left = 24;
        rightHalf.top = 5;
        rightHalf.right = 35;
        rightHalf.bottom = 34;
        EXPECT_EQ(ostrane::passedOverMode(&rightHalf), row.rightPassedOver ? ostrane::kBoxDigitsInVerticalLine : 0);
    }
}

}  // namespace
