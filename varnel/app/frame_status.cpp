// The main window's status bar as other windows write and read it (see
// main_frame.h).
#include <QString>
#include <cstdint>
#include <vector>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "document/page_store.h"
#include "base/settings_keys.h"
#include "messagepump.h"     // for AfxPumpMessages

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";

}  // namespace

void CMainFrame::ShowPageNumber(int current, int count) {
    if (m_bars) m_bars->setPageNumber(current, count);
}

// Goes from the text page's number to a page id and from that to the page's number in the page
// store, so the pane counts pages, not text pages; textPageCount is used only without a workspace.
void CMainFrame::ShowTextPageNumber(int textPage, int textPageCount) {
    if (!m_recognition) return ShowPageNumber(textPage, textPageCount);
    const document::CDrawListDlg& pages = m_recognition->pages();
    std::vector<std::int16_t> ids;
    const int count = pages.GetAllPageIds(ids);
    const int pageId = textPage > 0 ? pages.GetResultPageIdByNumber(textPage) : 0;
    // The number is 0 when textPage is 0 or less or has no page id above 0; the count is shown
    // even then.
    ShowPageNumber(pageId > 0 ? pages.GetPageNumber(pageId, false) : 0, count);
}

void CMainFrame::ShowImageResolution(int dpi) {
    if (m_bars) m_bars->setResolution(dpi);
}

void CMainFrame::ShowLearningDictionaryName() {
    if (m_bars)
        m_bars->setLearningDictionary(m_settings.userPatternFile,
                                      m_settings.intValue(kSettings, keys::kLearnChosenCandidates) != 0);
}

// Without bars the text is empty, which a caller cannot tell from an empty pane.
std::string CMainFrame::GetStatusText(int pane) const {
    return m_bars ? m_bars->paneText(pane).toStdString() : std::string();
}

// The result is 0 whatever the pumping did.
int CMainFrame::PumpMessages() {
    AfxPumpMessages();
    return 0;
}

}  // namespace varnel
