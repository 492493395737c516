/*
 * Keeps one shared state, a busy flag and a box pointer, and passes box work to the screen module;
 * busy can be true while the box is null.
 */
#include "api/layout_progress.h"

#include "api/message_switch.h"
#include "api/screen.h"

namespace ostrane {

namespace {

struct ProgressState {
    bool busy = false;
    CDialog* box = nullptr;
};

ProgressState& progress() {
    static ProgressState state;
    return state;
}

}  // namespace

void startLayoutProgress(HWND parent) {
    // Closes a box still open from an earlier start before its pointer is replaced.
    stopLayoutProgress();
    ProgressState& state = progress();
    // Set before the early return, so pumpProgressMessages still works without a box.
    state.busy = true;
    // With the library's messages switched off the layout runs without a box.
    if (!messagesEnabled()) return;
    if (const ScreenCalls* shown = screen()) state.box = shown->openLayoutProgressBox(parent);
}

void stopLayoutProgress() {
    ProgressState& state = progress();
    if (state.box != nullptr) screen()->closeLayoutProgressBox();
    state = ProgressState{};
}

bool layoutProgressBusy() { return progress().busy; }

void pumpProgressMessages() {
    if (!progress().busy) return;
    if (const ScreenCalls* shown = screen()) shown->pumpMessages();
}

void advanceLayoutProgress() {
    if (progress().box != nullptr) screen()->advanceLayoutProgressBox();
}

CDialog* layoutProgressBox() { return progress().box; }

}  // namespace ostrane
