// CWnd: a window as the system's code sees it. Each CWnd owns (or, for the
// controls of a dialog, is bound to) a Qt widget; the widget turns Qt events
// into window messages for WindowProc, which hands them to the message map.
//
// Handles are process-wide numbers, never pointers to the object: a handle
// whose window is gone is simply unknown (IsWindow returns FALSE) instead of
// pointing at freed memory.
#pragma once

#include <memory>

#include "afxstyles.h"  // for WS_* used with Create
#include "afxtypes.h"   // for CRect, CPoint
#include "cmdtarget.h"  // for CCmdTarget
#include "windowclass.h"  // for WNDPROC, RegisterClassA: Create makes windows of a class by name

class CString;
class QWidget;
struct CWndState;

struct HDROP__;
using HDROP = HDROP__*;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Creates a window: a child of parent with WS_CHILD, else a top-level
    // window. rect is in the parent's client coordinates. Without a class
    // name a plain window run by the message map; with one, a window of
    // that registered class (RegisterClassA): its procedure gets every
    // message, WM_CREATE first (-1 refuses the window), the class's arrow
    // cursor and button-face background. FALSE for a name not registered.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    // Sends WM_DESTROY to the window's children, then to the window, and
    // releases the widget; PostNcDestroy runs last.
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);

    // Calls the window procedure at once (from another thread: on the main
    // thread, waiting for the result).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message behind those posted before it, for any window of
    // the process; FALSE without a window.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // WM_TIMER with id every elapse ms; a second call with the same id
    // restarts it. Returns id, or 0 without a window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unusedTimerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Text in UTF-8.
    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;  // screen coordinates
    void ClientToScreen(LPPOINT point) const;
    void ScreenToClient(LPPOINT point) const;
    // Asks for a repaint; marks drawn outside painting are dropped, as the
    // repaint on the original platform wipes them.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* SetFocus();
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    void DragAcceptFiles(BOOL accept = TRUE);
    DWORD GetStyle() const;

    // The controls of a dialog (or of any window), by control id. Texts are UTF-8.
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPTSTR buffer, int maxCount) const;
    // translated (when given) tells whether the text was a number in range.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks check and unchecks the other buttons with ids first..last.
    void CheckRadioButton(int first, int last, int check);
    // Makes this object the window of the parent's control with id (the
    // object must be of the control's class or a class derived from it).
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // The window procedure: the message map first, DefWindowProc for what
    // it leaves.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Qt side: the widget behind the window (nullptr without a window).
    QWidget* widget() const;
    // Binds this object to a widget built elsewhere (a dialog's control) and
    // gives it a handle; id is its control id.
    void attachWidget(QWidget* widget, int id);
    CWndState& state() const { return *d; }

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: id in LOWORD(wParam), notification code in HIWORD, the
    // control's handle (or 0 for menus and accelerators) in lParam.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called after the window is gone; objects that own themselves delete
    // themselves here.
    virtual void PostNcDestroy() {}
    // Makes this object's window from a widget it owns.
    void createFromWidget(QWidget* widget, int id);

    DECLARE_MESSAGE_MAP()

private:
    void releaseWidget();

    std::unique_ptr<CWndState> d;

    friend LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The default handling of a message (what a class's procedure leaves);
// 0 for an unknown handle.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
// Ids in 0xC000..0xFFFF from one process-wide table; the same string (without
// regard to case) always gives the same id. 0 when the table is full.
UINT RegisterWindowMessageA(LPCSTR name);
#define RegisterWindowMessage RegisterWindowMessageA

// Dropped files: index 0xFFFFFFFF gives the count; otherwise the length of
// the path (without terminator), copied to buffer when one is given. Paths
// are the file system's own bytes (UTF-8), so that they open as they are.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
#define DragQueryFile DragQueryFileA
// The drop data belongs to the message; releasing it is left to the window.
inline void DragFinish(HDROP) {}
