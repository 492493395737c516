// Basic navigation: one command per output target (Word, Excel, Ichitaro,
// PDF) brings a document in, recognises it and hands the result to the
// target's application or saves it, with the options of the navigation
// window. The window opens again after every run until "終了".
#include <QStandardPaths>

#include "app/attribute_menu_commands.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/send_to_targets.h"   // for CTransAppMgr
#include "app/unbuilt_commands.h"  // for IsCommandNotBuilt
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/save_formats.h"
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "document/page_store.h"
#include "document/text_document.h"
#include "msgbox.h"  // for MB_OK
#include "output/save_commands.h"
#include "output/text_saves.h"
#include "ui/dialogs/basic_navigation_dialog.h"
#include "ui/page_commands.h"

namespace varnel {
namespace {

using Nav = CYNavi2Dlg;

constexpr char kSettings[] = "Settings";
constexpr char kNoResult[] = "認識結果がありません。";

// The one-touch transfer of each target and the transfer option that keeps
// (or, for Ichitaro, drops) the layout.
struct TargetTransfer {
    UINT command;
    const char* option;
    bool optionMeansLayout;
};
const TargetTransfer kTransfers[] = {
    {},
    {kCmdTransferWord, keys::kDDEOptWdRTF, true},
    {kCmdTransferExcel, keys::kDDEOptExNative, true},
    {kCmdTransferTaro, keys::kDDEOptTaroTextOnly, false},
    {kCmdTransferPdf, keys::kPdfKinds, true},
};

int targetOf(UINT command) {
    return command >= kCmdNavigationFirst && command <= kCmdNavigationLast
               ? static_cast<int>(command - kCmdNavigationFirst) + Nav::kWord
               : Nav::kNone;
}

UINT languageCommand(int language) {
    switch (language) {
    case Nav::kEnglish: return kCmdLangEnglish;
    case Nav::kJapaneseMixed: return kCmdLangJapaneseMixed;
    default: return kCmdLangJapanese;
    }
}

// The output type of the target's result.
int resultKind(int target, bool layoutKept) {
    switch (target) {
    case Nav::kExcel: return document::kKindExcel;
    case Nav::kTaro: return layoutKept ? document::kKindTaro : document::kKindRtfTaro;
    case Nav::kPdf: return layoutKept ? document::kKindImagePdf : document::kKindPdf;
    default: return document::kKindRtf;
    }
}

// The transfer is offered when it is built and this machine has its target.
bool transferOffered(int target) {
    const UINT command = kTransfers[target].command;
    if (IsCommandNotBuilt(command)) return false;
    CTransAppMgr targets;
    targets.DetectTargets(false);
    const std::vector<unsigned> available = targets.GetAvailableCommandIds();
    return std::find(available.begin(), available.end(), command) != available.end();
}

}  // namespace

void CMainFrame::OnBasicNavigation(UINT id) {
    if (m_busyMode != kBusyIdle || !m_recognition) return;
    CVnlOcrApp* app = GetVnlApp();
    if (app) app->m_bNaviRunning = true;
    while (NaviRun(id) != 0) {
    }
    if (app) app->m_bNaviRunning = false;
}

int CMainFrame::NaviRun(UINT id) {
    const int target = targetOf(id);
    Nav dialog(m_settings, widget());
    if (dialog.RunModal(target, transferOffered(target)) != QDialog::Accepted) return 0;

    document::CDrawListDlg& pages = m_recognition->pages();
    std::vector<std::int16_t> before;
    for (int i = 0; i < pages.entryCount(); ++i) before.push_back(static_cast<std::int16_t>(pages.entryAt(i).pageId));
    if ((dialog.GetInputMode() == Nav::kInputScanner ? (ScanPages() ? 1 : 0) : OpenImageFiles()) == 0) return -1;
    std::vector<std::int16_t> added;
    for (int i = 0; i < pages.entryCount(); ++i) {
        const auto pageId = static_cast<std::int16_t>(pages.entryAt(i).pageId);
        if (std::find(before.begin(), before.end(), pageId) == before.end()) added.push_back(pageId);
    }
    if (added.empty()) return -1;
    const auto removeAdded = [this, &added] {
        m_recognition->ShowPage(0);  // the windows let the shown page go first
        m_recognition->pageCommands().DeletePages(added);
    };

    // The language of new areas for this run only.
    const UINT keptLanguage = m_settings.languageCommand;
    m_attributeMenu->apply(languageCommand(dialog.GetLanguage()));
    SelectPage(added.front());
    const bool recognised = m_recognition->RecognizePageList({added.front()}, true) == recognition::kRecognizeDone;
    m_attributeMenu->apply(keptLanguage);
    document::PageSelection list;
    const bool hasText = recognised && pages.GetResultPageNameList(list) > 0 &&
                         std::any_of(list.begin(), list.end(),
                                     [&](const document::PageSelectItem& item) { return item.pageId == added.front(); });
    if (!hasText) {
        if (recognised) win::messageBoxUtf8(GetSafeHwnd(), kNoResult, nullptr, MB_OK);
        removeAdded();
        return -1;
    }
    SelectPage(added.front());
    const bool layoutKept = dialog.GetLayoutMode() != 0;

    if (dialog.GetTransferMode() == Nav::kTransferToApplication) {
        // The transfer runs without its command dialog and page choice, in
        // the layout of the navigation's option; the user's settings return.
        const TargetTransfer& transfer = kTransfers[target];
        const int keptPageChoice = m_settings.intValue(kSettings, keys::kShowTansPageSelection);
        const int keptModeQuestion = m_settings.intValue(kSettings, keys::kShowPopCmdDlg);
        const int keptOption = m_settings.intValue(kSettings, transfer.option);
        m_settings.setIntValue(kSettings, keys::kShowTansPageSelection, 0);
        m_settings.setIntValue(kSettings, keys::kShowPopCmdDlg, 0);
        m_settings.setIntValue(kSettings, transfer.option, layoutKept == transfer.optionMeansLayout ? 1 : 0);
        SendMessage(WM_COMMAND, transfer.command, 0);
        m_settings.setIntValue(kSettings, keys::kShowTansPageSelection, keptPageChoice);
        m_settings.setIntValue(kSettings, keys::kShowPopCmdDlg, keptModeQuestion);
        m_settings.setIntValue(kSettings, transfer.option, keptOption);
        return 1;
    }
    const std::string path =
        dialog.GetSaveFileName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
    if (path.empty()) return 1;
    writers::TextSaveDispatcher& saves = m_recognition->textSaves();
    document::OutputOptions options = saves.options();
    // Word takes the layout-keeping RTF (in columns when so chosen) or flowing RTF.
    if (!layoutKept) options.rtfMode = document::kRtfFlowing;
    else if (options.rtfMode != document::kRtfColumnPriority) options.rtfMode = document::kRtfLayoutPriority;
    m_recognition->textDocument().SavePageText();
    for (document::PageSelectItem& item : list) item.selected = item.pageId == added.front() ? 1 : 0;
    m_recognition->saveCommands().SaveForTransfer(path, resultKind(target, layoutKept), list, options);
    return 1;
}

}  // namespace varnel
