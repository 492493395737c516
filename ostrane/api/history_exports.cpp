// Exported history calls of the program: save, ask what is enabled, clear.
#include <cstdint>

#include "api/history.h"
#include "records/library_state.h"  // for libraryState, kHistorySlots
#include "ostrane.h"

namespace {

constexpr std::int16_t kHistoryUndo = 0;
constexpr std::int16_t kHistoryRedo = 1;

}  // namespace

extern "C" {

// Gives the number of saved states, 1 to 10, or the negative -111 of a failed save; once ten slots
// are full a further save returns 10 again.
int SaveHistory() {
    const int result = ostrane::pushHistory();
    return result == 0 ? ostrane::libraryState().historyCount : result;
}

int IsEnableHistory(std::int16_t kind) {
    const ostrane::LibraryState& state = ostrane::libraryState();
    switch (kind) {
    case kHistoryRedo:
        // Redo restores the slot at position - 1, so at slot 0, the newest, there is nothing to
        // redo.
        return state.historyPosition > 0 ? 1 : 0;
    case kHistoryUndo:
        // Position 9 is the last slot, so an undo from there has nowhere to go.
        return state.historyCount > 0 && state.historyPosition < state.historyCount &&
                       state.historyPosition < ostrane::kHistorySlots - 1
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int ClearAllHistory() {
    ostrane::clearHistory();
    return 0;
}

int GetHistoryNo() { return ostrane::libraryState().historyPosition; }

}  // extern "C"
