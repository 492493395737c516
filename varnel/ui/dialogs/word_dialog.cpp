/*
 * Runs the dialog that searches, registers, deletes and conjugates words of the user dictionary it
 * was given, singly or from a text file. The controls hold most of the state: handlers read the
 * language, part of speech and fields when needed, while the noun and verb classes are kept as
 * members. A change of dictionary, part or class refreshes the dependent controls, and
 * updateButtons then decides which actions are open. japaneseEntry turns the fields into one
 * normalised entry for registering, deleting and conjugating. After a successful change
 * compileWords compiles the words of the selected language.
 */
#include "ui/dialogs/word_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QString>
#include <iterator>

#include "document/stored_bytes.h"    // for readWholeFile
#include "recognition/conjugation.h"  // for ConjugatedForms
#include "recognition/word_batch.h"  // for RunWordBatch
#include "recognition/word_dictionaries.h"  // for CompileJapaneseWords, CompileEnglishWords

#include "msgbox.h"  // for win::messageBoxUtf8

namespace varnel {

using recognition::PartOfSpeech;
using recognition::WordResult;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;
// There is no CBS_SORT here: entries stay in the order they are added, and the code below turns
// list positions into parts of speech and class numbers.
constexpr DWORD kCombo = kButton | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kEdit = kButton | WS_BORDER | ES_AUTOHSCROLL;
constexpr UINT kLabel = static_cast<UINT>(-1);
using D = CRgstWordDlg;

// The numbers are x, y, width and height in dialog units. The list ends at 7 + 245 = 252 and the
// buttons at 200 + 52 = 252, which leaves a margin of 7 in the width of 259. A combo box's height
// is that of its dropped-down state.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabel, "単語辞書", kChild | SS_LEFT, 7, 9, 50, 8},
    {WC_COMBOBOX, D::kDictionaryCombo, "", kCombo, 60, 7, 60, 60},
    {WC_STATIC, kLabel, "登録単語", kChild | SS_LEFT, 7, 27, 50, 8},
    {WC_EDIT, D::kWordEdit, "", kEdit, 60, 25, 130, 14},
    {WC_STATIC, D::kReadingLabel, "読み", kChild | SS_LEFT, 7, 45, 50, 8},
    {WC_EDIT, D::kReadingEdit, "", kEdit, 60, 43, 130, 14},
    {WC_STATIC, D::kPartLabel, "品詞", kChild | SS_LEFT, 7, 63, 50, 8},
    {WC_COMBOBOX, D::kPartCombo, "", kCombo, 60, 61, 60, 120},
    {WC_STATIC, D::kClassLabel, "分類", kChild | SS_LEFT, 125, 63, 20, 8},
    {WC_COMBOBOX, D::kClassCombo, "", kCombo, 145, 61, 45, 120},
    {WC_BUTTON, D::kSuruCheck, "サ変名詞", kButton | BS_AUTOCHECKBOX, 60, 79, 80, 10},
    {WC_STATIC, D::kPastLabel, "過去形", kChild | SS_LEFT, 7, 97, 50, 8},
    {WC_EDIT, D::kPastEdit, "", kEdit, 60, 95, 130, 14},
    {WC_STATIC, D::kPastReadingLabel, "過去形読み", kChild | SS_LEFT, 7, 115, 50, 8},
    {WC_EDIT, D::kPastReadingEdit, "", kEdit, 60, 113, 130, 14},
    {WC_LISTBOX, D::kResultList, "", kButton | WS_BORDER | WS_VSCROLL, 7, 133, 245, 50},
    {WC_BUTTON, D::kSearchButton, "検索", kButton, 200, 7, 52, 14},
    {WC_BUTTON, D::kRegisterButton, "登録", kButton, 200, 25, 52, 14},
    {WC_BUTTON, D::kDeleteButton, "削除", kButton, 200, 43, 52, 14},
    {WC_BUTTON, D::kBatchButton, "一括処理...", kButton, 200, 61, 52, 14},
    {WC_BUTTON, D::kConjugateButton, "活用形確認", kButton, 200, 79, 52, 14},
    {WC_BUTTON, IDOK, "終了", kButton | BS_DEFPUSHBUTTON, 200, 113, 52, 14},
    // Escape ends the dialog through the hidden Cancel button.
    {WC_BUTTON, IDCANCEL, "キャンセル", WS_CHILD, 0, 0, 1, 1},
};

const DialogTemplate kTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "単語登録", "ＭＳ Ｐゴシック", 9,
                                  0, 0, 259, 190, kItems};

const char* const kDictionaries[] = {"日本語", "英　語"};
// Position plus one is the PartOfSpeech value: 動詞 at position 2 stands for 3. The assertion below
// checks only the number of names, so a change of order would go unnoticed and store words under
// another part.
const char* const kParts[] = {"名詞", "助数詞", "動詞",   "形容詞", "形容動詞", "副詞",
                              "連体詞", "接続詞", "接頭語", "接尾語", "感動詞",   "敬語"};
static_assert(std::size(kParts) == recognition::kPartsOfSpeech);
// Classes are stored as position plus one, so 生物 is noun class 2 and 下一段 is verb class 3. Names
// may be reworded, but moving them changes the meaning of classes already stored.
const char* const kNounClasses[] = {"その他", "生物", "物質", "商品名", "地名", "機関名", "人名", "自然", "建物"};
const char* const kVerbClasses[] = {"五段", "上一段", "下一段", "サ変", "カ変"};

// The fields hold text that, made full-width, fits the dictionary's 256-byte
// fields in the two-byte code the analyser takes.
constexpr int kFieldCharacters = 127;

constexpr char kNoDictionary[] = "辞書が見つかりません。";
constexpr char kDeleteTitle[] = "単語の削除確認";

std::u16string utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }
std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

}  // namespace

// The four text fields share OnFieldChange, because each of them can open or close a button.
BEGIN_MESSAGE_MAP(CRgstWordDlg, CDialog)
    ON_CBN_SELCHANGE(kDictionaryCombo, OnDictionaryChange)
    ON_CBN_SELCHANGE(kPartCombo, OnPartChange)
    ON_CBN_SELCHANGE(kClassCombo, OnClassChange)
    ON_EN_CHANGE(kWordEdit, OnFieldChange)
    ON_EN_CHANGE(kReadingEdit, OnFieldChange)
    ON_EN_CHANGE(kPastEdit, OnFieldChange)
    ON_EN_CHANGE(kPastReadingEdit, OnFieldChange)
    ON_BN_CLICKED(kSearchButton, OnSearch)
    ON_BN_CLICKED(kRegisterButton, OnRegister)
    ON_BN_CLICKED(kDeleteButton, OnDelete)
    ON_BN_CLICKED(kBatchButton, OnBatch)
    ON_BN_CLICKED(kConjugateButton, OnConjugate)
END_MESSAGE_MAP()

CRgstWordDlg::CRgstWordDlg(recognition::UserWordDictionary& words, std::string word, CWnd* parent)
    : CDialog(kTemplate, parent), m_words(words), m_presetWord(std::move(word)) {}

// Selections and texts are set first, because fillClassList and updateButtons read them back from
// the controls.
BOOL CRgstWordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* dictionaries = static_cast<CComboBox*>(GetDlgItem(kDictionaryCombo));
    for (const char* name : kDictionaries) dictionaries->AddString(name);
    dictionaries->SetCurSel(0);
    auto* parts = static_cast<CComboBox*>(GetDlgItem(kPartCombo));
    for (const char* name : kParts) parts->AddString(name);
    parts->SetCurSel(0);
    for (const int id : {kWordEdit, kReadingEdit, kPastEdit, kPastReadingEdit})
        static_cast<CEdit*>(GetDlgItem(id))->SetLimitText(kFieldCharacters);
    SetDlgItemText(kWordEdit, m_presetWord.c_str());
    fillClassList();
    clearResults();
    updateButtons();
    // With a preset word the next thing to type is its reading.
    GetDlgItem(m_presetWord.empty() ? kWordEdit : kReadingEdit)->SetFocus();
    return FALSE;  // the focus is set
}

bool CRgstWordDlg::english() const {
    return static_cast<const CComboBox*>(GetDlgItem(kDictionaryCombo))->GetCurSel() == 1;
}

PartOfSpeech CRgstWordDlg::partOfSpeech() const {
    const int index = static_cast<const CComboBox*>(GetDlgItem(kPartCombo))->GetCurSel();
    return static_cast<PartOfSpeech>(index >= 0 ? index + 1 : 1);
}

// m_verbClass keeps its value while another part is shown, so the part has to be tested as well.
bool CRgstWordDlg::godanVerb() const {
    return partOfSpeech() == PartOfSpeech::kVerb && m_verbClass == recognition::kGodanVerbClass;
}

std::string CRgstWordDlg::text(int id) const {
    CString value;
    GetDlgItemText(id, value);
    return value.str();
}

void CRgstWordDlg::showMessage(const char* message) {
    auto* list = static_cast<CListBox*>(GetDlgItem(kResultList));
    list->ResetContent();
    list->AddString(message);
}

void CRgstWordDlg::clearResults() { static_cast<CListBox*>(GetDlgItem(kResultList))->ResetContent(); }

// Fills the class list for the selected part and restores the class last chosen for it, as nouns
// and verbs each keep their own. Other parts get an empty, hidden list. It must run after a change
// of dictionary or part, and it updates the past fields too.
void CRgstWordDlg::fillClassList() {
    auto* classes = static_cast<CComboBox*>(GetDlgItem(kClassCombo));
    classes->ResetContent();
    const PartOfSpeech part = partOfSpeech();
    const bool noun = part == PartOfSpeech::kNoun, verb = part == PartOfSpeech::kVerb;
    if (noun)
        for (const char* name : kNounClasses) classes->AddString(name);
    if (verb)
        for (const char* name : kVerbClasses) classes->AddString(name);
    if (noun || verb) classes->SetCurSel((noun ? m_nounClass : m_verbClass) - 1);
    const bool japanese = !english();
    classes->ShowWindow(japanese && (noun || verb) ? SW_SHOW : SW_HIDE);
    GetDlgItem(kClassLabel)->EnableWindow(japanese && (noun || verb));
    GetDlgItem(kSuruCheck)->EnableWindow(japanese && noun);
    showPastFields();
}

// Past forms are stored for Japanese godan verbs only. Hiding the fields does not clear them, so
// text typed earlier comes back when they are shown again.
void CRgstWordDlg::showPastFields() {
    const int shown = !english() && godanVerb() ? SW_SHOW : SW_HIDE;
    for (const int id : {kPastEdit, kPastLabel, kPastReadingEdit, kPastReadingLabel}) GetDlgItem(id)->ShowWindow(shown);
}

void CRgstWordDlg::OnDictionaryChange() {
    const bool japanese = !english();
    for (const int id : {kPartCombo, kReadingEdit}) GetDlgItem(id)->ShowWindow(japanese ? SW_SHOW : SW_HIDE);
    for (const int id : {kPartLabel, kReadingLabel}) GetDlgItem(id)->EnableWindow(japanese);
    fillClassList();
    clearResults();
    updateButtons();
    GetDlgItem(kWordEdit)->SetFocus();
}

void CRgstWordDlg::OnPartChange() {
    // Choosing the part already shown keeps the results in the list.
    if (partOfSpeech() == m_shownPart) return;
    m_shownPart = partOfSpeech();
    clearResults();
    fillClassList();
    updateButtons();
}

// Stores the class under the part it belongs to, counted from 1. The past fields and buttons are
// then rechecked, since a move to or from a godan verb changes what registering needs.
void CRgstWordDlg::OnClassChange() {
    const int index = static_cast<CComboBox*>(GetDlgItem(kClassCombo))->GetCurSel();
    if (index < 0) return;
    (partOfSpeech() == PartOfSpeech::kVerb ? m_verbClass : m_nounClass) = index + 1;
    clearResults();
    showPastFields();
    updateButtons();
}

void CRgstWordDlg::OnFieldChange() { updateButtons(); }

// Register and Delete share one condition: an English word, or a Japanese one that is not a verb,
// needs only the word; a verb also needs its reading; a godan verb needs both past fields too. A
// godan verb with word and reading but no past form can thus be searched and conjugated, but not
// registered or deleted.
void CRgstWordDlg::updateButtons() {
    const bool word = !text(kWordEdit).empty();
    bool store = word;
    if (word && !english() && partOfSpeech() == PartOfSpeech::kVerb) {
        store = !text(kReadingEdit).empty() &&
                (!godanVerb() || (!text(kPastEdit).empty() && !text(kPastReadingEdit).empty()));
    }
    // Verbs need their reading to be conjugated (not their past form);
    // adjectives and adjectival nouns conjugate as they are.
    const PartOfSpeech part = partOfSpeech();
    const bool conjugates = word && !english() &&
                            ((part == PartOfSpeech::kVerb && !text(kReadingEdit).empty()) ||
                             part == PartOfSpeech::kAdjective || part == PartOfSpeech::kAdjectivalNoun);
    GetDlgItem(kSearchButton)->EnableWindow(word);
    GetDlgItem(kRegisterButton)->EnableWindow(store);
    GetDlgItem(kDeleteButton)->EnableWindow(store);
    GetDlgItem(kConjugateButton)->EnableWindow(conjugates);
}

// The forms are made from the fields, not from m_words, so a word can be checked before it is
// registered.
void CRgstWordDlg::OnConjugate() {
    clearResults();
    const std::vector<recognition::ConjugatedForm> forms = recognition::ConjugatedForms(japaneseEntry());
    if (forms.empty()) {
        win::messageBoxUtf8(GetSafeHwnd(), "活用できません。", "単語登録", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(kResultList));
    for (const recognition::ConjugatedForm& form : forms) {
        std::string line = utf8(form.name) + "　" + utf8(form.word);
        if (!form.reading.empty()) line += "（" + utf8(form.reading) + "）";
        list->AddString(line.c_str());
    }
}

std::string CRgstWordDlg::englishWord() {
    clearResults();
    std::string word = text(kWordEdit);
    if (word.empty()) showMessage("単語を入力してください。");
    return word;
}

// The class is set only for nouns and verbs; other parts keep the defaults of JapaneseWord.
recognition::JapaneseWord CRgstWordDlg::japaneseEntry() const {
    recognition::JapaneseWord entry;
    entry.word = recognition::NormalizeJapaneseWord(utf16(text(kWordEdit)));
    entry.reading = recognition::NormalizeJapaneseWord(utf16(text(kReadingEdit)));
    entry.partOfSpeech = partOfSpeech();
    const bool suru = IsDlgButtonChecked(kSuruCheck) == BST_CHECKED;
    if (entry.partOfSpeech == PartOfSpeech::kNoun) {
        entry.wordClass = m_nounClass;
        entry.suruNoun = suru ? 1 : 0;
    } else if (entry.partOfSpeech == PartOfSpeech::kVerb) {
        entry.wordClass = m_verbClass;
        entry.suruNoun = suru ? 1 : 0;
        // The hidden past fields may still hold text from an earlier choice, so they are read only
        // for a godan verb.
        if (godanVerb()) {
            entry.pastForm = recognition::NormalizeJapaneseWord(utf16(text(kPastEdit)));
            entry.pastReading = recognition::NormalizeJapaneseWord(utf16(text(kPastReadingEdit)));
        }
    }
    return entry;
}

// An English search only answers whether the word is there. A Japanese one looks up the normalised
// word alone, ignoring the reading and part fields, and lists each entry found.
void CRgstWordDlg::OnSearch() {
    const std::string word = text(kWordEdit);
    if (english()) {
        if (!recognition::IsEnglishSearchText(word)) {
            showMessage("単語を入力してください。");
        } else {
            showMessage(m_words.containsEnglish(word) ? "単語は登録されています。" : "該当単語は有りません。");
        }
        GetDlgItem(kWordEdit)->SetFocus();
        return;
    }
    clearResults();
    const std::vector<recognition::JapaneseWord> found =
        m_words.findJapanese(recognition::NormalizeJapaneseWord(utf16(word)));
    if (found.empty()) {
        showMessage("該当単語なし");
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(kResultList));
    // Runs backwards, so the entry found last is shown at the top: A, B, C appear as C, B, A.
    for (auto entry = found.rbegin(); entry != found.rend(); ++entry) {
        const std::string line = utf8(entry->word) + "　" + utf8(entry->reading) + "　" +
                                 kParts[static_cast<int>(entry->partOfSpeech) - 1];
        list->AddString(line.c_str());
    }
}

// Only kDone leads to a compile. The ordinary refusals appear in the list; a missing dictionary or
// a result not named here opens a message box.
void CRgstWordDlg::OnRegister() {
    WordResult result;
    if (english()) {
        const std::string word = englishWord();
        if (word.empty()) return;
        result = m_words.addEnglish(word);
    } else {
        const recognition::JapaneseWord entry = japaneseEntry();
        // The button was opened by the raw text; this tests the normalised word and leaves without
        // a message when nothing remains.
        if (entry.word.empty()) return;
        result = m_words.addJapanese(entry);
    }
    switch (result) {
    case WordResult::kDone:
        showMessage("単語登録しました。");
        compileWords();
        break;
    case WordResult::kAlreadyThere: showMessage("すでに登録されています。"); break;
    case WordResult::kNotEnglish: showMessage("英語ではありません。"); break;
    case WordResult::kTooLong: showMessage("単語が長すぎます。"); break;
    case WordResult::kNoDictionary:
        win::messageBoxUtf8(GetSafeHwnd(), kNoDictionary, "単語登録", MB_OK | MB_ICONEXCLAMATION);
        break;
    default: win::messageBoxUtf8(GetSafeHwnd(), "登録できませんでした。", "単語登録", MB_OK | MB_ICONEXCLAMATION); break;
    }
}

// English words go without a question. A Japanese word without a reading is confirmed once; with a
// reading, Yes passes withHomonyms as true, No still deletes but passes false, and Cancel leaves
// everything as it was.
void CRgstWordDlg::OnDelete() {
    WordResult result;
    if (english()) {
        const std::string word = englishWord();
        if (word.empty()) return;
        result = m_words.removeEnglish(word);
    } else {
        const recognition::JapaneseWord entry = japaneseEntry();
        if (entry.word.empty()) return;
        bool withHomonyms = false;
        if (entry.reading.empty()) {
            if (win::messageBoxUtf8(GetSafeHwnd(), "削除していいですか", kDeleteTitle, MB_OKCANCEL | MB_ICONQUESTION) !=
                IDOK)
                return;
        } else {
            const int answer = win::messageBoxUtf8(GetSafeHwnd(), "読みも削除しますか（この時同音異義語も削除されます）",
                                                   kDeleteTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return;
            withHomonyms = answer == IDYES;
        }
        result = m_words.removeJapanese(entry, withHomonyms);
    }
    if (result == WordResult::kNoDictionary) {
        win::messageBoxUtf8(GetSafeHwnd(), kNoDictionary, "単語登録", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    showMessage(result == WordResult::kDone ? "単語削除しました。" : "単語を削除できませんでした。");
    // The deletion is already reported as done here; a failed compile shows its own message and
    // does not take the deletion back.
    if (result == WordResult::kDone) compileWords();
}

// Chooses the compiler by the dictionary selected now, so it must run while the changed language
// is still selected. Every result but kBuilt gives the same message.
void CRgstWordDlg::compileWords() {
    const recognition::CompileResult result =
        english() ? recognition::CompileEnglishWords(m_words) : recognition::CompileJapaneseWords(m_words);
    if (result != recognition::CompileResult::kBuilt)
        win::messageBoxUtf8(GetSafeHwnd(), kNoDictionary, "単語登録", MB_OK | MB_ICONEXCLAMATION);
}

void CRgstWordDlg::OnBatch() {
    constexpr char kWarning[] =
        "この機能は\nテキストファイルから登録単語を読み込み\n辞書に一括登録するものです\n"
        "登録する単語ファイルを用意してから実行してください\n\n処理を続行しますか？";
    if (win::messageBoxUtf8(GetSafeHwnd(), kWarning, "辞書一括登録", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("テキストファイルを開く"),
                                                      QString(), QStringLiteral("テキスト (*.txt)"));
    if (path.isEmpty()) return;
    document::Bytes file;
    if (document::readWholeFile(path.toStdString(), file) != document::FileResult::kOk) {
        showMessage("処理失敗");
        return;
    }
    // The range 0 to 0 shows a busy bar until the first callback sets the number of lines.
    QProgressDialog progress(QStringLiteral("処理中"), QStringLiteral("中止"), 0, 0, QApplication::activeWindow());
    progress.setWindowTitle(QStringLiteral("単語辞書一括処理"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    const auto language = english() ? recognition::BatchLanguage::kEnglish : recognition::BatchLanguage::kJapanese;
    const recognition::BatchCounts counts = recognition::RunWordBatch(
        file, language, m_words, [&](const std::u16string& word, bool ok, const recognition::BatchCounts& c) {
            progress.setMaximum(c.lines);
            // Capped so that the value never passes the maximum: 11 processed of 10 lines would be
            // shown as 10.
            progress.setValue(std::min(c.processed, c.lines));
            progress.setLabelText(QString::fromStdU16String(word) + QStringLiteral("\n") +
                                  QString::fromUtf8(ok ? "処理成功" : "処理失敗") +
                                  QStringLiteral("\n%1 / %2 ").arg(c.succeeded).arg(c.lines));
            // Lets a press of 中止 get through, so that the test below can see it; returning false
            // asks the batch to stop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    // Comes before the checks below, so that words changed before a stop or an overrun are
    // compiled too.
    if (counts.succeeded > 0) compileWords();
    if (counts.tooMany) {
        win::messageBoxUtf8(GetSafeHwnd(), "一括処理数がオーバーしました。32000単語以下に分けてください。", "辞書一括登録",
                            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    showMessage(counts.stopped ? "一括登録／削除処理を中止しました。" : "一括登録／削除処理を終了しました。");
    // With 8 of 10 lines done the tally reads "8 / 10 ". It is added after showMessage, which
    // empties the list first.
    const std::string tally = std::to_string(counts.succeeded) + " / " + std::to_string(counts.lines) + " ";
    static_cast<CListBox*>(GetDlgItem(kResultList))->AddString(tally.c_str());
}

}  // namespace varnel
