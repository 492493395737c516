// The task navigation pane of the main window: its page follows the current
// page, the engine mode and the recently used files, and its links run the
// main window's commands.
#include <QDockWidget>

#include "app/main_bars.h"  // for MainBars::hasTransferButton
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/unbuilt_commands.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/vocabulary.h"  // for engine modes
#include "cmdtarget.h"  // for CCmdUI
#include "document/page_store.h"
#include "ui/navigation_pane.h"

namespace varnel {
namespace {

constexpr char kTaskNaviTitle[] = "操作ナビ";
// Page states of the navigation page.
constexpr int kNoPage = 0;
constexpr int kNotRecognised = 1;
constexpr int kRecognised = 2;

// Takes what an update handler says about a command without a menu item.
class CommandProbe : public CCmdUI {
public:
    explicit CommandProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    void SetVisible(BOOL) override {}
    bool enabled = true;
};

}  // namespace

bool CMainFrame::IsCommandAvailable(UINT id) {
    if (IsCommandNotBuilt(id)) return false;
    CommandProbe probe(id);
    probe.DoUpdate(this, TRUE);
    return probe.enabled;
}

void CMainFrame::createTaskNavigation() {
    const HWND self = GetSafeHwnd();
    m_taskNavigation = new ui::NavigationBrowser(
        // A transfer link also needs its button on the transfer bar.
        [this](UINT id) {
            const bool transfer = id >= kCmdTransferFirst && id <= kCmdTransferLast;
            return IsCommandAvailable(id) && (!transfer || (m_bars && m_bars->hasTransferButton(id)));
        },
        // From a link click: the command runs once the click has been handled.
        [self](UINT id) { ::PostMessage(self, WM_COMMAND, id, 0); });
    if (QDockWidget* pane = AddPane(kIdTaskNaviPane, kTaskNaviTitle, m_taskNavigation)) {
        pane->setMinimumWidth(m_taskNavigation->fontMetrics().averageCharWidth() * 28);
    }
    UpdateTaskNavigation();
}

void CMainFrame::UpdateTaskNavigation() {
    if (m_taskNavigation == nullptr) return;
    // A running operation owns the pages: the page waits for its end.
    m_taskNavigation->setEnabled(m_busyMode == kBusyIdle);
    if (m_busyMode != kBusyIdle) return;
    ui::NavigationState state;
    if (m_recognition) {
        const document::CDrawListDlg& pages = m_recognition->pages();
        switch (pages.GetPageProcessState(pages.GetCurrentPageId())) {
        case document::kProcessUnrecognised: state.pageState = kNotRecognised; break;
        case document::kProcessResultWithImage: state.pageState = kRecognised; break;
        default: state.pageState = kNoPage; break;
        }
    }
    state.engineMode = engineMode();
    const CVnlOcrApp* app = GetVnlApp();
    const bool overlay = app != nullptr && app->m_bTextOverlay != 0;
    // Layout and recognition wait while the text lies over the picture;
    // the European multilingual engine lays out nothing of its own.
    state.layoutAllowed = !overlay && state.engineMode != kMultilingualEngineMode;
    state.recognitionAllowed = !overlay;
    if (app != nullptr)
        for (const std::string& path : app->GetRecentFiles()) state.recentFiles.push_back(QString::fromStdString(path));
    m_taskNavigation->showState(state);
}

}  // namespace varnel
