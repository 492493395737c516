// The main window's help commands: the manual's chapters, the readme and
// the about box.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/folders.h"
#include "base/messages.h"
#include "files.h"                     // for win::joinPath
#include "msgbox.h"                    // for win::messageBoxUtf8
#include "res/program_resources.h"
#include "ui/dialogs/small_dialogs.h"  // for CAboutDlg

namespace varnel {
namespace {

// Manual pages of the manual commands (index id - kCmdManualFirst). The
// eighth chapter has no page of its own in the table it comes from: it
// opens between chapter 7 (173) and the appendix (211).
constexpr int kManualPages[] = {2, 11, 29, 81, 95, 101, 141, 173, 192, 211};
static_assert(std::size(kManualPages) == kCmdManualLast - kCmdManualFirst + 1);

}  // namespace

void CMainFrame::OnManual(UINT id) {
    CVnlOcrApp* app = GetVnlApp();
    if (app != nullptr) app->OpenManualAtPage(app->m_strManualPath.c_str(), kManualPages[id - kCmdManualFirst]);
}

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CMainFrame::OnReadme() {
    const std::string readme = win::joinPath(GetProgramFolder(), "readme.htm");
    const QString file = QString::fromStdString(readme);
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        win::messageBoxUtf8(GetSafeHwnd(), "readme.htm が見つかりません。", LoadMessageString(kIdsAppTitle).c_str(),
                    MB_OK | MB_ICONERROR);
    }
}

}  // namespace varnel
