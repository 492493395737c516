// Fixture that fails a test which leaves a record allocated or releases a
// block with the wrong size.
#pragma once

#include <gtest/gtest.h>

#include "morvash_testing.h"

class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveAtStart_ = morvash::liveBlocks();
        badAtStart_ = morvash::badReleases();
    }
    void TearDown() override {
        morvash::failAllocationAt(0);
        EXPECT_EQ(morvash::liveBlocks(), liveAtStart_) << "records leaked";
        EXPECT_EQ(morvash::badReleases(), badAtStart_) << "a block was released with the wrong size";
    }

private:
    std::size_t liveAtStart_ = 0;
    std::size_t badAtStart_ = 0;
};
