// The engine seam: single-box recognition through the line cache reaches the
// installed engine, the fake answers from its script, and the real engines
// come back when the fake goes.
#include <gtest/gtest.h>

#include "records/layout_lists.h"
#include "fake_engine.h"
#include "recg.h"
#include "recognition/recog_cache.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::reading;

// The rows are fixed at 0 to 9, so the columns alone tell two boxes apart. Edges are inclusive:
// boxAt(0, 9) is 10 by 10.
Recg boxAt(int left, int right) {
    Recg box{};
    box.left = left;
    box.top = 0;
    box.right = right;
    box.bottom = 9;
    return box;
}

// The rows depend on their order, since they share one engine with a single queued reading: the
// second row uses it up and the third falls through to the default. The last row repeats the first
// rectangle to show that a table entry survives being read.
TEST(FakeEngine, ReadsByRectangleThenCallOrderThenDefault) {
    FakeEngine engine;
    engine.setReading({0, 0, 9, 9}, {{0x88A0, 0x88A1}, {700, 900}});
    engine.queueReading(reading(0x82A0, 800));
    engine.setDefaultReading(reading(0x8140, 1900));
    struct Row {
        const char* name;
        int left, right;
        std::uint16_t code;
        std::int16_t score;
        int count;
    } rows[] = {
        {"rectangle entry", 0, 9, 0x88A0, 700, 2},
        {"first queued", 20, 29, 0x82A0, 800, 1},
        {"queue empty: default", 40, 49, 0x8140, 1900, 1},
        {"rectangle entry again", 0, 9, 0x88A0, 700, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recg box = boxAt(row.left, row.right);
        ASSERT_EQ(ostrane::engineCalls().recognizeBox(nullptr, &box, nullptr, 1), 1);
        EXPECT_EQ(box.codes[0], row.code);
        EXPECT_EQ(box.scores[0], row.score);
        EXPECT_EQ(box.candCount, row.count);
    }
    // These calls go straight to the engine table and not through the cache, so the repeated
    // rectangle is logged twice.
    EXPECT_EQ(engine.boxLog().size(), 4u);
}

// The two records are separate but share a rectangle. The second gets its code without another
// engine read, which the single log entry proves.
TEST(FakeEngine, CacheReadsEachRectangleOnce) {
    FakeEngine engine;
    engine.setReading({0, 0, 9, 9}, reading(0x88A0, 700));
    Recg first = boxAt(0, 9);
    Recg again = boxAt(0, 9);
    EXPECT_EQ(ostrane::recognizeBoxCached(nullptr, &first, &ostrane::recogCache(), nullptr, 1), 1);
    EXPECT_EQ(ostrane::recognizeBoxCached(nullptr, &again, &ostrane::recogCache(), nullptr, 1), 1);
    // The cache outlives the fake, so a reading left here could answer a later test's box.
    ostrane::clearRecogCache();
    EXPECT_EQ(again.codes[0], 0x88A0);
    EXPECT_EQ(engine.boxLog().size(), 1u);
}

// A failed read must leave nothing in the cache, which is why this test has no clearing step.
TEST(FakeEngine, EngineFailureReachesTheCaller) {
    FakeEngine engine;
    engine.setBoxResult(0);
    Recg box = boxAt(0, 9);
    EXPECT_EQ(ostrane::recognizeBoxCached(nullptr, &box, &ostrane::recogCache(), nullptr, 1), 0);
    EXPECT_EQ(ostrane::recogCache(), nullptr);
}

// The inner block ends the fake's life before the table is compared.
TEST(FakeEngine, RealEnginesReturnWhenTheFakeGoes) {
    { FakeEngine engine; }
    EXPECT_EQ(ostrane::engineCalls().recognizeBox, ostrane::realEngineCalls().recognizeBox);
    EXPECT_EQ(ostrane::engineCalls().chkCharSize, ostrane::realEngineCalls().chkCharSize);
}

}  // namespace
