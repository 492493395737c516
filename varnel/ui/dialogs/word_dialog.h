// The dialog "単語登録": the user's own words of the Japanese and the English
// dictionary looked up, registered and deleted, with the answers in its list.
#pragma once

#include <string>

#include "afxwin.h"                  // for CDialog, the base class
#include "recognition/user_words.h"

namespace varnel {

class CRgstWordDlg : public CDialog {
public:
    // word (UTF-8, may be empty) stands in the word field at the start.
    CRgstWordDlg(recognition::UserWordDictionary& words, std::string word, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    enum ControlId : UINT {
        kWordEdit = 21603,
        kReadingEdit = 21604,
        kReadingLabel = 21605,
        kPartCombo = 21606,
        kPartLabel = 21607,
        kClassCombo = 21608,
        kClassLabel = 21609,
        kPastEdit = 21610,
        kPastLabel = 21611,
        kPastReadingEdit = 21612,
        kPastReadingLabel = 21613,
        kResultList = 21614,
        kDictionaryCombo = 21616,
        kSuruCheck = 21618,
        kSearchButton = 21620,
        kRegisterButton = 21621,
        kDeleteButton = 21622,
        kBatchButton = 21623,
        kConjugateButton = 21624,
    };

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnDictionaryChange();
    afx_msg void OnPartChange();
    afx_msg void OnClassChange();
    afx_msg void OnFieldChange();
    afx_msg void OnSearch();
    afx_msg void OnRegister();
    afx_msg void OnDelete();
    // "一括処理...": words registered or deleted from a word file.
    afx_msg void OnBatch();
    // "活用形確認": the conjugated forms of a Japanese verb, adjective or
    // adjectival noun listed for the user to check before registering.
    afx_msg void OnConjugate();

private:
    bool english() const;
    recognition::PartOfSpeech partOfSpeech() const;
    bool godanVerb() const;
    std::string text(int id) const;
    void showMessage(const char* text);
    void clearResults();
    void fillClassList();
    void showPastFields();
    void updateButtons();
    // The word field for the English dictionary, the list cleared; empty
    // (and said in the list) without a word.
    std::string englishWord();
    // Rebuilds the compiled dictionary of the chosen language from its word
    // list, so that a change takes effect; says so when it cannot.
    void compileWords();
    // The fields as a Japanese entry, normalised.
    recognition::JapaneseWord japaneseEntry() const;

    recognition::UserWordDictionary& m_words;
    std::string m_presetWord;
    int m_nounClass = 1;
    int m_verbClass = 1;
    recognition::PartOfSpeech m_shownPart = recognition::PartOfSpeech::kNoun;
};

}  // namespace varnel
