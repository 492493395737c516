// CWinApp: the application object. One per process; the program's main
// calls AfxWinMain, which runs InitInstance, the message loop and
// ExitInstance as the original framework does.
#pragma once

#include <memory>

#include "cmdtarget.h"  // for CCmdTarget

class CWnd;
class IdleDriver;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    // FALSE ends the program at once (after ExitInstance).
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();
    // Runs the message loop until the main window goes or PostQuitMessage;
    // returns ExitInstance's result.
    virtual int Run();
    // Called when no messages are waiting, with count 0, 1, 2 ... for as
    // long as it returns TRUE (more idle work wanted); count starts again at
    // 0 after the next input or posted message. The base updates the command
    // state of toolbar buttons at count 0.
    virtual BOOL OnIdle(LONG count);

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<IdleDriver> m_idle;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Makes the running message loop end with exitCode.
void PostQuitMessage(int exitCode);
// The program's entry: creates the Qt application, then runs the
// application object as above.
int AfxWinMain(int argc, char** argv);
