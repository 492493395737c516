// The screen capture command: the main window steps aside, the user drags a
// rectangle over the desktop, and the area becomes a page in the picture
// window or goes to the clipboard, as the capture settings say.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/messages.h"          // for LoadMessageString, kStoreFullMessage
#include "document/page_store.h"    // for kMaxPages
#include "msgbox.h"
#include "res/program_resources.h"  // for kIdsAppTitle
#include "ui/screen_area.h"

namespace varnel {

namespace {

constexpr char kPrompt[] = "取り込みたい画面を前面にしてOKボタンを押してください\nその後、マウスで取り込む範囲を指定してください";
constexpr char kCaptionSuffix[] = " - 画面読込";
constexpr char kTooSmall[] = "取り込み範囲が小さすぎます";
constexpr char kTooSmallTopic[] = "::/エラーメッセージ/msg_18.htm";
constexpr char kCaptureName[] = "画面読込";
constexpr char kNotHere[] = "この位置では画面取り込みができません";
constexpr char kRecognitionNotBuilt[] =
    "取り込んだ範囲をすぐに文字認識する設定は、このバージョンではまだ使えません。\n"
    "「画面読込」の設定を「画像として読込む」にしてください。";

// Outcomes left for the automation interface.
enum CaptureStatus : int { kCaptured = 3, kCaptureStopped = 99, kCaptureFailed = -9 };
// "DisplayCaptureMode": 0 the area becomes an image, 1 it is recognised at once.
constexpr int kCaptureAsImage = 0;
// "DisplayCaptureTarget": 0 the picture window; the others go by the clipboard.
constexpr int kTargetPictureWindow = 0;
// An image area smaller than this on either side is refused (pixels).
constexpr int kSmallestImageArea = 50;

}  // namespace

void CMainFrame::OnScreenCapture() {
    if (m_busyMode != kBusyIdle) return;
    m_nOperationStatus = 0;
    CVnlOcrApp* app = GetVnlApp();
    const std::string title = LoadMessageString(kIdsAppTitle);
    const int mode = m_settings.intValue("Settings", "DisplayCaptureMode");
    const int target = m_settings.intValue("Settings", "DisplayCaptureTarget");
    if (mode != kCaptureAsImage) {
        win::messageBoxUtf8(GetSafeHwnd(), kRecognitionNotBuilt, title.c_str(), MB_OK | MB_ICONINFORMATION);
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    if (target == kTargetPictureWindow && m_recognition && m_recognition->pages().entryCount() >= document::kMaxPages) {
        if (app != nullptr) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    if (!ScreenCaptureAvailable()) {
        win::messageBoxUtf8(GetSafeHwnd(), kNotHere, title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    QMainWindow* window = mainWindow();
    const bool wasMaximized = window->isMaximized();
    window->hide();
    const auto showAgain = [window, wasMaximized] {
        if (wasMaximized)
            window->showMaximized();
        else
            window->showNormal();
    };
    if (win::messageBoxUtf8(nullptr, kPrompt, (title + kCaptionSuffix).c_str(), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        showAgain();
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    const QImage desktop = GrabDesktop();
    if (desktop.isNull()) {
        showAgain();
        m_nOperationStatus = kCaptureFailed;
        return;
    }
    ScreenAreaChooser chooser(desktop);
    const QRect area = chooser.Choose();
    showAgain();
    if (area.isNull()) {
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    if (area.width() < kSmallestImageArea || area.height() < kSmallestImageArea) {
        if (app != nullptr) app->ShowMessageWithHelp(kTooSmall, kTooSmallTopic);
        m_nOperationStatus = kCaptureStopped;
        return;
    }
    const QImage captured = desktop.copy(area);
    if (target != kTargetPictureWindow) {
        // The office programs the other targets paste into have no
        // counterpart here: the area waits on the clipboard for any program.
        QApplication::clipboard()->setImage(captured);
        m_nOperationStatus = kCaptured;
        return;
    }
    // The area is read as an image file at the screen's resolution, named
    // as no page of the store is.
    std::string name = kCaptureName;
    if (!m_recognition || m_recognition->pages().MakeNewImageFileName(name) == 0) {
        m_nOperationStatus = kCaptureFailed;
        return;
    }
    const std::string file =
        (std::filesystem::path(m_workFolder) / std::filesystem::path(name).replace_extension(".bmp")).string();
    QImage page = captured;
    const int dotsPerMetre = qRound(window->logicalDpiX() / 0.0254);
    page.setDotsPerMeterX(dotsPerMetre);
    page.setDotsPerMeterY(dotsPerMetre);
    if (!page.save(QString::fromStdString(file), "BMP")) {
        m_nOperationStatus = kCaptureFailed;
        return;
    }
    ClearImportedPages();
    const ImageFileResult added = AddImageFile(file.c_str());
    std::error_code error;
    std::filesystem::remove(file, error);
    m_nOperationStatus = added == ImageFileResult::Added ? kCaptured : kCaptureFailed;
}

}  // namespace varnel
