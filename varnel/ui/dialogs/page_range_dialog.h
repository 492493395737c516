// The page choice of a multi-page file: the page-range dialog, which takes
// "all pages" or a list such as "1, 3, 5-7", and the question that opens it
// only when the file has more than one page.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog

namespace varnel {

// Why a typed page list was refused; kPagesOk when it was taken.
enum class PageListError {
    kPagesOk,
    kNoPages,      // "ページが指定されていません。"
    kNotDigits,    // "ページは数字で指定してください。"
    kInvalid,      // "ページの指定が不正です。"
};

// The message the dialog shows for error (empty for kPagesOk).
const char* PageListErrorText(PageListError error);

// Reads a page list typed by the user (UTF-8): numbers and ranges "a-b"
// separated by commas, full-width digits, "－", "、" and "，" taken as their
// half-width forms. pageCount 0 means the count is not known (no upper
// limit). On success pages holds the chosen pages, ascending, each once.
PageListError ParsePageList(const std::string& text, int pageCount, std::vector<int>& pages);

// What kind of file the pages come from; it names the file in the prompt.
enum class PagedFileKind { kPdf = 0, kImageFile = 1 };

// Dialog 594: all pages, or the pages typed in its page field.
class CDlgInputPage2 : public CDialog {
public:
    enum Choice { kAllPages = 0, kPagesListed = 1 };

    explicit CDlgInputPage2(CWnd* parent = nullptr);
    // Sets the count and the prompt (and the caption) for the file kind.
    void SetPageCount(int count, PagedFileKind kind);
    // The pages typed, after OK with kPagesListed.
    const std::vector<int>& GetSelectedPages() const { return m_pages; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChoice(UINT id);

    std::string m_strPrompt;
    std::string m_strPages;
    int m_nChoice = kAllPages;
    int m_bImageFile = 0;
    int m_nPageCount = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void enablePageField();

    std::vector<int> m_pages;
};

// Result of AskPageRange.
enum PageRangeAnswer : int { kPageRangeChosen = 1, kPageRangeCancelled = 2 };

// The pages to take from a file of pageCount pages: one page is taken
// alone; with messages off every page is taken; otherwise the page-range
// dialog asks. pages receives the 1-based page numbers, ascending.
int AskPageRange(CWnd* parent, int pageCount, PagedFileKind kind, bool messagesShown, std::vector<int>& pages);

}  // namespace varnel
