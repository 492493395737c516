/*
 * Lets the user pick one entry from a fixed list of language names and hands it back as an index
 * in m_nEntry. The same index is used throughout: OnInitDialog preselects it, and OnLanguageChosen
 * copies the list's current position back, both on each change and once more from OnOK.
 */
#include "ui/dialogs/language_dialogs.h"

#include "res/program_resources.h"

namespace varnel {

namespace {

constexpr int kIdcLanguageList = 1885;

// The position in this array is the entry number, so inserting or reordering names changes what a
// stored m_nEntry means.
constexpr const char* kEntryNames[kOtherLanguageEntries] = {
    "（言語未選択）", "ポーランド語", "チェコ語", "ハンガリー語", "トルコ語", "ギリシア語", "アフリカーンス語",
    "アルバニア語", "アイマラ語", "バスク語", "ブルトン語", "ブルガリア語", "カタロニア語", "クロアチア語",
    "エストニア語", "フラマン語", "ゲール語(Irish)", "ゲール語(Scottish)", "ハワイ語", "アイスランド語",
    "ラテン語", "ラトビア語", "リトアニア語", "マケドニア語", "英語（ニュージーランド）", "ルーマニア語",
    "セルビア語", "セルボクロアチア語", "スロバキア語", "スロベニア語", "スワヒリ語", "タヒチ語", "ウクライナ語",
    "ウェールズ語", "西フリースランド語", "ズールー語", "ベラルーシ語", "フェロー語", "フリウリ語",
    "グリーンランド語", "インドネシア語", "クルド語", "南ソルビア語", "マレー語", "北ソルビア語"};

}  // namespace

BEGIN_MESSAGE_MAP(CSelectMLang, CDialog)
    ON_CBN_SELCHANGE(kIdcLanguageList, OnLanguageChosen)
END_MESSAGE_MAP()

CSelectMLang::CSelectMLang(CWnd* parent) : CDialog(kIddSelectOtherLanguage, parent) {}

BOOL CSelectMLang::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcLanguageList));
    if (list == nullptr) return TRUE;
    // Names go in by array order, so list position n shows entry n; the default preset of -1
    // becomes 0 below.
    for (const char* name : kEntryNames) list->AddString(name);
    // A preset outside the languages opens on "no language".
    if (m_nEntry <= 0 || m_nEntry >= kOtherLanguageEntries) m_nEntry = 0;
    list->SetCurSel(m_nEntry);
    return TRUE;
}

void CSelectMLang::OnLanguageChosen() {
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(kIdcLanguageList)); list != nullptr && list->GetCurSel() >= 0)
        m_nEntry = list->GetCurSel();
}

void CSelectMLang::OnOK() {
    // Rereads the list before closing, so the result doesn't depend on a change notification
    // having arrived.
    OnLanguageChosen();
    CDialog::OnOK();
}

}  // namespace varnel
