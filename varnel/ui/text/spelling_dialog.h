// "英語スペルチェッカー": the English spelling check word by word. The
// dialog shows each misspelt word of the range with the checker's
// suggestions; the user replaces it (by a suggestion or a typed word),
// skips it or registers it as a word of their own, until the range has no
// misspelt word left or the dialog is closed.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "recognition/user_words.h"  // for WordResult
#include "ui/text/text_view.h"       // for COcrTxView::SpellingError

class QLineEdit;
class QListWidget;
class QPushButton;

namespace varnel::recognition {
class TextAnalyser;
}

namespace varnel::text {

class CEanalys : public QDialog {
public:
    // Registers a word (UTF-8) in the user's English dictionary.
    using RegisterWord = std::function<recognition::WordResult(const std::string&)>;

    // Works on view's records up to end from the misspelt word first.
    CEanalys(COcrTxView& view, const recognition::TextAnalyser& analyser, const COcrTxView::SpellingError& first,
             int end, RegisterWord registration, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(const COcrTxView::SpellingError& error);
    // The next misspelt word from record from, or the dialog closes.
    void findNextFrom(int from);
    void replaceWord();
    void registerWord();

    COcrTxView& m_view;
    const recognition::TextAnalyser& m_analyser;
    COcrTxView::SpellingError m_error;
    int m_end;
    RegisterWord m_register;
    bool m_typed = false;  // the word box holds the user's own text
    QLineEdit* m_word = nullptr;
    QListWidget* m_candidates = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_registerButton = nullptr;
};

}  // namespace varnel::text
