/*
 * Has the user type a password a second time, in one of two dialogs built from the tables below.
 * The caller fills m_security before the dialog opens; OnInitDialog then empties the edit, and the
 * permissions dialog also puts its three flags into words. OnOK compares the typed text with the
 * matching member and ends the dialog only when they are equal. The two functions on UTF-8
 * passwords stand apart from the dialogs and share no state with them.
 */
#include "ui/dialogs/pdf_password_dialogs.h"

#include <QList>
#include <QString>

#include "ui/dialogs/settings_page_helpers.h"
#include "msgbox.h"  // for win::messageBoxUtf8

namespace varnel {
namespace {

using namespace settings_pages;

// kIdcPassword is the edit in both templates, which lets preparePasswordEdit and confirmTyped
// serve either dialog.
enum PasswordControl : UINT { kIdcPassword = 6020, kIdcPrinting = 6021, kIdcModifying = 6022, kIdcCopying = 6023 };

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;
constexpr char kCaption[] = "PDFパスワード";
constexpr char kMismatch[] = "パスワードが一致しません。";

const DialogItemTemplate kOpenPasswordItems[] = {
    {WC_STATIC, kLabel, "確認のため、PDFファイルを開くパスワードと同じパスワードを入力してください。", kChild | SS_LEFT, 7,
     7, 226, 20},
    {WC_STATIC, kLabel, "PDFファイルを開くパスワード(&O)：", kChild | SS_LEFT, 7, 34, 110, 8},
    {WC_EDIT, kIdcPassword, "", kPasswordEdit, 120, 32, 113, 14},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 128, 56, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 183, 56, 50, 14},
};
const DialogTemplate kOpenPassword = {kDialogStyle, kCaption, kPageFont, 9, 0, 0, 240, 77, kOpenPasswordItems};

// The three labels with an empty text and their own ids are filled in by OnInitDialog.
const DialogItemTemplate kPermissionsPasswordItems[] = {
    {WC_STATIC, kLabel, "確認のため、権限パスワードと同じパスワードを入力してください。", kChild | SS_LEFT, 7, 7, 226, 20},
    {WC_STATIC, kLabel, "権限パスワード(&P)：", kChild | SS_LEFT, 7, 34, 110, 8},
    {WC_EDIT, kIdcPassword, "", kPasswordEdit, 120, 32, 113, 14},
    {WC_BUTTON, kLabel, "制限設定詳細", kChild | BS_GROUPBOX, 7, 52, 226, 50},
    {WC_STATIC, kLabel, "印刷：", kChild | SS_LEFT, 15, 64, 120, 8},
    {WC_STATIC, kIdcPrinting, "", kChild | SS_LEFT, 140, 64, 80, 8},
    {WC_STATIC, kLabel, "変更：", kChild | SS_LEFT, 15, 76, 120, 8},
    {WC_STATIC, kIdcModifying, "", kChild | SS_LEFT, 140, 76, 80, 8},
    {WC_STATIC, kLabel, "コピーとアクセシビリティ：", kChild | SS_LEFT, 15, 88, 120, 8},
    {WC_STATIC, kIdcCopying, "", kChild | SS_LEFT, 140, 88, 80, 8},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 128, 108, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 183, 108, 50, 14},
};
const DialogTemplate kPermissionsPassword = {kDialogStyle, kCaption, kPageFont, 9, 0, 0, 240, 129,
                                             kPermissionsPasswordItems};

// The password edit, empty and limited to what a password may hold.
void preparePasswordEdit(CDialog& dialog) {
    if (auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(kIdcPassword))) {
        edit->SetLimitText(kPdfPasswordMaxChars);
        edit->SetWindowText("");
    }
}

// OK of both dialogs: the typed password against the one to confirm, byte
// for byte; a mismatch says so and leaves the dialog open on the whole text.
bool confirmTyped(CDialog& dialog, const std::string& expected) {
    CString typed;
    dialog.GetDlgItemText(kIdcPassword, typed);
    // Case and spaces count: "Abc" does not match "abc". An empty edit matches only an empty
    // expected password.
    if (std::string(typed.str()) == expected) return true;
    win::messageBoxUtf8(dialog.GetSafeHwnd(), kMismatch, kCaption, MB_OK);
    if (auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(kIdcPassword))) {
        edit->SetFocus();
        // With everything selected, the next key typed replaces the failed attempt.
        edit->SetSel(0, -1);
    }
    return false;
}

}  // namespace

// Counts code points, not bytes or UTF-16 units: "あ" is three bytes but counts as one, and a
// character outside the basic plane also counts as one.
int PasswordLength(const std::string& password) {
    return static_cast<int>(QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size())).toUcs4().size());
}

bool IsSingleBytePassword(const std::string& password) {
    // Both ends belong to the range: "ｱ" (U+FF71) passes, while the full-width "ア" (U+30A2) and
    // "é" (U+00E9) fall between ASCII and the range and fail. Malformed UTF-8 decodes to U+FFFD,
    // beyond the range, and fails too.
    constexpr char32_t kHalfWidthKatakanaFirst = 0xFF61, kHalfWidthKatakanaLast = 0xFF9F;
    for (const char32_t c : QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size())).toUcs4())
        if (c > 0x7F && (c < kHalfWidthKatakanaFirst || c > kHalfWidthKatakanaLast)) return false;
    // An empty password also ends here, as it has no character to refuse.
    return true;
}

CPdfPasswordDlg::CPdfPasswordDlg(CWnd* parent) : CDialog(kOpenPassword, parent) {}

BOOL CPdfPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    preparePasswordEdit(*this);
    return TRUE;
}

void CPdfPasswordDlg::OnOK() {
    if (confirmTyped(*this, m_security.openPassword)) EndDialog(IDOK);
}

CPdfConfirmPW::CPdfConfirmPW(CWnd* parent) : CDialog(kPermissionsPassword, parent) {}

BOOL CPdfConfirmPW::OnInitDialog() {
    CDialog::OnInitDialog();
    preparePasswordEdit(*this);
    // The flags are ints, and any nonzero value reads as allowed.
    const auto allowed = [](int flag) { return flag != 0 ? "許可" : "なし"; };
    SetDlgItemText(kIdcPrinting, allowed(m_security.printAllowed));
    SetDlgItemText(kIdcModifying, allowed(m_security.modifyAllowed));
    SetDlgItemText(kIdcCopying, allowed(m_security.copyAllowed));
    return TRUE;
}

void CPdfConfirmPW::OnOK() {
    if (confirmTyped(*this, m_security.permissionsPassword)) EndDialog(IDOK);
}

}  // namespace varnel
