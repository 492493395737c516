// The OCR work file commands of the main window: the pages with their
// images, areas and text saved into a work file, and work files read back
// (by the open command, and for every work file the application opens by
// kind: dropped, on the command line, from a later start, recently used).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"                // for ArrangeWindowsForPage
#include "app/vnl_ocr_app.h"
#include "app/work_state.h"                  // for SaveRecoveryBackup
#include "base/messages.h"                   // for LoadMessageString, kStoreFullMessage
#include "document/page_store.h"             // for kMaxPages
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "document/work_file.h"
#include "msgbox.h"                          // for win::messageBoxUtf8
#include "res/program_resources.h"           // for kIdsAppTitle
#include "ui/dialogs/confirm_dialogs.h"      // for CJudge2Dlg
#include "ui/dialogs/work_file_save_dialog.h"
#include "ui/page_list.h"                     // for CWListCtrl::DeletePageItem
#include "ui/progress_boxes.h"               // for CProgShow

namespace varnel {

namespace {

constexpr char kSavingText[] = "OCR作業ファイル保存中...";
constexpr char kReadingText[] = "OCR作業ファイル読み込み中...";
constexpr char kCannotWrite[] = "ファイルが書き込めません。\n";
constexpr char kNothingToSave[] = "保存可能なページがありません。保存出来ませんでした。";
constexpr char kNotWorkFile[] = "OCR作業ファイルフォーマットのファイルではありません。";
constexpr char kWrongVersion[] =
    "OCR作業ファイルフォーマットのバージョンが違います。\nこのバージョンには対応していません。";
constexpr char kAllRegistered[] =
    "既に全てのページと同名の画像が登録されているため\nOCR作業ファイル : %s\nを読み込むことが出来ませんでした。";
constexpr char kReadFailed[] = "OCR作業ファイル : %s\nの読み込みに失敗しました。";
// The two marks are replaced literally by DuplicateQuestion::answer, not by a formatting function,
// so a changed text must keep them exactly as they are.
constexpr char kDuplicatePage[] =
    "%1!s! と同名のデータが既に登録されています。\n読み込みOCRデータ %2!d! ページ目は登録できません。";
// Room the work folder needs before each page is read back (MB).
constexpr unsigned kReadSpaceMegabytes = 50;
// The progress bar steps twice per page.
constexpr int kStepsPerPage = 2;

// The range and the colour reduction of the last save, for the next one in
// this run (never stored in the settings).
int rememberedRange = document::kScopeAllPages;
int rememberedReduceColour = 0;

// Messages are held back only in automation mode; with no application object they are shown.
bool messagesShown() {
    const CVnlOcrApp* app = GetVnlApp();
    return app == nullptr || app->m_bAutomation == 0;
}

// Replaces the first "%s" only, and the format must contain one: otherwise find returns npos and
// replace throws. The path goes in as plain text, so percent signs in it do no harm.
std::string withPath(const char* format, const std::string& path) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    return text;
}

// Shows its box in automation mode too; a caller that must stay silent there asks messagesShown
// first.
int tell(const CMainFrame& frame, const std::string& text, UINT icon) {
    return win::messageBoxUtf8(frame.GetSafeHwnd(), text.c_str(), LoadMessageString(kIdsAppTitle).c_str(), MB_OK | icon);
}

// The progress box of a work file, or none.
class WorkFileProgress {
public:
    // A box that cannot be created is treated as one not wanted: the work goes on without it.
    WorkFileProgress(CMainFrame& frame, bool shown, const char* text, const std::string& path, int pages) {
        if (!shown) return;
        box_ = std::make_unique<CProgShow>(&frame);
        if (!box_->Create(0, &frame)) {
            box_.reset();
            return;
        }
        box_->SetWindowText(path.c_str());
        box_->SetPathText(text);
        // Three pages give a range of 0 to 6, as each page is worth two steps.
        box_->m_progress.SetRange32(0, pages * kStepsPerPage);
        box_->m_progress.SetStep(1);
        box_->CenterOnWindow(&frame);
        box_->ShowWindow(SW_SHOW);
    }
    // The window is destroyed before box_ deletes its object; the handle is tested because the
    // window may not exist any more.
    ~WorkFileProgress() {
        if (box_ && box_->GetSafeHwnd() != nullptr) box_->DestroyWindow();
    }
    // Steps the bar; false once Cancel was pressed.
    bool step() {
        // With no box there is no Cancel button, so the work is never stopped from here.
        if (!box_) return true;
        box_->m_progress.StepIt();
        return box_->IsCancelled() == 0;
    }

private:
    std::unique_ptr<CProgShow> box_;
};

// What asks about pages whose image name is registered already.
struct DuplicateQuestion {
    // Cleared once the user chose to ignore all duplicates. ReadWorkFile makes a new object for
    // each file, so the next file asks again.
    bool ask = true;
    // IDOK to skip the page, IDCANCEL to end the reading.
    int answer(CMainFrame& frame, const std::string& stem, int page) {
        // When no one is asked, the page is skipped and the reading goes on.
        if (!ask || !messagesShown()) return IDOK;
        std::string text = kDuplicatePage;
        text.replace(text.find("%1!s!"), 5, stem);
        text.replace(text.find("%2!d!"), 5, std::to_string(page));
        CJudge2Dlg dialog(&frame);
        dialog.m_strMessage = text;
        const INT_PTR chosen = dialog.DoModal();
        if (chosen == CJudge2Dlg::kIgnoreAll) ask = false;
        // Every answer but Cancel, the one to ignore all included, skips this page.
        return chosen == IDCANCEL ? IDCANCEL : IDOK;
    }
};

}  // namespace

// Indexes the file, restores its pages one by one, takes them back if the reading failed, and
// reports. A stopped reading keeps the pages it has already added; only a failed one removes them.
// The recovery backup is saved before the first change and again at the end.
int CMainFrame::ReadWorkFile(const std::string& path, bool showProgress) {
    if (!m_recognition) return kWorkFileFailed;
    document::CDrawListDlg& pages = m_recognition->pages();
    document::CTextPage& texts = m_recognition->textPages();
    SaveRecoveryBackup(*this);
    int result = kWorkFileRead;
    // The file stays open after indexing because each page is read from it later; the pointer
    // closes it on every way out and skips fclose when the opening failed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    document::WorkFileIndex index;
    const document::WorkFileError error =
        file ? document::IndexWorkFile(file.get(), index) : document::WorkFileError::kCannotOpen;
    switch (error) {
    case document::WorkFileError::kNone: break;
    case document::WorkFileError::kNotWorkFile:
        if (messagesShown()) tell(*this, kNotWorkFile, 0);
        result = kWorkFileFailed;
        break;
    case document::WorkFileError::kWrongVersion:
        if (messagesShown()) tell(*this, kWrongVersion, 0);
        result = kWorkFileFailed;
        break;
    case document::WorkFileError::kCannotOpen:
        // The system's reason is said even when other messages are not.
        tell(*this, path + "\n" + std::strerror(errno), MB_ICONERROR);
        result = kWorkFileFailed;
        break;
    // Nothing is said here: the general failure message near the end reports a damaged file.
    case document::WorkFileError::kDamaged: result = kWorkFileFailed; break;
    }

    std::vector<int> added;
    if (result == kWorkFileRead) {
        // The mode found here is put back after the loop, rather than idle, so a caller's own busy
        // mode survives. Inside the loop use break, not return, or the window would stay busy.
        const int busyBefore = m_busyMode;
        SetBusyMode(kBusyLongOperation);
        WorkFileProgress progress(*this, showProgress, kReadingText, path, static_cast<int>(index.pages.size()));
        DuplicateQuestion duplicates;
        CVnlOcrApp* app = GetVnlApp();
        for (std::size_t j = 0; j < index.pages.size() && result == kWorkFileRead; ++j) {
            const document::WorkFilePage& page = index.pages[j];
            // Asked again before each page, since every restored page takes room. Pages read so
            // far stay when the space runs out.
            if (app != nullptr && app->CheckDiskSpace(kReadSpaceMegabytes, true) == 0) {
                result = kWorkFileStopped;
                break;
            }
            // Returns 0 when no page has this image name. A skipped page still takes its two
            // steps, so the bar reaches its end.
            if (pages.FindPageByImageName(page.stem) != 0) {
                if (duplicates.answer(*this, page.stem, static_cast<int>(j) + 1) == IDCANCEL) result = kWorkFileStopped;
                progress.step();
                progress.step();
                continue;
            }
            // The page shown keeps its areas before the new page becomes current.
            if (GetChildFrame(ChildKind::Picture) != nullptr) m_recognition->StoreCurrentPage();
            const int id = document::RestoreWorkFilePage(file.get(), page, pages, texts);
            // A negative id means the page store is full, which stops the reading and keeps
            // earlier pages; 0 means the page could not be restored, which fails the whole file.
            if (id < 0) {
                if (app != nullptr && messagesShown()) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
                result = kWorkFileStopped;
                break;
            }
            if (id == 0) {
                result = kWorkFileFailed;
                break;
            }
            // Noted at once, because the removal after a failure works from this list.
            added.push_back(id);
            m_recognition->PageRegistered(id);
            // In automation mode the pages are registered without being selected or shown.
            if (messagesShown()) {
                SelectPage(id);
                ArrangeWindowsForPage(*this, id);
            }
            progress.step();
            // Cancel is looked at only once the page is complete, so no half-restored page is left
            // and the page just read is kept.
            if (!progress.step()) result = kWorkFileStopped;
        }
        SetBusyMode(busyBefore);
    }
    if (result == kWorkFileFailed && !added.empty()) {
        // A work file that cannot be read whole leaves nothing of itself.
        document::RemoveRestoredPages(added, pages, texts);
        // The page list window needs its items removed one by one, so this must run before added
        // is cleared.
        for (const int id : added) m_recognition->pageList().DeletePageItem(id);
        added.clear();
        pages.RebuildPageList();
    }
    // Pages were there but all were skipped as duplicates. A file with no pages at all still
    // counts as read.
    if (result == kWorkFileRead && added.empty() && !index.pages.empty()) result = kWorkFileNothingAdded;
    if (result == kWorkFileRead) {
        if (CVnlOcrApp* app = GetVnlApp()) app->AddToRecentFileList(path.c_str());
    } else if (result == kWorkFileNothingAdded) {
        if (messagesShown()) tell(*this, withPath(kAllRegistered, path), MB_ICONEXCLAMATION);
    } else if (result == kWorkFileFailed) {
        // With a full store the failure is turned into a stop without a message, which also ends
        // the caller's loop over further files.
        if (pages.entryCount() >= document::kMaxPages) result = kWorkFileStopped;
        else if (messagesShown()) tell(*this, withPath(kReadFailed, path), MB_ICONERROR);
    }
    // After a failure added is empty, so only pages that stayed are counted.
    m_importedPages += static_cast<int>(added.size());
    SaveRecoveryBackup(*this);
    return result;
}

// Stores what is on screen, lets the user choose pages and file, then writes. Cancelling the
// dialog writes no file and leaves the remembered range and colour choice as they were.
void CMainFrame::OnWorkFileSave() {
    if (m_busyMode != kBusyIdle || !m_recognition) return;
    document::CDrawListDlg& pages = m_recognition->pages();
    // The work folder up to date: the picture's areas and the text as shown.
    if (GetChildFrame(ChildKind::Picture) != nullptr) m_recognition->StoreCurrentPage();
    m_recognition->textDocument().SavePageText();
    document::PageSelection list;
    pages.GetAllPageNameList(list);
    const int current = pages.GetCurrentPageId();
    COcrFileSaveDlg dialog(m_settings.textFolder, widget());
    // The dialog works on this list by pointer, so the list must outlive it. The selected marks
    // are read from it afterwards.
    dialog.m_pages = &list;
    dialog.m_nRange = rememberedRange;
    dialog.m_nCurrentPage = current;
    // The current page can be offered when there is one (id above 0) and it has text or the
    // picture window exists.
    dialog.m_bCurrentPageAvailable = current > 0 && (pages.GetPageTextId(current) > 0 ||
                                                     GetChildFrame(ChildKind::Picture) != nullptr);
    dialog.m_bReduceColour = rememberedReduceColour;
    if (dialog.DoModal() != IDOK) return;
    rememberedRange = dialog.m_nRange;
    rememberedReduceColour = dialog.m_bReduceColour;
    const std::string path = dialog.GetPathName();
    SaveRecoveryBackup(*this);
    int selected = 0;
    // Counted only to size the progress bar: 4 selected pages give 8 steps.
    for (const document::PageSelectItem& item : list) selected += item.selected != 0 ? 1 : 0;
    const int busyBefore = m_busyMode;
    SetBusyMode(kBusyLongOperation);
    document::WorkFileWriteOutcome outcome;
    {
        // The block ends the progress box before any message appears. The step function holds a
        // reference to it, so options must not leave the block.
        WorkFileProgress progress(*this, true, kSavingText, path, selected);
        document::WorkFileWriteOptions options;
        options.reduceColour = dialog.m_bReduceColour != 0;
        options.step = [&progress] { return progress.step(); };
        outcome = document::WriteWorkFile(path, pages, m_recognition->textPages(), list, options);
    }
    SetBusyMode(busyBefore);
    switch (outcome.result) {
    case document::WorkFileWriteResult::kWritten:
    // A cancelled save ends as quietly as a finished one.
    case document::WorkFileWriteResult::kCancelled: break;
    case document::WorkFileWriteResult::kNothingToSave: tell(*this, kNothingToSave, MB_ICONERROR); break;
    case document::WorkFileWriteResult::kFileError:
        tell(*this, kCannotWrite + outcome.failedPath, MB_ICONERROR);
        break;
    }
    // The chosen folder is kept for the next dialog whatever became of the save.
    m_settings.textFolder = std::filesystem::path(path).parent_path().string();
    SaveRecoveryBackup(*this);
}

void CMainFrame::OnWorkFileOpen() {
    if (m_busyMode != kBusyIdle || !m_recognition) return;
    // A full store is reported before the user picks files that could not be taken in.
    if (m_recognition->pages().entryCount() >= document::kMaxPages) {
        if (CVnlOcrApp* app = GetVnlApp()) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
        return;
    }
    const std::vector<std::string> files = ChooseWorkFiles(m_settings.textFolder, widget());
    // Leaving here keeps the count of imported pages from the last import.
    if (files.empty()) return;
    ClearImportedPages();
    // Only a stopped reading ends the loop; after a failed file the next one is still tried.
    for (const std::string& path : files)
        if (ReadWorkFile(path, true) == kWorkFileStopped) break;
    // files is not empty here, so back() is valid. The last chosen file counts even if the loop
    // ended before it.
    m_settings.textFolder = std::filesystem::path(files.back()).parent_path().string();
}

}  // namespace varnel
