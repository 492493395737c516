// The recognition wizard's command: the wizard shows the settings of
// automatic processing and the recognition language, and after Finish they
// are taken over and one run of continuous automatic processing starts,
// without the settings panel first.
#include "app/attribute_menu_commands.h"
#include "app/auto_process.h"
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "ui/dialogs/recognition_wizard.h"

namespace varnel {
namespace {

using namespace autoprocess;

enum LanguageGroup : int { kGroupJapanese = 0, kGroupEnglish = 1, kGroupMixed = 2, kGroupOther = 3 };
// The last entry of the other-language list: several European languages.
constexpr int kEuropeanMultiEntry = COcrWizard::kOtherLanguageCount;

}  // namespace

void CMainFrame::OnRecognitionWizard() {
    if (m_busyMode != kBusyIdle) return;
    auto& o = m_settings.processOptions;
    COcrWizard wizard(widget());
    wizard.m_bFile = o[kFromFile] == 1 ? 1 : 0;
    const UINT language = m_settings.languageCommand;
    switch (language) {
    case kCmdLangJapanese: wizard.m_nLanguageGroup = kGroupJapanese; break;
    case kCmdLangEnglish: wizard.m_nLanguageGroup = kGroupEnglish; break;
    case kCmdLangJapaneseMixed: wizard.m_nLanguageGroup = kGroupMixed; break;
    default:
        wizard.m_nLanguageGroup = kGroupOther;
        // Several European languages have no entry of their own: none is chosen.
        wizard.m_nOtherLanguage = language >= kCmdLangEuropeanFirst && language <= kCmdLangEuropeanLast
                                      ? static_cast<int>(language - kCmdLangEuropeanFirst)
                                      : -1;
        break;
    }
    wizard.m_bMisrecognitionCheck = o[kMisrecognitionCheck];
    wizard.m_bReplaceList = o[kReplaceList];
    wizard.m_nSaveMode = m_settings.processesThroughSave != 0 ? 1 : 0;
    if (!wizard.Run()) return;

    o[kFromFile] = wizard.m_bFile;
    m_settings.scannerInput = wizard.m_bFile != 0 ? 0 : 1;
    UINT chosen = kCmdLangJapanese;
    switch (wizard.m_nLanguageGroup) {
    case kGroupEnglish: chosen = kCmdLangEnglish; break;
    case kGroupMixed: chosen = kCmdLangJapaneseMixed; break;
    case kGroupOther:
        if (wizard.m_nOtherLanguage >= 0 && wizard.m_nOtherLanguage < kEuropeanMultiEntry)
            chosen = kCmdLangEuropeanFirst + static_cast<UINT>(wizard.m_nOtherLanguage);
        break;
    default: break;
    }
    o[kMisrecognitionCheck] = wizard.m_bMisrecognitionCheck;
    o[kReplaceList] = wizard.m_bReplaceList;
    // "Save without correcting" goes on to saving; otherwise the run stops
    // after recognition and the user corrects and saves.
    o[kStopAfterInput] = 0;
    o[kStopAfterLayout] = 0;
    o[kStopAfterRecognition] = wizard.m_nSaveMode == 0 ? 1 : 0;
    m_settings.processesThroughSave = wizard.m_nSaveMode != 0 ? 1 : 0;
    m_attributeMenu->apply(chosen);
    if (m_bars) m_bars->refreshAttributeImages();

    m_bAutoNoPanel = true;
    OnAutoProcess();
    m_bAutoNoPanel = false;
}

}  // namespace varnel
