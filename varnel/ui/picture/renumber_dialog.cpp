/*
 * Holds the number that the next renumbering click gives and tells the user what to do.
 * clickToRenumber reads and sets that number, while typing changes it through valueEdited, which
 * checks it against the maximum. setValue does not come back through that check, because setText
 * does not emit textEdited.
 */
#include "ui/picture/renumber_dialog.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel::picture {

namespace {
constexpr int kLargestValue = 65535;  // what the value box accepts
}

RenumberDialog::RenumberDialog(QWidget* parent, std::function<void()> onEnd)
    : QDialog(parent, Qt::Tool), m_onEnd(std::move(onEnd)) {
    setWindowTitle(QString::fromUtf8("領域の認識順変更"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("マウスクリックにより、認識順序を設定してください"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("変更開始番号:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setValidator(new QIntValidator(0, kLargestValue, m_edit));
    row->addWidget(m_edit);
    layout->addLayout(row);
    auto* end = new QPushButton(QString::fromUtf8("終了"), this);
    layout->addWidget(end);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) { valueEdited(text); });
    connect(end, &QPushButton::clicked, this, [this] {
        hide();
        if (m_onEnd) m_onEnd();
    });
}

void RenumberDialog::setValue(int value) {
    m_value = value;
    m_edit->setText(QString::number(value));
}

void RenumberDialog::valueEdited(const QString& text) {
    const int number = text.toInt();
    // Only the upper bound is checked here: with a maximum of 3, typing 4 warns and puts 3 back.
    // An empty box reads as 0, which clickToRenumber refuses later.
    if (number > m_maximum) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromUtf8("変更番号が設定されいる領域より大きすぎます。(最終番号 %1)").arg(m_maximum));
        setValue(m_maximum);
        return;
    }
    m_value = number;
}

}  // namespace varnel::picture
