// The open commands of the main window: image files chosen in the open
// dialog, every image of a folder, and the preparation settings that each
// page read from a file goes through. Every file goes through the
// application's open-by-kind, as dropped and forwarded files do.
#include <QDir>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/file_helpers.h"            // for GetFileKindByExtension
#include "base/folders.h"                 // for GetAppFolderPath, kFolderPicture
#include "base/messages.h"                // for kStoreFullMessage
#include "base/settings_keys.h"
#include "base/window_settings.h"         // for InvertedExtractionOf, PhotoExtractionOf
#include "document/page_store.h"          // for kMaxPages
#include "document/picture_host.h"        // for PreparationSettings
#include "ui/dialogs/image_open_dialog.h"
#include "folderbrowser.h"
#include "msgbox.h"                       // for IDOK

namespace varnel {

namespace {

constexpr char kOpenCaption[] = "画像ファイルを開く";
constexpr char kFolderTitle[] = "画像が入っているフォルダを指定して下さい。";
constexpr char kFolderEmpty[] = "指定されたフォルダから画像を読み込むことが出来ませんでした。";
constexpr char kFolderEmptyTopic[] = "::/エラーメッセージ/msg_09.htm";

// Outcomes of an open command, left for the automation interface.
enum OperationStatus : int { kStatusAdded = 3, kStatusStopped = 99, kStatusNothingAdded = -9 };

// Positions of "処理選択" that prepare pages, for scanned pages and for
// pages from files.
struct PreparationPositions {
    int rotation, straightening, noise;
};
constexpr PreparationPositions kScannedPositions{3, 5, 22};
constexpr PreparationPositions kFilePositions{6, 8, 23};
constexpr int kExtendedHandOverPosition = 28;
// Bit of "ImageDCScanClipProc": enhance the colours of camera pages.
constexpr int kCameraColourEnhancement = 0x01;

bool isImageKind(int kind) {
    return kind == kInputBmp || kind == kInputTiff || kind == kInputJpeg || kind == kInputPng || kind == kInputPcx;
}
bool isTakenKind(int kind) { return isImageKind(kind) || kind == kInputPdf; }

}  // namespace

std::string DefaultPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures.toStdString() : QDir::homePath().toStdString();
}

document::PreparationSettings CMainFrame::PreparationSettingsFor(int sourceKind) const {
    const bool file = sourceKind != document::kSourceScanner;
    const ReadingSource source = file ? ReadingSource::ImageFile : ReadingSource::Scanner;
    const PreparationPositions& at = file ? kFilePositions : kScannedPositions;
    const auto& options = m_settings.processOptions;
    document::PreparationSettings s;
    s.extractInverted = InvertedExtractionOf(m_settings, source);
    s.extractPhoto = PhotoExtractionOf(m_settings, source);
    s.blurCorrection = FileBlurCorrectionOf(m_settings) != 0;
    s.rotation = options[static_cast<std::size_t>(at.rotation)];
    s.straightening = options[static_cast<std::size_t>(at.straightening)];
    s.noiseRemoval = options[static_cast<std::size_t>(at.noise)];
    s.extendedHandOver = options[kExtendedHandOverPosition] == 1;
    s.enhanceScannedColour = m_settings.intValue("Settings", keys::kScannerSCColor) == 1;
    s.enhanceCameraColour =
        (m_settings.intValue("Settings", keys::kImageDCScanClipProc) & kCameraColourEnhancement) != 0;
    return s;
}

bool CMainFrame::roomForPages() const {
    if (!m_recognition || m_recognition->pages().entryCount() < document::kMaxPages) return true;
    if (CVnlOcrApp* app = GetVnlApp()) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
    return false;
}

std::string CMainFrame::PictureFolder() const {
    const std::string folder = GetAppFolderPath(kFolderPicture);
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : DefaultPicturesFolder();
}

void CMainFrame::OnOpenImageFile() {
    if (m_busyMode == kBusyIdle) OpenImageFiles();
}

void CMainFrame::OnOpenFolderImages() {
    if (m_busyMode == kBusyIdle && roomForPages()) OpenImageFolder();
}

int CMainFrame::OpenImageFiles() {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr || !roomForPages()) return 0;
    CFileOpenDlgEx dialog(kOpenCaption, PictureFolder(), m_nInputKind, false, !app->m_bAutomation, widget());
    dialog.m_bCameraProcessing = m_settings.intValue("Settings", keys::kImageZidaCame);
    const int dialogResult = dialog.DoModal();
    // The box is the "デジカメ補正処理" setting: it keeps its state whatever the answer.
    m_settings.setIntValue("Settings", keys::kImageZidaCame, dialog.m_bCameraProcessing);
    if (dialogResult != IDOK) {
        if (dialog.m_bFolderRequested) return OpenImageFolder();
        m_nOperationStatus = kStatusStopped;
        return 0;
    }
    m_nInputKind = dialog.GetSelectedInputKind();
    ClearImportedPages();
    const std::vector<std::string> files = dialog.GetPathNames();
    const bool several = dialog.m_bMultiSelection && files.size() >= 2;
    const int pagesBefore = m_recognition ? m_recognition->pages().entryCount() : 0;
    int result = kInputFailed;
    if (m_recognition && several) m_recognition->BeginSeveralFiles();
    for (const std::string& path : files) {
        // Other kinds are passed over and leave the last result as it was.
        if (!isTakenKind(GetFileKindByExtension(path.c_str()))) continue;
        result = app->OpenFileByKind(path, several);
        if (result == kInputStopped) break;
    }
    if (m_recognition) m_recognition->EndSeveralFiles();
    const int pagesAfter = m_recognition ? m_recognition->pages().entryCount() : 0;
    if (result == kInputFailed || pagesAfter == pagesBefore) {
        m_nOperationStatus = kStatusNothingAdded;
        return 0;
    }
    m_nOperationStatus = result == kInputStopped ? kStatusStopped : kStatusAdded;
    SetAppFolderPath(kFolderPicture, std::filesystem::path(files.back()).parent_path().string());
    return 1;
}

int CMainFrame::OpenImageFolder() {
    std::string start = PictureFolder();
    RemoveTrailingSeparator(start);
    std::string chosen(kMaxStoredPathBytes + 1, '\0');
    if (AfxBrowseForFolder(GetSafeHwnd(), kFolderTitle, nullptr, start.c_str(), chosen.data(), chosen.size()) !=
        kFolderChosen) {
        m_nOperationStatus = kStatusStopped;
        return 0;
    }
    chosen.resize(std::strlen(chosen.c_str()));
    const int result = AddImagesInFolder(chosen);
    if (result == kInputFailed) {
        m_nOperationStatus = kStatusNothingAdded;
        return 0;
    }
    m_nOperationStatus = result == kInputStopped ? kStatusStopped : kStatusAdded;
    SetAppFolderPath(kFolderPicture, chosen);
    return 1;
}

int CMainFrame::AddImagesInFolder(const std::string& folder) {
    CVnlOcrApp* app = GetVnlApp();
    if (app == nullptr) return kInputFailed;
    const int pagesBefore = m_recognition ? m_recognition->pages().entryCount() : 0;
    ClearImportedPages();
    // The folder's files in the file system's order; subfolders are not entered.
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && isTakenKind(GetFileKindByExtension(it->path().c_str())))
            files.push_back(it->path().string());
    }
    int result = kInputFailed;
    if (m_recognition && files.size() >= 2) m_recognition->BeginSeveralFiles();
    for (const std::string& path : files) {
        result = app->OpenFileByKind(path, files.size() >= 2);
        if (result == kInputStopped) break;
    }
    // The user who ignored the pages there are, or cancelled, is told nothing more.
    const bool answered = m_recognition && m_recognition->EndSeveralFiles();
    const int pagesAfter = m_recognition ? m_recognition->pages().entryCount() : 0;
    if (pagesAfter == pagesBefore) {
        if (answered) return kInputStopped;
        app->ShowMessageWithHelp(kFolderEmpty, kFolderEmptyTopic);
        return kInputFailed;
    }
    return result;
}

}  // namespace varnel
