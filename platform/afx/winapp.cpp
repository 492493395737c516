#include "winapp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "commandactions.h"
#include "messagequeue.h"
#include "messagewidget.h"
#include "wnd.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

// Calls OnIdle when the event loop is about to wait: once per pass, with a
// count that grows while OnIdle asks for more and starts again at 0 after
// input, a posted message or a window timer.
class IdleDriver : public QObject {
public:
    explicit IdleDriver(CWinApp* app) : m_app(app)
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleDriver::scheduleIdle);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (wakesIdle(watched, event)) {
            m_active = true;
            m_count = 0;
        }
        return false;
    }

private:
    static bool wakesIdle(QObject* watched, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        case QEvent::Timer:
            return dynamic_cast<MessageTarget*>(watched) != nullptr;
        default:
            return isPostedMessage(event);
        }
    }

    void scheduleIdle()
    {
        if (!m_active || m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (m_active && !m_app->OnIdle(m_count++))
                m_active = false;
        });
    }

    CWinApp* m_app;
    bool m_active = true;
    bool m_pending = false;
    LONG m_count = 0;
};

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName)
{
    if (g_app)
        qWarning("CWinApp: a second application object; the first stays the application");
    else
        g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    if (!qApp) {
        qWarning("CWinApp::Run: no QApplication");
        return ExitInstance();
    }
    // The program ends when its main window goes, not when the last window hides.
    qApp->setQuitOnLastWindowClosed(false);
    m_idle = std::make_unique<IdleDriver>(this);
    QApplication::exec();
    m_idle.reset();
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
    if (count == 0)
        updateIdleCommands();
    return count < 1;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void PostQuitMessage(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

int AfxWinMain(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) {
        qWarning("AfxWinMain: no application object");
        return -1;
    }
    if (!app->InitInstance()) {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
