// The page order dialog ("画像登録順の変更"): the pages that have an image,
// in page order with their processing status; the user moves one or more of
// them to another place, or shows one of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog

namespace varnel::document {
class CDrawListDlg;
struct PageEntry;
}  // namespace varnel::document

namespace varnel {

// One row of the list: the page's file name (cut to 27 bytes and "..."
// when longer than 30 in the Shift-JIS bytes the column counts) padded to
// 30 columns, then its status "未", "済" or "保留"; empty for another status.
std::string FormatPageOrderLine(const document::PageEntry& entry);

class CPageOrderDlg : public CDialog {
public:
    // showPage makes a page current in both windows.
    CPageOrderDlg(document::CDrawListDlg& pages, std::function<void(int)> showPage, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    afx_msg void OnReorder();
    afx_msg void OnListSelChange();
    afx_msg void OnShowImage();
    afx_msg void OnListDoubleClick();

    // The rows shown, for the caller that checks the list.
    std::vector<std::string> rows() const;
    // Whether a move waits for its target row.
    bool movePending() const { return !m_moveSources.empty(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    std::vector<int> selectedRows() const;
    void setPrompt(const char* text);
    void enableButtons(bool enable);

    document::CDrawListDlg& m_pages;
    std::function<void(int)> m_showPage;
    // Indices in page order of the pages to move; empty when no move waits.
    std::vector<int> m_moveSources;
};

}  // namespace varnel
