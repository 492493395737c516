/*
 * Runs the advice box shown before a scan and the entry of a two-sided scan. The rules for the
 * start page and the document name stand in plain functions without a window: one finds the first
 * faulty entry, the other words the message. The two-sided dialog calls them on OK, shows the
 * message and selects the fault, and takes over its members only when nothing is wrong. Callers
 * set the members before running a dialog and read them after OK.
 */
#include "ui/dialogs/scan_dialogs.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/messages.h"          // for LoadMessageString
#include "msgbox.h"
#include "res/program_resources.h"  // for kIddOnceMessage, kIddAutoScan, kIdsAppTitle

namespace varnel {

namespace {

constexpr int kIdcDontShow = 1856;
constexpr int kIdcOnceText = 1906;
constexpr int kIdcFronts = 1356;
constexpr int kIdcBacks = 1357;
constexpr int kIdcStartPage = 1358;
constexpr int kIdcName = 1359;
// A document name longer than this does not fit the page names (characters).
constexpr int kDuplexNameChars = 32;

}  // namespace

COnceMessage::COnceMessage(CWnd* parent) : CDialog(kIddOnceMessage, parent) {}

BOOL COnceMessage::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle.c_str());
    SetDlgItemText(kIdcOnceText, m_strText.c_str());
    return TRUE;
}

void COnceMessage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Runs in both directions: the member sets the box when the dialog opens, and the box sets the
    // member on OK.
    DDX_Check(pDX, kIdcDontShow, m_bDontShow);
}

// The first fault found decides the answer, so the order of the tests is the order in which the
// user is told. badChar is written only for a forbidden character, and start as soon as the number
// is in range, even if its parity is then refused.
DuplexEntryError CheckDuplexEntries(bool backs, const std::string& startText, const std::string& name, int& start,
                                    int& badChar) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old value would make a good
    // number look out of range.
    errno = 0;
    const long value = std::strtol(startText.c_str(), &end, 10);
    // Digits only: the field takes numbers, and anything else is out of range.
    if (startText.empty() || *end != '\0' || errno != 0 || value < 1 || value > kDuplexMaxStartPage)
        return DuplexEntryError::kOutOfRange;
    start = static_cast<int>(value);
    // Fronts starting at 4 are refused here and backs starting at 7 below; the largest start for
    // backs is thus 65534.
    if (!backs && start % 2 == 0) return DuplexEntryError::kNeedsOdd;
    if (backs && start % 2 == 1) return DuplexEntryError::kNeedsEven;
    if (name.empty()) return DuplexEntryError::kNoName;
    // Positions are counted in QString characters, as the edit field selects them, not in UTF-8
    // bytes: in "表a:" the colon is at 2, though its byte offset is 4.
    const QString text = QString::fromUtf8(name);
    for (int i = 0; i < text.size(); ++i) {
        // toLatin1 gives 0 for a character beyond Latin-1, and strchr finds 0 at the end of its
        // list; without the ASCII test a Japanese name would be refused.
        if (text[i].unicode() < 0x80 && std::strchr(kDuplexForbiddenChars, text[i].toLatin1()) != nullptr) {
            badChar = i;
            return DuplexEntryError::kForbiddenChar;
        }
    }
    return DuplexEntryError::kDuplexOk;
}

std::string DuplexEntryMessage(DuplexEntryError error) {
    switch (error) {
        case DuplexEntryError::kDuplexOk: return {};
        case DuplexEntryError::kOutOfRange:
            return "1 から " + std::to_string(kDuplexMaxStartPage) + " までの整数を入力してください。";
        case DuplexEntryError::kNeedsOdd: return "開始ページ番号に奇数を入力して下さい。";
        case DuplexEntryError::kNeedsEven: return "開始ページ番号に偶数を入力して下さい。";
        case DuplexEntryError::kNoName: return "原稿名が指定されていません。原稿名を入力してください。";
        case DuplexEntryError::kForbiddenChar:
            return std::string("原稿名には次の文字は使えません。\n") + kDuplexForbiddenChars;
    }
    return {};
}

CAutoScan::CAutoScan(CWnd* parent) : CDialog(kIddAutoScan, parent) {}

BOOL CAutoScan::OnInitDialog() {
    CDialog::OnInitDialog();
    // Clears the other button of the id range, so exactly one side is checked when the dialog
    // opens.
    CheckRadioButton(kIdcFronts, kIdcBacks, m_bBacks ? kIdcBacks : kIdcFronts);
    SetDlgItemText(kIdcStartPage, std::to_string(m_nStartPage).c_str());
    SetDlgItemText(kIdcName, m_strName.c_str());
    // CheckDuplexEntries does not test the length, so the field has to hold it down.
    if (auto* name = static_cast<CEdit*>(GetDlgItem(kIdcName))) name->SetLimitText(kDuplexNameChars);
    return TRUE;
}

void CAutoScan::OnOK() {
    const bool backs = IsDlgButtonChecked(kIdcBacks) == BST_CHECKED;
    CString startText, name;
    GetDlgItemText(kIdcStartPage, startText);
    GetDlgItemText(kIdcName, name);
    int start = 0, badChar = 0;
    const DuplexEntryError error = CheckDuplexEntries(backs, startText.str(), name.str(), start, badChar);
    if (error != DuplexEntryError::kDuplexOk) {
        // The dialog stays open with the faulty entry selected.
        win::messageBoxUtf8(GetSafeHwnd(), DuplexEntryMessage(error).c_str(), LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONEXCLAMATION);
        // Selects what to retype: the one forbidden character, or the whole start page. An empty
        // name leaves nothing to select and gets only the focus.
        const bool nameField = error == DuplexEntryError::kNoName || error == DuplexEntryError::kForbiddenChar;
        if (auto* field = static_cast<CEdit*>(GetDlgItem(nameField ? kIdcName : kIdcStartPage))) {
            field->SetFocus();
            if (error == DuplexEntryError::kForbiddenChar)
                field->SetSel(badChar, badChar + 1);
            else if (error != DuplexEntryError::kNoName)
                field->SetSel(0, -1);
        }
        return;
    }
    // Taken over only after the checks, so a refused entry leaves the members as they were.
    m_bBacks = backs;
    m_nStartPage = start;
    m_strName = name.str();
    CDialog::OnOK();
}

}  // namespace varnel
