// The data-delimiting settings of table areas: how ruled and dotted lines
// divide cells, and the underlines of text areas.
#pragma once

#include <functional>

#include "afxwin.h"            // for CDialog
#include "base/command_ids.h"

namespace varnel {

class CDataKugiriDlg : public CDialog {
public:
    explicit CDataKugiriDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnControlClicked(UINT id);
    afx_msg void OnAuxiliaryLines();

    int m_bRowLines = 0;              // horizontal ruled lines separate rows
    int m_bRemoveHorzDots = 0;
    int m_bColumnLines = 0;           // vertical ruled lines separate columns
    int m_bRemoveVertDots = 0;
    int m_bSplitAtHorzDots = 0;
    int m_bSplitAtVertDots = 0;
    int m_bRemoveTouchingLines = 0;
    int m_bMergeCells = 0;
    int m_nLineMode = 0;              // 0 ruled lines found automatically, 1 set by hand
    int m_bRemoveUnderlines = 0;
    int m_bAutoAllowed = 0;           // the automatic choice may be made
    int m_nAreaKind = kCmdAreaTable;  // the area-type command the settings are for
    // The auxiliary-line editor over the picture window's selected area
    // (parent: this dialog's window): true after its OK. Empty when it
    // cannot open: no picture window, no selected area, or the areas are
    // being set for a template rather than laid out.
    std::function<bool(QWidget* parent)> m_editAuxiliaryLines;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void readBack();
    void applyRules();
};

}  // namespace varnel
