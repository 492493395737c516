// "認識結果": the text of a screen area read at once, shown just below the
// area, where it can be copied to the clipboard or handed to Word or Excel;
// "続行(&O)" captures the next area, "終了(&C)" ends capturing.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QIcon;
class QToolButton;

namespace varnel {

class QuickResultDialog : public QDialog {
public:
    // The programs TransferText hands the text to.
    static constexpr int kToWord = 1;
    static constexpr int kToExcel = 2;

    // anchor: the horizontal centre and the bottom edge of the captured
    // area (screen pixels), where the window's top-left corner goes as far
    // as the screen allows.
    // transfer hands the text to Word or Excel (kToWord, kToExcel); without
    // it the two buttons are hidden.
    QuickResultDialog(const QString& text, QPoint anchor, const QFont& font,
                      std::function<void(int target, const QString& text)> transfer = {}, QWidget* parent = nullptr);

    QString text() const;
    // The whole text selected and put on the clipboard.
    void copyToClipboard();
    // The text copied as above, then handed to Word or Excel (kToWord,
    // kToExcel); the window stays open.
    void TransferText(int target);

private:
    QToolButton* iconButton(const char* text, const char* tip, const QIcon& icon);

    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_again = nullptr;
    QToolButton* m_word = nullptr;
    QToolButton* m_excel = nullptr;
    QToolButton* m_copy = nullptr;
    std::function<void(int, const QString&)> m_transfer;
};

}  // namespace varnel
