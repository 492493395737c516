/*
 * Exercises the allocator through its exported calls and reads the outcome from the counters in
 * morvash_testing.h. Those counters belong to the process and not to a test, so the fixture
 * compares live blocks with the number it found at the start.
 */
#include "morvash.h"
#include "morvash_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

class MorvashTest : public ::testing::Test {
protected:
    // Several tests release blocks wrongly on purpose; with aborting left on, the first of them
    // would end the whole run.
    void SetUp() override {
        baseline_ = morvash::liveBlocks();
        morvash::setAbortOnBadRelease(false);
    }
    void TearDown() override {
        // Clears a planned failure that the test never reached, which would otherwise strike an
        // allocation in a later test.
        morvash::failAllocationAt(0);
        morvash::setAbortOnBadRelease(true);
        EXPECT_EQ(morvash::liveBlocks(), baseline_);
    }
    std::size_t baseline_ = 0;
};

TEST_F(MorvashTest, CallocAndIcallocAreZeroFilledAndCounted) {
    auto* record = static_cast<std::uint8_t*>(CALLOC(1, 158));
    auto* image = static_cast<std::uint8_t*>(ICALLOC(4096, 1));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(morvash::liveBlocks(), baseline_ + 2);
    for (int i = 0; i < 158; ++i) ASSERT_EQ(record[i], 0) << i;
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(image[i], 0) << i;
    FREE(record, 158);
    IFREE(image);
}

TEST_F(MorvashTest, NullIsIgnoredOnRelease) {
    FREE(nullptr, 42);
    IFREE(nullptr);
    EXPECT_EQ(morvash::badReleases(), 0u);
}

TEST_F(MorvashTest, CallocWithOverflowingProductFails) {
    // (SIZE_MAX / 2) * 4 does not fit std::size_t, so the null comes from the multiplication
    // check, before an allocation is tried.
    EXPECT_EQ(CALLOC(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(ICALLOC(SIZE_MAX / 2, 4), nullptr);
}

TEST_F(MorvashTest, NthAllocationFailsOnce) {
    // MALLOC is call 1 and succeeds, the first CALLOC is call 2 and fails; that clears the
    // setting, so call 3 succeeds.
    morvash::failAllocationAt(2);
    void* first = MALLOC(29);
    void* second = CALLOC(1, 50);
    void* third = CALLOC(1, 50);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    FREE(first, 29);
    FREE(third, 50);
}

TEST_F(MorvashTest, BadReleasesAreCountedAndDoNotCorruptTheHeap) {
    const std::size_t before = morvash::badReleases();
    struct Case {
        const char* name;
        void (*run)();
    };
    const Case cases[] = {
        {"wrong size is counted, the block still released", [] { FREE(CALLOC(1, 118), 158); }},
        {"second release of a block", [] {
             void* block = MALLOC(28);
             FREE(block, 28);
             // The first release removed the block from the table, so this one is reported without
             // reaching std::free.
             FREE(block, 28);
         }},
        {"foreign block", [] {
             static int notOurs;
             FREE(&notOurs, sizeof notOurs);
         }},
        {"record block through IFREE", [] { IFREE(CALLOC(1, 42)); }},
        {"image buffer through FREE", [] { FREE(ICALLOC(8, 1), 8); }},
    };
    std::size_t expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(morvash::badReleases(), ++expected);
    }
}

TEST(MorvashDeathTest, WrongSizeAbortsWhenSetTo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    morvash::setAbortOnBadRelease(true);
    void* block = CALLOC(1, 50);
    EXPECT_DEATH(FREE(block, 118), "released with size 118, allocated with 50");
    // The abort happened in the death test's child process; here the block is still live and needs
    // its true size, 50.
    FREE(block, 50);
}

}  // namespace
