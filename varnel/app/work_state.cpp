#include "app/work_state.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QWidget>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/messages.h"              // for LoadMessageString
#include "document/page_store.h"
#include "document/stored_bytes.h"      // for ByteWriter, saveWholeFile
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "files.h"                      // for win::joinPath
#include "msgbox.h"                     // for win::messageBoxUtf8
#include "res/program_resources.h"      // for kIdsAppTitle

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kCannotCreate[] = "ファイルが作成できません。 ";
constexpr char kCannotWrite[] = "ファイルが書き込めません。";
// The head's bytes after its three values.
constexpr std::size_t kHeadPadding = 6;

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
    // The text over the picture is not kept: it is shown again by hand.
    out.i16(0);
    out.i32(frame.settings().intValue(kSettingsSection, "TextDispColor"));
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
    if ((app != nullptr && app->m_bAutomation) || frame.settings().intValue(kSettingsSection, "EnableRecoveryMode") == 0 ||
        frame.GetWorkFolder().empty())
        return 0;
    const int written = SaveWorkState(frame, win::joinPath(frame.GetWorkFolder(), kRecoveryFileName));
    frame.SaveSettings(nullptr, kSettingsAllGroups);
    return written;
}

}  // namespace varnel
