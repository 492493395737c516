// The dialog "辞書併合": the user's compiled word dictionary of a language,
// rebuilt from his word list (its backup) when it is damaged.
#pragma once

#include "afxwin.h"                  // for CDialog, the base class
#include "recognition/user_words.h"

namespace varnel {

class CJisyoheigou : public CDialog {
public:
    CJisyoheigou(const recognition::UserWordDictionary& words, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    enum ControlId : UINT {
        kOldBackupCheck = 1186,
        kDictionaryEdit = 1187,
        kBackupEdit = 1188,
        kLanguageCombo = 1205,
    };

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnLanguageChange();
    // "実行": the dialog closes, then the chosen dictionary is rebuilt and
    // the outcome said in a message box.
    void OnOK() override;

private:
    bool english() const;

    const recognition::UserWordDictionary& m_words;
};

}  // namespace varnel
