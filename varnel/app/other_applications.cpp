/*
 * Keeps a fixed set of user-configured programs as numbered slots in the application profile,
 * shows them as Tools menu items and launches the chosen one. The slot number links the parts: it
 * is the suffix of the profile keys and the offset of the menu command from kCmdOtherAppFirst. It
 * also decides what a program receives, a page image for slot 0 and clipboard text for the others.
 * No list is held in memory between calls, so the settings must be stored before the menu is
 * rebuilt from them.
 */
#include "app/other_applications.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "app/main_frame.h"
#include "app/picture_window.h"         // for SaveShownPageImage
#include "app/vnl_ocr_app.h"            // for GetVnlApp
#include "base/command_ids.h"
#include "base/folders.h"               // for MakeWorkFilePath
#include "base/messages.h"              // for LoadMessageString
#include "cmdtarget.h"                  // for CCmdUI
#include "commandaction.h"              // for AfxCreateCommandAction
#include "commandactions.h"             // for commandIdOf
#include "document/picture_document.h"  // for kFormatPng
#include "msgbox.h"                     // for win::messageBoxUtf8
#include "res/program_resources.h"      // for kIdsAppTitle
#include "ui/text/text_frame.h"         // for CChildFrameText
#include "ui/text/text_view.h"          // for COcrTxView
#include "winapp.h"                     // for CWinApp

namespace varnel {
namespace {

// Changing the section or a key prefix orphans the entries users have already stored.
constexpr char kSection[] = "Other Application";
constexpr char kMenuTextKey[] = "MENUSTRING";
constexpr char kProgramKey[] = "APPNAME";
constexpr char kArgumentsKey[] = "ARGSTRING";
// The main menu's Tools menu, by its place in the menu bar.
constexpr int kToolsMenuPosition = 7;
// Slot 0 hands over the page image in this file of the work folder (the
// user's own, where no other user can put a file in its place).
constexpr char kPageImageFile[] = "vnl3.png";
constexpr char kCannotStart[] = "アプリケーションが起動できません。";

std::string slotKey(const char* prefix, int slot) { return prefix + std::to_string(slot); }

// A missing key reads as an empty string, so a slot never written and one that was cleared look
// the same to callers.
std::string slotValue(const CWinApp& app, const char* prefix, int slot) {
    return app.GetProfileString(kSection, slotKey(prefix, slot).c_str(), "");
}

// Null when the window is missing, the menu bar has fewer than eight entries, or the eighth has no
// menu.
QMenu* toolsMenu(CMainFrame& frame) {
    QMainWindow* window = frame.mainWindow();
    if (window == nullptr) return nullptr;
    const QList<QAction*> menus = window->menuBar()->actions();
    return menus.size() > kToolsMenuPosition ? menus[kToolsMenuPosition]->menu() : nullptr;
}

bool isOtherAppCommand(UINT id) { return id >= kCmdOtherAppFirst && id <= kCmdOtherAppLast; }

text::COcrTxView* shownTextView(const CMainFrame& frame) {
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetVisibleChildFrame(ChildKind::Text));
    return window != nullptr ? window->view() : nullptr;
}

}  // namespace

std::vector<OtherApplication> LoadOtherApplications(const CWinApp& app) {
    std::vector<OtherApplication> entries;
    for (int slot = 0; slot < kOtherApplicationSlots; ++slot) {
        OtherApplication entry{slotValue(app, kMenuTextKey, slot), slotValue(app, kProgramKey, slot), {}};
        // Skipping closes gaps: with slots 0 and 2 filled, the list has two entries, which
        // StoreOtherApplications would write back to slots 0 and 1.
        if (entry.menuText.empty() || entry.program.empty()) continue;
        entry.arguments = slotValue(app, kArgumentsKey, slot);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Slots past the end of the list are overwritten with empty strings, so removed entries do not
// linger. With three entries, slots 3 and up are cleared; entries beyond the last slot are not
// stored.
void StoreOtherApplications(CWinApp& app, const std::vector<OtherApplication>& entries) {
    for (int slot = 0; slot < kOtherApplicationSlots; ++slot) {
        const bool used = slot < static_cast<int>(entries.size());
        const OtherApplication empty;
        const OtherApplication& entry = used ? entries[static_cast<size_t>(slot)] : empty;
        app.WriteProfileString(kSection, slotKey(kMenuTextKey, slot).c_str(), entry.menuText.c_str());
        app.WriteProfileString(kSection, slotKey(kProgramKey, slot).c_str(), entry.program.c_str());
        app.WriteProfileString(kSection, slotKey(kArgumentsKey, slot).c_str(), entry.arguments.c_str());
    }
}

void RebuildOtherAppMenu(CMainFrame& frame) {
    QMenu* menu = toolsMenu(frame);
    const CWinApp* app = GetVnlApp();
    if (menu == nullptr || app == nullptr) return;
    // actions() returns a copy of the list, so removing and deleting actions inside the loop does
    // not disturb the iteration.
    for (QAction* action : menu->actions()) {
        if (!action->menu() && isOtherAppCommand(commandIdOf(action))) {
            menu->removeAction(action);
            delete action;
        }
    }
    for (int slot = 0; slot < kOtherApplicationSlots; ++slot) {
        const std::string text = slotValue(*app, kMenuTextKey, slot);
        if (text.empty()) continue;
        // The command carries the slot number, not the item's position: if only slots 0 and 3 have
        // text, the second item is kCmdOtherAppFirst + 3.
        menu->addAction(AfxCreateCommandAction(menu, kCmdOtherAppFirst + static_cast<UINT>(slot),
                                               QString::fromStdString(text), &frame));
    }
}

std::vector<std::string> SplitArguments(const std::string& parameters) {
    std::vector<std::string> arguments;
    // For example, -t "my page" x gives three arguments: -t, my page and x. Three double quotes in
    // a row stand for a literal one.
    for (const QString& argument : QProcess::splitCommand(QString::fromStdString(parameters)))
        arguments.push_back(argument.toStdString());
    return arguments;
}

LaunchResult LaunchOtherApplication(CMainFrame& frame, text::COcrTxView& view, int slot) {
    const CWinApp* app = GetVnlApp();
    if (app == nullptr || slot < 0 || slot >= kOtherApplicationSlots) return LaunchResult::kFailed;
    const std::string program = slotValue(*app, kProgramKey, slot);
    QStringList arguments;
    if (slot == 0) {
        const std::string image = MakeWorkFilePath(kPageImageFile);
        std::error_code ignored;
        // Clears the image of an earlier launch; the error code overload keeps a file that does
        // not exist from throwing.
        std::filesystem::remove(image, ignored);
        const int saved = SaveShownPageImage(frame.context(), image, document::kFormatPng);
        if (saved < 0) return LaunchResult::kNothingToHand;
        // A failed save has said why.
        if (saved == 0) return LaunchResult::kFailed;
        arguments << QString::fromStdString(image);
    } else {
        // The whole page goes when nothing is selected, and the page is left
        // without a selection as it was.
        const bool whole = !view.HasSelection();
        // The copy works on the selection, so select, copy and deselect must stay in this order.
        if (whole) view.SelectAll();
        view.CopyToClipboard();
        if (whole) view.DeselectAndRepaint();
        for (const std::string& argument : SplitArguments(slotValue(*app, kArgumentsKey, slot)))
            arguments << QString::fromStdString(argument);
    }
    const QString path = QString::fromStdString(program);
    // The working folder comes from the program's path: /opt/tool/edit runs in /opt/tool, while a
    // bare name gets the current folder. A true result means only that the process started, not
    // how it ended.
    const bool started = !program.empty() && QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
    if (started) return LaunchResult::kStarted;
    win::messageBoxUtf8(frame.GetSafeHwnd(), kCannotStart, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
    return LaunchResult::kFailed;
}

void CMainFrame::OnOtherApplication(UINT id) {
    if (text::COcrTxView* view = shownTextView(*this))
        LaunchOtherApplication(*this, *view, static_cast<int>(id - kCmdOtherAppFirst));
}

// Uses the same lookup as OnOtherApplication, so slot 0 also needs a visible text window, although
// it hands over an image.
void CMainFrame::OnUpdateOtherApplication(CCmdUI* ui) { ui->Enable(shownTextView(*this) != nullptr); }

void CMainFrame::OnStartApplicationSettings() {
    CWinApp* app = GetVnlApp();
    if (app == nullptr) return;
    CAppSetDlg dialog(LoadOtherApplications(*app), this);
    if (dialog.DoModal() != IDOK) return;
    StoreOtherApplications(*app, dialog.entries());
    RebuildOtherAppMenu(*this);
}

}  // namespace varnel
