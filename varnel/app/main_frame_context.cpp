// The main frame's FrameContext: each call answered by the frame.
#include "app/frame_context.h"
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "msgbox.h"  // for win::messageBoxUtf8

namespace varnel {
namespace {

// Adapts the frame to the FrameContext interface, so code written against the interface can reach
// windows, settings and bars without knowing CMainFrame. It keeps no state of its own: each answer
// is read from the frame at the time of the call.
class MainFrameContext final : public FrameContext {
public:
    explicit MainFrameContext(CMainFrame& frame) : frame_(frame) {}

    recognition::RecognitionWorkspace* recognition() const override { return frame_.GetRecognition(); }
    SettingsProfile& settings() const override { return frame_.settings(); }
    const std::string& workFolder() const override { return frame_.GetWorkFolder(); }
    BusyMode busyMode() const override { return static_cast<BusyMode>(frame_.GetBusyMode()); }
    void setBusyMode(BusyMode mode) override { frame_.SetBusyMode(mode); }
    QWidget* parentWidget() const override { return frame_.widget(); }
    CWnd* parentWindow() const override { return &frame_; }
    void activateWindow() override { frame_.ActivateFrame(); }
    int messageBox(const std::string& text, unsigned type, const std::string& caption) override {
        return win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption.c_str(), type);
    }
    void showStatusMessage(const QString& text) override {
        // Without bars the message is dropped, so callers need not check for them.
        if (MainBars* bars = frame_.GetBars()) bars->setMessage(text);
    }
    void showLearningDictionaryName() override { frame_.ShowLearningDictionaryName(); }
    MainBars* bars() const override { return frame_.GetBars(); }
    QDockWidget* pane(unsigned paneId) const override { return frame_.GetPane(paneId); }
    CMDIChildWnd* childWindow(ChildKind kind) const override { return frame_.GetChildFrame(kind); }
    CMDIChildWnd* visibleChildWindow(ChildKind kind) const override { return frame_.GetVisibleChildFrame(kind); }
    CMDIChildWnd* activeChildWindow() const override { return frame_.MDIGetActive(); }
    // The message a menu item's action sends its window.
    void runCommand(unsigned id) override { frame_.SendMessage(WM_COMMAND, id, 0); }
    // Queues the command instead, letting the caller finish before it runs.
    void postCommand(unsigned id) override { frame_.PostMessage(WM_COMMAND, id, 0); }

private:
    // Held by reference and not owned: the frame must outlive the context.
    CMainFrame& frame_;
};

}  // namespace

// The caller owns the returned context and must release it before the frame goes.
std::unique_ptr<FrameContext> MakeFrameContext(CMainFrame& frame) { return std::make_unique<MainFrameContext>(frame); }

}  // namespace varnel
