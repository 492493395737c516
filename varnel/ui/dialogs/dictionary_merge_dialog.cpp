/*
 * Shows, for the language picked, the path of the compiled dictionary and of the word list it is
 * built from, and rebuilds the former on OK. OnInitDialog fills the language list and calls the
 * change handler once by hand; later changes reach it through the message map. OnOK reads what it
 * needs from the window, ends the dialog and then compiles, so the outcome is told in a message
 * box over the parent. The dictionary object is held by reference and must outlive the dialog.
 */
#include "ui/dialogs/dictionary_merge_dialog.h"

#include "base/messages.h"                  // for LoadMessageString
#include "msgbox.h"                         // for win::messageBoxUtf8
#include "recognition/word_dictionaries.h"  // for CompileJapaneseWords, CompileEnglishWords
#include "res/program_resources.h"          // for kIdsAppTitle

namespace varnel {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;
constexpr UINT kLabel = static_cast<UINT>(-1);
using D = CJisyoheigou;

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabel, "辞書(&D):", kChild | SS_LEFT, 7, 9, 62, 8},
    {WC_COMBOBOX, D::kLanguageCombo, "", kButton | WS_VSCROLL | CBS_DROPDOWNLIST, 72, 7, 60, 40},
    {WC_STATIC, kLabel, "単語辞書(&C):", kChild | SS_LEFT, 7, 27, 62, 8},
    {WC_EDIT, D::kDictionaryEdit, "", kButton | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 72, 25, 170, 14},
    {WC_STATIC, kLabel, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ(&B):", kChild | SS_LEFT, 7, 45, 62, 8},
    {WC_EDIT, D::kBackupEdit, "", kButton | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 72, 43, 170, 14},
    // The backups of an older version are not kept on this system: the box
    // stays hidden.
    {WC_BUTTON, D::kOldBackupCheck, "旧ﾊﾞｰｼﾞｮﾝのﾊﾞｯｸｱｯﾌﾟ", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 72, 61, 100, 10},
    {WC_BUTTON, IDOK, "実行", kButton | BS_DEFPUSHBUTTON, 132, 76, 52, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 190, 76, 52, 14},
};

const DialogTemplate kTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "辞書併合", "ＭＳ Ｐゴシック", 9,
                                  0, 0, 249, 97, kItems};

// The order matters: english() takes row 1 as English, and row 0 is the start choice.
const char* const kLanguages[] = {"日本語", "英語"};

}  // namespace

BEGIN_MESSAGE_MAP(CJisyoheigou, CDialog)
    ON_CBN_SELCHANGE(kLanguageCombo, OnLanguageChange)
END_MESSAGE_MAP()

CJisyoheigou::CJisyoheigou(const recognition::UserWordDictionary& words, CWnd* parent)
    : CDialog(kTemplate, parent), m_words(words) {}

BOOL CJisyoheigou::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* languages = static_cast<CComboBox*>(GetDlgItem(kLanguageCombo));
    for (const char* name : kLanguages) languages->AddString(name);
    languages->SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so without this call both path fields would stay empty
    // until the user changed the language.
    OnLanguageChange();
    return TRUE;
}

// Reads the combo box itself, so it can be called only while the dialog's window exists.
bool CJisyoheigou::english() const {
    return static_cast<const CComboBox*>(GetDlgItem(kLanguageCombo))->GetCurSel() == 1;
}

void CJisyoheigou::OnLanguageChange() {
    const bool inEnglish = english();
    SetDlgItemText(kDictionaryEdit,
                   (inEnglish ? m_words.compiledEnglishPath() : m_words.compiledJapanesePath()).c_str());
    // The field labelled as the backup shows the word list, the source that the rebuild in OnOK
    // starts from.
    SetDlgItemText(kBackupEdit, (inEnglish ? m_words.englishPath() : m_words.japanesePath()).c_str());
}

void CJisyoheigou::OnOK() {
    // Language and owner are taken before EndDialog, while the controls and the parent link can
    // still be relied on. The message boxes belong to the parent because this dialog is going
    // away; with no parent they have no owner.
    const bool inEnglish = english();
    CWnd* owner = GetParent();
    const HWND ownerWindow = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    EndDialog(IDOK);
    const recognition::CompileResult result =
        inEnglish ? recognition::CompileEnglishWords(m_words) : recognition::CompileJapaneseWords(m_words);
    const std::string title = LoadMessageString(kIdsAppTitle);
    // kBuilt is the one result reported as done; other results share the second message.
    if (result == recognition::CompileResult::kBuilt)
        win::messageBoxUtf8(ownerWindow, "辞書併合を終了しました。", title.c_str(), MB_OK | MB_ICONINFORMATION);
    else
        win::messageBoxUtf8(ownerWindow, "辞書が見つかりません。", title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace varnel
