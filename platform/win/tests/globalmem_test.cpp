/*
 * Checks the Win32-style global memory calls for both kinds of block: movable ones, whose handle
 * must be locked to get an address, and fixed ones, whose handle is the address. The usual path is
 * allocate, lock, use, unlock, perhaps resize, then free. The lock count steers much of it, since
 * a locked block may not be freed and moves only on request. Handles that name no block must fail
 * with an error code, and the last test runs the same path in four threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "globalmem.h"
#include "lasterror.h"

namespace {

// Fills a block with a recognisable pattern through its lock.
void fill(HGLOBAL block, size_t bytes) {
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    // ASSERT needs a void function and leaves only fill, so the calling test continues after a
    // failure here.
    ASSERT_NE(p, nullptr);
    // The values wrap at 256: 1, 8, 15 and so on, with 253 at index 36 followed by 4. The first
    // byte is 1, so a zeroed block never passes for a filled one.
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
    GlobalUnlock(block);
}

// Takes an address and does no locking, so the caller must hold the lock. A size of 0 counts as a
// match.
bool hasPattern(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        if (p[i] != static_cast<unsigned char>(i * 7 + 1)) return false;
    }
    return true;
}

TEST(GlobalMemory, LockCountsAndUnlockResults) {
    HGLOBAL block = GlobalAlloc(GHND, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    void* first = GlobalLock(block);
    void* second = GlobalLock(block);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(first), block);
    // The result is nonzero while locks remain. Zero means either that the last lock went or that
    // the call failed, and only the last error tells the two apart.
    EXPECT_TRUE(GlobalUnlock(block));  // one lock remains
    // A different code is planted first, so that reading ERROR_SUCCESS proves that the unlock set
    // it.
    SetLastError(ERROR_INVALID_DATA);
    EXPECT_FALSE(GlobalUnlock(block));  // the last lock went
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(block));  // nothing to unlock
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, ZeroInitAndSizes) {
    HGLOBAL block = GlobalAlloc(GHND, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 1000u);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
    EXPECT_EQ(std::count(p, p + 1000, 0), 1000);
    GlobalUnlock(block);
    GlobalFree(block);

    // A 0-byte block is valid and locks to a usable address.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndLockCount) {
    struct Row {
        const char* name;
        size_t from, to;
        UINT flags;
    } rows[] = {
        {"grow unlocked", 100, 100000, GMEM_MOVEABLE},
        {"grow zeroed", 100, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT},
        {"shrink a lot", 100000, 10, GMEM_MOVEABLE},
        {"shrink a little", 100, 90, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, row.from);
        fill(block, row.from);
        HGLOBAL again = GlobalReAlloc(block, row.to, row.flags);
        ASSERT_EQ(again, block);  // a movable block keeps its handle
        EXPECT_EQ(GlobalSize(block), row.to);
        const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
        // Only the bytes that exist in both sizes are kept: 100 of them when growing from 100 to
        // 5000, 10 when shrinking to 10.
        EXPECT_TRUE(hasPattern(p, std::min(row.from, row.to)));
        if (row.flags & GMEM_ZEROINIT) {
            // The new tail has a promised value only with GMEM_ZEROINIT: from 100 to 5000 that is
            // 4900 zeros starting at p + 100.
            EXPECT_EQ(std::count(p + row.from, p + row.to, 0), long(row.to - row.from));
        }
        GlobalUnlock(block);
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(GlobalMemory, LockedBlockMovesOnlyWhenAskedTo) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    fill(block, 64);
    void* pinned = GlobalLock(block);
    // This is the second lock. The one inside fill was released again, so the count stands at 2
    // from here on.
    GlobalLock(block);

    // Growing in place is impossible; without GMEM_MOVEABLE the block stays.
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(block), 64u);
    // Locking again is the way to learn the current address. The unlock that follows brings the
    // count back to 2.
    EXPECT_EQ(GlobalLock(block), pinned);
    GlobalUnlock(block);

    // Shrinking a locked block is done in place.
    EXPECT_EQ(GlobalReAlloc(block, 40, 0), block);
    EXPECT_EQ(GlobalLock(block), pinned);
    GlobalUnlock(block);

    // With GMEM_MOVEABLE it may move, as on Win32, still locked twice.
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    void* moved = GlobalLock(block);
    EXPECT_TRUE(hasPattern(moved, 40));
    // Byte 40 held pattern data before the block shrank to 40 bytes. Growing again makes it new
    // space, so it must read as zero and not show the old value.
    EXPECT_EQ(static_cast<unsigned char*>(moved)[40], 0);
    EXPECT_EQ(GlobalHandle(moved), block);
    // The count is 3 here: two calls return TRUE, the third releases the last lock, returns FALSE
    // and ends the loop. The free below would be refused otherwise.
    while (GlobalUnlock(block)) {
    }
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, FixedBlockIsItsAddress) {
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    // Locking a fixed block returns the handle unchanged and adds nothing to the count, so no
    // unlock is needed.
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalHandle(block), block);
    std::memset(block, 0x5A, 16);
    // A fixed block moves only with GMEM_MOVEABLE, and is then renamed.
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
    HGLOBAL grown = GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[15], 0x5A);
    // The old address is dead only if the block moved. After growing in place it is still the
    // valid handle.
    if (grown != block) {
        EXPECT_EQ(GlobalSize(block), 0u);
    }
    EXPECT_EQ(GlobalFree(grown), nullptr);
}

TEST(GlobalMemory, BadHandlesFailWithoutTouchingMemory) {
    HGLOBAL freed = GlobalAlloc(GHND, 8);
    GlobalFree(freed);
    int local = 0;
    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    // Some rows point at readable memory and some do not, so a handle has to be recognised without
    // reading through it. The address one byte into a live block is refused too, since only its
    // start is the handle.
    struct Row {
        const char* name;
        HGLOBAL handle;
    } rows[] = {
        {"freed handle", freed},
        {"address of a local", &local},
        {"inside a fixed block", static_cast<char*>(fixed) + 1},
        {"small integer", reinterpret_cast<HGLOBAL>(0x1234)},
        {"predefined registry key", reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(INT32_C(-2147483647)))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(GlobalLock(row.handle), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GlobalUnlock(row.handle));
        EXPECT_EQ(GlobalSize(row.handle), 0u);
        EXPECT_EQ(GlobalFlags(row.handle), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(row.handle, 100, GMEM_MOVEABLE), nullptr);
        // The calls above have already set an error, so it is cleared to tie the next code to
        // GlobalFree.
        SetLastError(0);
        EXPECT_EQ(GlobalFree(row.handle), row.handle);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalHandle(row.handle), nullptr);
    }
    GlobalFree(fixed);
}

TEST(GlobalMemory, FreeingALockedBlockIsRefused) {
    HGLOBAL block = GlobalAlloc(GHND, 8);
    auto* p = static_cast<char*>(GlobalLock(block));
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GetLastError(), ERROR_LOCKED);
    // Index 7 is the last of the 8 bytes, and the write is valid only because the free was
    // refused.
    p[7] = 1;  // still the caller's: no use after free
    EXPECT_EQ(GlobalSize(block), 8u);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(GlobalMemory, ThreadsShareOneTable) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed. The counts are read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 500; ++i) {
                HGLOBAL b = GlobalAlloc(GHND, 16 + i);
                auto* p = static_cast<unsigned char*>(GlobalLock(b));
                p[0] = static_cast<unsigned char>(t);
                GlobalUnlock(b);
                // 64 + i is larger than the 16 + i allocated above, so each round grows the block.
                // The byte t must survive that, and a value from another thread would show that
                // blocks were mixed up.
                b = GlobalReAlloc(b, 64 + i, GMEM_MOVEABLE);
                p = static_cast<unsigned char*>(GlobalLock(b));
                if (p == nullptr || p[0] != t) ++failures[t];
                GlobalUnlock(b);
                if (GlobalFree(b) != nullptr) ++failures[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
