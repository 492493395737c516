// "全般::その他" of the environment sheet: the attribute toolbar, automatic
// learning, restoring the work state, the web search engine, the update
// check at start-up and the user data folder. The page edits its value
// members only; the sheet's owner fills them and takes them back after OK
// (moving the user data folder happens then, not on the page).
#pragma once

#include <string>

#include "afxwin.h"  // for CPropertyPage

namespace varnel {

// Why chosen cannot become the user data folder in place of current (a
// message), or nullptr when it can. A folder inside the current one, the
// root of a file system and a folder on a network file system are refused.
const char* UserDataFolderRefusal(const std::string& current, const std::string& chosen);

class CPropPageOthers : public CPropertyPage {
public:
    CPropPageOthers();
    int m_bPopupAttrBar = 0;
    int m_bAutoLearnCandidate = 0;
    int m_bRestoreWorkState = 0;
    int m_nSearchEngine = 0;  // 0 Yahoo! JAPAN, 1 goo, 2 infoseek, 3 Google
    int m_bUpdateCheckAtStart = 1;
    std::string m_strUserDataFolder;
    // What the page enables: the engine mode (2 disables the Japanese
    // engine's switches), automation mode, whether the update check can run,
    // and whether pages with images are loaded (the folder cannot move then).
    int m_nEngineMode = 0;
    bool m_bAutomation = false;
    bool m_bCanCheckUpdate = true;
    bool m_bPagesLoaded = false;

    afx_msg void OnChangeFolder();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};

}  // namespace varnel
