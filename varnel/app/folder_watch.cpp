// Watching a cloud client's image folder: the command that switches it on and
// off, the checks and the window's state around it, and the work on each new
// file (load its pages, recognise them, save the result into the result
// folder under the image's name), with the tray icon's notices and the watch
// log. The watcher reports on this thread; the queue is worked through from
// the event loop, with the watcher paused meanwhile.
#include "app/folder_watch.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/file_helpers.h"  // for GetFileKindByExtension, MakeUniqueFileName
#include "base/folders.h"       // for kMaxStoredPathBytes
#include "base/settings_keys.h"
#include "output/output_formats.h"  // for GetOutputExtension
#include "commandaction.h"       // for AfxCreateCommandAction
#include "commandactions.h"      // for updateMenuCommands
#include "document/page_store.h"
#include "document/picture_host.h"
#include "base/messages.h"  // for LoadMessageString
#include "msgbox.h"  // for win::messageBoxUtf8
#include "ostrane/ostrane.h"  // for ShowMessage
#include "res/program_resources.h"  // for kIdsAppTitle
#include "ui/page_commands.h"

namespace varnel {
namespace {

constexpr char kWatch[] = "WatchFolder";
constexpr char kSettings[] = "Settings";
// Every watching run processes files up to the saved result.
constexpr int kProcessThroughSave = 3;
// Watching needs room for the pages and results of a few files.
constexpr unsigned kStartDiskMegabytes = 10;
// Below this the next file is not taken (its pages and result need room).
constexpr unsigned kFileDiskMegabytes = 5;
// How often queued files look again whether another operation has ended.
constexpr int kBusyRetryMs = 1000;
// How long a tray balloon stays.
constexpr int kBalloonMs = 5000;
// The tray icon turns through its frames, one step this long, while a file is processed.
constexpr int kTrayFrames = 8;
constexpr int kTrayStepMs = 150;
constexpr int kTrayNoTimeLimit = -1;
constexpr char kHeader[] = "<<< Varnel  クラウド監視認識ログファイル >>>";
constexpr char kBalloonTitle[] = "Varnel  - クラウド監視";
constexpr char kWatchError[] = "クラウド監視エラーです。";
constexpr char kNoTray[] = "システムトレイがないため、クラウド監視の通知は表示されません。";

// The image kinds taken from the folder (PDF only when enabled).
constexpr const char* kImageExtensions[] = {".bmp", ".tif", ".tiff", ".jpg", ".jpeg", ".jpe", ".png"};

std::string uniquePath(const std::string& path) {
    std::string buffer(path);
    buffer.resize(kMaxStoredPathBytes + 1, '\0');
    if (MakeUniqueFileName(buffer.data(), buffer.size()) == 0) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// The log line of a saved result by its output type.
const char* savedLine(int kind) {
    switch (kind) {
    case 2: return "RTFファイルとして保存しました。";
    case 92: return "Wordファイルとして保存しました。";
    case 101: return "Wordファイル(DOCX)として保存しました。";
    case 3: return "一太郎形式ファイルとして保存しました。";
    case 4: return "HTMLファイルとして保存しました。";
    case 8: return "XHTMLファイルとして保存しました。";
    case 5: return "PDFファイルとして保存しました。";
    case 11: return "PDF画像(透明テキスト付き)ファイルとして保存しました。";
    case 15: return "高圧縮PDF画像(透明テキスト付き)ファイルとして保存しました。";
    case 94: return "PDF(pdfFactory出力)ファイルとして保存しました。";
    case 6: return "Excelファイルとして保存しました。";
    case 102: return "Excelファイル(XLSX)として保存しました。";
    case 7: return "CSV(ブロック改行)ファイルとして保存しました。";
    case 9: return "CSV(ページ改行)ファイルとして保存しました。";
    case 10: return "任意区切り文字テキストファイルとして保存しました。";
    case 12: return "PowerPointファイルとして保存しました。";
    case 103: return "PowerPointファイル(PPTX)として保存しました。";
    case 99: return "OCRファイルとして保存しました。";
    case 104: return "XPSファイルとして保存しました。";
    case 106: return "EPUBファイルとして保存しました。";
    default: return "テキストファイルとして保存しました。";
    }
}

// While watching with a tray icon, a minimised main window leaves the task
// bar and lives in the tray; the tray's "元のサイズに戻す(&R)" (or a double
// click on the icon) shows it again at its size, with its bars where they
// were. Hidden after the state change, never inside it: the window system
// is still minimising it then.
class TrayMinimiser : public QObject {
public:
    explicit TrayMinimiser(QWidget& window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isMinimized())
                QTimer::singleShot(0, this, [window] {
                    if (window->isMinimized()) window->hide();
                });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

bool CMainFrame::IsWatching() const { return m_watch != nullptr; }

void CMainFrame::OnCloudWatch() {
    if (m_watch && m_watch->handling) {
        // The file under way is finished first; the queue is dropped after it.
        m_watch->stopRequested = true;
        return;
    }
    m_settings.setIntValue(kWatch, keys::kWatchFolderProcess, kProcessThroughSave);
    StartFolderWatch(kWatchToggle, m_settings.intValue(kWatch, keys::kShowPanelAtStart) != 0, true);
}

void CMainFrame::OnCloudWatchEnd() {
    if (m_watch) PostMessage(WM_COMMAND, kCmdCloudWatch, 0);
}

void CMainFrame::OnUpdateCloudWatchEnd(CCmdUI* ui) {
    // Offered while watching and no file is under way.
    ui->Enable(m_watch != nullptr && !(m_watch->trayAnimation && m_watch->trayAnimation->running()) &&
               !m_watch->handling);
}

void CMainFrame::watchLog(const std::string& line) {
    if (m_watch) m_watch->log.WriteLine(line.c_str());
}

void CMainFrame::watchBalloon(const std::string& text, bool error) {
    if (m_watch && m_watch->tray)
        m_watch->tray->showMessage(QString::fromUtf8(kBalloonTitle), QString::fromStdString(text),
                                   error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information, kBalloonMs);
}

int CMainFrame::StartFolderWatch(int request, bool showPanel, bool cloud) {
    if (request == kWatchToggle) request = m_watch ? kWatchStop : kWatchStart;
    const CVnlOcrApp* app = GetVnlApp();
    const bool automation = app != nullptr && app->m_bAutomation;
    const HWND owner = GetSafeHwnd();
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const auto tell = [&](const std::string& text, UINT icon) {
        if (!automation) win::messageBoxUtf8(owner, text.c_str(), caption.c_str(), MB_OK | icon);
    };
    if (request == kWatchStop) {
        if (!m_watch) return kWatchNotRunning;
        stopFolderWatch();
        return kWatchDone;
    }
    if (m_watch) return kWatchRunningAlready;
    if (!roomForPages()) return kWatchFolderProblem;
    if (showPanel && EditOperationSettings(1) != 1) return kWatchPanelCancelled;
    const std::string folder = m_settings.textValue(kWatch, keys::kFolderPath);
    if (folder.empty()) {
        if (automation) return kWatchNoFolderSet;
        tell("監視クラウドが指定されていません。\nクラウドを指定してください。", MB_ICONEXCLAMATION);
        return kWatchFolderProblem;
    }
    if (!QFileInfo(QString::fromStdString(folder)).isDir()) {
        if (!cloud) {
            if (automation) return kWatchFolderMissing;
            tell("フォルダ " + folder + " が見つかりません。\nフォルダを指定してください。", MB_ICONEXCLAMATION);
            return kWatchFolderProblem;
        }
        // A cloud client's folders are made when missing, with their parents.
        if (!QDir().mkpath(QString::fromStdString(folder))) {
            tell("フォルダ " + folder + " が作成できません。\nクラウドの画像フォルダを確認してください。", MB_ICONERROR);
            return kWatchFolderProblem;
        }
    }
    const std::string results = m_settings.textValue(kWatch, keys::kAutoSavePath);
    if (cloud && !results.empty() && !QDir().mkpath(QString::fromStdString(results))) {
        tell("フォルダ " + results + " が作成できません。\nクラウドの保存先を確認してください。", MB_ICONERROR);
        return kWatchFolderProblem;
    }
    if (CVnlOcrApp* a = GetVnlApp(); a != nullptr && a->CheckDiskSpace(kStartDiskMegabytes, !automation) == 0)
        return kWatchNoDiskSpace;

    auto watch = std::make_unique<FolderWatch>();
    for (const char* extension : kImageExtensions) watch->watcher.AddWatchExtension(QString::fromUtf8(extension));
    if (m_settings.intValue(kWatch, keys::kEnablePdfInput) != 0)
        watch->watcher.AddWatchExtension(QStringLiteral(".pdf"));
    // The reports are taken from the event loop, never inside the watcher's own call.
    const HWND frame = GetSafeHwnd();
    watch->watcher.filesQueued = [frame] {
        QTimer::singleShot(0, [frame] {
            if (auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame))) self->onWatchedFilesQueued();
        });
    };
    watch->watcher.folderLost = [frame] {
        QTimer::singleShot(0, [frame] {
            if (auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame))) self->onWatchedFolderLost();
        });
    };
    if (!watch->watcher.WatchFolder(QString::fromStdString(folder))) {
        tell("フォルダ " + folder + " を監視できません。\nフォルダを指定してください。", MB_ICONERROR);
        return kWatchFolderProblem;
    }
    m_watch = std::move(watch);
    SetBusyMode(kBusyWatching);
    m_watch->cloud = cloud;
    if (QWidget* window = widget()) window->setAcceptDrops(false);

    if (m_settings.intValue(kWatch, keys::kMinimizeToSystemTray) != 0) showWatchStartNotice();
    if (m_settings.intValue(kWatch, keys::kMinimizeStart) != 0) ShowWindow(SW_MINIMIZE);

    CLogFileStream& log = m_watch->log;
    log.SetFileName(m_settings.watchLogPath.c_str());
    log.SetHeaderLine(kHeader);
    if (m_settings.intValue(kWatch, keys::kWriteLogFile) != 0) log.OpenLog();
    log.WriteLine("クラウド監視認識を開始しました。");
    log.WriteLine(("監視フォルダ [ " + folder + " ]").c_str());

    // Camera photographs are read in camera mode, with colour-based recognition.
    m_watch->cameraImageBefore = m_settings.intValue(kSettings, keys::kImageZidaCame);
    m_watch->colourBasedBefore = m_settings.intValue(kSettings, keys::kColorbaseRecog);
    const int camera = m_settings.intValue(kWatch, keys::kWatchCameraImage);
    m_settings.setIntValue(kSettings, keys::kImageZidaCame, camera);
    m_settings.setIntValue(kSettings, keys::kColorbaseRecog, camera == 1 ? 1 : 0);
    return kWatchDone;
}

void CMainFrame::showWatchStartNotice() {
    const std::string folder = m_settings.textValue(kWatch, keys::kFolderPath);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Watching goes on without the notices; the window says why.
        if (m_bars) m_bars->setMessage(QString::fromUtf8(kNoTray));
        watchLog(kNoTray);
        return;
    }
    auto tray = std::make_unique<QSystemTrayIcon>(mainWindow()->windowIcon());
    tray->setToolTip(QString::fromStdString("クラウドフォルダ [ " + folder + " ] 監視中..."));
    // The tray's menu: the window back at its size, or the end of watching.
    auto menu = std::make_unique<QMenu>();
    menu->addAction(AfxCreateCommandAction(menu.get(), kCmdRestoreWindow, QStringLiteral("元のサイズに戻す(&R)"), this));
    menu->addAction(AfxCreateCommandAction(menu.get(), kCmdCloudWatchEnd, QStringLiteral("クラウド監視終了(&O)"), this));
    const HWND frame = GetSafeHwnd();
    QMenu* trayMenu = menu.get();
    QObject::connect(trayMenu, &QMenu::aboutToShow, trayMenu, [trayMenu, frame] { updateMenuCommands(trayMenu, frame); });
    tray->setContextMenu(trayMenu);
    // A double click brings the window forward and runs the menu's first item.
    QObject::connect(tray.get(), &QSystemTrayIcon::activated, [frame](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick) return;
        auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame));
        if (self == nullptr) return;
        self->ActivateFrame();
        self->PostMessage(WM_COMMAND, kCmdRestoreWindow, 0);
    });
    auto animation = std::make_unique<TrayAnimation>(*tray);
    animation->setIcons(WatchAnimationIcons(tray->icon(), kTrayFrames));
    tray->show();
    tray->showMessage(QStringLiteral("Varnel - クラウドフォルダ監視"),
                      QString::fromStdString("クラウドの監視を開始しました。\nフォルダ : " + folder),
                      QSystemTrayIcon::Information, kBalloonMs);
    m_watch->tray = std::move(tray);
    m_watch->trayMenu = std::move(menu);
    m_watch->trayAnimation = std::move(animation);
    if (QWidget* window = widget()) m_watch->trayMinimiser = std::make_unique<TrayMinimiser>(*window);
}

void CMainFrame::stopFolderWatch() {
    if (!m_watch) return;
    if (QWidget* window = widget(); window != nullptr && window->isMinimized()) ShowWindow(SW_RESTORE);
    m_watch->watcher.Stop();
    m_watch->log.WriteLine("クラウド監視認識を終了しました。");
    m_watch->log.CloseLog();
    m_settings.setIntValue(kSettings, keys::kImageZidaCame, m_watch->cameraImageBefore);
    m_settings.setIntValue(kSettings, keys::kColorbaseRecog, m_watch->colourBasedBefore);
    m_watch.reset();
    SetBusyMode(kBusyIdle);
    if (QWidget* window = widget()) window->setAcceptDrops(true);
}

void CMainFrame::onWatchedFolderLost() {
    if (!m_watch) return;
    watchLog(kWatchError);
    m_settings.setIntValue(kWatch, keys::kWatchFolderProcess, kProcessThroughSave);
    stopFolderWatch();
    const CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr || !app->m_bAutomation)
        win::messageBoxUtf8(GetSafeHwnd(), "クラウド監視エラーです。設定を確認してください。",
                            LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
}

void CMainFrame::onWatchedFilesQueued() {
    if (!m_watch || m_watch->handling) return;
    if (m_busyMode != kBusyWatching) {
        // Another operation holds the pages: the queue waits for it.
        const HWND frame = GetSafeHwnd();
        QTimer::singleShot(kBusyRetryMs, [frame] {
            if (auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame))) self->onWatchedFilesQueued();
        });
        return;
    }
    CVnlOcrApp* app = GetVnlApp();
    // No optional message may hold up unattended work.
    const int messagesBefore = app != nullptr ? app->m_bShowMessage : 1;
    if (app != nullptr) app->m_bShowMessage = 0;
    ShowMessage(0);
    m_watch->handling = true;
    m_watch->stopRequested = false;
    if (m_watch->trayAnimation) m_watch->trayAnimation->animate(kTrayStepMs, kTrayNoTimeLimit);
    m_watch->watcher.Pause();
    const std::string folder = m_settings.textValue(kWatch, keys::kFolderPath);
    bool cancelled = false;
    for (QString next; m_watch && !(next = m_watch->watcher.GetChangedFile()).isEmpty();) {
        const std::string path = next.toStdString();
        const std::string name = QFileInfo(next).fileName().toStdString();
        const std::string where = "\nフォルダ : " + folder + "\nファイル : " + name;
        const int kind = GetFileKindByExtension(path.c_str());
        const bool pdf = kind == kInputPdf;
        if (!pdf && m_recognition && m_recognition->pages().FindPageByImageName(path) > 0) {
            watchLog("ファイルは既に登録されています。[ " + path + " ]");
            watchBalloon("ファイルは既に登録されています。" + where, true);
        } else if (!QFileInfo::exists(next)) {
            watchLog("ファイルが見つかりません。[ " + path + " ]");
            watchBalloon("ファイルが見つかりません。" + where, true);
        } else if (app != nullptr && app->CheckDiskSpace(kFileDiskMegabytes, false) == 0) {
            watchLog("ディスクスペースが不足しているため処理を続行できません。");
            watchBalloon("ディスクスペースが不足しているため処理を続行できません。", true);
        } else if (kind != kInputBmp && kind != kInputTiff && kind != kInputJpeg && kind != kInputPng && !pdf) {
            watchLog("未対応画像です。");
        } else {
            processWatchedFile(path);
        }
        PumpMessages();
        if (m_watch && m_watch->stopRequested) {
            while (!m_watch->watcher.GetChangedFile().isEmpty()) {
            }
            watchLog("クラウド監視処理がキャンセルされました。");
            cancelled = true;
            break;
        }
    }
    if (m_watch) {
        m_watch->handling = false;
        if (m_watch->trayAnimation) m_watch->trayAnimation->stop();
        if (m_watch->tray)
            m_watch->tray->setToolTip(QString::fromStdString("クラウドフォルダ [ " + folder + " ] 監視中..."));
        m_watch->watcher.Resume();
    }
    if (app != nullptr) app->m_bShowMessage = messagesBefore;
    ShowMessage(messagesBefore);
    if (cancelled) StartFolderWatch(kWatchStop, false, true);
}

bool CMainFrame::processWatchedFile(const std::string& path) {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr || !m_recognition) return false;
    const QFileInfo file(QString::fromStdString(path));
    const std::string name = file.fileName().toStdString();
    const std::string folder = file.absolutePath().toStdString();
    if (m_watch->tray) m_watch->tray->setToolTip(QString::fromStdString("新規画像 [ " + name + " ] 処理中..."));
    watchBalloon("新規画像処理中...\nフォルダ : " + folder + "\nファイル : " + name, false);
    watchLog("処理開始 [ " + path + " ]");
    const bool saved = loadRecogniseAndSave(path);
    watchLog("処理終了 [ " + path + " ]");
    return saved;
}

bool CMainFrame::loadRecogniseAndSave(const std::string& path) {
    CVnlOcrApp* app = GetVnlApp();
    document::CDrawListDlg& pages = m_recognition->pages();
    const int before = pages.entryCount();
    const int loaded = app->OpenFileByKind(path, false);
    std::vector<std::int16_t> ids;
    for (int i = before; i < pages.entryCount(); ++i) ids.push_back(static_cast<std::int16_t>(pages.entryAt(i).pageId));
    if (loaded == kInputStopped) {
        watchLog("画像の読み込みがキャンセルされました。");
        return false;
    }
    if (loaded != kInputDone || ids.empty()) {
        watchLog("画像の読み込みに失敗しました。");
        return false;
    }
    watchLog("画像を読み込みました。");

    // Recognition keeps its own busy mode meanwhile; watching resumes after it.
    SetBusyMode(kBusyIdle);
    const int recognised = m_recognition->RecognizePageList(ids, false);
    SetBusyMode(kBusyWatching);
    if (recognised != recognition::kRecognizeDone) {
        watchLog("認識処理に失敗しました。");
        return false;
    }
    watchLog("認識処理を行いました。");

    // Saved first into the work folder and copied into the result folder only
    // when complete, so that the cloud client never carries half a file.
    const int kind = m_settings.intValue(kWatch, keys::kSaveType);
    const std::string extension = document::GetOutputExtension(kind);
    // A cloud client's results always carry the image's name.
    const std::string stem = !m_watch->cloud && m_settings.intValue(kWatch, keys::kUseUserFileName) != 0
                                 ? m_settings.textValue(kWatch, keys::kUserFileName)
                                 : QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    const std::string work = uniquePath(m_workFolder + "/" + stem + extension);
    const std::string results = m_settings.textValue(kWatch, keys::kAutoSavePath);
    bool saved = !work.empty() && saveResultPages(ids, work, kind);
    if (saved) {
        const std::string target = uniquePath(results + "/" + stem + extension);
        saved = !target.empty() && QFile::copy(QString::fromStdString(work), QString::fromStdString(target));
        QFile::remove(QString::fromStdString(work));
    }
    watchLog(saved ? savedLine(kind) : "保存に失敗しました。");
    if (saved && m_settings.intValue(kWatch, keys::kDelAfterSave) != 0) {
        // The windows let the pages go before the store deletes them.
        m_recognition->ShowPage(0);
        m_recognition->pageCommands().DeletePages(ids);
        watchLog("画像リストから削除しました。");
    }
    return saved;
}

}  // namespace varnel
