// Undo and redo: a saved layout state becomes the current result and the
// program gets a new area list for it.
#include <algorithm>

#include "api/areas.h"               // for releaseAreaList
#include "api/history.h"             // for restoreHistorySlot
#include "api/layout_entry_areas.h"  // for convertResultToAreas
#include "records/layout_lists.h"        // for freeFldList
#include "records/library_state.h"       // for libraryState, kHistorySlots
#include "ostrane.h"

namespace {

// Restores the state at `position` (clamped to 0..9) and replaces the
// caller's area list. Returns 1, 0 when the area list could not be made
// (the caller's list is then kept), or -111 with the result and the
// position as they were.
int restoreAt(int position, Fld** areas) {
    ostrane::LibraryState& state = ostrane::libraryState();
    position = std::clamp(position, 0, ostrane::kHistorySlots - 1);
    const int restored = ostrane::restoreHistorySlot(position);
    if (restored != 1) return restored;
    state.historyPosition = position;
    Fld* fresh = nullptr;
    if (ostrane::convertResultToAreas(state.layoutResult, &fresh) != 0) return 0;
    ostrane::releaseAreaList(areas);
    ostrane::freeFldList(&state.layoutResult.inputFlds);
    *areas = fresh;
    return 1;
}

}  // namespace

extern "C" {

int UndoLayout(Fld** areas) { return restoreAt(ostrane::libraryState().historyPosition + 1, areas); }

int RedoLayout(Fld** areas) { return restoreAt(ostrane::libraryState().historyPosition - 1, areas); }

}  // extern "C"
