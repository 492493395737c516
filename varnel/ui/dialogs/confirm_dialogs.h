// The confirmation boxes that ask what to do with existing results or files,
// and the message box with a Help button.
#pragma once

#include <string>

#include "afxwin.h"  // for CDialog

namespace varnel {

// "Recognise again?": 1 overwrite, 2 add, 3 skip, -1 cancel (also the close box).
class CAlertDlg : public CDialog {
public:
    enum Result { kCancel = -1, kOverwrite = 1, kAdd = 2, kSkip = 3 };

    explicit CAlertDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnOverwrite();
    afx_msg void OnAdd();
    afx_msg void OnSkip();

    int m_nResult = kCancel;
    std::string m_strMessage;  // empty keeps the template's text
    bool m_bAllowSkip = true;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void finish(int result);
};

// Overwrite question while saving several files: IDYES, kOverwriteAll (10),
// IDNO or IDCANCEL.
class CJudgeDlg : public CDialog {
public:
    static constexpr int kOverwriteAll = 10;

    explicit CJudgeDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    afx_msg void OnYes();
    afx_msg void OnOverwriteAll();
    afx_msg void OnNo();
    afx_msg void OnCancelButton();

    std::string m_strMessage;

protected:
    DECLARE_MESSAGE_MAP()
};

// One of several files cannot be processed: IDOK, kIgnoreAll (5) or IDCANCEL.
class CJudge2Dlg : public CDialog {
public:
    static constexpr int kIgnoreAll = 5;

    explicit CJudge2Dlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    afx_msg void OnIgnoreAll();

    std::string m_strMessage;

protected:
    DECLARE_MESSAGE_MAP()
};

// A message with OK and Help. Help leaves the box open; the compiled help
// viewer is not on this platform, so Help says that the help file cannot
// be shown instead of showing the topic.
class CAlertWithHelp : public CDialog {
public:
    explicit CAlertWithHelp(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    afx_msg void OnHelpButton();

    std::string m_strMessage;
    std::string m_strHelpTopic;  // help file path followed by "::/topic.htm"

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace varnel
