// Single boxes read for the layout passes: the engine the area asks for, the
// first candidate's score, and the failures that end the caller's pass.
#include "recognition/single_box_read.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "fake_engine.h"
#include "fld_attr.h"
#include "layout/layout_context.h"  // for LayoutRect
#include "recg.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::reading;

// Which engine read the last box: 'j' Japanese, 'e' English.
char engineAsked = 0;
// Receives both arguments of the last call to recordKinds, so a test can compare them with the
// area's settings.
std::int16_t kindsAsked[2] = {0, 0};

// Stores the mode it was called with as the score, which lets the test read the mode back through
// readSingleBox.
int japanese(const CPICT_INFO*, Recg* record, const FldLine*, int mode) {
    engineAsked = 'j';
    record->scores[0] = static_cast<std::int16_t>(mode);
    return 1;
}
int english(const CPICT_INFO*, Recg* record, int) {
    engineAsked = 'e';
    record->scores[0] = 1234;
    return 1;
}
int recordKinds(std::int16_t kinds, std::int16_t table) {
    kindsAsked[0] = kinds;
    kindsAsked[1] = table;
    return 1;
}
// Returns 0, the refusal, where recordKinds returns 1 to accept the settings.
int refuseKinds(std::int16_t, std::int16_t) { return 0; }

TEST(SingleBoxReadTest, ReadsTheBoxAndGivesTheFirstScore) {
    FakeEngine engine;
    // The reading is placed at the same box that is requested below; its score 1701 must come out
    // unchanged.
    engine.setReading({10, 20, 39, 49}, reading(0x82A0, 1701));
    FldAttr attr{};
    std::int16_t score = 0;
    EXPECT_EQ(ostrane::readSingleBox(nullptr, ostrane::LayoutRect{10, 20, 39, 49}, attr, false, &score), 1);
    EXPECT_EQ(score, 1701);
    ASSERT_EQ(engine.boxLog().size(), 1u);
}

TEST(SingleBoxReadTest, TheAreaChoosesTheEngineAndItsCharacterKinds) {
    FakeEngine engine;
    engine.calls().recognizeBox = japanese;
    engine.calls().recognizeEnglishChar = english;
    engine.calls().setRecogCharKind = recordKinds;
    // The replaced functions are set first and then put into use by this call, before the first
    // read.
    engine.applyCalls();
    FldAttr attr{};
    attr.charKinds[0] = 5;
    attr.charKinds[1] = 9;
    std::int16_t score = 0;
    ASSERT_EQ(ostrane::readSingleBox(nullptr, ostrane::LayoutRect{0, 0, 9, 9}, attr, false, &score), 1);
    EXPECT_EQ(engineAsked, 'j');
    EXPECT_EQ(score, 3);  // the Japanese engine reads single boxes in mode 3
    EXPECT_EQ(kindsAsked[0], 5);
    EXPECT_EQ(kindsAsked[1], 9);
    // The area is the same as before; only the flag changes to true, and that alone moves the read
    // to the English engine.
    ASSERT_EQ(ostrane::readSingleBox(nullptr, ostrane::LayoutRect{0, 0, 9, 9}, attr, true, &score), 1);
    EXPECT_EQ(engineAsked, 'e');
    EXPECT_EQ(score, 1234);
}

TEST(SingleBoxReadTest, FailuresAreReturnedAndLeaveTheScore) {
    FakeEngine engine;
    FldAttr attr{};
    // The value 77 is one that no engine here returns, so any write to the score on a failure
    // would show.
    std::int16_t score = 77;
    engine.setBoxResult(-3);
    EXPECT_EQ(ostrane::readSingleBox(nullptr, ostrane::LayoutRect{0, 0, 9, 9}, attr, false, &score), -3);
    EXPECT_EQ(score, 77);
    // The box result is set back to 1, so the 0 expected below can come only from the refused
    // character kinds.
    engine.setBoxResult(1);
    engine.calls().setRecogCharKind = refuseKinds;
    engine.applyCalls();
    // The log size is taken after the failed read above, so the later comparison covers just the
    // refused call.
    const std::size_t reads = engine.boxLog().size();
    EXPECT_EQ(ostrane::readSingleBox(nullptr, ostrane::LayoutRect{0, 0, 9, 9}, attr, false, &score), 0);
    EXPECT_EQ(engine.boxLog().size(), reads);  // refused settings read nothing
    EXPECT_EQ(score, 77);
}

}  // namespace
