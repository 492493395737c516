// The application object's recognise commands (selected pages, all pages,
// the selected area), the page list's commands and the bookmark dialog,
// with their update handlers. The busy mode keeps every command off while a
// run goes on.
#include <QMainWindow>
#include <algorithm>

#include "base/command_ids.h"
#include "app/attribute_menu_commands.h"  // for SyncRecognitionAttributes
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "document/page_entry.h"
#include "document/page_store.h"
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "ui/dialogs/bookmark_dialog.h"
#include "ui/page_commands.h"
#include "ui/page_list.h"

namespace varnel {

// A menu command and its button have separate ids but share one handler, as kCmdRecognizeSelected
// and kCmdRecognizeButton do. Each id here has both a command entry and an update entry; a new id
// given only the first would stay enabled during a run, because the busy mode is tested in the
// update handlers.
BEGIN_MESSAGE_MAP(CVnlOcrApp, CWinApp)
    ON_COMMAND(kCmdRecognizeSelected, OnRecognizeSelected)
    ON_COMMAND(kCmdRecognizeButton, OnRecognizeSelected)
    ON_COMMAND(kCmdRecognizeAll, OnRecognizeAll)
    ON_COMMAND(kCmdRecognizeArea, OnRecognizeArea)
    ON_COMMAND(kCmdAnalyzeSelected, OnAnalyzeSelected)
    ON_COMMAND(kCmdAnalyzeButton, OnAnalyzeSelected)
    ON_COMMAND(kCmdAnalyzeAll, OnAnalyzeAll)
    ON_UPDATE_COMMAND_UI(kCmdAnalyzeSelected, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdAnalyzeButton, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdAnalyzeAll, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdRecognizeSelected, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdRecognizeButton, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdRecognizeAll, OnUpdateRecognize)
    ON_UPDATE_COMMAND_UI(kCmdRecognizeArea, OnUpdateRecognize)
    ON_COMMAND(kCmdDeletePage, OnDeletePages)
    ON_UPDATE_COMMAND_UI(kCmdDeletePage, OnUpdatePageCommand)
    ON_COMMAND(kCmdDeleteResults, OnDeleteResults)
    ON_UPDATE_COMMAND_UI(kCmdDeleteResults, OnUpdatePageCommand)
    ON_COMMAND(kCmdHoldRelease, OnHoldPages)
    ON_UPDATE_COMMAND_UI(kCmdHoldRelease, OnUpdatePageCommand)
    ON_COMMAND(kCmdSelectAllPages, OnSelectAllPages)
    ON_UPDATE_COMMAND_UI(kCmdSelectAllPages, OnUpdatePageCommand)
    ON_COMMAND(kCmdSortByName, OnSortPagesByName)
    ON_UPDATE_COMMAND_UI(kCmdSortByName, OnUpdatePageCommand)
    ON_COMMAND(kCmdImageOrder, OnPageOrder)
    ON_COMMAND(kCmdPageOrderButton, OnPageOrder)
    ON_UPDATE_COMMAND_UI(kCmdImageOrder, OnUpdatePageCommand)
    ON_UPDATE_COMMAND_UI(kCmdPageOrderButton, OnUpdatePageCommand)
    ON_COMMAND(kCmdBookmarkSettings, OnBookmarkSettings)
    ON_UPDATE_COMMAND_UI(kCmdBookmarkSettings, OnUpdateBookmarkSettings)
    ON_COMMAND(kCmdPreviousImage, OnPreviousImage)
    ON_COMMAND(kCmdNextImage, OnNextImage)
    ON_UPDATE_COMMAND_UI(kCmdPreviousImage, OnUpdatePageStep)
    ON_UPDATE_COMMAND_UI(kCmdNextImage, OnUpdatePageStep)
    ON_COMMAND_RANGE(kCmdRecentFileFirst, kCmdRecentFileLast, OpenRecentFile)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdRecentFileFirst, kCmdRecentFileLast, OnUpdateRecentFile)
END_MESSAGE_MAP()

recognition::RecognitionWorkspace* CVnlOcrApp::recognition() const {
    // Null while there is no main frame or the frame has no workspace. A result that is not null
    // therefore also proves that GetMainFrame() is not null, and the handlers below rely on this
    // when they use the frame unchecked.
    CMainFrame* frame = GetMainFrame();
    return frame != nullptr ? frame->GetRecognition() : nullptr;
}

// Result is a template parameter so that workspace commands with different return types can be
// passed; the value itself is dropped. The attributes are synced before the command is called, so
// that the sync is complete when the run begins.
template <class Result>
void CVnlOcrApp::runRecognition(Result (recognition::RecognitionWorkspace::*command)()) {
    recognition::RecognitionWorkspace* workspace = recognition();
    if (workspace == nullptr) return;
    SyncRecognitionAttributes(GetMainFrame()->context());
    (workspace->*command)();
}

void CVnlOcrApp::OnRecognizeSelected() { runRecognition(&recognition::RecognitionWorkspace::OnRecognizeSelected); }
void CVnlOcrApp::OnRecognizeAll() { runRecognition(&recognition::RecognitionWorkspace::OnRecognizeAll); }
void CVnlOcrApp::OnRecognizeArea() { runRecognition(&recognition::RecognitionWorkspace::OnRecognizeArea); }
void CVnlOcrApp::OnAnalyzeSelected() { runRecognition(&recognition::RecognitionWorkspace::OnAnalyzeSelected); }
void CVnlOcrApp::OnAnalyzeAll() { runRecognition(&recognition::RecognitionWorkspace::OnAnalyzeAll); }

void CVnlOcrApp::OnUpdateRecognize(CCmdUI* ui) {
    const recognition::RecognitionWorkspace* workspace = recognition();
    const CMainFrame* frame = GetMainFrame();
    // The workspace test has to come first: it guards both the frame and the workspace used after
    // it. The const_cast is there only to call pages(), from which nothing but the entry count is
    // read.
    ui->Enable(workspace != nullptr && frame->GetBusyMode() == kBusyIdle &&
               const_cast<recognition::RecognitionWorkspace*>(workspace)->pages().entryCount() > 0);
}

void CVnlOcrApp::OnDeletePages() {
    if (auto* w = recognition()) w->pageCommands().DeleteSelectedPages();
}

void CVnlOcrApp::OnDeleteResults() {
    if (auto* w = recognition()) w->pageCommands().DeleteSelectedResults();
}

void CVnlOcrApp::OnHoldPages() {
    if (auto* w = recognition()) w->pageCommands().OnHoldPages();
}

void CVnlOcrApp::OnSelectAllPages() {
    if (auto* w = recognition()) w->pageList().SelectAll();
}

void CVnlOcrApp::OnSortPagesByName() {
    if (auto* w = recognition()) w->pages().SortPagesBySourceName();
}

void CVnlOcrApp::OnUpdatePageCommand(CCmdUI* ui) {
    recognition::RecognitionWorkspace* w = recognition();
    if (w == nullptr || GetMainFrame()->GetBusyMode() != kBusyIdle) {
        ui->Enable(FALSE);
        return;
    }
    const recognition::PageCommands& commands = w->pageCommands();
    // One handler serves all the page list's ids, each asking PageCommands its own question. An id
    // mapped to this handler without a case of its own stays disabled.
    switch (ui->m_nID) {
    case kCmdDeletePage: ui->Enable(commands.canDeletePages()); break;
    case kCmdDeleteResults: ui->Enable(commands.canDeleteResults()); break;
    case kCmdHoldRelease: ui->Enable(commands.canHoldPages()); break;
    case kCmdSelectAllPages: ui->Enable(commands.canSelectAllPages()); break;
    case kCmdSortByName:
    case kCmdImageOrder:
    case kCmdPageOrderButton: ui->Enable(commands.canReorderPages()); break;
    default: ui->Enable(FALSE); break;
    }
}

void CVnlOcrApp::stepPage(int direction) {
    recognition::RecognitionWorkspace* w = recognition();
    if (w == nullptr || GetMainFrame()->GetBusyMode() != kBusyIdle) return;
    // The full screen flag goes into the choice of the neighbour just as it does in
    // OnUpdatePageStep, so that the enabled state and the step itself are worked out from the same
    // direction and mode.
    GetMainFrame()->SelectPage(w->pageCommands().adjacentPage(direction, GetMainFrame()->IsFullScreen()));
}

void CVnlOcrApp::OnPreviousImage() { stepPage(-1); }
void CVnlOcrApp::OnNextImage() { stepPage(1); }

// Builds one BookmarkPage for each page of the store, in the store's order, and runs the dialog on
// that list. The pages are handed over by move, so the dialog works on its own list and not on the
// store.
void CVnlOcrApp::OnBookmarkSettings() {
    recognition::RecognitionWorkspace* w = recognition();
    if (w == nullptr || GetMainFrame()->GetBusyMode() != kBusyIdle) return;
    // The shown page's edits go to its file first: the dialog reads every
    // page from its files.
    w->textDocument().SavePageText();
    document::CDrawListDlg& store = w->pages();
    std::vector<std::int16_t> ids;
    store.GetAllPageIds(ids);
    std::vector<BookmarkPage> pages;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        BookmarkPage page;
        // The number is the place in the list counted from 1, not the page id: ids 7, 3, 9 become
        // pages 1, 2, 3.
        page.number = static_cast<int>(i) + 1;
        store.GetPageImagePath(ids[i], page.imagePath);
        document::PageEntry entry{};
        // Only a return of 1 means the entry was copied; otherwise the resolution keeps the
        // default of BookmarkPage.
        if (store.CopyPageEntry(ids[i], entry) == 1) page.resolution = entry.resolution;
        // Text pages are looked up by result number, not by page id, and a number of 0 or less
        // means the page has no result. If the table path or the text page cannot be had,
        // tablePath is emptied again, but the page stays in the list so that the numbering has no
        // gaps.
        if (const int result = store.GetResultPageNumber(ids[i]); result > 0) {
            if (w->textPages().GetTableFilePath(page.tablePath, result) != 1 ||
                w->textPages().LoadTextPage(page.header, page.records, result, &page.rects, nullptr) <= 0)
                page.tablePath.clear();
        }
        pages.push_back(std::move(page));
    }
    // The dialog opens at the shown page, counted from 1 like page.number: with ids 7, 3, 9 and 9
    // shown, the offset 2 gives 3. When the current id is not in the list, it opens at page 1.
    const auto shown = std::find(ids.begin(), ids.end(), store.GetCurrentPageId());
    const int current = shown == ids.end() ? 1 : static_cast<int>(shown - ids.begin()) + 1;
    CBookmarkSet dialog(std::move(pages), current, GetMainFrame()->mainWindow());
    dialog.exec();
}

void CVnlOcrApp::OnUpdateBookmarkSettings(CCmdUI* ui) {
    recognition::RecognitionWorkspace* w = recognition();
    // At least one text page must exist, whichever page is shown.
    ui->Enable(w != nullptr && GetMainFrame()->GetBusyMode() == kBusyIdle && w->textPages().GetTextPageCount() > 0);
}

void CVnlOcrApp::OnUpdatePageStep(CCmdUI* ui) {
    recognition::RecognitionWorkspace* w = recognition();
    ui->Enable(w != nullptr && w->pageCommands().canStepToPage(ui->m_nID == kCmdPreviousImage ? -1 : 1,
                                                               GetMainFrame()->IsFullScreen()));
}

void CVnlOcrApp::OnPageOrder() {
    recognition::RecognitionWorkspace* w = recognition();
    if (w != nullptr && GetMainFrame()->GetBusyMode() == kBusyIdle) w->RunPageOrderDialog();
}

void CVnlOcrApp::OnUpdateRecentFile(CCmdUI* ui) {
    // The order matters: the general handler sets the entry up first, then the first entry gets a
    // placeholder text if the list is empty, and the busy test comes last so that nothing enables
    // the entry again during a run. The frame is tested for null here because no workspace check
    // has vouched for it.
    OnUpdateRecentFileMenu(ui);
    if (ui->m_nID == kCmdRecentFileFirst && GetRecentFiles().empty()) ui->SetText("最近使ったファイル");
    if (GetMainFrame() != nullptr && GetMainFrame()->GetBusyMode() != kBusyIdle) ui->Enable(FALSE);
}

}  // namespace varnel
