/*
 * Runs Qt's waiting events behind the Win32 peek and dispatch calls, and ties the busy state to
 * the lifetime of CBusyState objects.
 */
#include "messagepump.h"

#include <QCoreApplication>

#include "commandactions.h"
#include "wnd.h"

void AfxPumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT)
{
    // A cleared message has a null hwnd, so passing it on to DispatchMessageA does nothing.
    if (msg)
        *msg = MSG{};
    AfxPumpMessages();
    return FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    return msg && msg->hwnd ? SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

CBusyState::CBusyState()
{
    beginCommandsBusy();
}

CBusyState::~CBusyState()
{
    endCommandsBusy();
}

BOOL AfxIsBusy()
{
    return commandsBusy();
}
