/*
 * Opens, updates and closes the modeless boxes shown during long operations: one with a stop
 * button, one with a running clock and one for deblurring. The open functions return a
 * heap-allocated box, or null when its window cannot be made. The stop and deblur boxes end
 * through closeBox; the layout progress box is also held in one shared state and must end through
 * closeLayoutProgressBox. Its timer and advanceLayoutProgressBox both step that state through
 * ProgressBox::advance.
 */
#include "api/screen/screen_boxes.h"

#include <cstdio>

#include "afxwin.h"
#include "api/screen/screen_drawing.h"  // for drawLanguageIcon, drawProgressFrame
#include "res/ostrane_resources.h"
#include "ticks.h"  // for GetTickCount

namespace ostrane::onscreen {

namespace {

// The stop box's button and the cancel key (commands 1 and 2) only raise the
// stop request; the recognition loop closes the box when it ends.
class StopBox : public CDialog {
public:
    StopBox(CWnd* parent, void (*stopPressed)())
        : CDialog(res::stopMojiBox(), parent), m_parent(parent), m_stopPressed(stopPressed) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        centreOnParent();
        return TRUE;
    }
    // The base handler is not called, so a press leaves the box open. m_stopPressed is called
    // unchecked and must not be null.
    void OnOK() override { m_stopPressed(); }
    void OnCancel() override { m_stopPressed(); }

private:
    void centreOnParent() {
        if (m_parent == nullptr) return;
        CRect parentRect, boxRect;
        m_parent->GetWindowRect(&parentRect);
        GetWindowRect(&boxRect);
        // Example: a parent spanning 100 to 900 has its centre at 500, so a box 300 wide starts at
        // 350.
        const CPoint centre = parentRect.CenterPoint();
        MoveWindow(centre.x - boxRect.Width() / 2, centre.y - boxRect.Height() / 2, boxRect.Width(),
                   boxRect.Height());
    }

    CWnd* m_parent;
    void (*m_stopPressed)();
};

constexpr UINT_PTR kProgressTimer = 1;
// The layout progress box appears after the first interval and is updated
// after each later one (ms).
constexpr UINT kFirstInterval = 3000;
constexpr UINT kLaterInterval = 2000;

// The layout progress box carries the clock: it is made hidden when the
// layout starts and its timer shows it once the layout takes long.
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
    // Owned here while open; null means that there is no layout progress box.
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
    // The frame number is added to the first id, so the frame controls need consecutive ids.
    CWnd* control = box.GetDlgItem(static_cast<int>(res::kProgressFirstFrameId) + frame);
    if (control == nullptr) return;
    CClientDC dc(control);
    drawProgressFrame(dc, frame, 0, 0);
}

void ProgressBox::advance() {
    ProgressState& state = progress();
    if (!state.firstRunDone) {
        state.firstRunDone = true;
        // Setting a timer under the same id replaces the running one, so the first wait of 3000 ms
        // gives way to a period of 2000 ms.
        SetTimer(kProgressTimer, kLaterInterval);
    }
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
    char seconds[16];
    // The unsigned subtraction stays right when the tick count wraps past zero; 7400 ms elapsed
    // are shown as 7.
    std::snprintf(seconds, sizeof seconds, "%d", static_cast<int>((GetTickCount() - state.startTicks) / 1000));
    SetDlgItemText(static_cast<int>(res::kProgressSecondsId), seconds);
    const int firstFrame = static_cast<int>(res::kProgressFirstFrameId);
    // The old frame is hidden before the counter moves: the first call hides frame 0 and shows
    // frame 1.
    if (CWnd* shown = GetDlgItem(firstFrame + state.frameCounter % res::kProgressFrameCount))
        shown->ShowWindow(SW_HIDE);
    ++state.frameCounter;
    const int frame = state.frameCounter % res::kProgressFrameCount;
    if (CWnd* next = GetDlgItem(firstFrame + frame)) next->ShowWindow(SW_SHOW);
    drawFrame(*this, frame);
}

}  // namespace

CDialog* openStopBox(HWND parent, void (*stopPressed)()) {
    auto* box = new StopBox(CWnd::FromHandle(parent), stopPressed);
    // CreateIndirect runs OnInitDialog, so the box is already centred when it is shown.
    if (!box->CreateIndirect(res::stopMojiBox(), CWnd::FromHandle(parent))) {
        delete box;
        return nullptr;
    }
    box->ShowWindow(SW_SHOW);
    return box;
}

void showStopBoxLanguage(CDialog* box, unsigned iconId, const char* text) {
    if (CWnd* frame = box->GetDlgItem(res::kStopIconFrameId)) {
        CClientDC dc(frame);
        drawLanguageIcon(dc, iconId, 0, 0);
    }
    box->SetDlgItemText(res::kStopTextId, text);
}

CDialog* openLayoutProgressBox(HWND parent) {
    // Ends a box still open and resets the state, so the frame counter and first-run flag start
    // afresh.
    closeLayoutProgressBox();
    ProgressState& state = progress();
    state.startTicks = GetTickCount();
    auto* box = new ProgressBox(CWnd::FromHandle(parent));
    if (!box->CreateIndirect(res::layoutProgressBox(), CWnd::FromHandle(parent))) {
        delete box;
        return nullptr;
    }
    drawFrame(*box, 0);
    box->SetTimer(kProgressTimer, kFirstInterval);
    state.box = box;
    return box;
}

// A call before the first timer tick shows the box early and starts the shorter interval.
void advanceLayoutProgressBox() {
    if (progress().box != nullptr) progress().box->advance();
}

void closeLayoutProgressBox() {
    ProgressState& state = progress();
    if (state.box != nullptr) {
        state.box->KillTimer(kProgressTimer);
        state.box->DestroyWindow();
        delete state.box;
    }
    // Clears the pointer too, so a second close or a late advance does nothing.
    state = ProgressState{};
}

CDialog* openDeblurBox(HWND parent) {
    auto* box = new CDialog(res::deblurProgressBox(), CWnd::FromHandle(parent));
    if (!box->CreateIndirect(res::deblurProgressBox(), CWnd::FromHandle(parent))) {
        delete box;
        return nullptr;
    }
    box->ShowWindow(SW_SHOW);
    box->SetDlgItemText(static_cast<int>(res::kDeblurStageId), "処理済み");
    return box;
}

// The stage goes into the title bar; the kDeblurStageId item is not touched.
void setDeblurStage(CDialog* box, const char* caption) { box->SetWindowText(caption); }

void setDeblurPercent(CDialog* box, const char* text) {
    box->SetDlgItemText(static_cast<int>(res::kDeblurPercentId), text);
}

// Not for the layout progress box: the shared state would keep pointing to the deleted object.
void closeBox(CDialog* box) {
    if (box == nullptr) return;
    box->DestroyWindow();
    delete box;
}

}  // namespace ostrane::onscreen
