/*
 * Builds a frame window around a QMdiArea, with each child frame's own main window wrapped in a
 * sub-window of that area. LoadFrame must succeed before a child can be created, since Create adds
 * the child to the frame's area. Commands travel from the frame to the active child, there to its
 * view, document and window, and then back to the frame and the application. The same route tells
 * whether a command is enabled, so a child's update handler also governs the frame's menu
 * commands.
 */
#include "mdiframe.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

#include "commandactions.h"  // for updateIdleCommands
#include "doctemplate.h"      // for CDocument
#include "menu.h"             // for AfxBuildMenuBar
#include "messagewidget.h"
#include "winapp.h"           // for AfxGetApp

namespace {

// The child frame's handle, kept on its sub-window so that the area's
// windows lead back to their frames (and a gone frame is simply unknown).
const char* const kChildHandle = "afxChildFrame";

CMDIChildWnd* childOfSubWindow(const QMdiSubWindow* sub)
{
    if (!sub)
        return nullptr;
    // The property must be read as the type Create stored, qulonglong. A sub-window without it
    // gives handle 0, and a handle of some other window fails the cast, so callers must expect
    // null.
    const auto hwnd = reinterpret_cast<HWND>(sub->property(kChildHandle).value<qulonglong>());
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(hwnd));
}

QMdiSubWindow* subWindowOf(const CMDIChildWnd* child)
{
    QWidget* window = child ? child->widget() : nullptr;
    // The child's widget has a sub-window as its parent only once Create has added it to the area;
    // before that the result is null.
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// Update state of a command without a menu item: whether it is enabled.
class CTestCmdUI : public CCmdUI {
public:
    explicit CTestCmdUI(UINT id) : CCmdUI(id, nullptr) {}
    void Enable(BOOL on) override
    {
        // Kept here because IsCommandEnabled reads the answer after the handler has returned.
        m_enabled = on;
        CCmdUI::Enable(on);
    }
    // There is no menu item to mark or rename, so an update handler's check and text are dropped.
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
    // Starts enabled, so a command whose handlers never call Enable still runs.
    BOOL m_enabled = TRUE;
};

}  // namespace

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CWnd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT menuId)
{
    if (GetSafeHwnd())
        return FALSE;
    auto* window = new MessageWidget<QMainWindow>(this);
    // The window is the area's Qt parent and deletes it, so the area must not be used once the
    // window is gone.
    m_mdiArea = new QMdiArea(window);
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    window->setCentralWidget(m_mdiArea);
    createFromWidget(window, 0);
    AfxBuildMenuBar(window->menuBar(), menuId, this);
    return TRUE;
}

QMainWindow* CMDIFrameWnd::mainWindow() const
{
    return qobject_cast<QMainWindow*>(widget());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::childFrames() const
{
    std::vector<CMDIChildWnd*> children;
    if (!m_mdiArea || !widget())
        return children;
    // Stacking order runs from bottom to top; MDIGetActive relies on this when it takes the last
    // entry as the topmost child.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::StackingOrder))
        if (CMDIChildWnd* child = childOfSubWindow(sub))
            children.push_back(child);
    return children;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    if (!m_mdiArea || !widget())
        return nullptr;
    // The area forgets its current window while the program is not the
    // active application; the topmost child is then the active one.
    if (CMDIChildWnd* current = childOfSubWindow(m_mdiArea->currentSubWindow()))
        return current;
    const std::vector<CMDIChildWnd*> children = childFrames();
    return children.empty() ? nullptr : children.back();
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    if (QMdiSubWindow* sub = subWindowOf(child); sub && m_mdiArea)
        m_mdiArea->setActiveSubWindow(sub);
}

void CMDIFrameWnd::MDITile(UINT how)
{
    if (!m_mdiArea)
        return;
    std::vector<QMdiSubWindow*> tiles;
    const QList<QMdiSubWindow*> stacked = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    // Walked backwards, so that the topmost window gets the first tile. Hidden and minimized
    // windows take no space.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            tiles.push_back(*it);
    if (tiles.empty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = tiles[static_cast<size_t>(i)];
        // A maximized window must leave that state before it can take a tile's geometry.
        if (sub->isMaximized())
            sub->showNormal();
        if (how & MDITILE_HORIZONTAL) {
            // Each edge is computed from the whole area, so rounding leaves no gap: a height of
            // 100 for 3 tiles gives tops 0, 33 and 66 and heights 33, 33 and 34.
            const int top = area.height() * i / count;
            sub->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            sub->setGeometry(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
    }
}

void CMDIFrameWnd::MDICascade()
{
    if (m_mdiArea)
        m_mdiArea->cascadeSubWindows();
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    updateIdleCommands();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first handler that returns TRUE ends the search, so the active child can take over a
    // command that the frame or the application also handles.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A nonzero lParam marks a control's notification, which is passed on without the test. A disabled
// command returns TRUE, so it counts as handled and goes no further.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A menu item or an accelerator of a command that its update handler
    // disables does not run, even when the key is pressed before the menu
    // was last updated.
    if (lParam == 0 && !IsCommandEnabled(LOWORD(wParam)))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CMDIFrameWnd::IsCommandEnabled(UINT id)
{
    CTestCmdUI state(id);
    // Sends the update request along the route the command itself would take, so the handler found
    // first decides.
    OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state.m_enabled;
}

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(LPCTSTR title, CMDIFrameWnd* frame)
{
    if (GetSafeHwnd() || !frame || !frame->mdiArea()) {
        qWarning("CMDIChildWnd::Create: no frame window, or the child has a window");
        return FALSE;
    }
    m_pFrame = frame;
    auto* window = new MessageWidget<QMainWindow>(this);
    // Comes before the sub-window is tagged below, because the tag is the handle this object
    // receives with its window.
    createFromWidget(window, 0);
    QMdiSubWindow* sub = frame->mdiArea()->addSubWindow(window);
    sub->setProperty(kChildHandle, QVariant::fromValue(reinterpret_cast<qulonglong>(m_hWnd)));
    if (title)
        SetWindowText(title);
    // Copied once by hand, since the connection below carries only later title changes.
    sub->setWindowTitle(window->windowTitle());
    QObject::connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    sub->show();
    return TRUE;
}

QMainWindow* CMDIChildWnd::childWindow() const
{
    return qobject_cast<QMainWindow*>(widget());
}

void CMDIChildWnd::SetActiveView(CWnd* view, CDocument* document)
{
    m_pActiveView = view;
    m_pDocument = document;
    // The main window takes ownership of the view's widget and deletes the central widget it
    // replaces. A null view only clears the pointer and leaves the present widget in place.
    if (QMainWindow* window = childWindow(); window && view && view->widget())
        window->setCentralWidget(view->widget());
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pFrame)
        m_pFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    if (QMdiSubWindow* sub = subWindowOf(this))
        sub->showMaximized();
}

void CMDIChildWnd::MDIRestore()
{
    if (QMdiSubWindow* sub = subWindowOf(this))
        sub->showNormal();
}

void CMDIChildWnd::SetFrameDecorations(BOOL shown)
{
    QMdiSubWindow* sub = subWindowOf(this);
    if (!sub)
        return;
    // Changing a window's flags hides it: it is shown again as it was.
    const bool visible = sub->isVisible();
    sub->setWindowFlag(Qt::FramelessWindowHint, !shown);
    if (visible)
        sub->show();
}

BOOL CMDIChildWnd::ShowWindow(int command)
{
    QMdiSubWindow* sub = subWindowOf(this);
    if (!sub)
        return CWnd::ShowWindow(command);
    // The child counts as visible only when both the sub-window and the window inside it are; this
    // earlier state is the result, not whether the command worked.
    const BOOL wasVisible = sub->isVisible() && widget()->isVisible();
    switch (command) {
    case SW_HIDE:
        sub->hide();
        return wasVisible;
    case SW_MAXIMIZE:
        sub->showMaximized();
        break;
    case SW_MINIMIZE:
        sub->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        sub->showNormal();
        break;
    default:
        sub->show();
        break;
    }
    // Showing the sub-window does not bring back an inner window that was itself hidden. SW_HIDE
    // returns before this line.
    widget()->show();
    return wasVisible;
}

BOOL CMDIChildWnd::IsZoomed() const
{
    const QMdiSubWindow* sub = subWindowOf(this);
    return sub && sub->isMaximized();
}

BOOL CMDIChildWnd::IsIconic() const
{
    const QMdiSubWindow* sub = subWindowOf(this);
    return sub && sub->isMinimized();
}

void CMDIChildWnd::RecalcLayout(BOOL)
{
    updateIdleCommands();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view is asked before the document and the document before the child itself, so the
    // view's handler wins for a shared id.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    // The sub-window goes with the child's own window; the base deletes
    // this object at its end.
    if (QMdiSubWindow* sub = subWindowOf(this)) {
        // Hidden at once but deleted only later: the sub-window is the Qt parent of this child's
        // window, and deleting it now would take that window away before the base class has
        // destroyed it.
        sub->hide();
        sub->deleteLater();
    }
    // Cleared first, so that a command arriving during destruction is not routed to a view or
    // document that may be going away.
    m_pActiveView = nullptr;
    m_pDocument = nullptr;
    return CWnd::DestroyWindow();
}

// Child frames must therefore be created with new, and no pointer to one may be used after
// DestroyWindow.
void CMDIChildWnd::PostNcDestroy()
{
    delete this;
}

void CMDIFrameWnd::GetMDIClientRect(LPRECT rect) const
{
    // The viewport leaves out the area's frame and scroll bars. Without an area the result is an
    // empty rectangle.
    const QRect area = m_mdiArea ? m_mdiArea->viewport()->rect() : QRect();
    *rect = RECT{0, 0, area.width(), area.height()};
}

void CMDIChildWnd::GetFrameRect(LPRECT rect) const
{
    const QMdiSubWindow* sub = subWindowOf(this);
    // RECT's right and bottom lie one past the last pixel, while QRect's right() is left + width -
    // 1. With left 10 and width 100 the result is 110, where right() would give 109.
    const QRect frame = sub ? sub->geometry() : QRect();
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CMDIChildWnd::MoveFrame(LPCRECT rect, BOOL repaint)
{
    QMdiSubWindow* sub = subWindowOf(this);
    if (!sub)
        return;
    // Takes edges as GetFrameRect returns them, in the area's coordinates, so handing its result
    // back leaves the frame where it was.
    sub->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (repaint)
        sub->update();
}
