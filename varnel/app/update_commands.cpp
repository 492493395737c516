// The main window's update check: asks first, fetches the version file
// named by the profile and says what it found. Nothing is downloaded or run.
#include <QApplication>
#include <QEventLoop>

#include "app/main_frame.h"
#include "app/update_check.h"
#include "base/messages.h"
#include "base/version_info.h"         // for ProgramVersionString
#include "msgbox.h"                    // for win::messageBoxUtf8
#include "res/program_resources.h"
#include "winapp.h"                    // for AfxGetApp

namespace varnel {
namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kFirstRunKey[] = "FirstRunUpdateCheck";
// The address of the version file; the maker's server unless the profile names another.
constexpr char kUrlKey[] = "UpdateInfoURL";
constexpr char kDefaultUrl[] = "https://update.kestrow.example/varnel/15/version.txt";

constexpr char kQuestion[] =
    "インターネットに接続し、アップデート情報を取得します。\n接続には現在のインターネット設定が使用されます。\n\n"
    "自動アップデートを開始するには[OK]ボタンをクリックしてください。\n\n\n"
    "※アップデートの処理は、「管理者権限」を必要とします。\n現在お使いの環境が該当するかどうかを確認してください。";

std::string reportText(const UpdateReport& report, const std::string& current) {
    switch (report.outcome) {
        case UpdateOutcome::kNewer:
            return "新しいバージョン " + report.newest + " が公開されています（お使いのバージョンは " + current +
                   "）。\nKestrowのホームページから入手してください。";
        case UpdateOutcome::kCurrent:
            return "お使いのバージョン " + current + " は最新です。";
        case UpdateOutcome::kFailed:
            break;
    }
    return "アップデート情報を取得できませんでした。\n" + report.reason;
}

}  // namespace

void CMainFrame::OnUpdateCheck() {
    CWinApp* app = AfxGetApp();
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const int answer = win::messageBoxUtf8(GetSafeHwnd(), kQuestion, caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION);
    // Asked once: the first-start offer is done either way.
    if (app != nullptr) app->WriteProfileInt(kSettingsSection, kFirstRunKey, 1);
    if (answer != IDOK) return;
    const std::string url = app != nullptr ? app->GetProfileString(kSettingsSection, kUrlKey, kDefaultUrl) : kDefaultUrl;
    const std::string current = ProgramVersionString("ProductVersion");
    UpdateCheck check;
    UpdateReport report;
    QEventLoop wait;
    check.start(url, current, [&](const UpdateReport& result) {
        report = result;
        wait.quit();
    });
    // The window takes no command while the check runs.
    const int busyBefore = GetBusyMode();
    SetBusyMode(kBusyLongOperation);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wait.exec();
    QApplication::restoreOverrideCursor();
    SetBusyMode(busyBefore);
    win::messageBoxUtf8(GetSafeHwnd(), reportText(report, current).c_str(), caption.c_str(),
                        MB_OK | (report.outcome == UpdateOutcome::kFailed ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace varnel
