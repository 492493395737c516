#include "api/layout_progress.h"

#include <cstdio>

#include "afxwin.h"
#include "api/message_switch.h"
#include "res/ostrane_resources.h"
#include "ticks.h"  // for GetTickCount

namespace ostrane {

namespace {

constexpr UINT_PTR kProgressTimer = 1;
// The box appears after the first interval and is updated after each later one (ms).
constexpr UINT kFirstInterval = 3000;
constexpr UINT kLaterInterval = 2000;

// The box carries the clock: it is made hidden when the layout starts and
// its timer shows it once the layout takes long.
class ProgressBox : public CDialog {
public:
    explicit ProgressBox(CWnd* parent) : CDialog(res::layoutProgressBox(), parent) {}

    void advance();

protected:
    afx_msg void OnTimer(UINT_PTR id) {
        if (id == kProgressTimer) advance();
    }
    // The box cannot be closed by the user: the layout ends it.
    void OnOK() override {}
    void OnCancel() override {}

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProgressBox, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

struct ProgressState {
    bool busy = false;
    ProgressBox* box = nullptr;
    bool firstRunDone = false;
    DWORD startTicks = 0;
    int frameCounter = 0;
};

ProgressState& progress() {
    static ProgressState state;
    return state;
}

void drawFrame(CDialog& box, int frame) {
    CWnd* control = box.GetDlgItem(static_cast<int>(res::kProgressFirstFrameId) + frame);
    if (control == nullptr) return;
    CClientDC dc(control);
    drawProgressFrame(dc, frame, 0, 0);
}

void ProgressBox::advance() {
    ProgressState& state = progress();
    if (!state.firstRunDone) {
        state.firstRunDone = true;
        SetTimer(kProgressTimer, kLaterInterval);
    }
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%d", static_cast<int>((GetTickCount() - state.startTicks) / 1000));
    SetDlgItemText(static_cast<int>(res::kProgressSecondsId), seconds);
    const int firstFrame = static_cast<int>(res::kProgressFirstFrameId);
    if (CWnd* shown = GetDlgItem(firstFrame + state.frameCounter % res::kProgressFrameCount))
        shown->ShowWindow(SW_HIDE);
    ++state.frameCounter;
    const int frame = state.frameCounter % res::kProgressFrameCount;
    if (CWnd* next = GetDlgItem(firstFrame + frame)) next->ShowWindow(SW_SHOW);
    drawFrame(*this, frame);
}

}  // namespace

void startLayoutProgress(HWND parent) {
    stopLayoutProgress();
    ProgressState& state = progress();
    state.busy = true;
    state.startTicks = GetTickCount();
    // With the library's messages switched off the layout runs without a box.
    if (!messagesEnabled()) return;
    auto* box = new ProgressBox(CWnd::FromHandle(parent));
    if (!box->CreateIndirect(res::layoutProgressBox(), CWnd::FromHandle(parent))) {
        delete box;
        return;
    }
    drawFrame(*box, 0);
    box->SetTimer(kProgressTimer, kFirstInterval);
    state.box = box;
}

void stopLayoutProgress() {
    ProgressState& state = progress();
    if (state.box != nullptr) {
        state.box->KillTimer(kProgressTimer);
        state.box->DestroyWindow();
        delete state.box;
    }
    state = ProgressState{};
}

bool layoutProgressBusy() { return progress().busy; }

void pumpProgressMessages() {
    if (progress().busy) AfxPumpMessages();
}

void advanceLayoutProgress() {
    if (progress().box != nullptr) progress().box->advance();
}

CDialog* layoutProgressBox() { return progress().box; }

}  // namespace ostrane
