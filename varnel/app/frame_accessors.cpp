// The main window's services for other windows: the layout mode as the
// engine leaves it, and the status bar (see main_frame.h).
#include <QString>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "messagepump.h"  // for AfxPumpMessages
#include "app/recognition_workspace.h"
#include "recognition/txb_api.h"  // for CTxbAPI::m_nOutput

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";

}  // namespace

int CMainFrame::IsLayoutMode() const {
    // The multilingual library's output option ("出力先") sends its result
    // straight to the output: there is no layout to process then.
    if (engineMode() != 0 && m_recognition && m_recognition->bridge().m_nOutput != 0) return 0;
    return m_layoutMode;
}

void CMainFrame::ShowPageNumber(int current, int count) {
    if (m_bars) m_bars->setPageNumber(current, count);
}

void CMainFrame::ShowImageResolution(int dpi) {
    if (m_bars) m_bars->setResolution(dpi);
}

void CMainFrame::ShowLearningDictionaryName() {
    if (m_bars) m_bars->setLearningDictionary(m_settings.userPatternFile, m_settings.intValue(kSettings, "候補選択自動学習") != 0);
}

std::string CMainFrame::GetStatusText(int pane) const {
    return m_bars ? m_bars->paneText(pane).toStdString() : std::string();
}

int CMainFrame::PumpMessages() {
    AfxPumpMessages();
    return 0;
}

}  // namespace varnel
