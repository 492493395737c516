// The main window's help commands: the help page and its keyword search,
// the online FAQ, the manual's chapters, the readme and the about box.
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>
#include <iterator>

#include "app/main_bars.h"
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

// The help page: the program's HTML page beside it, shown by the desktop's
// browser.
constexpr char kHelpPage[] = "readme.htm";
constexpr char kHelpFailed[] = "ヘルプを起動できませんでした。";
constexpr char kKeywordTitle[] = "キーワード検索";
constexpr char kKeywordNotFound[] = "キーワードが見つかりませんでした。";
// The FAQ pages of the maker's support site by command, general first.
constexpr const char* kFaqPages[] = {"general", "reading", "editing", "layout", "recognition", "correction", "transfer"};
static_assert(std::size(kFaqPages) == kCmdFaqPageLast - kCmdFaqPageFirst + 1);
constexpr char kFaqFolder[] = "support/faq/";
constexpr char kBrowserFailed[] = "Webページが開けませんでした。\nWebブラウザがインストールされているか確認してください。";

std::string helpPagePath() { return win::joinPath(GetProgramFolder(), kHelpPage); }

// Opens the local file in the desktop's viewer for it; the fragment (may be
// empty) goes with the address. False when the file is not there or no
// viewer took it.
bool openLocalFile(const std::string& path, const QString& fragment = {}) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) return false;
    QUrl url = QUrl::fromLocalFile(file);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return QDesktopServices::openUrl(url);
}

// Whether the help page's text holds the keyword (any case).
bool helpPageHolds(const std::string& path, const QString& keyword) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText();
    return text.contains(keyword, Qt::CaseInsensitive);
}

}  // namespace

// Opens the help page; says so when it cannot.
bool CMainFrame::openHelpPage(const QString& fragment) {
    // A menu or drag left open would hold the mouse over the browser.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (openLocalFile(helpPagePath(), fragment)) return true;
    win::messageBoxUtf8(GetSafeHwnd(), kHelpFailed, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
    return false;
}

void CMainFrame::OnHelp() { openHelpPage({}); }

// The keyword of the help bar's box: kept in the box's list and looked up in
// the help page, which opens scrolled to its first place (a text fragment
// of the address); the placeholder is no keyword.
void CMainFrame::OnFaqKeywordSearch() {
    if (!m_bars) return;
    const QString keyword = m_bars->keyword().trimmed();
    if (keyword.isEmpty() || MainBars::isKeywordPlaceholder(keyword)) return;
    m_bars->rememberKeyword(keyword);
    if (!helpPageHolds(helpPagePath(), keyword)) {
        if (QFileInfo::exists(QString::fromStdString(helpPagePath()))) {
            win::messageBoxUtf8(GetSafeHwnd(), kKeywordNotFound, kKeywordTitle, MB_OK | MB_ICONINFORMATION);
        } else {
            openHelpPage({});
        }
        return;
    }
    openHelpPage(QStringLiteral(":~:text=") + QString::fromUtf8(QUrl::toPercentEncoding(keyword)));
}

void CMainFrame::openWebAddress(const std::string& address) {
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address))))
        win::messageBoxUtf8(GetSafeHwnd(), kBrowserFailed, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
}

void CMainFrame::OnFaqPage(UINT id) {
    openWebAddress(LoadMessageString(kIdsMakerWebAddress) + kFaqFolder + kFaqPages[id - kCmdFaqPageFirst] + "/");
}

void CMainFrame::OnWebLink(UINT id) {
    openWebAddress(LoadMessageString(id == kCmdHomePage ? kIdsMakerWebAddress : kIdsSupportFormAddress));
}

void CMainFrame::OnManual(UINT id) {
    CVnlOcrApp* app = GetVnlApp();
    if (app != nullptr) app->OpenManualAtPage(app->m_strManualPath.c_str(), kManualPages[id - kCmdManualFirst]);
}

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CMainFrame::OnReadme() {
    if (!openLocalFile(helpPagePath())) {
        win::messageBoxUtf8(GetSafeHwnd(), "readme.htm が見つかりません。", LoadMessageString(kIdsAppTitle).c_str(),
                    MB_OK | MB_ICONERROR);
    }
}

}  // namespace varnel
