/*
 * Runs the small dialogs that ask one thing: a drive, a password, a network address or a file
 * name, and the box that shows the program's version. They share one pattern: the caller fills the
 * members, OnInitDialog puts them on the controls, and OK checks the entry and either stores it or
 * keeps the dialog open. The address dialog works on a list that belongs to the caller and keeps
 * it with the latest choice first and zeros after the last entry. The value 0 stands for "no
 * address" throughout, in the parsing as well as in the list.
 */
#include "ui/dialogs/small_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <cstdio>
#include <cstring>

#include "base/version_info.h"
#include "module.h"                 // for GetModuleFileNameA
#include "msgbox.h"
#include "res/program_resources.h"
#include "ui/dialogs/settings_page_helpers.h"  // for AcceptFileName

namespace varnel {
namespace {

constexpr int kIdcDriveList = 1329;
constexpr int kIdcPassword = 1887;
constexpr int kDriveColumnWidth = 50;
constexpr int kIdcAddress = 1943;
constexpr int kIdcRecent = 1944;
constexpr int kIdcDontShow = 1947;
constexpr int kIdcTransferName = 1948;
constexpr int kIdcTransferExtension = 1951;
// Typing stops at this many characters; a longer proposed name stays whole.
constexpr int kTransferNameChars = 80;
constexpr int kIdcAboutIcon = 1385;
constexpr int kIdcAboutProduct = 1548;
constexpr int kIdcAboutWeb = 1386;
constexpr int kIdcAboutText = 1545;

// A control that is missing or is not a label is left as it is.
void setLink(CWnd& dialog, int id, const QString& url, const QString& text) {
    CWnd* item = dialog.GetDlgItem(id);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label == nullptr) return;
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    // The two-string form of arg fills both places in one pass; in a chain of single calls a "%2"
    // inside the address would be taken for a place to fill. Escaping keeps "&" and quotes from
    // breaking the markup.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
}

// Refuses an edit that makes the text longer than the limit and longer than
// it was, as the system's edit limit does: text already longer is kept.
// Made once the edit holds its first text.
class LengthLimit : public QValidator {
public:
    // The edit is the parent and so deletes the validator; setValidator alone would not take it
    // over.
    LengthLimit(QLineEdit& edit, int limit) : QValidator(&edit), limit_(limit), accepted_(edit.text().size()) {}
    State validate(QString& input, int&) const override {
        // With a limit of 80 and a proposed name of 95, a 96th character is refused and deleting
        // down to 94 is let through; from then on 95 is refused too, until the text is within the
        // limit.
        if (input.size() > limit_ && input.size() > accepted_) return Invalid;
        accepted_ = input.size();
        return Acceptable;
    }

private:
    int limit_;
    mutable qsizetype accepted_;  // the length of the text last let through
};

}  // namespace

// ---- CDlgSelDrive ------------------------------------------------------------

CDlgSelDrive::CDlgSelDrive(std::vector<std::string>& drives, CWnd* parent)
    : CDialog(kIddSelDrive, parent), m_drives(drives) {}

BOOL CDlgSelDrive::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListCtrl*>(GetDlgItem(kIdcDriveList));
    if (list == nullptr) return TRUE;
    list->InsertColumn(0, "", LVCFMT_LEFT, kDriveColumnWidth);
    // The row number equals the index in m_drives; OnOK relies on that to find the chosen drive.
    for (size_t i = 0; i < m_drives.size(); ++i) list->InsertItem(static_cast<int>(i), m_drives[i].c_str());
    // The first drive is selected in advance, so OK works at once; with no drives there is nothing
    // to select and OK only shows the message.
    if (!m_drives.empty()) list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    return TRUE;
}

void CDlgSelDrive::OnOK() {
    auto* list = static_cast<CListCtrl*>(GetDlgItem(kIdcDriveList));
    const int chosen = list != nullptr ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
    if (chosen < 0 || static_cast<size_t>(chosen) >= m_drives.size()) {
        win::messageBoxUtf8(GetSafeHwnd(), "ドライブを選択してください。", "入力ナビ", MB_OK);
        return;
    }
    // The braces copy the string before the old contents go, so the vector can be replaced by one
    // of its own elements. Until this point the list stays whole.
    m_drives = {m_drives[static_cast<size_t>(chosen)]};
    CDialog::OnOK();
}

CPassWord::CPassWord(CWnd* parent) : CDialog(kIddPassword, parent) {}

void CPassWord::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Shows the member when the dialog opens and takes the typed text on OK.
    DDX_Text(pDX, kIdcPassword, m_strPassword);
}

// ---- Addresses -----------------------------------------------------------------

uint32_t ParseIpAddress(const char* text) {
    unsigned parts[4];
    char rest = '\0';
    // The final %c is there to fail: exactly four conversions mean four numbers with nothing after
    // them. A trailing character makes it five, a missing part fewer, and both give 0.
    if (text == nullptr || std::sscanf(text, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4) {
        return 0;
    }
    uint32_t address = 0;
    for (unsigned part : parts) {
        if (part > 255) return 0;
        // The first part ends up in the highest byte: parts 1, 2, 3 and 4 give 0x01020304. Four
        // zeros give 0, the same answer as a faulty text.
        address = address << 8 | part;
    }
    return address;
}

std::string FormatIpAddress(uint32_t address) {
    // Just large enough for the longest text: four times three digits, three dots and the
    // terminator make 16.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

// Puts the choice in front and keeps the others in their order, dropping its earlier entry and
// zeros. With capacity 4, chosen 7 and earlier 5, 7, 0, 9 the result is 7, 5, 9; with capacity 2
// it is 7, 5.
std::vector<uint32_t> RecentAddressesAfterChoice(uint32_t chosen, const std::vector<uint32_t>& earlier,
                                                 size_t capacity) {
    std::vector<uint32_t> list;
    if (capacity == 0) return list;
    list.push_back(chosen);
    for (uint32_t address : earlier) {
        if (list.size() == capacity) break;
        if (address != chosen && address != 0) list.push_back(address);
    }
    return list;
}

// ---- CIpaddressDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIpaddressDlg, CDialog)
    ON_EN_CHANGE(kIdcAddress, OnAddressChange)
    ON_CBN_SELCHANGE(kIdcRecent, OnRecentChosen)
END_MESSAGE_MAP()

CIpaddressDlg::CIpaddressDlg(CWnd* parent) : CDialog(kIddIpAddress, parent) {}

// Keeps only the pointer: the array must have room for capacity entries and outlive the dialog,
// because OnOK writes into it. Call it before the dialog runs, as OnInitDialog reads the list.
void CIpaddressDlg::SetAddressList(uint32_t* list, size_t capacity) {
    m_list = list;
    m_capacity = capacity;
}

BOOL CIpaddressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* recent = static_cast<CComboBox*>(GetDlgItem(kIdcRecent));
    // The list ends at its first zero or at its capacity, whichever comes first.
    for (size_t i = 0; m_list != nullptr && i < m_capacity && m_list[i] != 0; ++i) {
        if (recent != nullptr) recent->AddString(FormatIpAddress(m_list[i]).c_str());
    }
    if (recent != nullptr && recent->GetCount() > 0) recent->SetCurSel(0);
    const uint32_t first = m_list != nullptr && m_capacity > 0 ? m_list[0] : 0;
    SetDlgItemText(kIdcAddress, first != 0 ? FormatIpAddress(first).c_str() : "");
    if (CWnd* address = GetDlgItem(kIdcAddress)) address->SetFocus();
    // The box says the opposite of the member: 0 in m_bShowNextTime checks it, and OnOK turns it
    // back the same way.
    CheckDlgButton(kIdcDontShow, m_bShowNextTime == 0 ? BST_CHECKED : BST_UNCHECKED);
    enableOk();
    // FALSE tells the framework that the focus is already set; TRUE would let it move to the first
    // control.
    return FALSE;
}

void CIpaddressDlg::enableOk() {
    CString text;
    GetDlgItemText(kIdcAddress, text);
    // OK can be pressed only while the text parses to an address other than 0.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(ParseIpAddress(text) != 0 ? TRUE : FALSE);
}

void CIpaddressDlg::OnAddressChange() { enableOk(); }

void CIpaddressDlg::OnRecentChosen() {
    auto* recent = static_cast<CComboBox*>(GetDlgItem(kIdcRecent));
    if (recent == nullptr || recent->GetCurSel() < 0) return;
    CString text;
    recent->GetLBText(recent->GetCurSel(), text);
    SetDlgItemText(kIdcAddress, text);
    // Called directly, so the button is right whether or not setting the text reports a change.
    enableOk();
}

void CIpaddressDlg::OnOK() {
    CString text;
    GetDlgItemText(kIdcAddress, text);
    const uint32_t chosen = ParseIpAddress(text);
    if (chosen == 0) {
        win::messageBoxUtf8(GetSafeHwnd(), "IPアドレスが正しくありません。\n再度設定してください", "Varnel", MB_OK);
        if (CWnd* address = GetDlgItem(kIdcAddress)) address->SetFocus();
        return;
    }
    // The earlier addresses come from the drop-down list, whose entries FormatIpAddress wrote and
    // ParseIpAddress can read back.
    std::vector<uint32_t> earlier;
    if (auto* recent = static_cast<CComboBox*>(GetDlgItem(kIdcRecent))) {
        for (int i = 0; i < recent->GetCount(); ++i) {
            CString entry;
            recent->GetLBText(i, entry);
            earlier.push_back(ParseIpAddress(entry));
        }
    }
    const std::vector<uint32_t> list = RecentAddressesAfterChoice(chosen, earlier, m_capacity);
    // Writes the full capacity: with room for 4 and two addresses, the last two become 0, so no
    // old entry is left behind the end. The choice reaches the caller as entry 0.
    for (size_t i = 0; m_list != nullptr && i < m_capacity; ++i) m_list[i] = i < list.size() ? list[i] : 0;
    m_bShowNextTime = IsDlgButtonChecked(kIdcDontShow) == BST_CHECKED ? 0 : 1;
    CDialog::OnOK();
}

// ---- CAskFileName -------------------------------------------------------------

CAskFileName::CAskFileName(CWnd* parent) : CDialog(kIddAskFileName, parent) {}

BOOL CAskFileName::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kIdcTransferName, m_strName.c_str());
    SetDlgItemText(kIdcTransferExtension, m_strExtension.c_str());
    CWnd* name = GetDlgItem(kIdcTransferName);
    if (auto* edit = name != nullptr ? qobject_cast<QLineEdit*>(name->widget()) : nullptr) {
        // Set after the name is in the field, because the validator takes the length it finds
        // there as already accepted.
        edit->setValidator(new LengthLimit(*edit, kTransferNameChars));
        edit->setFocus();
        // With the whole name selected, typing replaces the proposal at once.
        edit->selectAll();
    }
    return FALSE;
}

void CAskFileName::OnOK() {
    CString typed;
    // Only the name is read back; the extension is shown beside it and m_strExtension stays as the
    // caller set it.
    GetDlgItemText(kIdcTransferName, typed);
    // The name becomes a file of the work folder: no folder may slip in.
    if (!settings_pages::AcceptFileName(*this, kIdcTransferName, typed.str(), settings_pages::kNoFileNameMessage))
        return;
    m_strName = typed.str();
    CDialog::OnOK();
}

// ---- CAboutDlg -----------------------------------------------------------------

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(kIddAbout, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CString web;
    web.LoadString(kIdsMakerWebAddress);
    setLink(*this, kIdcAboutIcon, QString::fromStdString(web.str()), QStringLiteral("Varnel"));
    setLink(*this, kIdcAboutWeb, QString::fromStdString(web.str()), QString::fromStdString(web.str()));
    char program[4096];
    CVersionInfoReader reader;
    // If the program's path or its version data cannot be read, the product line keeps the text it
    // already has.
    if (GetModuleFileNameA(nullptr, program, sizeof program) > 0 && reader.Load(program)) {
        // The product and its version; a special build's name only when
        // there is one, never an empty pair of brackets.
        std::string line = reader.GetProductName() + " " + reader.GetProductVersion();
        if (const std::string special = reader.GetSpecialBuild(); !special.empty()) line += " (" + special + ")";
        SetDlgItemText(kIdcAboutProduct, line.c_str());
    }
    CString acknowledgements;
    acknowledgements.LoadString(kIdsAcknowledgements);
    SetDlgItemText(kIdcAboutText, acknowledgements);
    return TRUE;
}

}  // namespace varnel
