// The ten-slot layout history: saving, the enabled states, dropping the
// oldest state, restoring, and memory shortage at every allocation.
#include <gtest/gtest.h>

#include "testing/history_state_fixture.h"
#include "ostrane.h"

using ostrane::libraryState;

namespace {

// These tests drive the shared layout history in libraryState(), where slot 0 is the newest saved
// layout and higher slots are older. They set a current layout, push it into the slots, move
// historyPosition or call the undo and redo entry points, then compare field ids and counts. The
// failure tests compare text dumps of the state taken before and after a call. Because the state
// is global, each sequence builds on the calls before it, so their order matters.
class HistoryTest : public HistoryStateTest {};

std::vector<int> slotIds(int slot) { return fldIds(libraryState().history[slot].blockFlds); }

// Saves `n` layouts: layout k has the single field k.
void saveLayouts(int n) {
    // Expects an empty history at the start, since save k must return k until the result levels
    // off at 10. A failed assertion leaves only this helper, not the calling test.
    for (int k = 1; k <= n; ++k) {
        setCurrentFields({k});
        ASSERT_EQ(SaveHistory(), std::min(k, 10));
    }
}

TEST_F(HistoryTest, FirstLayoutEnablesUndoWhichRestoresTheEmptyPage) {
    setCurrentFields({1, 2});
    ASSERT_EQ(SaveHistory(), 1);
    EXPECT_EQ(IsEnableHistory(0), 1);
    EXPECT_EQ(IsEnableHistory(1), 0);
    EXPECT_EQ(IsEnableHistory(2), 0);

    // Undo: position 1, the slot before any layout.
    libraryState().historyPosition = 1;
    ASSERT_EQ(ostrane::restoreHistorySlot(1), 1);
    EXPECT_TRUE(currentIds().empty());
    EXPECT_EQ(IsEnableHistory(0), 0);  // position 1 = count
    EXPECT_EQ(IsEnableHistory(1), 1);

    // Restoring by slot replaces the current layout but does not move the position, so
    // GetHistoryNo() still gives 1 below.
    ASSERT_EQ(ostrane::restoreHistorySlot(0), 1);
    EXPECT_EQ(currentIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(GetHistoryNo(), 1);
}

TEST_F(HistoryTest, EleventhSaveDropsTheOldestAndUndoStopsAtNine) {
    saveLayouts(11);
    EXPECT_EQ(libraryState().historyCount, 10);
    // After saves 1 to 11, slot 0 holds layout 11 and slot 9 holds layout 2; layout 1 has dropped
    // out.
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(slotIds(slot), (std::vector<int>{11 - slot})) << slot;
    libraryState().historyPosition = 8;
    EXPECT_EQ(IsEnableHistory(0), 1);
    // Position 9 is the last slot, so undo ends here although the count is 10: there is no slot 10
    // to step to.
    libraryState().historyPosition = 9;
    EXPECT_EQ(IsEnableHistory(0), 0);
}

TEST_F(HistoryTest, SavingAfterAnUndoKeepsTheUndoneStateNewest) {
    saveLayouts(3);  // slots 3 2 1
    libraryState().historyPosition = 1;
    ASSERT_EQ(ostrane::restoreHistorySlot(1), 1);
    // Copies the undone layout {2} to the front, giving 2 3 2 1, so the next push puts {7} ahead
    // of it and nothing is lost.
    ASSERT_EQ(ostrane::pushHistoryFrom(1), 0);
    setCurrentFields({7});
    ASSERT_EQ(ostrane::pushHistory(), 0);
    const std::vector<std::vector<int>> expected{{7}, {2}, {3}, {2}, {1}, {}};
    for (int slot = 0; slot < static_cast<int>(expected.size()); ++slot) EXPECT_EQ(slotIds(slot), expected[slot]);
    EXPECT_EQ(libraryState().historyCount, 5);
    EXPECT_EQ(GetHistoryNo(), 0);
}

TEST_F(HistoryTest, PushFromTheOldestSlotCopiesItBeforeItIsReleased) {
    saveLayouts(10);
    // Slot 9 holds {1}, the very state a push onto a full history drops, so the copy must be made
    // before the slots shift.
    ASSERT_EQ(ostrane::pushHistoryFrom(9), 0);
    EXPECT_EQ(slotIds(0), (std::vector<int>{1}));
    EXPECT_EQ(slotIds(1), (std::vector<int>{10}));
    EXPECT_EQ(slotIds(9), (std::vector<int>{2}));
}

TEST_F(HistoryTest, ClearAllHistoryEmptiesEverySlot) {
    saveLayouts(4);
    EXPECT_EQ(ClearAllHistory(), 0);
    EXPECT_EQ(libraryState().historyCount, 0);
    EXPECT_EQ(GetHistoryNo(), 0);
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(libraryState().history[slot].blockFlds, nullptr);
}

// Every allocation of a save or a restore fails once in turn: the history
// and the current result stay as they were and nothing leaks.
TEST_F(HistoryTest, OutOfMemoryAtEveryAllocationChangesNothing) {
    saveLayouts(10);
    LayoutResult& current = libraryState().layoutResult;
    setCurrentFields({21, 22});
    // Nested lists and a separator give the copy more allocations to fail than a bare field list
    // would.
    addLine(&current.blockFlds->next->lines, {0, 0, 5, 5}, 1);
    addRecg(&current.blockFlds->next->lines->next->chars, {0, 0, 2, 2}, 0x82a0);
    addFld(&current.horzSeparators, {0, 50, 100, 51}, 31);
    struct Step {
        const char* name;
        int (*run)();
        int failure;
    };
    const Step steps[] = {
        {"pushHistory", [] { return ostrane::pushHistory(); }, -111},
        {"pushHistoryFrom(3)", [] { return ostrane::pushHistoryFrom(3); }, -111},
        {"pushHistoryFrom(9)", [] { return ostrane::pushHistoryFrom(9); }, -111},
        {"SaveHistory", [] { return SaveHistory(); }, -111},
        {"restore", [] { return ostrane::restoreHistorySlot(0); }, -111},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Each round fails a later allocation until the step no longer reports a shortage. That
        // last run takes effect, so the next step starts from the changed history, and the dump is
        // taken anew each round.
        for (std::size_t n = 1;; ++n) {
            const std::string before = dumpLibraryLayout();
            morvash::failAllocationAt(n);
            const int result = step.run();
            morvash::failAllocationAt(0);
            if (result != step.failure) break;  // the nth allocation was past the step's last
            EXPECT_EQ(dumpLibraryLayout(), before) << "allocation " << n;
        }
    }
}

}  // namespace

namespace {

class UndoRedoTest : public HistoryStateTest {
protected:
    void TearDown() override {
        // The area list belongs to this class, so it is freed here before the base class cleans
        // up.
        free_userfld_all(&areas_);
        HistoryStateTest::TearDown();
    }
    Fld* areas_ = nullptr;
};

TEST_F(UndoRedoTest, UndoAndRedoWalkTheSlotsAndReplaceTheAreas) {
    for (int k = 1; k <= 3; ++k) {
        setCurrentFields({k, k + 10});
        ASSERT_EQ(SaveHistory(), k);
    }
    create_userfld(&areas_);
    struct Step {
        int (*call)(Fld**);
        int position;
        std::vector<int> fields;
    };
    // Three saves leave slots {3,13}, {2,12}, {1,11} and an empty one. The third undo reaches the
    // empty page, and the extra redo at position 0 still returns 1 and stays there.
    const Step steps[] = {{UndoLayout, 1, {2, 12}}, {UndoLayout, 2, {1, 11}}, {UndoLayout, 3, {}},
                          {RedoLayout, 2, {1, 11}}, {RedoLayout, 1, {2, 12}}, {RedoLayout, 0, {3, 13}},
                          {RedoLayout, 0, {3, 13}}};
    for (const Step& step : steps) {
        ASSERT_EQ(step.call(&areas_), 1);
        EXPECT_EQ(GetHistoryNo(), step.position);
        EXPECT_EQ(currentIds(), step.fields);
        EXPECT_EQ(ostrane::countFlds(areas_), static_cast<int>(step.fields.size()));
    }
}

TEST_F(UndoRedoTest, MemoryShortageLeavesResultPositionAndAreas) {
    for (int k = 1; k <= 2; ++k) {
        setCurrentFields({k, k + 10});
        ASSERT_EQ(SaveHistory(), k);
    }
    create_userfld(&areas_);
    for (std::size_t n = 1;; ++n) {
        const std::string before = dumpLibraryLayout();
        Fld* const areasBefore = areas_;
        morvash::failAllocationAt(n);
        const int result = UndoLayout(&areas_);
        morvash::failAllocationAt(0);
        if (result == 1) break;
        if (result == -111) {
            EXPECT_EQ(dumpLibraryLayout(), before) << n;
        } else {
            EXPECT_EQ(result, 0) << n;  // the area list could not be made
        }
        EXPECT_EQ(areas_, areasBefore) << n;
        // Result 0 means the undo had already moved the position and only the area list failed, so
        // a redo must step back before the next allocation is tried.
        if (result == 0) {
            ASSERT_EQ(RedoLayout(&areas_), 1);  // back to position 0 for the next round
        }
    }
    EXPECT_EQ(GetHistoryNo(), 1);
    EXPECT_EQ(currentIds(), (std::vector<int>{1, 11}));
}

}  // namespace
