// The main window's status bar as other windows write and read it (see
// main_frame.h).
#include <QString>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "base/settings_keys.h"
#include "messagepump.h"     // for AfxPumpMessages

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";

}  // namespace

void CMainFrame::ShowPageNumber(int current, int count) {
    if (m_bars) m_bars->setPageNumber(current, count);
}

void CMainFrame::ShowImageResolution(int dpi) {
    if (m_bars) m_bars->setResolution(dpi);
}

void CMainFrame::ShowLearningDictionaryName() {
    if (m_bars)
        m_bars->setLearningDictionary(m_settings.userPatternFile,
                                      m_settings.intValue(kSettings, keys::kLearnChosenCandidates) != 0);
}

std::string CMainFrame::GetStatusText(int pane) const {
    return m_bars ? m_bars->paneText(pane).toStdString() : std::string();
}

int CMainFrame::PumpMessages() {
    AfxPumpMessages();
    return 0;
}

}  // namespace varnel
