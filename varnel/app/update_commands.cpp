// The main window's update checks: the one the user starts from the Help
// menu, the first-start one with its own question, and the quiet background
// check of every start, which shows an icon when a newer version exists. All
// fetch the version file named by the profile and say what they found;
// nothing is downloaded or run.
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/update_check.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "base/settings_keys.h"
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
// The first start thanks the user first and says where the check is later.
constexpr char kFirstStartThanks[] = "をお買い上げいただき、誠にありがとうございます。\n\n";
constexpr char kFirstStartLater[] =
    "\n\nアップデートの確認は、後から「ヘルプ」メニューの「自動アップデート」で行うこともできます。";

// Why the icon's click cannot go on to the report now.
constexpr char kCloudWatchBalloon[] =
    "現在、クラウド監視中のためアップデート処理は行えません。クラウド監視を終了した後に実行してください。";
constexpr char kImagesBalloon[] =
    "現在、画像が読み込まれているためアップデート処理は行えません。画像を全て削除した状態で実行してください。";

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

// What the background check found, for the trace log.
std::string traceText(const UpdateReport& report) {
    switch (report.outcome) {
        case UpdateOutcome::kNewer:
            return "newer version " + report.newest;
        case UpdateOutcome::kCurrent:
            return "up to date";
        case UpdateOutcome::kFailed:
            break;
    }
    return "failed: " + report.reason;
}

std::string updateUrl() {
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->GetProfileString(kSettingsSection, kUrlKey, kDefaultUrl) : kDefaultUrl;
}

void markFirstRunCheckDone() {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSettingsSection, kFirstRunKey, 1);
}

// The first-use training choice once, after the first-start question.
void offerTraining() {
    if (CVnlOcrApp* app = GetVnlApp()) app->offerTrainingOnce();
}

}  // namespace

void CMainFrame::OnUpdateCheck() { runUpdateCheck(kQuestion); }

void CMainFrame::OnFirstStartUpdateCheck() {
    const std::string product = LoadMessageString(kIdsAppTitle) + " " + ProgramVersionString("ProductVersion");
    runUpdateCheck("このたびは" + product + kFirstStartThanks + kQuestion + kFirstStartLater);
}

void CMainFrame::runUpdateCheck(const std::string& question) {
    // A background check that found something: its report instead.
    if (m_backgroundUpdate) {
        OnBackgroundUpdateCheck();
        return;
    }
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const int answer =
        win::messageBoxUtf8(GetSafeHwnd(), question.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION);
    // Asked once: the first-start offer is done either way.
    markFirstRunCheckDone();
    if (answer == IDOK) {
        const std::string current = ProgramVersionString("ProductVersion");
        UpdateCheck check;
        UpdateReport report;
        QEventLoop wait;
        check.start(updateUrl(), current, [&](const UpdateReport& result) {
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
    offerTraining();
}

void CMainFrame::OnBackgroundUpdateCheck() {
    const std::string current = ProgramVersionString("ProductVersion");
    if (!m_backgroundUpdate) {
        // Without a version of its own the program cannot compare.
        if (current.empty()) return;
        m_backgroundUpdate = std::make_unique<BackgroundUpdateCheck>();
        m_backgroundUpdate->checking = true;
        m_backgroundUpdate->check.start(updateUrl(), current,
                                        [this](const UpdateReport& report) { backgroundCheckEnded(report); });
        return;
    }
    if (m_backgroundUpdate->checking) return;
    // The user asked for what the check found: the report, as the update
    // itself is never fetched or run here.
    const UpdateReport report = m_backgroundUpdate->report;
    m_backgroundUpdate.reset();
    win::messageBoxUtf8(GetSafeHwnd(), reportText(report, current).c_str(), LoadMessageString(kIdsAppTitle).c_str(),
                        MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::backgroundCheckEnded(const UpdateReport& report) {
    BackgroundUpdateCheck& state = *m_backgroundUpdate;
    state.checking = false;
    state.report = report;
    if (CVnlOcrApp* app = GetVnlApp()) app->trace(("Update Check: " + traceText(report) + ".").c_str());
    if (report.outcome != UpdateOutcome::kNewer) {
        // Nothing to tell: the check goes once its own call has returned.
        QTimer::singleShot(0, widget(), [this] {
            if (m_backgroundUpdate && !m_backgroundUpdate->checking) m_backgroundUpdate.reset();
        });
        return;
    }
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const std::string text = "新しいバージョン " + report.newest + " が公開されています。";
    if (m_bars) m_bars->setMessage(QString::fromStdString(text));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    state.icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    state.icon->setToolTip(QString::fromStdString(caption + ": " + text));
    QObject::connect(state.icon.get(), &QSystemTrayIcon::activated, widget(), [this](QSystemTrayIcon::ActivationReason) {
        updateIconClicked();
    });
    QObject::connect(state.icon.get(), &QSystemTrayIcon::messageClicked, widget(), [this] { updateIconClicked(); });
    state.icon->show();
    state.icon->showMessage(QString::fromStdString(caption), QString::fromStdString(text));
}

void CMainFrame::updateIconClicked() {
    if (!m_backgroundUpdate || m_backgroundUpdate->icon == nullptr) return;
    ActivateFrame();
    if (widget() == nullptr || !widget()->isEnabled()) return;
    QSystemTrayIcon& icon = *m_backgroundUpdate->icon;
    const QString caption = QString::fromStdString(LoadMessageString(kIdsAppTitle));
    // The report waits until no page would be lost and no cloud folder is watched.
    if (m_settings.intValue(kSettingsSection, keys::kKeepWorkFile) == 0 && !m_pages.empty()) {
        icon.showMessage(caption, QString::fromUtf8(kImagesBalloon), QSystemTrayIcon::Warning);
    } else if (GetBusyMode() == kBusyWatching) {
        icon.showMessage(caption, QString::fromUtf8(kCloudWatchBalloon), QSystemTrayIcon::Warning);
    } else {
        PostMessage(WM_COMMAND, kCmdUpdateCheck3, 0);
    }
}

}  // namespace varnel
