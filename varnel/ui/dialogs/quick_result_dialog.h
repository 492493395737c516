// "認識結果": the text of a screen area read at once, shown just below the
// area, where it can be copied to the clipboard; "続行(&O)" captures the
// next area, "終了(&C)" ends capturing.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace varnel {

class QuickResultDialog : public QDialog {
public:
    // anchor: the horizontal centre and the bottom edge of the captured
    // area (screen pixels), where the window's top-left corner goes as far
    // as the screen allows.
    QuickResultDialog(const QString& text, QPoint anchor, const QFont& font, QWidget* parent = nullptr);

    QString text() const;
    // The whole text selected and put on the clipboard.
    void copyToClipboard();

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_again = nullptr;
    QToolButton* m_copy = nullptr;
};

}  // namespace varnel
