/*
 * Checks the clocks against a real 30 ms sleep, and the halves of a LARGE_INTEGER against one
 * known 64-bit value.
 */
#include <gtest/gtest.h>

#include "ticks.h"

namespace {

// Only lower bounds: a loaded machine may sleep longer, never shorter.
TEST(Ticks, SleepAdvancesEveryClock) {
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    const DWORD tick = GetTickCount();
    const DWORD time = timeGetTime();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // The counter runs at 1000000000 per second, so the 30 ms slept are 30 * 1000000000 / 1000 =
    // 30000000 counts.
    EXPECT_GE(after.QuadPart - before.QuadPart, 30 * frequency.QuadPart / 1000);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - tick), 29u);  // whole milliseconds, rounded down
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - time), 29u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Ticks, LargeIntegerHalvesMatchQuadPart) {
    LARGE_INTEGER v{};
    v.QuadPart = 0x123456789ABCDEF0LL;
    // LowPart lies over the first four bytes of QuadPart, which are its low half on a
    // little-endian machine.
    EXPECT_EQ(v.LowPart, 0x9ABCDEF0u);
    EXPECT_EQ(v.HighPart, 0x12345678);
    EXPECT_EQ(v.u.LowPart, v.LowPart);
}

}  // namespace
