/*
 * Translates Qt events into window messages and back into Qt's own handling where the window
 * procedure wants it. deliverEventAsMessage chooses the message by event type and packs its
 * parameters; dispatch calls WindowProc and reports through CWndState whether the default was
 * requested, in which case baseEvent runs. A handler may destroy its window, so the handle is
 * saved before a call and must still lead to the same owner before the owner is touched again.
 */
#include "messagewidget.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "keymap.h"
#include "wnd.h"
#include "wndstate.h"

// Lives on the stack of deliverDrop, so a handle to it is valid only while WM_DROPFILES is being
// handled.
struct HDROP__ {
    std::vector<std::string> paths;
};

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    const std::string& path = drop->paths[index];
    // With a buffer, at most size - 1 bytes are copied and the copied count is returned: a 10-byte
    // path into 6 bytes gives 5 bytes and the terminator. Without one the full length is returned,
    // to which the caller must add 1 for the terminator.
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(path.size(), size - 1);
        path.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<UINT>(n);
    }
    return static_cast<UINT>(path.size());
}

namespace {

LPARAM packPoint(QPoint p)
{
    // Each coordinate keeps its low 16 bits, so -1 travels as 0xFFFF and the reader must take the
    // halves as signed.
    return MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y()));
}

UINT mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT mouseMessage(const QMouseEvent& e)
{
    const bool right = e.button() == Qt::RightButton;
    const bool middle = e.button() == Qt::MiddleButton;
    switch (e.type()) {
    case QEvent::MouseButtonPress:
        return right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        // Qt sends a double click in place of the second press. For the right and middle buttons
        // it is passed on as an ordinary press, so that fast clicking loses none.
        return right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDBLCLK;
    default:
        return WM_MOUSEMOVE;
    }
}

// Sends message to owner as coming from Qt. Returns true when the window
// procedure asked for the default handling; false also when the window went
// away meanwhile.
bool dispatch(CWnd* owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = owner->m_hWnd;
    CWndState& s = owner->state();
    // A handler can set off another event for the same window before it returns. The outer call's
    // values are saved and put back around the inner one, so each call reads only its own request.
    const UINT savedMessage = s.qtMessage;
    const bool savedRequest = s.defaultRequested;
    s.qtMessage = message;
    s.defaultRequested = false;
    owner->WindowProc(message, wParam, lParam);
    // Once the window is gone, s may refer to freed state, so nothing is restored.
    if (CWnd::FromHandle(hwnd) != owner)
        return false;
    const bool wanted = s.defaultRequested;
    s.qtMessage = savedMessage;
    s.defaultRequested = savedRequest;
    return wanted;
}

void paintMarks(QWidget* widget, const CWndState& s)
{
    if (s.overlay.isNull() && s.xorMask.isNull())
        return;
    QPainter painter(widget);
    // The overlay goes first, so the XOR mask inverts the overlay's pixels as well as the
    // window's.
    if (!s.overlay.isNull())
        painter.drawImage(0, 0, s.overlay);
    if (!s.xorMask.isNull()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(0, 0, s.xorMask);
    }
}

bool deliverPaint(CWnd* owner, QWidget* widget, QEvent* event, const std::function<bool(QEvent*)>& baseEvent)
{
    const HWND hwnd = owner->m_hWnd;
    owner->state().painting = true;
    const bool wantsDefault = dispatch(owner, WM_PAINT, 0, 0);
    if (CWnd::FromHandle(hwnd) != owner)
        return true;
    owner->state().painting = false;
    // Qt's own painting comes before the marks, which would otherwise be painted over.
    if (wantsDefault)
        baseEvent(event);
    paintMarks(widget, owner->state());
    return true;
}

// Sends text as WM_CHAR, one message a UTF-8 byte, so that a multibyte
// character arrives whole as its bytes in order. Returns whether any of them
// asked for the default handling; stops when the window goes.
bool sendChars(CWnd* owner, const QString& text, LPARAM flags)
{
    const HWND hwnd = owner->m_hWnd;
    bool wantsDefault = false;
    // A character of three UTF-8 bytes, such as E3 81 82, gives three WM_CHAR messages. The cast
    // to unsigned char keeps 0xE3 from being sign-extended into a huge WPARAM.
    for (char byte : text.toUtf8()) {
        if (CWnd::FromHandle(hwnd) != owner)
            break;
        // dispatch stands on the left of the || so that every byte is sent even after an earlier
        // one asked for the default.
        wantsDefault = dispatch(owner, WM_CHAR, static_cast<unsigned char>(byte), flags) || wantsDefault;
    }
    return wantsDefault;
}

bool deliverKey(CWnd* owner, QKeyEvent* e, const std::function<bool(QEvent*)>& baseEvent)
{
    const HWND hwnd = owner->m_hWnd;
    const bool up = e->type() == QEvent::KeyRelease;
    const UINT vk = virtualKeyFromQt(e->key());
    // The low word is a repeat count of 1. In the high word 0x4000 says the key was already down
    // and 0x8000 that it is going up: a first press gives 0x00000001, an auto-repeat 0x40000001
    // and a release 0xC0000001.
    const LPARAM flags = MAKELPARAM(1, static_cast<WORD>((up ? 0xC000 : 0) | (e->isAutoRepeat() ? 0x4000 : 0)));
    // A key without a virtual key code sends no key message and counts as wanting the default; its
    // text can still go out as WM_CHAR.
    bool wantsDefault = vk == 0 || dispatch(owner, up ? WM_KEYUP : WM_KEYDOWN, vk, flags);
    // Control keys carry no text.
    if (!up && !e->text().isEmpty() && !(e->modifiers() & Qt::ControlModifier) && CWnd::FromHandle(hwnd) == owner)
        wantsDefault = sendChars(owner, e->text(), flags) || wantsDefault;
    // The base handling runs at most once, even when both the key and its characters asked for it.
    return (wantsDefault && CWnd::FromHandle(hwnd) == owner) ? baseEvent(e) : true;
}

bool deliverDrop(CWnd* owner, QDropEvent* e)
{
    HDROP__ drop;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            drop.paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    // Links that are not local files are skipped; when nothing is left, the caller gives the drop
    // to Qt.
    if (drop.paths.empty())
        return false;
    e->acceptProposedAction();
    dispatch(owner, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    return true;
}

}  // namespace

bool deliverEventAsMessage(CWnd* owner, QWidget* widget, QEvent* event, const std::function<bool(QEvent*)>& baseEvent)
{
    const auto passOn = [&](bool wantsDefault) { return wantsDefault ? baseEvent(event) : true; };
    switch (event->type()) {
    case QEvent::Paint:
        return deliverPaint(owner, widget, event, baseEvent);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        return passOn(dispatch(owner, mouseMessage(*e), mouseKeyState(e->buttons(), e->modifiers()),
                               packPoint(e->position().toPoint())));
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // The wheel delta sits in the high word as a signed value: one notch towards the user is
        // -120, stored as 0xFF88.
        const WPARAM w = MAKELONG(static_cast<WORD>(mouseKeyState(e->buttons(), e->modifiers())),
                                  static_cast<WORD>(static_cast<short>(e->angleDelta().y())));
        // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages above, which
        // use the widget's own.
        return passOn(dispatch(owner, WM_MOUSEWHEEL, w, packPoint(e->globalPosition().toPoint())));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return deliverKey(owner, static_cast<QKeyEvent*>(event), baseEvent);
    case QEvent::InputMethod: {
        // Text composed with an input method arrives once committed.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        // Without committed text the composition is still going on, and Qt handles it.
        if (committed.isEmpty())
            return baseEvent(event);
        return passOn(sendChars(owner, committed, MAKELPARAM(1, 0)));
    }
    case QEvent::Timer: {
        const int qtId = static_cast<QTimerEvent*>(event)->timerId();
        // The map leads from window timer ids to Qt ids, so it is searched by value. The loop
        // returns straight after dispatch, since a handler may change the map under the iterator.
        // A timer not found here is Qt's own.
        for (const auto& [id, timer] : owner->state().timers)
            if (timer == qtId)
                return passOn(dispatch(owner, WM_TIMER, id, 0));
        return baseEvent(event);
    }
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Width and height are packed like a point: width in the low word, height in the high
        // word.
        return passOn(dispatch(owner, WM_SIZE, SIZE_RESTORED, packPoint(QPoint(size.width(), size.height()))));
    }
    case QEvent::Move:
        return passOn(dispatch(owner, WM_MOVE, 0, packPoint(static_cast<QMoveEvent*>(event)->pos())));
    case QEvent::Close:
        // The window decides: WM_CLOSE's default destroys it, a handler may keep it.
        event->ignore();
        // The request for the default is dropped on purpose: QWidget's own close handling would
        // accept the event again and let Qt close the widget itself.
        dispatch(owner, WM_CLOSE, 0, 0);
        return true;
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        return passOn(dispatch(owner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(owner->m_hWnd), packPoint(e->globalPos())));
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        // Any URL is enough while dragging; whether there are local files among them is settled at
        // the drop.
        if (owner->state().acceptsFiles && e->mimeData()->hasUrls()) {
            e->acceptProposedAction();
            return true;
        }
        return baseEvent(event);
    }
    case QEvent::Drop:
        if (owner->state().acceptsFiles && deliverDrop(owner, static_cast<QDropEvent*>(event)))
            return true;
        return baseEvent(event);
    default:
        return baseEvent(event);
    }
}
