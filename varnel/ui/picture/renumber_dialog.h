// The modeless companion of click-to-renumber: it tells the user to click the
// areas in their new order and holds the number the next click gives.
#pragma once

#include <functional>

#include <QDialog>

class QLineEdit;

namespace varnel::picture {

class RenumberDialog : public QDialog {
public:
    // onEnd runs when the user presses the end button.
    RenumberDialog(QWidget* parent, std::function<void()> onEnd);

    int value() const { return m_value; }
    void setValue(int value);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum) { m_maximum = maximum; }

private:
    void valueEdited(const QString& text);

    QLineEdit* m_edit = nullptr;
    int m_value = 0;
    int m_maximum = 9999;
    std::function<void()> m_onEnd;
};

}  // namespace varnel::picture
