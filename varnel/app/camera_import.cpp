// The camera command: the photographs of a camera medium (a mounted
// removable volume with a "DCIM" folder) are picked in the camera import
// dialog and added as pages, then taken as far as the dialog's follow-up
// choice says (layout, recognition, or recognition and saving).
#include <QInputDialog>
#include <QMainWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/sound_event.h"  // for kSoundAutoProcessEnd
#include "app/vnl_ocr_app.h"
#include "base/folders.h"  // for GetMakerAppDataFolder
#include "base/messages.h"  // for kStoreFullMessage
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "document/page_store.h"  // for kMaxPages
#include "input/camera_media.h"
#include "msgbox.h"
#include "recognition/page_recognition.h"  // for kRecognizeDone
#include "ui/dialogs/camera_import_dialog.h"

namespace varnel {

namespace {

constexpr char kCaption[] = "デジカメ読込";
constexpr char kNoMedium[] =
    "デジタルカメラまたはDCF規格に準ずるリムーバブルメディアが挿入されているカードリーダーをUSBケーブルでパソコンと"
    "接続してから”デジカメから読み込む”を再度、選択してください。";
constexpr char kNoMediumOneTouch[] =
    "デジタルカメラまたはメディアが挿入されているカードリーダーをUSBケーブルでパソコンと接続されていない為、\n"
    "ワンタッチ転送が行えませんでした。";
constexpr char kOneTouchCaption[] = "ワンタッチ転送";
constexpr char kMediumFound[] = "DCF規格に準ずるリムーバブルメディアが見つかりました。\nここからファイルを取り込みますか？";
constexpr char kChooseMedium[] = "読み込むメディアを選択してください。";
constexpr char kNotCameraMedium[] = "DCF規格外の為、デジカメ読み込みができません。Varnelを終了しますか？";

// The follow-up steps of "AutoPattern".
enum CameraFinish : int { kImagesOnly = 0, kUpToLayout = 1, kUpToRecognition = 2, kUpToSaving = 3 };

}  // namespace

void CMainFrame::OnCameraImport() {
    if (m_busyMode != kBusyIdle) return;
    ImportFromCamera(false);
}

// Returns 1 when the dialog imported something, and 0 when the store is full, no medium is found,
// the user declines or nothing is imported. With oneTouch set, the caller gets the pages without
// any follow-up step and the stored follow-up choice stays as it was.
int CMainFrame::ImportFromCamera(bool oneTouch) {
    CVnlOcrApp* app = GetVnlApp();
    // A missing workspace and a store already at kMaxPages end the same way, before any volume is
    // searched.
    if (!m_recognition || m_recognition->pages().entryCount() >= document::kMaxPages) {
        if (app != nullptr) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
        return 0;
    }
    std::vector<std::string> media = input::CameraRoots(input::RemovableVolumes());
    if (media.empty()) {
        win::messageBoxUtf8(GetSafeHwnd(), oneTouch ? kNoMediumOneTouch : kNoMedium, oneTouch ? kOneTouchCaption : kCaption,
                            MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (win::messageBoxUtf8(GetSafeHwnd(), kMediumFound, kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
    std::string medium = media.front();
    // A single medium is taken without asking. With two or more, the list starts at the first and
    // accepts no typed text, so the name is one of the roots found.
    if (media.size() > 1) {
        QStringList names;
        for (const std::string& root : media) names << QString::fromStdString(root);
        bool chosen = false;
        const QString name = QInputDialog::getItem(mainWindow(), QString::fromUtf8(kCaption),
                                                   QString::fromUtf8(kChooseMedium), names, 0, false, &chosen);
        if (!chosen) return 0;
        medium = name.toStdString();
    }
    return runCameraImport(medium, oneTouch);
}

// Takes a root already known to the caller, so the volume search and the two questions about the
// medium are skipped; the root must still pass the CameraRoots test.
int CMainFrame::ImportCameraMedium(const std::string& root) {
    ActivateFrame();
    if (input::CameraRoots({root}).empty()) {
        // The close is posted, not sent, so this function returns before the window handles it.
        if (win::messageBoxUtf8(GetSafeHwnd(), kNotCameraMedium, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
            PostMessage(WM_CLOSE);
        return 0;
    }
    return runCameraImport(root, false);
}

int CMainFrame::runCameraImport(const std::string& medium, bool oneTouch) {
    CVnlOcrApp* app = GetVnlApp();
    CameraImportHost host;
    // An empty maker folder gives an empty string; joining it would yield the relative path
    // "DCFdetect/tmp", which depends on the current directory.
    host.thumbnailFolder = [] {
        const std::string maker = GetMakerAppDataFolder();
        return maker.empty() ? std::string() : (std::filesystem::path(maker) / "DCFdetect" / "tmp").string();
    };
    host.addImage = [this](const std::string& path) {
        // A duplicate or unreadable photograph is only passed over, while a cancel or a full store
        // answers kStop, since later photographs would fare no better.
        switch (AddImageFile(path.c_str())) {
        case ImageFileResult::Added: return CameraCopyAnswer::kAdded;
        case ImageFileResult::RegisteredAlready:
        case ImageFileResult::Unreadable: return CameraCopyAnswer::kNotAdded;
        case ImageFileResult::Cancelled:
        case ImageFileResult::StoreFull: return CameraCopyAnswer::kStop;
        }
        return CameraCopyAnswer::kNotAdded;
    };
    host.tellWithHelp = [app](const char* text, const char* topic) {
        if (app != nullptr) app->ShowMessageWithHelp(text, topic);
    };
    ClearImportedPages();
    CDlgDCFFileImport dialog(mainWindow(), medium, host, m_settings.intValue("AutoProc", keys::kAutoPattern), oneTouch);
    dialog.exec();
    // Stored even when nothing was imported, and before ProcessImportedImages, which reads the
    // follow-up step from the settings and not from the dialog.
    if (!oneTouch) m_settings.setIntValue("AutoProc", keys::kAutoPattern, dialog.finish());
    if (!dialog.imported()) return 0;
    if (!oneTouch) ProcessImportedImages();
    return 1;
}

void CMainFrame::ProcessImportedImages() {
    if (!m_recognition) return;
    m_nAutoState = kAutoRunning;
    SetBusyMode(kBusyAutomatic);
    // Pumping lets a waiting stop request change m_nAutoState before it is tested. Other commands
    // can arrive here too; the busy mode set above makes OnCameraImport return at once.
    const auto stopped = [this] {
        PumpMessages();
        return m_nAutoState == kAutoStopRequested;
    };
    // Stays 1 unless a step fails, so a run with AutoPattern 0 counts as successful and plays the
    // end sound.
    int last = 1;
    switch (m_settings.intValue("AutoProc", keys::kAutoPattern)) {
    case kUpToLayout:
        if (!stopped()) last = m_recognition->OnAnalyzeAll() ? 1 : 0;
        break;
    case kUpToRecognition:
    case kUpToSaving:
        if (stopped()) break;
        last = m_recognition->OnRecognizeAll() == recognition::kRecognizeDone ? 1 : 0;
        // stopped() comes last, so messages are pumped only if saving would follow. With
        // AutoPattern 3 in another engine mode, the run ends after recognition and last stays 1.
        if (last == 1 && m_settings.intValue("AutoProc", keys::kAutoPattern) == kUpToSaving &&
            engineMode() == kJapaneseEngineMode && !stopped())
            last = saveAutomaticResult();
        break;
    default: break;
    }
    // A stop before a step leaves last at 1, so the state is tested as well.
    if (last == 1 && m_nAutoState != kAutoStopRequested)
        if (CVnlOcrApp* app = GetVnlApp()) app->m_soundEvent.PlayEvent(m_settings, kSoundAutoProcessEnd, false);
    // Overwrites a stop request, so it must follow the test for the sound.
    m_nAutoState = kAutoFinished;
    SetBusyMode(kBusyIdle);
}

}  // namespace varnel
