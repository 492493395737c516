/*
 * Gives each CWnd a Qt widget and a handle, and carries window messages between them. Create or
 * attachWidget enters the object in the handle table; messages are then sent or posted by handle,
 * and WindowProc passes them to the registered class's procedure or to the message map, with
 * DefWindowProc for what is left. DestroyWindow undoes this in a fixed order: children,
 * WM_DESTROY, handle, widget, PostNcDestroy. The widget pointer can be null at any time before
 * creation or after release, so the methods that use it check it first.
 */
#include "wnd.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "cstring.h"
#include "messagequeue.h"
#include "messagewidget.h"
#include "widgettext.h"
#include "winapp.h"
#include "windowregistry.h"
#include "wndstate.h"

namespace {

// Matches the exact widget only: an inner widget that has no CWnd of its own gives nullptr, even
// inside a window that has one.
CWnd* windowOfWidget(const QWidget* widget)
{
    for (HWND hwnd : allWindowHandles())
        if (CWnd* wnd = CWnd::FromHandle(hwnd); wnd->widget() == widget)
            return wnd;
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : d(std::make_unique<CWndState>()) {}

CWnd::~CWnd()
{
    // A window still open goes with its object, children first, so that no
    // handle outlives the object it names. Derived classes are gone by now:
    // only this class's handlers see WM_DESTROY here.
    if (m_hWnd && d->ownsWidget)
        DestroyWindow();
    // Still set here for a widget that was bound rather than owned: the object gives up its
    // handle, and releaseWidget leaves the widget itself alive.
    if (m_hWnd) {
        removeWindowHandle(m_hWnd);
        m_hWnd = nullptr;
    }
    releaseWidget();
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    return windowFromHandle(hwnd);
}

QWidget* CWnd::widget() const
{
    return d->widget.data();
}

void CWnd::createFromWidget(QWidget* widget, int id)
{
    // releaseWidget deletes the widget only when this flag is set; attachWidget alone does not set
    // it, so a control built elsewhere is not deleted through this object.
    d->ownsWidget = true;
    attachWidget(widget, id);
}

void CWnd::attachWidget(QWidget* widget, int id)
{
    // An object has one handle at a time, so attaching again makes the former handle unknown.
    if (m_hWnd)
        removeWindowHandle(m_hWnd);
    d->widget = widget;
    d->controlId = id;
    m_hWnd = addWindowHandle(this);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (m_hWnd) {
        qWarning("CWnd::Create: the object already has a window");
        return FALSE;
    }
    // Zeroed, so that without a class name the procedure stays null and WindowProc uses the
    // message map.
    WNDCLASSA windowClass{};
    if (className && !GetClassInfoA(nullptr, className, &windowClass)) {
        qWarning("CWnd::Create: no window class \"%s\"", className);
        return FALSE;
    }
    // Without WS_CHILD the parent argument is ignored and the widget becomes a top-level window.
    QWidget* parentWidget = (style & WS_CHILD) && parent ? parent->widget() : nullptr;
    auto* widget = new MessageWidget<QWidget>(this, parentWidget);
    // The original sends mouse moves whether or not a button is down.
    widget->setMouseTracking(true);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAttribute(Qt::WA_InputMethodEnabled);
    createFromWidget(widget, static_cast<int>(id));
    d->style = style;
    // Must be in place before WM_CREATE is sent below, since WindowProc chooses its route by this
    // pointer.
    d->classProcedure = windowClass.lpfnWndProc;
    if (className)
        widget->setObjectName(QString::fromUtf8(windowClass.lpszClassName));  // how the window's class is told
    if (windowClass.hCursor == LoadCursorA(nullptr, IDC_ARROW))
        widget->setCursor(Qt::ArrowCursor);
    // A class may give a system colour as its index plus one in place of a brush handle. A plain
    // child widget does not fill its own background, hence the auto-fill below.
    if (windowClass.hbrBackground == reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    if (windowName)
        SetWindowText(windowName);
    const CRect r(rect);
    widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    widget->setEnabled(!(style & WS_DISABLED));
    // The class's procedure hears of the window before it is shown, and
    // refuses it with -1 (no creation parameters are passed: lParam is 0).
    if (d->classProcedure && SendMessage(WM_CREATE) == -1) {
        // This runs WM_DESTROY and PostNcDestroy as for any window, so an object that deletes
        // itself there is already gone when Create returns FALSE.
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_VISIBLE)
        widget->show();
    return TRUE;
}

void CWnd::releaseWidget()
{
    QWidget* widget = d->widget.data();
    // Cleared first, so that widget() already gives nullptr during the rest of the release and a
    // second call does nothing.
    d->widget = nullptr;
    if (!widget)
        return;
    // The timers run on the widget, which may live on after this object, so they are stopped one
    // by one.
    for (const auto& [id, qtId] : d->timers)
        widget->killTimer(qtId);
    d->timers.clear();
    // The widget can outlive this object, until deleteLater takes effect or longer when it is only
    // bound, so its tie to the owner is cut before anything else happens to it.
    if (auto* target = dynamic_cast<MessageTarget*>(widget))
        target->detachOwner();
    if (d->ownsWidget) {
        widget->hide();
        // Until it is deleted, timers inside the widget would still fire and
        // call into objects that are gone with this window.
        for (QTimer* timer : widget->findChildren<QTimer*>())
            timer->stop();
        // The widget may be inside one of its own event handlers right now.
        widget->deleteLater();
    }
    d->ownsWidget = false;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Children first, as the original destroys a window's children with it.
    QWidget* own = widget();
    // Descendants at any depth are covered. Destroying one also destroys those inside it, so a
    // later handle in this copied list may already be unknown and give nullptr.
    for (HWND child : allWindowHandles()) {
        CWnd* wnd = FromHandle(child);
        QWidget* w = wnd ? wnd->widget() : nullptr;
        if (wnd != this && own && w && own->isAncestorOf(w))
            wnd->DestroyWindow();
    }
    const HWND hwnd = m_hWnd;
    SendMessage(WM_DESTROY);
    // A WM_DESTROY handler may have deleted the object, whose destructor removes the handle. The
    // check therefore uses the saved handle and touches no member.
    if (FromHandle(hwnd) != this)
        return TRUE;
    removeWindowHandle(hwnd);
    m_hWnd = nullptr;
    releaseWidget();
    // The program ends with its main window.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // Cleared before the loop is told to end, so that no later code reaches the destroyed
        // window through the application object.
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Stays last: the object may delete itself in this call, so no member may be used after it.
    PostNcDestroy();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return sendWindowMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return postWindowMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window of a registered class is run by the class's procedure, which
    // leaves what it does not handle to DefWindowProcA.
    if (d->classProcedure)
        return d->classProcedure(m_hWnd, message, wParam, lParam);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// FALSE means that nothing handled the message and *result is unchanged, which sends WindowProc on
// to DefWindowProc. WM_COMMAND goes by id and code through OnCommand; other messages are looked up
// by number.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->pfn(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For wParam 0x103E8 the id is 1000. With a control's handle in lParam the code is 1; with
    // lParam 0 the high word is ignored and the code is CN_COMMAND.
    const UINT id = LOWORD(wParam);
    // Menus and accelerators carry no control: they are plain commands.
    const int code = lParam == 0 ? CN_COMMAND : HIWORD(wParam);
    return OnCmdMsg(id, code, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    // Records that the message in d->qtMessage got as far as the default handling; a handler that
    // keeps the message to itself leaves the flag alone.
    if (message == d->qtMessage)
        d->defaultRequested = true;
    // A WM_CLOSE handler keeps the window open by not passing the message on to here.
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

// Goes straight to the default handling, not through WindowProc, which would call the class's
// procedure again without end.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->DefWindowProc(message, wParam, lParam) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*)
{
    QWidget* w = widget();
    if (!w)
        return 0;
    // Qt would otherwise keep the earlier timer running beside the new one. It is gone even if the
    // new one fails to start.
    KillTimer(id);
    // Qt takes the interval as an int: 0x80000000 would turn negative, so anything above
    // 0x7FFFFFFF is held at that value.
    const int qtId = w->startTimer(static_cast<int>(std::min<UINT>(elapse, 0x7FFFFFFF)));
    if (qtId == 0)
        return 0;
    // Qt picks its own timer numbers, so KillTimer needs this map to get from the caller's id to
    // Qt's.
    d->timers[id] = qtId;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    const auto it = d->timers.find(id);
    if (it == d->timers.end() || !widget())
        return FALSE;
    widget()->killTimer(it->second);
    d->timers.erase(it);
    return TRUE;
}

BOOL CWnd::ShowWindow(int command)
{
    QWidget* w = widget();
    if (!w)
        return FALSE;
    // Read before the switch changes it: the result is the former visibility, not success.
    const BOOL wasVisible = w->isVisible();
    switch (command) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_MAXIMIZE:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->showNormal();
        break;
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return widget() && widget()->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* w = widget();
    if (!w)
        return FALSE;
    // The result tells whether the window was disabled before the call, so enabling a disabled
    // window returns TRUE.
    const BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return widget() && widget()->isEnabled();
}

void CWnd::SetWindowText(LPCTSTR text)
{
    if (QWidget* w = widget())
        setWidgetText(w, QString::fromUtf8(text));
}

void CWnd::GetWindowText(CString& text) const
{
    text = widget() ? CString(widgetText(widget()).toStdString()) : CString();
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    CString text;
    GetWindowText(text);
    // One place is kept for the terminator: with maxCount 5, "Settings" is stored as "Sett" and
    // the result is 4.
    const int n = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, static_cast<LPCTSTR>(text), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

// Equal minimum and maximum sizes mean a fixed size. Both limits are moved to the new size first,
// because setGeometry cannot take the widget beyond them.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (QWidget* w = widget()) {
        // A dialog holds its template size fixed against the user; a move
        // by the program sizes it as on the original platform.
        if (w->minimumSize() == w->maximumSize()) w->setFixedSize(width, height);
        w->setGeometry(x, y, width, height);
        if (repaint)
            w->update();
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    // A rect of 10, 20, 110, 70 gives position (10, 20) and size 100 by 50.
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    const QWidget* w = widget();
    *rect = w ? RECT{0, 0, w->width(), w->height()} : RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    const QWidget* w = widget();
    if (!w) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // This is the top left of the widget's own area, so the frame and title bar of a top-level
    // window are not counted. A 100 by 50 widget at (300, 200) gives 300, 200, 400, 250.
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    // Without a widget the point is left as it was.
    if (const QWidget* w = widget()) {
        const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (const QWidget* w = widget()) {
        const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::Invalidate(BOOL)
{
    // Cleared in place: a client DC may be drawing into them right now.
    if (!d->overlay.isNull())
        d->overlay.fill(Qt::transparent);
    // Black is the neutral value here: XOR with 0 leaves a pixel unchanged.
    if (!d->xorMask.isNull())
        d->xorMask.fill(Qt::black);
    if (QWidget* w = widget())
        w->update();
}

void CWnd::UpdateWindow()
{
    // repaint paints before it returns, whereas the update used by Invalidate waits for the event
    // loop.
    if (QWidget* w = widget())
        w->repaint();
}

CWnd* CWnd::SetFocus()
{
    // Looked up before the focus moves; stays nullptr when the focused widget is not itself the
    // widget of a CWnd.
    CWnd* previous = nullptr;
    if (QWidget* focused = QApplication::focusWidget())
        previous = windowOfWidget(focused);
    if (QWidget* w = widget())
        w->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetParent() const
{
    const QWidget* w = widget();
    // Climbs past widgets that have no CWnd, such as plain containers, to the nearest one that
    // has.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* wnd = windowOfWidget(p))
            return wnd;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return d->controlId;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    const QWidget* own = widget();
    if (!own)
        return nullptr;
    for (HWND hwnd : allWindowHandles()) {
        CWnd* wnd = FromHandle(hwnd);
        // Finds controls at any depth, not just direct children. The handles come in no fixed
        // order, so ids need to be unique below a window for a definite result.
        if (wnd->d->controlId == id && wnd != this && wnd->widget() && own->isAncestorOf(wnd->widget()))
            return wnd;
    }
    return nullptr;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    d->acceptsFiles = accept != FALSE;
    if (QWidget* w = widget())
        w->setAcceptDrops(d->acceptsFiles);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return sendWindowMessage(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return postWindowMessage(hwnd, message, wParam, lParam);
}

BOOL IsWindow(HWND hwnd)
{
    // The handle is only looked up, never followed as a pointer, so a stale or null one gives
    // FALSE.
    return CWnd::FromHandle(hwnd) != nullptr;
}
