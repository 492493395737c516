// Dialog 179 "起動アプリケーションの設定": the user's other applications,
// each a menu item text, a program path and its parameters, added, changed
// and deleted in a list of at most ten. The dialog only edits the list; the
// caller loads it and keeps it when the dialog ends with IDOK.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog, the base class

namespace varnel {

// One other application; all texts UTF-8.
struct OtherApplication {
    std::string menuText;
    std::string program;
    std::string arguments;
};

// The number of other applications the Tools menu takes.
inline constexpr int kOtherApplicationSlots = 10;

class CAppSetDlg : public CDialog {
public:
    explicit CAppSetDlg(std::vector<OtherApplication> entries, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The list as the user left it (valid after IDOK), rows packed in order.
    const std::vector<OtherApplication>& entries() const { return m_entries; }

    enum ControlId : UINT {
        kNameList = 1174,
        kProgramList = 1175,    // hidden, row-parallel to the name list
        kArgumentList = 1176,   // hidden, row-parallel to the name list
        kProgramEdit = 1177,
        kNameEdit = 1178,
        kArgumentEdit = 1179,   // hidden: parameters are kept as loaded
        kBrowseButton = 1180,
        kDeleteButton = 1181,
        kAddButton = 1182,
        kUpdateButton = 1183,
    };

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnFieldChange();
    afx_msg void OnSelectRow();
    afx_msg void OnBrowse();
    afx_msg void OnAdd();
    afx_msg void OnUpdateRow();
    afx_msg void OnDelete();

private:
    std::string text(int id) const;
    // The row whose menu text is name, other than skip; -1 when none.
    int rowNamed(const std::string& name, int skip) const;
    // Checks the name and path fields for row (skip: the row itself); false
    // after the message, with the focus on the field to mend.
    bool fieldsValid(int skip);
    void refillList(int selected);
    void enableRowButtons(bool rowChosen);
    void complain(const char* text, int focusId);

    std::vector<OtherApplication> m_entries;
};

}  // namespace varnel
