// The virtual keyboard: the 128 characters 0x80..0xFF of the current code
// page in a 16 x 8 grid; a click sends the character to the caller.
#include <iconv.h>

#include <string>

#include "afxwin.h"
#include "res/tessoran_resources.h"
#include "server_state.h"
#include "screen/screen_windows.h"
#include "tessoran/tessoran.h"

namespace tessoran::onscreen {

namespace {

// The grid measures 16 * 24 = 384 by 8 * 28 = 224 pixels. Painting and hit testing both work from
// these constants, so a changed size moves the keys and their click areas together.
constexpr int kColumns = 16, kRows = 8;
constexpr int kCellWidth = 24, kCellHeight = 28;
constexpr int kAreaLeft = 10, kAreaTop = 10;
constexpr int kAreaWidth = kColumns * kCellWidth, kAreaHeight = kRows * kCellHeight;
constexpr int kFirstCode = 0x80;
constexpr int kKeyboardFontHeight = -18;
constexpr int kBottomMargin = 2, kRightMargin = 2;
// The dialog's size around the key area and its button (pixels).
constexpr int kDialogExtraWidth = 408, kDialogHeight = 264;

// The caller passes these values as plain integers. The range check in moveVirtualKeyboard relies
// on kCentre being the lowest and kBottomRight the highest.
enum KeyboardPosition { kCentre = 0, kTopLeft = 1, kBottomLeft = 2, kTopRight = 3, kBottomRight = 4 };

// What the exported functions and the dialog share. There is at most one keyboard, and window is
// null while none is open.
struct KeyboardState {
    class KeyboardDialog* window = nullptr;
    HWND target = nullptr;
    UINT charMessage = 0;
    UINT closeMessage = 0;
    // Cell number, row * 16 + column, of the key held down; -1 when no key is.
    int pressedCell = -1;
};

KeyboardState keyboard;

// The key's character in UTF-8 from Windows' Western European code page,
// the one European letters are read in; empty for its five unused codes.
std::string keyText(int code) {
    iconv_t converter = iconv_open("UTF-8", "CP1252");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    // One byte of this code page takes at most three bytes in UTF-8, so eight are enough. 0x80,
    // the euro sign, takes all three.
    char in = static_cast<char>(code), out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    return converted ? std::string(out, outPointer) : std::string();
}

// The keys are not controls: the dialog paints the grid itself and turns mouse positions into
// cells. The object lives on the heap and is deleted by destroyKeyboard.
class KeyboardDialog : public CDialog {
public:
    explicit KeyboardDialog(CWnd* owner) : CDialog(res::virtualKeyboard(), owner) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Works on a copy, so the fixed key height does not reach the font kept in the server's
        // state.
        LOGFONTA font = server().font;
        font.lfHeight = kKeyboardFontHeight;
        m_font.CreateFontIndirect(&font);
        if (CWnd* area = GetDlgItem(res::kKeyAreaId)) area->MoveWindow(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight);
        int buttonWidth = 0;
        if (CWnd* button = GetDlgItem(IDOK)) {
            CRect rect;
            button->GetWindowRect(&rect);
            buttonWidth = rect.Width();
            // The button touches the right edge of the key area and ends level with its bottom, at
            // 10 + 224 = 234.
            button->MoveWindow(kAreaLeft + kAreaWidth, kAreaTop + kAreaHeight - rect.Height(), rect.Width(),
                               rect.Height());
        }
        // The width follows the button: one of 60 pixels gives 60 + 408 = 468.
        MoveWindow(kAreaLeft, kAreaTop, buttonWidth + kDialogExtraWidth, kDialogHeight);
        return TRUE;
    }
    void OnOK() override { closeByUser(); }
    void OnCancel() override { closeByUser(); }

    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect area(kAreaLeft, kAreaTop, kAreaLeft + kAreaWidth, kAreaTop + kAreaHeight);
        CBrush frame(RGB(0, 0, 0));
        dc.FillRect(&area, &frame);
        // White one pixel inside the black rectangle leaves the frame around the keys.
        CRect inside(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
        dc.FillSolidRect(&inside, RGB(255, 255, 255));
        CFont* oldFont = dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const std::string text = keyText(kFirstCode + row * kColumns + column);
                if (text.empty()) continue;
                const CSize size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
                // 12 is half a cell, so the text is centred on its column: a letter 10 pixels wide
                // in column 0 starts at 10 + 12 - 5 = 17.
                dc.TextOut(kAreaLeft + 12 + kCellWidth * column - size.cx / 2,
                           kAreaTop + (kCellHeight - size.cy) / 2 + kCellHeight * row, text.c_str(),
                           static_cast<int>(text.size()));
            }
        }
        dc.SelectObject(oldFont);
        // Both line loops start at 1 because the frame already draws the outer edges.
        for (int row = 1; row < kRows; ++row) {
            dc.MoveTo(kAreaLeft, kAreaTop + row * kCellHeight);
            dc.LineTo(kAreaLeft + kAreaWidth, kAreaTop + row * kCellHeight);
        }
        for (int column = 1; column < kColumns; ++column) {
            dc.MoveTo(kAreaLeft + column * kCellWidth, kAreaTop);
            dc.LineTo(kAreaLeft + column * kCellWidth, kAreaTop + kAreaHeight);
        }
        // Inverts what has just been painted, so it has to come last. The fresh white fill of each
        // paint is what removes an earlier mark.
        if (keyboard.pressedCell >= 0) {
            const CRect cell = cellRect(keyboard.pressedCell);
            dc.PatBlt(cell.left, cell.top, cell.Width(), cell.Height(), DSTINVERT);
        }
    }

    afx_msg void OnLButtonDown(UINT, CPoint point) {
        // A press outside the grid stores -1, and the move and release that follow then do
        // nothing.
        keyboard.pressedCell = cellAt(point);
        Invalidate(FALSE);
    }
    // The dialog class takes no double clicks: a quick second click on a
    // key is a second press.
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    afx_msg void OnMouseMove(UINT flags, CPoint point) {
        // Dragging off the pressed key cancels the press; coming back to it does not start it
        // again.
        if ((flags & MK_LBUTTON) == 0 || keyboard.pressedCell < 0 || cellAt(point) == keyboard.pressedCell) return;
        keyboard.pressedCell = -1;
        Invalidate(FALSE);
    }
    afx_msg void OnLButtonUp(UINT, CPoint point) {
        if (keyboard.pressedCell < 0) return;
        // The press is cleared before the character is sent, because SendMessage runs the caller's
        // handler at once and that handler may close the keyboard.
        keyboard.pressedCell = -1;
        Invalidate(FALSE);
        const int cell = cellAt(point);
        if (cell < 0 || keyboard.target == nullptr) return;
        // Cell 17, the second key of the second row, sends 0x80 + 17 = 0x91.
        const int code = kFirstCode + cell;
        ::SendMessage(keyboard.target, keyboard.charMessage, static_cast<WPARAM>(code), 0);
    }

    DECLARE_MESSAGE_MAP()

private:
    static int cellAt(CPoint point) {
        const int x = point.x - kAreaLeft, y = point.y - kAreaTop;
        // The test for negative values must come before the division, which rounds towards zero:
        // -5 / 24 is 0 and would count as the first column.
        if (x < 0 || y < 0 || x >= kAreaWidth || y >= kAreaHeight) return -1;
        return y / kCellHeight * kColumns + x / kCellWidth;
    }
    // The reverse of cellAt: cell 17 is column 1 of row 1, so its corner lies at (34, 38).
    static CRect cellRect(int cell) {
        const int left = kAreaLeft + cell % kColumns * kCellWidth, top = kAreaTop + cell / kColumns * kCellHeight;
        return CRect(left, top, left + kCellWidth, top + kCellHeight);
    }

    void closeByUser();

    CFont m_font;
};

BEGIN_MESSAGE_MAP(KeyboardDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void destroyKeyboard() {
    if (keyboard.window == nullptr) return;
    KeyboardDialog* window = keyboard.window;
    // The shared state is cleared first, so a call that arrives during DestroyWindow finds no
    // keyboard and cannot destroy it a second time.
    keyboard.window = nullptr;
    keyboard.pressedCell = -1;
    window->DestroyWindow();
    delete window;
}

// The caller is told while the window still exists. If its handler calls closeVirtualKeyboard, the
// later destroyKeyboard returns at its null test. No member may be used after that call, since the
// object is deleted.
void KeyboardDialog::closeByUser() {
    if (keyboard.closeMessage != 0 && keyboard.target != nullptr)
        ::SendMessage(keyboard.target, keyboard.closeMessage, 0, 0);
    destroyKeyboard();
}

CWnd* windowOf(HWND hwnd) { return hwnd != nullptr && IsWindow(hwnd) ? CWnd::FromHandle(hwnd) : nullptr; }

}  // namespace

// Target and messages are replaced even when the keyboard is already open, so a second call
// redirects the keys without making a new window. Returns 1 with a keyboard open, 0 when there is
// no owner window or creation fails.
int openVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage) {
    keyboard.charMessage = charMessage;
    keyboard.closeMessage = closeMessage;
    keyboard.target = target;
    if (keyboard.window != nullptr) return 1;
    CWnd* owner = windowOf(server().ownerWindow);
    if (owner == nullptr) owner = windowOf(target);
    if (owner == nullptr) return 0;
    auto* window = new KeyboardDialog(owner);
    if (!window->CreateIndirect(res::virtualKeyboard(), owner)) {
        delete window;
        return 0;
    }
    window->ShowWindow(SW_SHOW);
    keyboard.window = window;
    return 1;
}

// Closing from the caller's side sends no close message; only closeByUser does that.
int closeVirtualKeyboard() {
    keyboard.charMessage = 0;
    keyboard.closeMessage = 0;
    destroyKeyboard();
    return 0;
}

// Returns 1 after a move. With a null or dead reference or a position out of range nothing moves,
// and the result is the keyboard's window handle, or 0 without a keyboard.
LONG_PTR moveVirtualKeyboard(HWND reference, int position) {
    KeyboardDialog* window = keyboard.window;
    CWnd* ref = windowOf(reference);
    const LONG_PTR windowValue = window != nullptr ? reinterpret_cast<LONG_PTR>(window->GetSafeHwnd()) : 0;
    if (window == nullptr || ref == nullptr || position < kCentre || position > kBottomRight) return windowValue;
    CRect client, rect;
    ref->GetClientRect(&client);
    CPoint topLeft(client.left, client.top), bottomRight(client.right, client.bottom);
    ref->ClientToScreen(&topLeft);
    ref->ClientToScreen(&bottomRight);
    window->GetWindowRect(&rect);
    int x = topLeft.x, y = topLeft.y;
    switch (position) {
    case kCentre:
        // A client area from 100 to 500 and a keyboard 200 wide give (600 - 200) / 2 = 200.
        x = (topLeft.x + bottomRight.x - rect.Width()) / 2;
        y = (topLeft.y + bottomRight.y - rect.Height()) / 2;
        break;
    case kBottomLeft: y = bottomRight.y - rect.Height() - kBottomMargin; break;
    case kTopRight: x = bottomRight.x - rect.Width(); break;
    case kBottomRight:
        x = bottomRight.x - rect.Width() - kRightMargin;
        y = bottomRight.y - rect.Height() - kBottomMargin;
        break;
    // kTopLeft lands here and keeps the client area's top left corner set above.
    default: break;
    }
    window->MoveWindow(x, y, rect.Width(), rect.Height());
    return 1;
}

HWND virtualKeyboardWindow() { return keyboard.window != nullptr ? keyboard.window->GetSafeHwnd() : nullptr; }

INT_PTR keyboardProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The null test matters: without a keyboard virtualKeyboardWindow is null too, and a null
    // window would pass the comparison.
    if (window == nullptr || window != virtualKeyboardWindow()) return FALSE;
    return keyboard.window->WindowProc(message, wParam, lParam);
}

}  // namespace tessoran::onscreen
