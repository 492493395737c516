// What a feature of the main window may reach of it: the recognition
// workspace, the settings, the work folder, the busy mode, the window to
// parent dialogs and message boxes on, the status pane, the picture and text
// windows and the frame's commands by id. The
// main frame makes one for its lifetime (CMainFrame::context()); features
// that take it instead of the frame need not know the frame's class.
#pragma once

#include <QString>
#include <string>

#include "base/vocabulary.h"  // for BusyMode

class CMDIChildWnd;
class CWnd;
class QDockWidget;
class QWidget;

namespace varnel::recognition {
class RecognitionWorkspace;
}

namespace varnel {

class MainBars;
class SettingsProfile;

// The kinds of child windows the frame knows by name.
enum class ChildKind { Picture, Text };

class FrameContext {
public:
    virtual ~FrameContext() = default;

    // The page store, the page list and the text of the session; null
    // before the frame's window is made and after it is destroyed.
    virtual recognition::RecognitionWorkspace* recognition() const = 0;
    virtual SettingsProfile& settings() const = 0;
    // The session's work folder (UTF-8).
    virtual const std::string& workFolder() const = 0;

    // While it is not kBusyIdle every command waits (see CMainFrame::SetBusyMode).
    virtual BusyMode busyMode() const = 0;
    virtual void setBusyMode(BusyMode mode) = 0;
    bool isIdle() const { return busyMode() == kBusyIdle; }

    // The main window, as dialogs of either kind take their parent.
    virtual QWidget* parentWidget() const = 0;
    virtual CWnd* parentWindow() const = 0;
    // Shows the main window, restored when minimised, and brings it forward.
    virtual void activateWindow() = 0;

    // A message box over the main window (type: MB_* buttons and icon),
    // with caption as its title; the button chosen (IDOK, IDYES, ...).
    virtual int messageBox(const std::string& text, unsigned type, const std::string& caption) = 0;
    // The same with the application's title: a message with only OK, and
    // a question answered by the button chosen.
    void tell(const std::string& text, unsigned icon);
    int ask(const std::string& text, unsigned type);

    // The status bar: its message pane, and the learning dictionary's pane
    // after the settings changed it.
    virtual void showStatusMessage(const QString& text) = 0;
    virtual void showLearningDictionaryName() = 0;
    // The toolbars and the status bar; null before the window is made.
    virtual MainBars* bars() const = 0;
    // A docking pane beside the multiple-document area by its id
    // (kIdImageListPane, ...); null when it was not added.
    virtual QDockWidget* pane(unsigned paneId) const = 0;

    // The picture or text window; nullptr when none is open, or (visible)
    // when it is hidden. The active one of the multiple-document area.
    virtual CMDIChildWnd* childWindow(ChildKind kind) const = 0;
    virtual CMDIChildWnd* visibleChildWindow(ChildKind kind) const = 0;
    virtual CMDIChildWnd* activeChildWindow() const = 0;

    // A command of the frame by its id, as a menu item or a button runs it:
    // the command owners first, then the frame's routing. runCommand runs
    // it now; postCommand once the event being handled is done.
    virtual void runCommand(unsigned id) = 0;
    virtual void postCommand(unsigned id) = 0;
};

}  // namespace varnel
