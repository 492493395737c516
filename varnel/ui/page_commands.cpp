/*
 * Carries out the deleting, holding and stepping commands on the listed pages, keeping the page
 * store, the text page store and the list widget in step. A deletion runs from the page ids
 * through their text pages to the page images, then tells the host what is left and has it save a
 * recovery checkpoint. The ids are copied into a vector before anything is removed, as removing
 * list items changes the selection they may come from.
 */
#include "ui/page_commands.h"

#include <vector>

#include "base/vocabulary.h"  // for kBusyIdle
#include "document/page_store.h"
#include "document/text_page_store.h"
#include "ui/page_list.h"

namespace varnel::recognition {

namespace {

constexpr char kDeletePagesQuestion[] =
    "選択されている画像を削除します。\n※認識済み画像の場合は認識結果も削除されます。\n\nよろしいですか？";
constexpr char kDeleteResultsQuestion[] = "選択されている画像の認識結果を削除します。\nよろしいですか？";

}  // namespace

PageCommands::PageCommands(CWListCtrl& list, document::CDrawListDlg& pages, document::CTextPage& textPages,
                           PageCommandHost& host)
    : list_(list), pages_(pages), textPages_(textPages), host_(host) {}

void PageCommands::deleteTextPagesOf(const std::vector<std::int16_t>& ids) {
    std::vector<std::int16_t> textIds;
    // A page without recognised text has no text id above 0 and is left out. The text page store
    // is given text ids, not page ids.
    for (std::int16_t id : ids)
        if (const int textId = pages_.GetPageTextId(id); textId > 0) textIds.push_back(static_cast<std::int16_t>(textId));
    textPages_.DeleteTextPagesOfPages(textIds);
}

void PageCommands::afterResultsRemoved() {
    host_.textPagesRemoved(textPages_.GetTextPageCount(), textPages_.GetCurrentTextPage());
}

int PageCommands::DeleteSelectedPages() {
    const std::vector<std::int16_t> ids = list_.selectedItemPages();
    if (ids.empty() || !host_.confirm(kDeletePagesQuestion)) return 0;
    return DeletePages(ids);
}

int PageCommands::DeletePage(int pageId) {
    if (pageId <= 0) return 0;
    // Read before the deletion, which changes it: whether the list item stays is decided from the
    // state the page had.
    const int state = pages_.GetPageProcessState(pageId);
    if (state == document::kProcessMissing || state == document::kProcessResultWithoutImage) return 0;
    const int deleted = host_.deletePageImage(pageId);
    if (deleted == 0) return 0;
    const bool kept = state == document::kProcessResultWithImage;
    if (kept)
        list_.SetPageStatus(pageId, document::kPageDone);
    else
        list_.DeletePageItem(pageId);
    host_.pageImageDeleted(kept);
    return deleted;
}

int PageCommands::DeleteAllPages() {
    std::vector<std::int16_t> ids;
    pages_.GetAllPageIds(ids);
    return DeletePages(ids);
}

int PageCommands::DeletePages(const std::vector<std::int16_t>& ids) {
    if (ids.empty()) return 0;
    // The text pages go first, so that no result keeps a page.
    deleteTextPagesOf(ids);
    // The return value is not looked at: a page that cannot be deleted does not stop the rest, and
    // the result is still 1.
    for (std::int16_t id : ids) DeletePage(id);
    afterResultsRemoved();
    // The current page may have been among those deleted; its id is then 0 or no longer found in
    // the store.
    if (pages_.GetCurrentPageId() <= 0 || pages_.FindPageIndex(pages_.GetCurrentPageId()) < 0) host_.noCurrentPage();
    host_.saveRecoveryCheckpoint();
    return 1;
}

int PageCommands::DeleteSelectedResults() {
    const std::vector<std::int16_t> ids = list_.selectedItemPages();
    if (ids.empty() || !host_.confirm(kDeleteResultsQuestion)) return 0;
    return deleteResults(ids);
}

int PageCommands::deleteResults(const std::vector<std::int16_t>& ids) {
    if (ids.empty()) return 0;
    deleteTextPagesOf(ids);
    // The list follows the store: a page whose result went is not done any
    // more, and one that had nothing else left is gone.
    for (std::int16_t id : ids)
        if (pages_.FindPageIndex(id) >= 0)
            list_.SetPageStatus(id, pages_.GetPageStatus(id));
        else
            list_.DeletePageItem(id);
    afterResultsRemoved();
    host_.saveRecoveryCheckpoint();
    return 1;
}

// Asks nothing, and takes its pages from the list by selecting every item, so the user's own
// selection is lost. An empty list gives -1.
int PageCommands::DeleteAllResults() {
    list_.ClearSelection();
    list_.SelectAll();
    return deleteResults(list_.selectedItemPages()) == 1 ? 0 : -1;
}

void PageCommands::OnHoldPages() {
    for (std::int16_t id : list_.selectedItemPages()) {
        const int status = pages_.GetPageStatus(id);
        int next = status;
        // Both tests read status, not next; with next in the second, a page just put on hold would
        // be released again at once. A done page matches neither and is passed over below.
        if (status == document::kPageNotProcessed) next = document::kPageOnHold;
        if (status == document::kPageOnHold) next = document::kPageNotProcessed;
        if (next == status) continue;
        pages_.SetPageStatus(id, next);
        list_.SetPageStatus(id, next);
    }
}

bool PageCommands::canDeletePages() const { return !host_.automation() && !list_.selectedItemPages().empty(); }

bool PageCommands::canDeleteResults() const {
    for (std::int16_t id : list_.selectedItemPages())
        if (pages_.GetPageTextId(id) > 0) return true;
    return false;
}

// True for a mixed selection as well, since OnHoldPages skips the done pages in it.
bool PageCommands::canHoldPages() const {
    for (std::int16_t id : list_.selectedItemPages())
        if (pages_.GetPageStatus(id) != document::kPageDone) return true;
    return false;
}

bool PageCommands::canSelectAllPages() const { return pages_.entryCount() >= 1; }

bool PageCommands::canReorderPages() const {
    return pages_.entryCount() >= 2 && host_.busyMode() == kBusyIdle && !host_.automation();
}

int PageCommands::adjacentPage(int direction, bool recognisedOnly) const {
    int position = -1;
    return pages_.StepToAdjacentPage(nullptr, position, direction, recognisedOnly, recognisedOnly);
}

bool PageCommands::canStepToPage(int direction, bool recognisedOnly) const {
    return host_.busyMode() == kBusyIdle && adjacentPage(direction, recognisedOnly) >= 1;
}

}  // namespace varnel::recognition
