/*
 * Edits how a page image is printed: real size or fitted, centred or placed by two margins.
 * Opening the dialog copies the members into the controls, then OnActualSize enables or disables
 * the rest to suit, and the same handlers run again on later clicks. OK checks both margin boxes
 * before the base class copies the controls back, so a refused value leaves the members as they
 * were.
 */
#include "ui/dialogs/print_settings_dialog.h"

#include <QString>

#include "msgbox.h"                             // for win::messageBoxUtf8
#include "ui/dialogs/settings_page_helpers.h"  // for the control styles

namespace varnel {
namespace {

enum PrintSettingControl : UINT {
    kIdcActualSize = 1682,
    kIdcCenter = 1683,
    kIdcLeftMargin = 1684,
    kIdcLeftSpin = 1685,
    kIdcTopMargin = 1686,
    kIdcTopSpin = 1687,
    kIdcPrinter = 1688,
};

using namespace settings_pages;

// UDS_AUTOBUDDY pairs an up-down control with the window created just before it, so each one must
// directly follow its edit in the table. UDS_SETBUDDYINT then writes the position into that edit.
constexpr DWORD kSpin = kChild | UDS_SETBUDDYINT | UDS_AUTOBUDDY;

const DialogItemTemplate kItems[] = {
    {WC_BUTTON, kLabel, "画像の印刷", kChild | BS_GROUPBOX, 7, 7, 170, 86},
    {WC_BUTTON, kIdcActualSize, "原寸大で印刷する(&R)", kCheck, 14, 20, 150, 10},
    {WC_BUTTON, kIdcCenter, "用紙の中央に印刷する(&C)", kCheck, 14, 34, 150, 10},
    {WC_STATIC, kLabel, "左余白(&L):", kChild | SS_LEFT, 14, 52, 50, 8},
    {WC_EDIT, kIdcLeftMargin, "", kTab | WS_BORDER | ES_NUMBER, 66, 50, 40, 12},
    {UPDOWN_CLASS, kIdcLeftSpin, "", kSpin, 106, 50, 10, 12},
    {WC_STATIC, kLabel, "mm", kChild | SS_LEFT, 120, 52, 20, 8},
    {WC_STATIC, kLabel, "上余白(&T):", kChild | SS_LEFT, 14, 70, 50, 8},
    {WC_EDIT, kIdcTopMargin, "", kTab | WS_BORDER | ES_NUMBER, 66, 68, 40, 12},
    {UPDOWN_CLASS, kIdcTopSpin, "", kSpin, 106, 68, 10, 12},
    {WC_STATIC, kLabel, "mm", kChild | SS_LEFT, 120, 70, 20, 8},
    {WC_BUTTON, IDOK, "OK", kTab | BS_DEFPUSHBUTTON, 185, 7, 60, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kTab, 185, 25, 60, 14},
    {WC_BUTTON, kIdcPrinter, "プリンタ(&P)...", kTab, 185, 79, 60, 14},
};
const DialogTemplate kPrintSettings = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "印刷設定",
                                       kPageFont, 9, 0, 0, 252, 100, kItems};

constexpr const char* kMarginRange = "0 から 500 までの整数を入力してください。";

}  // namespace

BEGIN_MESSAGE_MAP(CPrintSettingDlg, CDialog)
    ON_BN_CLICKED(kIdcPrinter, OnPrinter)
    ON_BN_CLICKED(kIdcActualSize, OnActualSize)
    ON_BN_CLICKED(kIdcCenter, OnCenter)
END_MESSAGE_MAP()

CPrintSettingDlg::CPrintSettingDlg(CWnd* parent) : CDialog(kPrintSettings, parent) {}

BOOL CPrintSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without a range of its own an up-down control runs from 100 to 0, which would stop short of
    // the largest margin and count the wrong way.
    for (const int spin : {kIdcLeftSpin, kIdcTopSpin})
        if (auto* control = static_cast<CSpinButtonCtrl*>(GetDlgItem(spin))) control->SetRange32(0, kMaxMarginMm);
    // Must follow the base call, which sets the check boxes this reads.
    OnActualSize();
    return TRUE;
}

// Only a page printed at its real size may be centred or placed by margins;
// fitted to the paper it takes the whole sheet.
void CPrintSettingDlg::OnActualSize() {
    const bool actualSize = IsDlgButtonChecked(kIdcActualSize) != 0;
    // Disabling leaves the check mark alone, so an earlier choice to centre applies again once
    // real size is ticked.
    if (CWnd* center = GetDlgItem(kIdcCenter)) center->EnableWindow(actualSize);
    // The margins end up enabled in one case only: real size ticked and centring not.
    if (actualSize) return OnCenter();
    enableMargins(false);
}

// A centred page has no margins to give.
void CPrintSettingDlg::OnCenter() { enableMargins(IsDlgButtonChecked(kIdcCenter) == 0); }

void CPrintSettingDlg::enableMargins(bool on) {
    for (const int id : {kIdcLeftMargin, kIdcLeftSpin, kIdcTopMargin, kIdcTopSpin})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
}

// Serves both directions, loading the controls at the start and storing them on OK. Disabled boxes
// take part as well, so margins not in use keep their values.
void CPrintSettingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcActualSize, m_bActualSize);
    DDX_Check(pDX, kIdcCenter, m_bCenter);
    DDX_Text(pDX, kIdcLeftMargin, m_nLeftMargin);
    DDX_Text(pDX, kIdcTopMargin, m_nTopMargin);
}

// A margin outside its range keeps the dialog open on that box.
void CPrintSettingDlg::OnOK() {
    // Both boxes are checked even while disabled, left first; when both are wrong, the message and
    // the focus concern the left one.
    for (const int box : {kIdcLeftMargin, kIdcTopMargin}) {
        CString text;
        GetDlgItemText(box, text);
        bool number = false;
        // ES_NUMBER limits typing but not pasting, so the text is parsed in full. Empty text and
        // numbers too large for an int leave number false; "500" passes and "501" does not.
        const int value = QString::fromUtf8(static_cast<const char*>(text)).trimmed().toInt(&number);
        if (number && value >= 0 && value <= kMaxMarginMm) continue;
        win::messageBoxUtf8(GetSafeHwnd(), kMarginRange, "印刷設定", MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* item = GetDlgItem(box)) item->SetFocus();
        return;
    }
    CDialog::OnOK();
}

void CPrintSettingDlg::OnPrinter() {
    // Calling an empty std::function would throw, so without a callback the button does nothing.
    if (choosePrinter) choosePrinter();
}

}  // namespace varnel
