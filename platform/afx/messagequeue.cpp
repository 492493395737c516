/*
 * Brings window messages to WindowProc on the main thread. A posted message becomes a Qt event for
 * one shared receiver; a sent one is a direct call on the main thread, or a blocking call through
 * that receiver from another thread. Handles travel instead of CWnd pointers and are looked up at
 * delivery.
 */
#include "messagequeue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include "wnd.h"

namespace {

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(eventType()), hwnd(hwnd), message(message), wParam(wParam), lParam(lParam)
    {
    }

    static QEvent::Type eventType()
    {
        // The event number is registered once, so the posting side and the test in event() agree
        // on it.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const HWND hwnd;
    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;
};

// One receiver for every posted message keeps them in posting order across
// windows, as one thread's queue does.
class MessageQueue : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != PostedMessageEvent::eventType())
            return QObject::event(event);
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        if (CWnd* wnd = CWnd::FromHandle(posted->hwnd))
            wnd->WindowProc(posted->message, posted->wParam, posted->lParam);
        return true;
    }
};

MessageQueue* queue()
{
    static MessageQueue* instance = [] {
        auto* q = new MessageQueue;
        // The first caller may be on any thread, so the receiver is moved to the application's
        // thread, where its events must run. The application object must exist by now; both
        // callers see to that.
        q->moveToThread(QCoreApplication::instance()->thread());
        return q;
    }();
    return instance;
}

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

BOOL postWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!QCoreApplication::instance() || !CWnd::FromHandle(hwnd))
        return FALSE;
    // Qt owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(queue(), new PostedMessageEvent(hwnd, message, wParam, lParam));
    return TRUE;
}

LRESULT sendWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // On the main thread a blocking queued call would wait for itself for ever, so the procedure
    // is called directly, ahead of messages still waiting in the queue.
    if (!QCoreApplication::instance() || onMainThread()) {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
    }
    LRESULT result = 0;
    // Capturing by reference works because this thread waits until the lambda has finished.
    QMetaObject::invokeMethod(
        queue(),
        [&] {
            if (CWnd* wnd = CWnd::FromHandle(hwnd))
                result = wnd->WindowProc(message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

bool isPostedMessage(const QEvent* event)
{
    return event->type() == PostedMessageEvent::eventType();
}
