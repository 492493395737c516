// The picture window's print settings ("印刷設定"): the page image printed
// at its real size or fitted to the paper, centred or at the two margins.
// The caller sets the values before the dialog opens and reads them after OK.
#pragma once

#include <functional>

#include "afxwin.h"  // for CDialog

namespace varnel {

class CPrintSettingDlg : public CDialog {
public:
    // Margins are whole millimetres in this range.
    static constexpr int kMaxMarginMm = 500;

    explicit CPrintSettingDlg(CWnd* parent = nullptr);
    CPrintSettingDlg(const CPrintSettingDlg&) = delete;
    CPrintSettingDlg& operator=(const CPrintSettingDlg&) = delete;

    int m_bActualSize = 1;
    int m_bCenter = 0;
    int m_nLeftMargin = 10;
    int m_nTopMargin = 10;
    // The printer and paper chosen ("プリンタ(&P)..."); given by the caller.
    std::function<void()> choosePrinter;

    afx_msg void OnPrinter();
    afx_msg void OnActualSize();
    afx_msg void OnCenter();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    // Both margin boxes and their up-down controls.
    void enableMargins(bool on);
};

}  // namespace varnel
