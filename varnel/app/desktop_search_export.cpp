/*
 * Saves recognised text for two outside tools and adds their items to the File menu. Both saves
 * check that the tool is present, read the remembered folder from the program's profile, let the
 * user choose, and write. The folder is stored last, so a cancelled or failed save returns 0 and
 * leaves the remembered one as it was.
 */
#include "app/desktop_search_export.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <array>
#include <filesystem>

#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"                  // for GetVnlApp
#include "base/command_ids.h"
#include "base/save_formats.h"                // for kKindText
#include "commandaction.h"                    // for AfxCreateCommandAction
#include "commandactions.h"                   // for commandIdOf
#include "document/page_store.h"              // for CDrawListDlg
#include "folderbrowser.h"                    // for AfxBrowseForFolder
#include "mdiframe.h"                         // for CMDIFrameWnd
#include "msgbox.h"                           // for win::messageBoxUtf8, IDOK
#include "output/save_commands.h"             // for SaveCommands
#include "output/text_saves.h"                // for TextSaveDispatcher
#include "ui/dialogs/desktop_search_dialog.h"
#include "winapp.h"                           // for CWinApp

namespace varnel {
namespace {

constexpr char kSection[] = "VUROVURORAV";
constexpr char kDesktopSearchFolderKey[] = "CB_FOLDER";
constexpr char kInfoFolderKey[] = "IB_FOLDER";
constexpr char kDesktopSearchItem[] = "CBSearch フォルダへ保存(&W)...";
constexpr char kInfoFolderItem[] = "インターネットブーメラン情報フォルダへ保存(&J)...";
constexpr char kInfoFolderCaption[] = "インターネットブーメラン情報フォルダへ保存";
constexpr char kNoInfoFolder[] =
    "認識結果を格納するインターネットブーメラン情報フォルダが設定されていません。\nフォルダを指定してください。";
constexpr char kInfoFolderBrowseTitle[] = "インターネットブーメラン情報フォルダを指定してください。";

// Searches the menu's own entries without going into submenus; nullptr when none carries the print
// id.
QAction* printAction(QMenu& menu) {
    for (QAction* action : menu.actions())
        if (commandIdOf(action) == kCmdFilePrint) return action;
    return nullptr;
}

// A missing program object and a key never stored both give an empty string, so callers need a
// single test.
std::string profileText(const char* key) {
    const CWinApp* app = GetVnlApp();
    return app != nullptr ? app->GetProfileString(kSection, key, "") : std::string();
}

void storeProfileText(const char* key, const std::string& value) {
    if (CWinApp* app = GetVnlApp()) app->WriteProfileString(kSection, key, value.c_str());
}

}  // namespace

int SaveTextToDesktopSearchFolder(FrameContext& context, recognition::RecognitionWorkspace& workspace) {
    CSaveCB dialog(context.parentWidget());
    if (!dialog.m_tools.desktopSearch) return 0;
    writers::TextSaveDispatcher& saves = workspace.textSaves();
    document::PageSelection pages;
    // Fills pages as well as testing it; with no result pages the dialog is not opened.
    if (workspace.pages().GetResultPageNameList(pages) <= 0) return 0;
    dialog.m_strFolder = profileText(kDesktopSearchFolderKey);
    dialog.m_nPresetAll = dialog.m_nPresetAllPages = 1;
    dialog.m_nCurrentPage = static_cast<std::int16_t>(workspace.pages().GetCurrentPageId());
    // The dialog works on this local selection through a pointer, and the same object goes to
    // WriteFormat below, so pages must outlive the dialog's use of it.
    dialog.m_pages = &pages;
    if (dialog.DoModal() != IDOK) return 0;
    if (!saves.WriteFormat(dialog.m_strFileName, document::kKindText, pages, true)) return 0;
    storeProfileText(kDesktopSearchFolderKey, dialog.m_strFolder);
    return 1;
}

int SaveTextToInfoFolder(FrameContext& context, recognition::RecognitionWorkspace& workspace) {
    if (!FindDesktopSearchTools().infoFolder) return 0;
    std::string folder = profileText(kInfoFolderKey);
    // The user is asked for a folder only while none is stored. The choice is not stored here, so
    // giving up the save-as means being asked again next time.
    if (folder.empty()) {
        context.messageBox(kNoInfoFolder, MB_OK | MB_ICONINFORMATION, kInfoFolderCaption);
        std::array<char, 4096> chosen{};
        if (AfxBrowseForFolder(context.parentWindow()->GetSafeHwnd(), kInfoFolderBrowseTitle, nullptr, "",
                               chosen.data(), chosen.size()) != kFolderChosen)
            return 0;
        folder = chosen.data();
    }
    writers::SaveCommands& saves = workspace.saveCommands();
    if (saves.SaveResultAs(folder, kInfoFolderCaption) == 0) return 0;
    // The save-as may end in another folder than the one it opened in, so the folder is taken from
    // the written path: /a/b/text.txt stores /a/b.
    storeProfileText(kInfoFolderKey, std::filesystem::path(saves.lastSavedPath).parent_path().string());
    return 1;
}

// Takes the first menu of the bar as the File menu and its print item as the place to insert; if
// either is absent, the menu stays unchanged.
bool AddDesktopSearchMenuItems(CMDIFrameWnd& frame) {
    QMainWindow* window = frame.mainWindow();
    if (window == nullptr || window->menuBar()->actions().isEmpty()) return false;
    QMenu* fileMenu = window->menuBar()->actions().front()->menu();
    QAction* print = fileMenu != nullptr ? printAction(*fileMenu) : nullptr;
    if (print == nullptr) return false;
    const DesktopSearchTools tools = FindDesktopSearchTools();
    // Each insertion goes directly before print, so the final order is desktop search, information
    // folder, separator, print.
    if (tools.desktopSearch)
        fileMenu->insertAction(print, AfxCreateCommandAction(fileMenu, kCmdDesktopSearchSave,
                                                             QString::fromUtf8(kDesktopSearchItem), &frame));
    if (tools.infoFolder)
        fileMenu->insertAction(print, AfxCreateCommandAction(fileMenu, kCmdInfoFolderSave,
                                                             QString::fromUtf8(kInfoFolderItem), &frame));
    // Leaving here keeps a lone separator out of the menu when neither tool is installed.
    if (!tools.desktopSearch && !tools.infoFolder) return false;
    fileMenu->insertSeparator(print);
    return true;
}

}  // namespace varnel
