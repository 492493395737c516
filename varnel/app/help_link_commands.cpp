#include "app/help_link_commands.h"

#include <QDesktopServices>
#include <QUrl>
#include <iterator>

#include "app/frame_context.h"
#include "app/vnl_ocr_app.h"  // for CVnlOcrApp::OpenManualAtPage
#include "base/command_ids.h"
#include "base/messages.h"  // for LoadMessageString
#include "msgbox.h"         // for MB_ICONERROR
#include "res/program_resources.h"
#include "ui/dialogs/small_dialogs.h"  // for CAboutDlg

namespace varnel {
namespace {

// Manual pages of the manual commands (index id - kCmdManualFirst). The
// eighth chapter has no page of its own in the table it comes from: it
// opens between chapter 7 (173) and the appendix (211).
constexpr int kManualPages[] = {2, 11, 29, 81, 95, 101, 141, 173, 192, 211};
static_assert(std::size(kManualPages) == kCmdManualLast - kCmdManualFirst + 1);

// The FAQ pages of the maker's support site by command, general first.
constexpr const char* kFaqPages[] = {"general", "reading", "editing", "layout", "recognition", "correction", "transfer"};
static_assert(std::size(kFaqPages) == kCmdFaqPageLast - kCmdFaqPageFirst + 1);
constexpr char kFaqFolder[] = "support/faq/";
constexpr char kBrowserFailed[] = "Webページが開けませんでした。\nWebブラウザがインストールされているか確認してください。";

bool isFaqPage(unsigned id) { return id >= kCmdFaqPageFirst && id <= kCmdFaqPageLast; }

}  // namespace

std::vector<CommandRange> HelpLinkCommands::commands() const {
    return {{kCmdFaqPageFirst, kCmdFaqPageLast},
            {kCmdHomePage, kCmdHomePage},
            {kCmdOnlineSupport, kCmdOnlineSupport},
            {kCmdManualFirst, kCmdManualLast},
            {kCmdAbout, kCmdAbout}};
}

CommandState HelpLinkCommands::state(unsigned id) const {
    return CommandState::enabledIf(!isFaqPage(id) || context_.isIdle());
}

void HelpLinkCommands::run(unsigned id) {
    if (isFaqPage(id)) {
        openWebAddress(LoadMessageString(kIdsMakerWebAddress) + kFaqFolder + kFaqPages[id - kCmdFaqPageFirst] + "/");
    } else if (id == kCmdHomePage || id == kCmdOnlineSupport) {
        openWebAddress(LoadMessageString(id == kCmdHomePage ? kIdsMakerWebAddress : kIdsSupportFormAddress));
    } else if (id == kCmdAbout) {
        CAboutDlg about(context_.parentWindow());
        about.DoModal();
    } else if (CVnlOcrApp* app = GetVnlApp()) {
        app->OpenManualAtPage(app->m_strManualPath.c_str(), kManualPages[id - kCmdManualFirst]);
    }
}

void HelpLinkCommands::openWebAddress(const std::string& address) {
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) context_.tell(kBrowserFailed, MB_ICONERROR);
}

}  // namespace varnel
