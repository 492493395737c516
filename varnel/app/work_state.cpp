#include "app/work_state.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QWidget>
#include <filesystem>
#include <span>

#include "app/main_frame.h"
#include "app/picture_window.h"         // for ShowPageInPictureWindow
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"           // for StartSyncDisplay, BeginTextOnPicture
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/messages.h"              // for LoadMessageString
#include "base/settings_keys.h"
#include "document/page_store.h"
#include "document/stored_bytes.h"      // for ByteWriter, saveWholeFile
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "files.h"                      // for win::joinPath
#include "msgbox.h"                     // for win::messageBoxUtf8
#include "res/program_resources.h"      // for kIdsAppTitle
#include "ui/page_list.h"               // for CWListCtrl::DeletePreviewFiles
#include "ui/picture/picture_frame.h"   // for the picture view's reduction
#include "ui/picture/picture_view.h"
#include "ui/progress_boxes.h"          // for CWaitMessage

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kCannotCreate[] = "ファイルが作成できません。 ";
constexpr char kCannotWrite[] = "ファイルが書き込めません。";
// The head's bytes after its three values.
constexpr std::size_t kHeadPadding = 6;

constexpr char kRestoringText[] = "前回の作業状態を復元しています。";
constexpr char kRestoreFailed[] = "前回の作業状態の一部を復元できませんでした。";
constexpr char kRecoveryQuestion[] =
    "プログラムの異常終了などが原因で、前回作業時のデータが残されています。\n可能な限り復元を試みますか？";
// A shorter work folder is a bare root ("/", "C:\\"), never emptied.
constexpr std::size_t kShortestWorkFolder = 4;
// The page and layout files by folder of the work folder and file ending;
// an empty ending takes every file of the folder.
struct WorkFiles {
    const char* folder;
    const char* ending;
};
constexpr WorkFiles kWorkFiles[] = {
    {"", ".drw"}, {"", ".bmp"}, {"", ".tif"}, {"FLD", ".fld"}, {"FLD", ".rcg"}, {"FLD", ".img"},
    {"TEXT", ""}, {"FLT", ".flt"}, {"FLA", ".fla"}, {"PDFWORK", ""},
};
// The recognition language as the settings store it: 2001-2003 are the
// three Asian languages in the order of their commands.
constexpr char kRecognitionSection[] = "認識条件";
constexpr int kAsianLanguageBase = 2000;
constexpr int kStoredAsianFirst = kAsianLanguageBase + 1;
constexpr int kStoredAsianLast = kAsianLanguageBase + 3;
// The synchronised display values that tile the windows.
constexpr int kSyncSideBySide = 1;
constexpr int kSyncOneAboveOther = 2;

// A child window's place in the multiple-document area's coordinates and
// whether it shows; zeros without the window.
void writeWindow(document::ByteWriter& out, CMDIChildWnd* child) {
    const QWidget* window = child != nullptr ? child->childWindow() : nullptr;
    const auto* sub = window != nullptr ? qobject_cast<const QMdiSubWindow*>(window->parentWidget()) : nullptr;
    const QRect r = sub != nullptr ? sub->normalGeometry() : QRect();
    for (const int edge : {r.left(), r.top(), r.isNull() ? 0 : r.right() + 1, r.isNull() ? 0 : r.bottom() + 1})
        out.i32(sub != nullptr ? edge : 0);
    out.i32(child != nullptr && child->IsWindowVisible() ? 1 : 0);
}

// Reads one window's place and visibility and applies it to child when
// there is one; a zero rectangle leaves the place to the tiling.
void readWindow(document::ByteReader& in, CMDIChildWnd* child) {
    const int left = in.i32(), top = in.i32(), right = in.i32(), bottom = in.i32();
    const bool visible = in.i32() != 0;
    if (child == nullptr || in.failed()) return;
    QWidget* window = child->childWindow();
    auto* sub = window != nullptr ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (sub != nullptr && right > left && bottom > top) sub->setGeometry(left, top, right - left, bottom - top);
    child->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void removeMatching(const std::string& folder, const char* ending) {
    std::error_code error;
    const std::string_view end(ending);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            std::filesystem::remove(entry.path(), error);
    }
}

// The profile still holds the language of the run that ended: the checkpoint
// saved every setting. Reading the settings at start-up never takes an Asian
// language back (the mode starts only by choice), so a restore chooses it
// again, which starts the Asian mode as the language command does.
void restoreAsianMode(CMainFrame& frame) {
    const CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    const int stored = static_cast<int>(app->GetProfileInt(kRecognitionSection, keys::kLanguage, 0));
    if (stored < kStoredAsianFirst || stored > kStoredAsianLast) return;
    frame.SendMessage(WM_COMMAND, static_cast<WPARAM>(kCmdLangChineseSimplified + stored - kStoredAsianFirst), 0);
}

std::string recoveryPath(const CMainFrame& frame) {
    return frame.GetWorkFolder().empty() ? std::string() : win::joinPath(frame.GetWorkFolder(), kRecoveryFileName);
}

}  // namespace

int SaveWorkState(CMainFrame& frame, const std::string& path) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    const CVnlOcrApp* app = GetVnlApp();
    document::Bytes bytes;
    document::ByteWriter out(bytes);
    // The head: the text pages as the text window shows them.
    CMDIChildWnd* text = frame.GetChildFrame(ChildKind::Text);
    if (text != nullptr && workspace != nullptr) {
        out.i16(workspace->textPages().GetTextPageCount());
        out.i16(workspace->textPages().GetCurrentTextPage());
        out.i16(workspace->textDocument().IsModified() ? 1 : 0);
    } else {
        out.zeros(3 * sizeof(std::int16_t));
    }
    out.zeros(kHeadPadding);
    if (workspace != nullptr) {
        workspace->pages().WriteTo(bytes);
    } else {
        out.i16(0);
        out.i16(0);
    }
    out.i16(app != nullptr ? app->m_nSyncDisplay : 0);
    out.i16(app != nullptr && app->m_bTextOverlay != 0 ? 1 : 0);
    out.i32(frame.settings().intValue(kSettingsSection, keys::kTextDispColor));
    writeWindow(out, text);
    writeWindow(out, frame.GetChildFrame(ChildKind::Picture));
    out.i16(static_cast<std::int16_t>(app != nullptr ? app->GetPictureZoomDivisor() : 1));

    switch (document::saveWholeFile(path, bytes)) {
    case document::FileResult::kOk: return 1;
    case document::FileResult::kCannotOpen:
        win::messageBoxUtf8(frame.GetSafeHwnd(), (kCannotCreate + path).c_str(),
                            LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
        return 0;
    default:
        win::messageBoxUtf8(frame.GetSafeHwnd(), kCannotWrite, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONERROR);
        return 0;
    }
}

int SaveRecoveryBackup(CMainFrame& frame) {
    const CVnlOcrApp* app = GetVnlApp();
    if ((app != nullptr && app->m_bAutomation) ||
        frame.settings().intValue(kSettingsSection, keys::kEnableRecoveryMode) == 0 || frame.GetWorkFolder().empty())
        return 0;
    const int written = SaveWorkState(frame, win::joinPath(frame.GetWorkFolder(), kRecoveryFileName));
    frame.SaveSettings(nullptr, kSettingsAllGroups);
    return written;
}

void KeepRecoveryCheckpoint(CMainFrame& frame) {
    if (const CVnlOcrApp* app = GetVnlApp(); app != nullptr && app->m_bCheckpointsOn) SaveRecoveryBackup(frame);
}

}  // namespace varnel

namespace varnel {

int RestoreWorkState(CMainFrame& frame, const std::string& path) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (workspace == nullptr) return 0;
    CWaitMessage wait(kRestoringText, nullptr, false, 0, &frame);
    document::Bytes bytes;
    if (document::readWholeFile(path, bytes) != document::FileResult::kOk) return 0;
    document::ByteReader head(bytes);
    const std::int16_t textPageCount = head.i16();
    const std::int16_t currentTextPage = head.i16();
    const bool modified = head.i16() != 0;
    std::uint8_t padding[kHeadPadding];
    head.bytes(padding, sizeof padding);
    if (head.failed()) return 0;
    // The Asian mode first: starting it clears the areas of the pages there
    // are, and the store is still empty.
    restoreAsianMode(frame);
    std::size_t consumed = 0;
    document::CDrawListDlg& pages = workspace->pages();
    if (pages.ReadFrom(std::span<const std::uint8_t>(bytes).subspan(head.position()), consumed) !=
        document::RecoveryResult::kOk)
        return 0;
    frame.PumpMessages();
    pages.RebuildPageList();

    // The text pages first: showing the current page opens its text.
    if (textPageCount > 0) workspace->textPages().SetTextPageCount(textPageCount);
    const int currentPage = pages.GetCurrentPageId();
    if (currentPage > 0) {
        if (!ShowPageInPictureWindow(frame, currentPage)) return 0;
    } else if (textPageCount > 0) {
        workspace->textDocument().OpenRestoredTextPages(textPageCount, currentTextPage);
    }
    if (textPageCount > 0) workspace->textDocument().SetModifiedFlag(modified);

    document::ByteReader tail(bytes, head.position() + consumed);
    const std::int16_t syncDisplay = tail.i16();
    const bool textOverlay = tail.i16() == 1;
    const std::int32_t textColor = tail.i32();
    if (!tail.failed()) frame.settings().setIntValue(kSettingsSection, keys::kTextDispColor, textColor);
    readWindow(tail, frame.GetChildFrame(ChildKind::Text));
    readWindow(tail, frame.GetChildFrame(ChildKind::Picture));
    const std::int16_t reduction = tail.i16();
    if (tail.failed()) return 0;
    if (auto* picture = dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
        picture != nullptr && picture->view() != nullptr)
        picture->view()->SetZoomAndScroll(reduction, 0, 0);
    if (currentPage > 0 && (syncDisplay == kSyncSideBySide || syncDisplay == kSyncOneAboveOther))
        StartSyncDisplay(frame, syncDisplay);
    if (currentPage > 0 && textOverlay) BeginTextOnPicture(frame);
    return 1;
}

int CheckRecovery(CMainFrame& frame) {
    const std::string path = recoveryPath(frame);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return 0;
    if (win::messageBoxUtf8(frame.GetSafeHwnd(), kRecoveryQuestion, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        // A damaged checkpoint keeps what could be restored and its files:
        // the user is told, and the next start offers it again.
        if (RestoreWorkState(frame, path) == 0)
            win::messageBoxUtf8(frame.GetSafeHwnd(), kRestoreFailed, LoadMessageString(kIdsAppTitle).c_str(),
                                MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    // The pages the checkpoint names go with their files.
    if (recognition::RecognitionWorkspace* workspace = frame.GetRecognition()) {
        document::Bytes bytes;
        std::size_t consumed = 0;
        constexpr std::size_t kHeadBytes = 3 * sizeof(std::int16_t) + kHeadPadding;
        if (document::readWholeFile(path, bytes) == document::FileResult::kOk && bytes.size() > kHeadBytes)
            workspace->pages().ReadFrom(std::span<const std::uint8_t>(bytes).subspan(kHeadBytes), consumed);
    }
    CleanUpWorkFolder(frame);
    DeleteRecoveryBackup(frame);
    return 1;
}

int DeleteRecoveryBackup(const CMainFrame& frame) {
    const std::string path = recoveryPath(frame);
    std::error_code error;
    return !path.empty() && std::filesystem::remove(path, error) ? 1 : 0;
}

void CleanUpWorkFolder(CMainFrame& frame) {
    std::string folder = frame.GetWorkFolder();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.size() < kShortestWorkFolder) return;
    if (recognition::RecognitionWorkspace* workspace = frame.GetRecognition()) {
        workspace->pages().DeleteAllPageImages();
        workspace->pageList().DeletePreviewFiles();
        // The store forgets the pages whose files went.
        std::size_t consumed = 0;
        const std::uint8_t empty[2 * sizeof(std::int16_t)] = {};
        workspace->pages().ReadFrom(empty, consumed);
        workspace->pages().RebuildPageList();
    }
    for (const WorkFiles& files : kWorkFiles)
        removeMatching(files.folder[0] == '\0' ? folder : win::joinPath(folder, files.folder), files.ending);
    std::error_code error;
    std::filesystem::remove(win::joinPath(folder, "Search.url"), error);
    const std::string& workBuffer = frame.settings().workBufFile;
    if (!workBuffer.empty()) std::filesystem::remove(win::joinPath(folder, workBuffer), error);
}

}  // namespace varnel
