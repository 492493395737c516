// The main window's help commands: the help page and its keyword search,
// and the readme (the links out of the program: help_link_commands.cpp).
#include <QDesktopServices>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>

#include "app/external_programs.h"  // for kDesktopOpener, FindExternalProgram
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/send_to_targets.h"  // for FindRegisteredProgram
#include "base/command_ids.h"
#include "base/folders.h"
#include "base/messages.h"
#include "base/settings_keys.h"
#include "files.h"                     // for win::joinPath
#include "msgbox.h"                    // for win::messageBoxUtf8
#include "res/program_resources.h"
#include "ui/help_window.h"

namespace varnel {
namespace {

// The help page: the program's HTML page beside it, shown in the program's
// help window (and the readme command's page, which the desktop's browser
// shows when it has one).
constexpr char kHelpPage[] = "readme.htm";
constexpr char kHelpFailed[] = "ヘルプを起動できませんでした。";
constexpr char kKeywordTitle[] = "キーワード検索";
constexpr char kKeywordNotFound[] = "キーワードが見つかりませんでした。";
constexpr char kReadmeMissing[] = "readme.htm が見つかりません。";

std::string helpPagePath() { return win::joinPath(GetProgramFolder(), kHelpPage); }

// Whether the desktop can show an HTML page: its opener is installed and a
// program is registered for the page's type. Without one the opener starts
// and ends without a word, so the page would silently not show.
bool desktopShowsHtml() {
    RegisteredProgram browser;
    return !FindExternalProgram(kDesktopOpener).empty() && FindRegisteredProgram(".htm", browser);
}

// Whether the help page's text holds the keyword (any case).
bool helpPageHolds(const std::string& path, const QString& keyword) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText();
    return text.contains(keyword, Qt::CaseInsensitive);
}

}  // namespace

// Shows the help page in the help window, placed beside the main window as
// the "HelpDispPos" setting asks; says so when it cannot.
bool CMainFrame::openHelpPage(const QString& keyword) {
    // A menu or drag left open would hold the mouse over the help window.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMainWindow* main = mainWindow();
    const QString page = QString::fromStdString(helpPagePath());
    // No window is made for a page that is not there.
    if (m_helpWindow.isNull() && QFileInfo(page).isFile()) m_helpWindow = new ui::HelpWindow(main);
    if (m_helpWindow.isNull() || !m_helpWindow->showPage(page, keyword)) {
        win::messageBoxUtf8(GetSafeHwnd(), kHelpFailed, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    const auto arrangement = static_cast<ui::HelpArrangement>(m_settings.intValue("Settings", keys::kHelpDispPos));
    if (arrangement == ui::HelpArrangement::kHelpOnTheRight || arrangement == ui::HelpArrangement::kHelpBelow) {
        if (main->isMaximized()) main->showNormal();
        const QRect area = main->screen()->availableGeometry();
        const ui::HelpPlaces places = ui::ArrangeHelpWindow(arrangement, area, main->frameGeometry());
        m_helpWindow->setGeometry(places.help);
        main->setGeometry(places.main);
    }
    return true;
}

void CMainFrame::OnHelp() { openHelpPage({}); }

// The keyword of the help bar's box: kept in the box's list and looked up in
// the help page, which opens scrolled to its first place; the placeholder is
// no keyword.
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
    openHelpPage(keyword);
}

// The readme goes to the desktop's browser when there is one, otherwise to
// the program's help window.
void CMainFrame::OnReadme() {
    const std::string page = helpPagePath();
    if (!QFileInfo(QString::fromStdString(page)).isFile()) {
        win::messageBoxUtf8(GetSafeHwnd(), kReadmeMissing, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    if (desktopShowsHtml() && QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)))) return;
    openHelpPage({});
}

}  // namespace varnel
