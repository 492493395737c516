// The status box shown while the engine reads, and the stop box procedure
// offered to callers.
#include "screen/screen_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "afxwin.h"
#include "screen/language_picture.h"
#include "language_table.h"
#include "messagepump.h"  // for AfxPumpMessages
#include "res/tessoran_resources.h"
#include "server_state.h"
#include "tessoran/tessoran.h"

namespace tessoran::onscreen {

namespace {

// Stop flag values of the status box's buttons.
constexpr int kStopByOk = 1;
// Both values differ from 0, which openStatusBox sets and which means that no stop was asked for.
constexpr int kStopByCancel = 2;
// Margin of the box from the owner's corner when it is placed there (pixels).
constexpr int kCornerMargin = 2;

// GetWindowRect answers in screen coordinates, while painting needs those of the parent's client
// area, so both corners are converted.
CRect childRect(CWnd& parent, int id) {
    CRect rect;
    if (CWnd* child = parent.GetDlgItem(id)) {
        child->GetWindowRect(&rect);
        CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
        parent.ScreenToClient(&topLeft);
        parent.ScreenToClient(&bottomRight);
        rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    return rect;
}

// A modeless box with a single instance, held in openBox. Its buttons only record the wish to
// stop; the window stays until closeStatusBox.
class StatusBox : public CDialog {
public:
    explicit StatusBox(CWnd* owner) : CDialog(res::statusBox(), owner), m_owner(owner) {}

    void setPercent(int percent) {
        // The limit also keeps the text short: "100 " with its zero byte takes five of the eight
        // bytes.
        m_percent = std::clamp(percent, 0, 100);
        char text[8];
        std::snprintf(text, sizeof text, "%d ", m_percent);
        SetDlgItemText(res::kStatusPercentId, text);
        Invalidate(FALSE);
        // Paints at once instead of waiting until messages are next pumped.
        UpdateWindow();
    }
    int percent() const { return m_percent; }

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        place();
        return TRUE;
    }
    // The base class is not called, as it would end the dialog; the code that reads has to look at
    // stopFlag.
    void OnOK() override { server().stopFlag = kStopByOk; }
    void OnCancel() override { server().stopFlag = kStopByCancel; }

    afx_msg void OnPaint() {
        CPaintDC dc(this);
        // The picture and bar controls serve as place holders: their rectangles say where to
        // paint.
        const CRect picture = childRect(*this, res::kStatusPictureId);
        drawLanguagePicture(dc, statusBitmapName(server().languageInEngine, server().languageCode), picture.left,
                            picture.top);
        // The bar: white inside a 1-pixel frame, gray up to the percentage.
        const CRect bar = childRect(*this, res::kStatusBarId);
        CBrush frame(RGB(0, 0, 0));
        dc.FillRect(&bar, &frame);
        CRect inside(bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1);
        dc.FillSolidRect(&inside, RGB(255, 255, 255));
        if (m_percent > 0) {
            // Rounded to the nearest pixel, plus one for the left frame. A bar 200 wide at 50
            // percent gives (10000 + 50) / 100 + 1 = 101; at 100 percent it gives 201, which the
            // limit below cuts to the bar's right edge.
            const int filled = (bar.Width() * m_percent + 50) / 100 + 1;
            CRect done(bar.left, bar.top, std::min<int>(bar.left + filled, bar.right), bar.bottom);
            dc.FillSolidRect(&done, RGB(128, 128, 128));
        }
    }

    DECLARE_MESSAGE_MAP()

private:
    // Centred over the owner; at its bottom-right corner while a learning
    // mode is chosen.
    void place() {
        // Without an owner the box stays where it was created.
        if (m_owner == nullptr) return;
        CRect ownerRect, boxRect;
        m_owner->GetWindowRect(&ownerRect);
        GetWindowRect(&boxRect);
        int x = ownerRect.CenterPoint().x - boxRect.Width() / 2;
        int y = ownerRect.CenterPoint().y - boxRect.Height() / 2;
        // Index 0 and -1 both mean no learning mode. In the corner, an owner ending at x = 800 and
        // a box 200 wide give 800 - 200 - 2 = 598.
        if (server().learningModeIndex > 0) {
            x = ownerRect.right - boxRect.Width() - kCornerMargin;
            y = ownerRect.bottom - boxRect.Height() - kCornerMargin;
        }
        MoveWindow(x, y, boxRect.Width(), boxRect.Height());
    }

    CWnd* m_owner;
    int m_percent = 0;
};

BEGIN_MESSAGE_MAP(StatusBox, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

StatusBox* openBox = nullptr;

// The stop box a caller built from "stopMojiBox": its text shows the
// progress while its timer runs.
constexpr int kStopTextSide = 62;
// Leaves 5 pixels between the text, 62 wide, and the button.
constexpr int kStopButtonLeft = 67;
// The button's left edge at 67 plus 5 pixels to its right.
constexpr int kStopBoxExtraWidth = 72;

void layOutStopMojiBox(CWnd& box) {
    CWnd* text = box.GetDlgItem(res::kStopMojiTextId);
    CWnd* button = box.GetDlgItem(IDOK);
    // Both controls are needed; if either is missing the box keeps its layout.
    if (text == nullptr || button == nullptr) return;
    text->MoveWindow(0, 0, kStopTextSide, kStopTextSide);
    CRect buttonRect;
    // Only the size is used from this rectangle, so its screen coordinates need no conversion.
    button->GetWindowRect(&buttonRect);
    button->MoveWindow(kStopButtonLeft, (kStopTextSide - buttonRect.Height()) / 2, buttonRect.Width(),
                       buttonRect.Height());
    // A button 80 wide makes the box 152 wide; the height is that of the taller of button and
    // text.
    const int width = buttonRect.Width() + kStopBoxExtraWidth;
    const int height = std::max<int>(buttonRect.Height(), kStopTextSide);
    CRect boxRect, parentRect;
    box.GetWindowRect(&boxRect);
    int x = boxRect.left, y = boxRect.top;
    // Without a parent the box is resized where it stands.
    if (CWnd* parent = box.GetParent()) {
        parent->GetWindowRect(&parentRect);
        x = parentRect.CenterPoint().x - width / 2;
        y = parentRect.CenterPoint().y - height / 2;
    }
    box.MoveWindow(x, y, width, height);
}

}  // namespace

void openStatusBox(HWND owner, const char* text) {
    // Reset before the test for an open box, so each call starts without a pending stop. A box
    // that is already open keeps its text.
    server().stopFlag = 0;
    if (openBox != nullptr) return;
    CWnd* ownerWnd = owner != nullptr ? CWnd::FromHandle(owner) : nullptr;
    auto* box = new StatusBox(ownerWnd);
    if (!box->CreateIndirect(res::statusBox(), ownerWnd)) {
        delete box;
        return;
    }
    box->SetDlgItemText(res::kStatusTextId, text);
    box->ShowWindow(SW_SHOW);
    // Set only after creation has succeeded; until then setStatusProgress and closeStatusBox do
    // nothing.
    openBox = box;
}

void setStatusProgress(int percent) {
    if (openBox != nullptr) openBox->setPercent(percent);
}

// Lets waiting messages through while the engine reads, so that a click on the box's buttons can
// set stopFlag.
void pumpStatusMessages() { AfxPumpMessages(); }

void closeStatusBox() {
    if (openBox == nullptr) return;
    // openBox still points to the box during destruction, so statusBoxWindow keeps asking it for
    // its handle until it is deleted.
    openBox->DestroyWindow();
    delete openBox;
    openBox = nullptr;
}

HWND statusBoxWindow() { return openBox != nullptr ? openBox->GetSafeHwnd() : nullptr; }

// Works on a window the caller made, so it keeps no object for it and shares only stopFlag with
// the rest. TRUE means the message was handled.
INT_PTR stopBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM) {
    CWnd* box = CWnd::FromHandle(window);
    if (box == nullptr) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        layOutStopMojiBox(*box);
        return TRUE;
    case WM_COMMAND:
        // Both ids set the same value here, unlike the two buttons of the status box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            server().stopFlag = kStopByOk;
            return TRUE;
        }
        return FALSE;
    case WM_TIMER: {
        char text[32];
        std::snprintf(text, sizeof text, "%d ％完了", 0);
        box->SetDlgItemText(res::kStopMojiTextId, text);
        AfxPumpMessages();
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR statusBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a box statusBoxWindow is null, so a null window has to be turned away before the
    // comparison.
    if (window == nullptr || window != statusBoxWindow()) return FALSE;
    return openBox->WindowProc(message, wParam, lParam);
}

}  // namespace tessoran::onscreen
