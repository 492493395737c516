/*
 * Walks a range of a text view's records, one spelling error at a time. The constructor wires the
 * widgets and loads the first error; after that, replacing and skipping both end in findNextFrom,
 * which loads the next error or accepts the dialog. The steps share m_error, the error on display,
 * and m_end, the range's end, which moves when a replacement changes the record count. The view
 * and the analyser are held by reference, so both must outlive the dialog.
 */
#include "ui/text/spelling_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "msgbox.h"                      // for win::messageBoxUtf8
#include "recognition/text_analysis.h"  // for TextAnalyser

namespace varnel::text {
namespace {

// The word box takes at most the checker's word buffer less its terminator.
constexpr int kWordBytes = 63;
// The checker offers at most this many suggestions.
constexpr int kMostCandidates = 30;

// Results without a case of their own get the out-of-memory message, so a new WordResult value
// needs its own case here.
const char* registrationMessage(recognition::WordResult result) {
    switch (result) {
    case recognition::WordResult::kDone: return "単語登録しました。";
    case recognition::WordResult::kAlreadyThere: return "すでに登録されています。";
    case recognition::WordResult::kTooLong: return "単語が長すぎます。";
    case recognition::WordResult::kNotEnglish: return "英語ではありません。";
    // A dictionary that cannot be written is named as such.
    case recognition::WordResult::kNoDictionary: return "辞書が見つかりません。";
    default: return "メモリが不足しています。";
    }
}

QPushButton* button(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    // Enter is the dialog's own (see keyPressEvent), never a default button's.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CEanalys::CEanalys(COcrTxView& view, const recognition::TextAnalyser& analyser,
                   const COcrTxView::SpellingError& first, int end, RegisterWord registration, QWidget* parent)
    : QDialog(parent), m_view(view), m_analyser(analyser), m_end(end), m_register(std::move(registration)) {
    setWindowTitle(QString::fromUtf8("英語スペルチェッカー"));
    m_word = new QLineEdit(this);
    m_candidates = new QListWidget(this);
    auto* label = new QLabel(QString::fromUtf8("候補語(&C):"), this);
    label->setBuddy(m_candidates);
    m_replace = button("置換(&R)", this);
    QPushButton* skip = button("スキップ(&S)", this);
    m_registerButton = button("登録(&G)", this);
    QPushButton* close = button("閉じる", this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_word, 0, 0);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_candidates, 2, 0, 4, 1);
    grid->addWidget(m_replace, 0, 1);
    grid->addWidget(skip, 1, 1);
    grid->addWidget(m_registerButton, 2, 1);
    grid->addWidget(close, 3, 1);
    connect(m_candidates, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // When the list loses its current item the text arrives empty; it must not wipe the word
        // box.
        if (text.isEmpty()) return;
        m_word->setText(text);
        m_typed = false;
        m_replace->setEnabled(true);
    });
    // textEdited fires for the user's input but not for setText, so loading an error or picking a
    // suggestion does not count as typing.
    connect(m_word, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The box holds bytes of the checker's buffer: longer text is cut.
        if (text.toUtf8().size() > kWordBytes) m_word->setText(QString::fromUtf8(text.toUtf8().left(kWordBytes)));
        m_typed = true;
        m_replace->setEnabled(true);
        m_registerButton->setEnabled(!m_word->text().isEmpty());
    });
    connect(m_replace, &QPushButton::clicked, this, [this] { replaceWord(); });
    connect(skip, &QPushButton::clicked, this, [this] { findNextFrom(m_error.end); });
    connect(m_registerButton, &QPushButton::clicked, this, [this] { registerWord(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Calls the private overload, which fills the widgets; it hides QWidget::show() and does not
    // make the dialog visible.
    show(first);
}

void CEanalys::show(const COcrTxView::SpellingError& error) {
    m_error = error;
    // Refilling the list can change its current item; with signals blocked, that cannot put a
    // suggestion in the box or enable Replace.
    m_candidates->blockSignals(true);
    m_candidates->clear();
    int count = 0;
    for (const std::u16string& candidate : m_analyser.Suggest(error.word)) {
        // The count is compared before it grows: items 0 to 29 are added and the 31st suggestion
        // ends the loop.
        if (count++ == kMostCandidates) break;
        m_candidates->addItem(QString::fromStdU16String(candidate));
    }
    m_candidates->setCurrentRow(-1);
    m_candidates->blockSignals(false);
    m_word->setText(QString::fromStdU16String(error.word));
    m_typed = false;
    m_replace->setEnabled(false);
    m_registerButton->setEnabled(true);
    m_word->setFocus();
}

void CEanalys::findNextFrom(int from) {
    COcrTxView::SpellingError next;
    if (from < m_end && m_view.NextSpellingError(m_analyser, from, m_end, next)) {
        show(next);
        return;
    }
    accept();
}

void CEanalys::replaceWord() {
    const std::u16string text = m_word->text().toStdU16String();
    int resume = m_error.end;
    // A word the page cannot take stays as it was; the check goes on.
    if (const std::optional<int> grown = m_view.ReplaceSpellingError(m_error, text)) {
        // Records behind the word have shifted, so the resume point and the range's end move
        // together: with end 10, m_end 50 and a growth of 2, the search runs from 12 to 52.
        resume += *grown;
        m_end += *grown;
    }
    findNextFrom(resume);
}

// Registers the text in the box, which may differ from the misspelt word, and stays on the current
// error whatever the result.
void CEanalys::registerWord() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const recognition::WordResult result = m_register(m_word->text().toStdString());
    QApplication::restoreOverrideCursor();
    win::messageBoxUtf8(nullptr, registrationMessage(result), windowTitle().toUtf8().constData(),
                        MB_OK | MB_ICONINFORMATION);
}

// Enter in the word box replaces if the text was typed and otherwise skips; in the list it does
// nothing, and elsewhere it closes the dialog. Other keys go to QDialog, which keeps Escape
// working.
void CEanalys::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (m_word->hasFocus()) {
        if (m_typed) replaceWord();
        else findNextFrom(m_error.end);
    } else if (!m_candidates->hasFocus()) {
        accept();
    }
}

}  // namespace varnel::text
