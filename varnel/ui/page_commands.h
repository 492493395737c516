// The main window's page commands over the page list: deleting the selected
// pages or their recognition results, putting pages on hold and back, and
// when these and the page-order and page-navigation commands are available.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {
class CWListCtrl;
}
namespace varnel::document {
class CDrawListDlg;
class CTextPage;
}  // namespace varnel::document

namespace varnel::recognition {

// What the page commands ask of the main window.
class PageCommandHost {
public:
    virtual ~PageCommandHost() = default;
    // Deletes one page's image and layout files; the page store keeps the
    // entry while it has a result. The windows let the page go first when it
    // is the current one. 1 done, 0 when the store has no such page.
    virtual int deletePageImage(int pageId) = 0;
    // After one page was deleted: keptWithoutImage when its entry stays for
    // its result (the windows are tiled again); the area numbers follow.
    virtual void pageImageDeleted(bool keptWithoutImage) = 0;
    // The text window after results went: no text page left, or none current.
    virtual void textPagesRemoved(int remaining, int current) = 0;
    // No current page remains: default attributes and the product title.
    virtual void noCurrentPage() = 0;
    virtual void saveRecoveryCheckpoint() = 0;
    // An OK/Cancel question before a deletion; true on OK.
    virtual bool confirm(const std::string& question) = 0;
    virtual bool automation() const = 0;
    virtual int busyMode() const = 0;
};

class PageCommands {
public:
    PageCommands(CWListCtrl& list, document::CDrawListDlg& pages, document::CTextPage& textPages,
                 PageCommandHost& host);

    // The delete commands of the page list's selection ask first: 0 when
    // nothing is selected (nothing asked) or the user cancels, else 1.
    int DeleteSelectedPages();
    // Deletes one page's image without asking. A page with a result keeps
    // its entry, its text and its list item (shown done); any other page
    // goes with its list item. 0 for a missing page, for a page that has
    // lost its image already, or when the store refuses; else 1.
    int DeletePage(int pageId);
    // Deletes the pages with their results, without asking: their text
    // pages first, then each page. 0 when there is none, else 1.
    int DeletePages(const std::vector<std::int16_t>& ids);
    // DeletePages of every page.
    int DeleteAllPages();
    int DeleteSelectedResults();
    // 0 when results were deleted, -1 otherwise.
    int DeleteAllResults();
    // Not processed and on hold swap; done pages stay.
    void OnHoldPages();

    // Availability of the commands.
    bool canDeletePages() const;       // kCmdDeletePage
    bool canDeleteResults() const;     // kCmdDeleteResults
    bool canHoldPages() const;         // kCmdHoldRelease
    bool canSelectAllPages() const;    // kCmdSelectAllPages
    bool canReorderPages() const;      // kCmdSortByName, kCmdImageOrder, kCmdPageOrderButton
    // The page before (-1) or after (1) the current one, 0 or less when
    // none; recognisedOnly counts only pages with an image and a result (the
    // full-screen display's steps).
    int adjacentPage(int direction, bool recognisedOnly) const;
    // kCmdPreviousImage (direction -1), kCmdNextImage (1).
    bool canStepToPage(int direction, bool recognisedOnly) const;

private:
    int deleteResults(const std::vector<std::int16_t>& ids);
    void deleteTextPagesOf(const std::vector<std::int16_t>& ids);
    void afterResultsRemoved();

    CWListCtrl& list_;
    document::CDrawListDlg& pages_;
    document::CTextPage& textPages_;
    PageCommandHost& host_;
};

}  // namespace varnel::recognition
