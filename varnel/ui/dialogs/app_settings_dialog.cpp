/*
 * Edits the list of programs offered in a menu. The dialog works on its own copy, m_entries, and
 * refillList rebuilds the list boxes from it after each change, so a row number in the list is
 * also an index into m_entries. Add, Update and Delete take the selection or the fields, check
 * them, change m_entries and then set buttons and selection to match. Choosing a row goes the
 * other way and fills the fields from the entry.
 */
#include "ui/dialogs/app_settings_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>

#include "base/messages.h"          // for ShowFormattedMessage
#include "msgbox.h"                 // for win::messageBoxUtf8
#include "res/program_resources.h"  // for kIdsRecentFileMissing

namespace varnel {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;
constexpr DWORD kEdit = kButton | WS_BORDER | ES_AUTOHSCROLL;
// One id shared by all labels, which the code never looks up.
constexpr UINT kLabel = static_cast<UINT>(-1);
using D = CAppSetDlg;

// The two 1 by 1 lists and the argument field lack WS_VISIBLE: they hold data that goes with the
// visible rows. In a Win32 dialog a label's mnemonic moves the focus to the next control, so each
// label stands right before its field.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabel, "メニュー項目(&M):", kChild | SS_LEFT, 7, 7, 120, 8},
    {WC_LISTBOX, D::kNameList, "", kButton | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 7, 18, 180, 70},
    {WC_LISTBOX, D::kProgramList, "", WS_CHILD, 0, 0, 1, 1},
    {WC_LISTBOX, D::kArgumentList, "", WS_CHILD, 0, 0, 1, 1},
    {WC_STATIC, kLabel, "メニュー名(&N):", kChild | SS_LEFT, 7, 95, 60, 8},
    {WC_EDIT, D::kNameEdit, "", kEdit, 70, 93, 117, 14},
    {WC_STATIC, kLabel, "プログラム(&P):", kChild | SS_LEFT, 7, 113, 60, 8},
    {WC_EDIT, D::kProgramEdit, "", kEdit, 70, 111, 117, 14},
    {WC_BUTTON, D::kBrowseButton, "参照(&R)...", kButton, 192, 111, 50, 14},
    {WC_EDIT, D::kArgumentEdit, "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 1, 1},
    {WC_BUTTON, D::kAddButton, "追加(&A)", kButton, 192, 18, 50, 14},
    {WC_BUTTON, D::kUpdateButton, "更新(&U)", kButton, 192, 36, 50, 14},
    {WC_BUTTON, D::kDeleteButton, "削除(&D)", kButton, 192, 54, 50, 14},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 137, 133, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 192, 133, 50, 14},
};

const DialogTemplate kTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "起動アプリケーションの設定",
                                  "ＭＳ Ｐゴシック", 9, 0, 0, 249, 154, kItems};

// Field limits, in characters.
constexpr int kProgramCharacters = 260;
constexpr int kNameCharacters = 128;
constexpr int kArgumentCharacters = 256;

constexpr char kBrowseTitle[] = "起動アプリケーションの選択";
// Programs here have no extension of their own: any file may be one.
constexpr char kBrowseFilter[] = "アプリケーション (*)";
constexpr char kListFull[] = "これ以上登録できません。";
constexpr char kFieldsWrong[] = "ファイル名、メニュー名を正しく設定してください。";
constexpr char kNameTwice[] = "メニュー項目が重複しています。";
constexpr char kDeleteQuestion[] = "このプログラムをメニューから削除します。";

}  // namespace

BEGIN_MESSAGE_MAP(CAppSetDlg, CDialog)
    ON_EN_CHANGE(kProgramEdit, OnFieldChange)
    ON_EN_CHANGE(kNameEdit, OnFieldChange)
    ON_LBN_SELCHANGE(kNameList, OnSelectRow)
    ON_BN_CLICKED(kBrowseButton, OnBrowse)
    ON_BN_CLICKED(kAddButton, OnAdd)
    ON_BN_CLICKED(kUpdateButton, OnUpdateRow)
    ON_BN_CLICKED(kDeleteButton, OnDelete)
END_MESSAGE_MAP()

CAppSetDlg::CAppSetDlg(std::vector<OtherApplication> entries, CWnd* parent)
    : CDialog(kTemplate, parent), m_entries(std::move(entries)) {
    // Entries beyond the limit are dropped from the end; OnAdd keeps to the same limit.
    if (m_entries.size() > kOtherApplicationSlots) m_entries.resize(kOtherApplicationSlots);
}

BOOL CAppSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    static_cast<CEdit*>(GetDlgItem(kProgramEdit))->SetLimitText(kProgramCharacters);
    static_cast<CEdit*>(GetDlgItem(kNameEdit))->SetLimitText(kNameCharacters);
    static_cast<CEdit*>(GetDlgItem(kArgumentEdit))->SetLimitText(kArgumentCharacters);
    // No row is selected at the start, so the two buttons that act on a row begin grey, as does
    // Add until both visible fields hold text.
    refillList(-1);
    GetDlgItem(kAddButton)->EnableWindow(FALSE);
    enableRowButtons(false);
    // The field is hidden but its text still counts: OnSelectRow fills it and OnUpdateRow writes
    // it back, so an entry keeps its arguments when its name or program is edited.
    GetDlgItem(kArgumentEdit)->ShowWindow(SW_HIDE);
    return TRUE;
}

std::string CAppSetDlg::text(int id) const {
    CString value;
    GetDlgItemText(id, value);
    return value.str();
}

// Finds the row with exactly this menu text, or gives -1. The row skip is left out so that an
// entry may keep its own name: with entries "A" and "B", ("B", 1) gives -1 but ("B", -1) gives 1.
int CAppSetDlg::rowNamed(const std::string& name, int skip) const {
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row)
        if (row != skip && m_entries[static_cast<size_t>(row)].menuText == name) return row;
    return -1;
}

void CAppSetDlg::complain(const char* message, int focusId) {
    win::messageBoxUtf8(GetSafeHwnd(), message, nullptr, MB_OK | MB_ICONEXCLAMATION);
    // The message box is modal, so the focus moves only after it has been closed.
    GetDlgItem(focusId)->SetFocus();
}

// Stops at the first problem, so one message appears at a time and the focus goes to the field it
// is about. complain() returns nothing; the comma expression calls it and then yields false.
bool CAppSetDlg::fieldsValid(int skip) {
    const std::string name = text(kNameEdit);
    if (name.empty()) return complain(kFieldsWrong, kNameEdit), false;
    if (rowNamed(name, skip) >= 0) return complain(kNameTwice, kNameEdit), false;
    if (text(kProgramEdit).empty()) return complain(kFieldsWrong, kProgramEdit), false;
    return true;
}

// The three lists hold one row per entry; the hidden two follow the shown one.
void CAppSetDlg::refillList(int selected) {
    auto* names = static_cast<CListBox*>(GetDlgItem(kNameList));
    auto* programs = static_cast<CListBox*>(GetDlgItem(kProgramList));
    auto* arguments = static_cast<CListBox*>(GetDlgItem(kArgumentList));
    names->ResetContent();
    programs->ResetContent();
    arguments->ResetContent();
    for (const OtherApplication& entry : m_entries) {
        names->AddString(entry.menuText.c_str());
        programs->AddString(entry.program.c_str());
        arguments->AddString(entry.arguments.c_str());
    }
    // ResetContent has dropped the old selection, so the caller says which row to select; -1
    // selects none.
    names->SetCurSel(selected);
}

void CAppSetDlg::enableRowButtons(bool rowChosen) {
    GetDlgItem(kUpdateButton)->EnableWindow(rowChosen);
    GetDlgItem(kDeleteButton)->EnableWindow(rowChosen);
}

void CAppSetDlg::OnFieldChange() {
    // Typing never greys Add again: only a choice of a row does.
    if (!text(kProgramEdit).empty() && !text(kNameEdit).empty()) GetDlgItem(kAddButton)->EnableWindow(TRUE);
}

void CAppSetDlg::OnSelectRow() {
    const int row = static_cast<CListBox*>(GetDlgItem(kNameList))->GetCurSel();
    // GetCurSel is negative when no row is chosen.
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    const OtherApplication& entry = m_entries[static_cast<size_t>(row)];
    SetDlgItemText(kNameEdit, entry.menuText.c_str());
    SetDlgItemText(kProgramEdit, entry.program.c_str());
    SetDlgItemText(kArgumentEdit, entry.arguments.c_str());
    // Comes after the fields are filled, because a change notice from them would run OnFieldChange
    // and enable Add again.
    GetDlgItem(kAddButton)->EnableWindow(FALSE);
    enableRowButtons(true);
}

void CAppSetDlg::OnBrowse() {
    const QString chosen = QFileDialog::getOpenFileName(widget(), QString::fromUtf8(kBrowseTitle),
                                                        QString::fromStdString(text(kProgramEdit)),
                                                        QString::fromUtf8(kBrowseFilter));
    // Cancelling the file dialog gives an empty string, and the field keeps its text.
    if (!chosen.isEmpty()) {
        SetDlgItemText(kProgramEdit, chosen.toStdString().c_str());
        OnFieldChange();
    }
    auto* name = static_cast<CEdit*>(GetDlgItem(kNameEdit));
    name->SetFocus();
    // Selects the whole name, so that typing replaces it.
    name->SetSel(0, -1);
}

void CAppSetDlg::OnAdd() {
    // Checked before the fields, since with a full list no input could be accepted.
    if (m_entries.size() >= kOtherApplicationSlots) return complain(kListFull, IDOK);
    if (!fieldsValid(-1)) return;
    const std::string program = text(kProgramEdit);
    // False for a folder as well as for a path that doesn't exist; the entry is then not added and
    // the fields stay for correction.
    if (!QFileInfo(QString::fromStdString(program)).isFile()) {
        ShowFormattedMessage(GetSafeHwnd(), MB_OK | MB_ICONEXCLAMATION, kIdsRecentFileMissing, program.c_str());
        GetDlgItem(IDOK)->SetFocus();
        return;
    }
    m_entries.push_back({text(kNameEdit), program, text(kArgumentEdit)});
    // The new entry is the last row and becomes the selected one, so Update and Delete now have a
    // row to act on. Add goes grey because the same name could not be added twice.
    refillList(static_cast<int>(m_entries.size()) - 1);
    GetDlgItem(kAddButton)->EnableWindow(FALSE);
    enableRowButtons(true);
    GetDlgItem(IDOK)->SetFocus();
}

void CAppSetDlg::OnUpdateRow() {
    const int row = static_cast<CListBox*>(GetDlgItem(kNameList))->GetCurSel();
    // fieldsValid comes last in the condition, so its message appears only when a row is chosen.
    // The row itself is skipped in the search for duplicates.
    if (row < 0 || row >= static_cast<int>(m_entries.size()) || !fieldsValid(row)) return;
    m_entries[static_cast<size_t>(row)] = {text(kNameEdit), text(kProgramEdit), text(kArgumentEdit)};
    refillList(row);
}

void CAppSetDlg::OnDelete() {
    const int row = static_cast<CListBox*>(GetDlgItem(kNameList))->GetCurSel();
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    // Cancel is the default button, so a hasty Enter keeps the entry.
    if (win::messageBoxUtf8(GetSafeHwnd(), kDeleteQuestion, nullptr, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDOK)
        return;
    m_entries.erase(m_entries.begin() + row);
    refillList(-1);
    GetDlgItem(kAddButton)->EnableWindow(FALSE);
    enableRowButtons(false);
    // The program field is emptied first: a change notice from any of these then finds it empty,
    // and OnFieldChange leaves Add grey.
    for (const int id : {kProgramEdit, kNameEdit, kArgumentEdit}) SetDlgItemText(id, "");
    GetDlgItem(IDOK)->SetFocus();
}

}  // namespace varnel
