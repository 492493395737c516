// The dialog "区切り文字設定": the four delimiter choices of user-delimited
// text (cell, line, area, page), each 0 comma, 1 tab, 2 line feed, 3 none.
#pragma once

#include "afxwin.h"  // for CDialog, the base class

namespace varnel::writers {

class CSelectCustomDelimiterDlg : public CDialog {
public:
    explicit CSelectCustomDelimiterDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // Combo box indexes; the caller puts the stored settings in before the run.
    int cellChoice = 1;
    int lineChoice = 2;
    int areaChoice = 2;
    int pageChoice = 3;

    enum ControlId : UINT { kCellCombo = 1666, kLineCombo = 1667, kAreaCombo = 1668, kPageCombo = 1669 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace varnel::writers
