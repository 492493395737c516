/*
 * Builds a four-list dialog from an in-memory template and carries one list index for each
 * delimiter between the public members and the combo boxes. The lists are filled first, then the
 * base class's start-up runs DoDataExchange to select the stored rows; OK runs it the other way
 * and writes the chosen rows back to the members.
 */
#include "ui/dialogs/delimiter_dialog.h"

namespace varnel::writers {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr UINT kLabel = static_cast<UINT>(-1);

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabel, "表セル区切り文字(&C):", kChild | SS_LEFT, 7, 9, 70, 8},
    {WC_COMBOBOX, CSelectCustomDelimiterDlg::kCellCombo, "", kCombo, 80, 7, 55, 60},
    {WC_STATIC, kLabel, "行区切り文字(&L):", kChild | SS_LEFT, 7, 27, 70, 8},
    {WC_COMBOBOX, CSelectCustomDelimiterDlg::kLineCombo, "", kCombo, 80, 25, 55, 60},
    {WC_STATIC, kLabel, "領域区切り文字(&B):", kChild | SS_LEFT, 7, 45, 70, 8},
    {WC_COMBOBOX, CSelectCustomDelimiterDlg::kAreaCombo, "", kCombo, 80, 43, 55, 60},
    {WC_STATIC, kLabel, "ページ区切り文字(&P):", kChild | SS_LEFT, 7, 63, 70, 8},
    {WC_COMBOBOX, CSelectCustomDelimiterDlg::kPageCombo, "", kCombo, 80, 61, 55, 60},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 24, 88, 45, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kChild | WS_TABSTOP, 73, 88, 45, 14},
};

const DialogTemplate kTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "区切り文字設定",
                                  "ＭＳ Ｐゴシック", 9, 0, 0, 142, 111, kItems};

// The cell and line lists offer no "none"; the area and page lists do.
const char* const kChoices[] = {"カンマ", "タブ", "改行", "なし"};

}  // namespace

CSelectCustomDelimiterDlg::CSelectCustomDelimiterDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CSelectCustomDelimiterDlg::OnInitDialog() {
    for (UINT id : {kCellCombo, kLineCombo, kAreaCombo, kPageCombo}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
        if (!combo) continue;
        // A row number is the stored value itself, so the short lists must be a prefix of
        // kChoices. With 3 rows the cell and line lists offer 0 to 2; value 3 exists in the other
        // two alone.
        const int count = id == kCellCombo || id == kLineCombo ? 3 : 4;
        for (int i = 0; i < count; ++i) combo->AddString(kChoices[i]);
    }
    // Comes after the filling: it selects rows through DoDataExchange, and an empty combo box has
    // no row to select.
    return CDialog::OnInitDialog();
}

void CSelectCustomDelimiterDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, kCellCombo, cellChoice);
    DDX_CBIndex(pDX, kLineCombo, lineChoice);
    DDX_CBIndex(pDX, kAreaCombo, areaChoice);
    DDX_CBIndex(pDX, kPageCombo, pageChoice);
}

}  // namespace varnel::writers
