#include "ui/dialogs/char_class_dialog.h"

#include <QString>
#include <cstring>

#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis
#include "controls.h"  // for CComboBox
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "res/program_resources.h"

namespace varnel {

namespace {

// Each class box and its bit.
struct ClassBox {
    UINT id;
    int bit;
};
constexpr ClassBox kClassBoxes[] = {
    {CAtrSetDlg::kIdcHiragana, kClassHiragana}, {CAtrSetDlg::kIdcKatakana, kClassKatakana},
    {CAtrSetDlg::kIdcKanji, kClassKanji},       {CAtrSetDlg::kIdcDigits, kClassDigits},
    {CAtrSetDlg::kIdcAlphabet, kClassAlphabet}, {CAtrSetDlg::kIdcSymbols, kClassSymbols},
};

// A title-list record: i16 number, then the 255-byte title.
constexpr std::size_t kTitleRecordBytes = 257;
constexpr std::size_t kTitleBytes = 255;
// The table dialog's mode that picks a table for use.
constexpr int kCharSpecPick = 5;
// A path or title buffer of the library's exported calls.
constexpr std::size_t kPathBuffer = 260;

}  // namespace

BEGIN_MESSAGE_MAP(CAtrSetDlg, CDialog)
    ON_COMMAND_RANGE(kIdcHiragana, kIdcIndividual, OnClassBox)
    ON_BN_CLICKED(kIdcSetAll, OnSetAll)
    ON_BN_CLICKED(kIdcClearAll, OnClearAll)
    ON_CBN_SELCHANGE(kIdcTitles, OnTitleChosen)
    ON_BN_CLICKED(kIdcBrowse, OnBrowse)
END_MESSAGE_MAP()

CAtrSetDlg::CAtrSetDlg(CWnd* parent) : CDialog(kIddCharClass, parent) {}

BOOL CAtrSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int ownNumber = m_specNumber;
    fillTitles();
    // The list's choice (the current title, else the first) is the title.
    m_title.clear();
    takeSelectedTitle();
    SetDlgItemText(kIdcAreaKind, m_tableArea ? "表領域" : "文章域");
    if ((m_mask & kClassIndividual) != 0 && !hasTitle()) m_mask = kAllCharClasses;
    // A table of the area's own is shown instead when the list has it.
    if ((m_mask & kClassIndividual) != 0 && ownNumber != 0) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
        for (std::size_t i = 0; combo != nullptr && i < m_titles.size(); ++i)
            if (m_titles[i].number == ownNumber) {
                combo->SetCurSel(static_cast<int>(i));
                takeSelectedTitle();
            }
    }
    showClassBoxes(false);
    // Ranges of table cells are chosen on the laid-out table over the
    // picture, which this dialog does not reach: they stay off.
    for (const UINT id : {kIdcRangeRow, kIdcRangeRowLeft, kIdcRangeRowRight, kIdcRangeColumnDown, kIdcRangeColumnUp,
                          kIdcRangeColumn, kIdcRangeAll, kIdcRangeGroup})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
    updateIndividualKindState();
    return TRUE;
}

void CAtrSetDlg::fillTitles() {
    m_titles.clear();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    HGLOBAL block = nullptr;
    const int count = m_specFile.empty() ? 0 : GetTitleList(m_specFile.c_str(), &block);
    if (count > 0 && block != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        for (int i = 0; i < count; ++i) {
            const unsigned char* record = bytes + static_cast<std::size_t>(i) * kTitleRecordBytes;
            const auto number = static_cast<std::int16_t>(record[0] | record[1] << 8);
            const auto* title = reinterpret_cast<const char*>(record + 2);
            m_titles.push_back({number, std::string(title, strnlen(title, kTitleBytes))});
        }
        GlobalUnlock(block);
    }
    if (block != nullptr) GlobalFree(block);
    int chosen = m_titles.empty() ? -1 : 0;
    const QString current = QString::fromStdString(m_title);
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const std::string shown = win::sjisToUtf8(m_titles[i].stored);
        if (combo != nullptr) {
            combo->AddString(shown.c_str());
            combo->SetItemData(static_cast<int>(i), static_cast<std::uint16_t>(m_titles[i].number));
        }
        if (chosen == 0 && !current.isEmpty() &&
            QString::fromStdString(shown).compare(current, Qt::CaseInsensitive) == 0)
            chosen = static_cast<int>(i);
    }
    if (combo != nullptr) combo->SetCurSel(chosen);
    for (const UINT id : {kIdcIndividual, kIdcBrowse, kIdcTitles})
        if (CWnd* w = GetDlgItem(static_cast<int>(id)); w != nullptr && m_titles.empty()) w->EnableWindow(FALSE);
}

// The list's selection as the current title and number.
void CAtrSetDlg::takeSelectedTitle() {
    const auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    const int at = combo != nullptr ? combo->GetCurSel() : -1;
    if (at < 0 || at >= static_cast<int>(m_titles.size())) return;
    m_title = win::sjisToUtf8(m_titles[static_cast<std::size_t>(at)].stored);
    m_specNumber = m_titles[static_cast<std::size_t>(at)].number;
}

// The boxes from the mask; a mask of 0 means every class and shows so,
// except right after "全属性解除", which shows what it did.
void CAtrSetDlg::showClassBoxes(bool keepEmpty) {
    if (m_mask == 0 && !keepEmpty) m_mask = kAllCharClasses;
    for (const ClassBox& box : kClassBoxes)
        CheckDlgButton(static_cast<int>(box.id), (m_mask & box.bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcIndividual, (m_mask & kClassIndividual) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CAtrSetDlg::updateIndividualKindState() {
    const bool individual = IsDlgButtonChecked(kIdcIndividual) == BST_CHECKED && hasTitle();
    for (const ClassBox& box : kClassBoxes)
        if (CWnd* w = GetDlgItem(static_cast<int>(box.id))) w->EnableWindow(individual ? FALSE : TRUE);
    for (const UINT id : {kIdcTitles, kIdcBrowse})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(individual ? TRUE : FALSE);
}

void CAtrSetDlg::OnClassBox(UINT id) {
    int bit = id == kIdcIndividual ? kClassIndividual : 0;
    for (const ClassBox& box : kClassBoxes)
        if (box.id == id) bit = box.bit;
    if (bit == 0) return;
    if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) m_mask |= bit;
    else m_mask &= ~bit;
    if (id == kIdcIndividual) {
        if ((m_mask & kClassIndividual) != 0) takeSelectedTitle();
        updateIndividualKindState();
    }
}

void CAtrSetDlg::OnSetAll() {
    m_mask = kAllCharClasses;
    showClassBoxes(false);
    updateIndividualKindState();
}

void CAtrSetDlg::OnClearAll() {
    m_mask = 0;
    showClassBoxes(true);
    updateIndividualKindState();
}

void CAtrSetDlg::OnTitleChosen() { takeSelectedTitle(); }

void CAtrSetDlg::OnBrowse() {
    char title[kPathBuffer] = {};
    const std::string stored = win::utf8ToSjis(m_title);
    std::strncpy(title, stored.c_str(), kPathBuffer - 1);
    if (CharSpecset(GetSafeHwnd(), m_specFile.c_str(), title, kCharSpecPick) != 1 || stored == title) return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    for (std::size_t i = 0; combo != nullptr && i < m_titles.size(); ++i)
        if (m_titles[i].stored == title) {
            combo->SetCurSel(static_cast<int>(i));
            takeSelectedTitle();
            return;
        }
}

void CAtrSetDlg::OnOK() {
    takeSelectedTitle();
    m_finished = true;
    CDialog::OnOK();
}

}  // namespace varnel
