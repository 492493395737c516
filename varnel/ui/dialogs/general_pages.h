// General pages of the environment sheet: the colour scheme of the bars
// ("全般::ウィンドウの配色"), the sounds of the program's events
// ("全般::サウンド") and "全般::その他" (the attribute toolbar, automatic
// learning, restoring the work state, the web search engine, the update
// check at start-up and the user data folder). Each page edits its value
// members only; the sheet's owner fills them and takes them back after OK
// (moving the user data folder happens then, not on the page).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"                 // for CPropertyPage
#include "base/settings_profile.h"  // for SoundEventSetting

namespace varnel {

// One entry of the colour scheme list: its name and its two bar colours
// (0x00BBGGRR).
struct ColorSchemeChoice {
    std::string name;
    unsigned start = 0;
    unsigned end = 0;
};

// "全般::ウィンドウの配色".
class CPropPageWindowTheme : public CPropertyPage {
public:
    CPropPageWindowTheme();
    int m_nColorScheme = 0;
    // The list in order, "Windows 標準色" first; filled by the owner.
    std::vector<ColorSchemeChoice> m_schemes;

    afx_msg void OnSchemeChosen();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void drawSample();
};

// "全般::サウンド": sounds on or off, and a wave file per event.
class CPropPageSoundEvent : public CPropertyPage {
public:
    CPropPageSoundEvent();
    int m_bSoundEnabled = 1;
    std::vector<SoundEventSetting> m_sounds;
    // Whether the system has a sound output, and a file played once; the
    // owner answers both with the program's sound player.
    std::function<bool()> hasSoundDevice;
    std::function<void(const std::string&)> playFile;

    afx_msg void OnEnabledClicked();
    afx_msg void OnEventChosen();
    afx_msg void OnBrowse();
    afx_msg void OnNoSound();
    afx_msg void OnTest();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    SoundEventSetting* selectedEvent();
    void showEvent();
    void applyRules();
};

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
