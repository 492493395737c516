// Frames of a multiple-document program: the main frame (CMDIFrameWnd) with
// its menu bar, control bars and the multiple-document area, and the child
// frames (CMDIChildWnd) that live in that area, each showing one view of a
// document.
//
// Commands go as the original framework sends them: the main frame offers a
// command to its active child frame, which offers it to its view, then to the
// view's document, then handles it itself; what the child leaves goes to the
// main frame's own map and last to the application object.
//
// Notes:
//  1. A child frame is made with new and deletes itself when its window is
//     destroyed (PostNcDestroy), as the original's child frames do: closing
//     the child's window in the area ends the object.
//  2. A child frame's window is a QMainWindow (so it can carry its own
//     toolbars) inside a QMdiSubWindow of the main frame's area.
#pragma once

#include <vector>

#include "wnd.h"  // for CWnd

class CDocument;
class CMDIChildWnd;
class QMainWindow;
class QMdiArea;

// WM_MDITILE flags.
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;

class CMDIFrameWnd : public CWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Makes the top-level window (hidden) with the menu bar of the menu
    // resource menuId (none when no menu has that id) and the
    // multiple-document area as its client. FALSE when the window exists.
    virtual BOOL LoadFrame(UINT menuId);

    // The active child frame; nullptr when the area holds none.
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* child);
    // Tiles the child windows side by side (MDITILE_VERTICAL) or one above
    // the other (MDITILE_HORIZONTAL), in their stacking order, the topmost
    // first (left or top).
    void MDITile(UINT how);
    void MDICascade();
    // Every child frame of the area, in stacking order (topmost last).
    std::vector<CMDIChildWnd*> childFrames() const;

    // Brings the bars up to date with the command state (their update
    // handlers run); frames that lay out more override and call the base.
    virtual void RecalcLayout(BOOL notify = TRUE);

    // Active child (its view, its document, itself), then this frame, then
    // the application object.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Whether the update handler of the command, routed as a menu item's,
    // leaves it enabled (a button outside the frame's bars asks this).
    BOOL IsCommandEnabled(UINT id);

    // Qt side: the top-level window and its multiple-document area.
    QMainWindow* mainWindow() const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The client rectangle of the multiple-document area (its origin 0, 0).
    void GetMDIClientRect(LPRECT rect) const;

protected:
    // Menu items and accelerators (lParam 0) of a command that its update
    // handler disables are dropped.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    QMdiArea* m_mdiArea = nullptr;
};

class CMDIChildWnd : public CWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Makes the child's window in frame's multiple-document area with the
    // title (UTF-8) and shows it. FALSE without a frame window or when this
    // child already has a window.
    virtual BOOL Create(LPCTSTR title, CMDIFrameWnd* frame);
    // The view shown as the child's client and the document it shows: both
    // get the commands before the child itself. view may be nullptr; the
    // child does not own either.
    void SetActiveView(CWnd* view, CDocument* document = nullptr);
    CWnd* GetActiveView() const { return m_pActiveView; }
    CDocument* GetActiveDocument() const { return m_pDocument; }
    CMDIFrameWnd* GetMDIFrame() const { return m_pFrame; }

    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    // The child window's caption, system menu and sizing frame
    // (WS_CAPTION, WS_SYSMENU, WS_THICKFRAME), taken away or given back.
    void SetFrameDecorations(BOOL shown);
    BOOL IsZoomed() const;
    BOOL IsIconic() const;
    // Shows or hides the child with its frame in the area: a hidden child
    // leaves no empty frame behind and takes no place when tiling.
    BOOL ShowWindow(int command);
    // Brings the bars of this child up to date (see CMDIFrameWnd).
    virtual void RecalcLayout(BOOL notify = TRUE);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;

    // Qt side: the child's own window (a QMainWindow).
    QMainWindow* childWindow() const;

    // The child's frame with its title bar in the client coordinates of the
    // multiple-document area, and moving it there (what GetWindowRect,
    // ScreenToClient on the area and MoveWindow do on the original).
    void GetFrameRect(LPRECT rect) const;
    void MoveFrame(LPCRECT rect, BOOL repaint = TRUE);

protected:
    // Child frames are made with new and end with their window.
    void PostNcDestroy() override;

private:
    CMDIFrameWnd* m_pFrame = nullptr;
    CWnd* m_pActiveView = nullptr;
    CDocument* m_pDocument = nullptr;
};
