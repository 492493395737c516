// The screen capture command: the main window steps aside, the user drags a
// rectangle over the desktop, and the area becomes a page in the picture
// window or goes to the clipboard, or is read at once and its text shown in
// a small result window, as the capture settings say.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/one_touch_transfer.h"  // for TransferQuickResult
#include "app/recognition_workspace.h"
#include "app/text_window.h"        // for EditorFontOf
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"       // for kCmdScreenCapture, kIdMainToolBar
#include "base/messages.h"          // for LoadMessageString, kStoreFullMessage
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "document/page_store.h"    // for kMaxPages
#include "msgbox.h"
#include "res/program_resources.h"  // for kIdsAppTitle
#include "ui/dialogs/quick_result_dialog.h"
#include "ui/screen_area.h"

namespace varnel {

namespace {

constexpr char kPrompt[] = "取り込みたい画面を前面にしてOKボタンを押してください\nその後、マウスで取り込む範囲を指定してください";
constexpr char kCaptionSuffix[] = " - 画面読込";
constexpr char kTooSmall[] = "取り込み範囲が小さすぎます";
constexpr char kTooSmallTopic[] = "::/エラーメッセージ/msg_18.htm";
constexpr char kCaptureName[] = "画面読込";
constexpr char kNotHere[] = "この位置では画面取り込みができません";
constexpr char kNoAsianRecognition[] =
    "中国ハングル文字認識では画面認識処理はできません。\n取り込んだ画像をウィンドウに表示しますか。";

// Outcomes left for the automation interface.
enum CaptureStatus : int { kCaptured = 3, kCaptureStopped = 99, kCaptureFailed = -9 };
// "DisplayCaptureMode": 0 the area becomes an image, 1 it is recognised at once.
constexpr int kCaptureAsImage = 0;
constexpr int kCaptureRecognised = 1;
// "DisplayCaptureTarget": 0 the picture window; the others go by the clipboard.
constexpr int kTargetPictureWindow = 0;
constexpr int kTargetWord = 2;
constexpr int kTargetExcel = 3;
// An image area smaller than this on either side is refused (pixels).
constexpr int kSmallestImageArea = 50;
// An area to read at once smaller than this on either side is refused (pixels).
constexpr int kSmallestRecognisedArea = 10;

// While a capture has the screen the main toolbar's buttons are greyed, so
// that no input, layout or recognition starts under it; once the main window
// is back they follow their commands again.
void greyMainToolBar(const CMainFrame& frame, bool grey) {
    const MainBars* bars = frame.GetBars();
    if (QToolBar* bar = bars != nullptr ? bars->toolBar(kIdMainToolBar) : nullptr) bar->setEnabled(!grey);
}

// The desktop as it is and the area the user drags on it; the outcome when
// there is none (no picture of the screen, or the drag was cancelled).
std::optional<CaptureStatus> ChooseScreenArea(QImage& desktop, QRect& area) {
    desktop = GrabDesktop();
    if (desktop.isNull()) return kCaptureFailed;
    ScreenAreaChooser chooser(desktop);
    area = chooser.Choose();
    if (area.isNull()) return kCaptureStopped;
    return std::nullopt;
}

}  // namespace

void CMainFrame::OnScreenCapture() {
    if (m_busyMode != kBusyIdle) return;
    m_nOperationStatus = 0;
    CVnlOcrApp* app = GetVnlApp();
    const std::string title = LoadMessageString(kIdsAppTitle);
    int mode = m_settings.intValue("Settings", keys::kDisplayCaptureMode);
    const int target = m_settings.intValue("Settings", keys::kDisplayCaptureTarget);
    // The Chinese and Hangul engines cannot read an area at once: it may be
    // taken as an image instead, from now on.
    if (mode == kCaptureRecognised && engineMode() != kJapaneseEngineMode) {
        if (win::messageBoxUtf8(GetSafeHwnd(), kNoAsianRecognition, title.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        mode = kCaptureAsImage;
        m_settings.setIntValue("Settings", keys::kDisplayCaptureMode, mode);
    }
    if (mode != kCaptureRecognised && target == kTargetPictureWindow && m_recognition && m_recognition->pages().entryCount() >= document::kMaxPages) {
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
    greyMainToolBar(*this, true);
    window->hide();
    const auto showAgain = [this, window, wasMaximized] {
        greyMainToolBar(*this, false);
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
    if (mode == kCaptureRecognised) {
        CaptureAndRecognize(target, showAgain);
        return;
    }
    QImage desktop;
    QRect area;
    const std::optional<CaptureStatus> stopped = ChooseScreenArea(desktop, area);
    showAgain();
    if (stopped) {
        m_nOperationStatus = *stopped;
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

void CMainFrame::CaptureAndRecognize(int target, const std::function<void()>& showAgain) {
    CVnlOcrApp* app = GetVnlApp();
    QMainWindow* window = mainWindow();
    // Areas are read one after the other until the user stops.
    for (;;) {
        QImage desktop;
        QRect area;
        if (const std::optional<CaptureStatus> stopped = ChooseScreenArea(desktop, area)) {
            showAgain();
            m_nOperationStatus = *stopped;
            return;
        }
        if (area.width() < kSmallestRecognisedArea || area.height() < kSmallestRecognisedArea) {
            // Said, and the capture starts again from its prompt.
            showAgain();
            if (app != nullptr) app->ShowMessageWithHelp(kTooSmall, kTooSmallTopic);
            PostMessage(WM_COMMAND, kCmdScreenCapture, 0);
            return;
        }
        std::u16string read;
        if (!m_recognition || m_recognition->RecognizeScreenArea(
                                  desktop.copy(area), window->logicalDpiX(),
                                  m_settings.intValue("Settings", keys::kDisplayCaptureAutoExp) != 0, read) != 0) {
            showAgain();
            m_nOperationStatus = kCaptureFailed;
            return;
        }
        m_nOperationStatus = kCaptured;
        const QString text = QString::fromStdU16String(read);
        const auto transfer = [this](int office, const QString& result) {
            TransferQuickResult(context(), result,
                                office == QuickResultDialog::kToExcel ? QuickResultTarget::kExcel : QuickResultTarget::kWord);
        };
        if (target != kTargetPictureWindow) {
            // The text goes to the clipboard, and to Word or Excel for
            // those targets, and the next area is captured.
            QApplication::clipboard()->setText(text);
            if (target == kTargetWord) transfer(QuickResultDialog::kToWord, text);
            if (target == kTargetExcel) transfer(QuickResultDialog::kToExcel, text);
            PostMessage(WM_COMMAND, kCmdScreenCapture, 0);
            return;
        }
        // The text editor's font of the language read: Japanese, or the
        // Western one for the other engines and languages.
        const bool western =
            engineMode() != kJapaneseEngineMode || (m_recognition && m_recognition->ScreenAreaLanguage() != 0);
        const text::DisplayFont editorFont = EditorFontOf(m_settings, western);
        QFont font(QString::fromStdString(editorFont.face));
        font.setWeight(static_cast<QFont::Weight>(std::clamp(editorFont.weight, 1, 1000)));
        font.setItalic(editorFont.italic);
        QuickResultDialog result(text, QPoint(area.center().x(), area.bottom() + 1), font, transfer);
        if (result.exec() != QDialog::Accepted) {
            showAgain();
            return;
        }
    }
}

}  // namespace varnel
