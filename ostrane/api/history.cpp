#include "api/history.h"

#include <initializer_list>
#include <utility>

#include "records/layout_lists.h"    // for copyLayoutResult, freeLayoutResult, freeFldList
#include "records/library_state.h"   // for libraryState, kHistorySlots

namespace ostrane {

namespace {

// Drops the oldest state, moves every other one down by one slot and puts
// `newest` in slot 0. Moves pointers only, so it cannot fail.
void rotateIn(LayoutResult& newest) {
    LibraryState& state = libraryState();
    freeLayoutResult(state.history[kHistorySlots - 1]);
    for (int slot = kHistorySlots - 1; slot > 0; --slot) state.history[slot] = state.history[slot - 1];
    state.history[0] = std::exchange(newest, LayoutResult{});
    state.historyPosition = 0;
    if (state.historyCount < kHistorySlots) ++state.historyCount;
}

// Saves a deep copy of `source`; the copy is complete before anything moves.
int pushCopyOf(const LayoutResult& source) {
    LayoutResult copy{};
    if (copyLayoutResult(source, copy) != kSuccess) {
        freeLayoutResult(copy);
        return kOutOfMemory;
    }
    rotateIn(copy);
    return 0;
}

bool isSlot(int slot) { return slot >= 0 && slot < kHistorySlots; }

}  // namespace

int pushHistory() { return pushCopyOf(libraryState().layoutResult); }

int pushHistoryFrom(int slot) {
    if (!isSlot(slot)) return 0;
    return pushCopyOf(libraryState().history[slot]);
}

int restoreHistorySlot(int slot) {
    if (!isSlot(slot)) return kNothingDone;
    LayoutResult copy{};
    if (copyLayoutResult(libraryState().history[slot], copy) != kSuccess) {
        freeLayoutResult(copy);
        return kOutOfMemory;
    }
    LayoutResult& current = libraryState().layoutResult;
    for (auto list : {&LayoutResult::blockFlds, &LayoutResult::horzSeparators, &LayoutResult::vertSeparators,
                      &LayoutResult::erasedLines}) {
        freeFldList(&(current.*list));
        current.*list = copy.*list;
    }
    return kSuccess;
}

void clearHistory() {
    LibraryState& state = libraryState();
    for (LayoutResult& slot : state.history) freeLayoutResult(slot);
    state.historyCount = 0;
    state.historyPosition = 0;
}

}  // namespace ostrane
