// The choice of one further European language for an area, among those the
// language menu does not list.
#pragma once

#include "afxwin.h"  // for CDialog

namespace varnel {

// Entries of the list: 0 stands for no language, entry n for the language
// code n + kOtherLanguageCodeBase.
inline constexpr int kOtherLanguageEntries = 45;

class CSelectMLang : public CDialog {
public:
    explicit CSelectMLang(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // OK takes the entry the list shows.
    void OnOK() override;
    afx_msg void OnLanguageChosen();

    // The preselected entry going in (outside 1..44: none), the chosen one
    // after OK; 0 when the user left it at no language.
    int m_nEntry = -1;

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace varnel
