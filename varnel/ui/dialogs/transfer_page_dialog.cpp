/*
 * Builds a small modal dialog afresh on each call, preset from the two members, and writes them
 * back only after OK. The controls carry their numeric ids as object names, so that they can be
 * looked up by id.
 */
#include "ui/dialogs/transfer_page_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "msgbox.h"  // for IDOK, IDCANCEL

namespace varnel {
namespace {

constexpr int kCurrentPageId = 1857;  // the radio group's first button; the second follows it
constexpr int kDontAskId = 1856;

}  // namespace

int CSelectTrnPage::DoModal() {
    // Lives on the stack; the controls and the layout created with new are its children and are
    // destroyed with it.
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("転送の選択"));
    auto* layout = new QVBoxLayout(&dialog);
    // The two radio buttons exclude each other because they share a parent, so no button group is
    // needed.
    auto* current = new QRadioButton(QStringLiteral("現在のページのみを転送する(&C)"), &dialog);
    auto* all = new QRadioButton(QStringLiteral("すべてのページを転送する(&A)"), &dialog);
    auto* dontAsk = new QCheckBox(QStringLiteral("今後、このダイアログは表示しない(&H)"), &dialog);
    current->setObjectName(QString::number(kCurrentPageId));
    all->setObjectName(QString::number(kCurrentPageId + 1));
    dontAsk->setObjectName(QString::number(kDontAskId));
    (m_nPageChoice == 1 ? all : current)->setChecked(true);
    dontAsk->setChecked(m_bDontAsk != 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(current);
    layout->addWidget(all);
    layout->addWidget(
        new QLabel(QStringLiteral("なお、画像リストで複数の画像が選択されている場合は、そのページを転送します。"), &dialog));
    layout->addWidget(dontAsk);
    layout->addWidget(buttons);
    // Leaves before the members are written, so a choice or tick made before cancelling is
    // dropped.
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    m_nPageChoice = all->isChecked() ? 1 : 0;
    m_bDontAsk = dontAsk->isChecked() ? 1 : 0;
    return IDOK;
}

}  // namespace varnel
