/*
 * Builds the command chooser afresh from the object's public fields and runs it modally. The
 * caller fills the caption, commands, note and caution first; pressing a command button writes
 * that command and the state of the tick box back into the object, then accepts the dialog.
 * Cancelling leaves both fields as they were, so look at the return value before using m_nChosen.
 */
#include "ui/dialogs/command_chooser_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "msgbox.h"  // for IDOK, IDCANCEL

namespace varnel {
namespace {

// Control ids, kept as object names.
constexpr int kFirstButtonId = 1907;
constexpr int kFirstDescriptionId = 1913;
constexpr int kNoteId = 1911;
constexpr int kDontShowId = 1912;
constexpr int kCautionId = 1917;
// Buttons take ids 1907 to 1910 and descriptions 1913 to 1916; a fifth command would collide with
// the note's 1911 and the caution's 1917.
constexpr std::size_t kMostCommands = 4;

}  // namespace

int CPopCommandDlg::DoModal() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromStdString(m_caption));
    auto* layout = new QVBoxLayout(&dialog);
    // Created before the buttons because their handlers capture it, though it is laid out last, in
    // the bottom row.
    auto* dontShow = new QCheckBox(QStringLiteral("今後、このダイアログは表示しない"), &dialog);
    dontShow->setObjectName(QString::number(kDontShowId));
    dontShow->setChecked(m_bDontShow != 0);
    const std::size_t shown = std::min(m_commands.size(), kMostCommands);
    for (std::size_t i = 0; i < shown; ++i) {
        const ChooserCommand& command = m_commands[i];
        auto* button = new QPushButton(QString::fromStdString(command.label), &dialog);
        button->setObjectName(QString::number(kFirstButtonId + static_cast<int>(i)));
        button->setEnabled(!command.disabled);
        // Otherwise Qt could make a command button the default one, and Enter would choose it.
        button->setAutoDefault(false);
        // The command is copied into the handler as id, since the loop's reference ends with each
        // pass.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, &dialog, dontShow, id = command.command] {
            m_nChosen = id;
            m_bDontShow = dontShow->isChecked() ? 1 : 0;
            dialog.accept();
        });
        layout->addWidget(button, 0, Qt::AlignLeft);
        if (command.description.empty()) continue;
        auto* description = new QLabel(QString::fromStdString(command.description), &dialog);
        // Numbered by the command's index, so gaps stay: a description on the third command alone
        // gets 1915.
        description->setObjectName(QString::number(kFirstDescriptionId + static_cast<int>(i)));
        description->setContentsMargins(16, 0, 0, 8);
        layout->addWidget(description);
    }
    if (!m_note.empty()) {
        auto* note = new QLabel(QString::fromStdString(m_note), &dialog);
        note->setObjectName(QString::number(kNoteId));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    if (!m_caution.empty()) {
        auto* caution = new QLabel(QString::fromStdString(m_caution), &dialog);
        caution->setObjectName(QString::number(kCautionId));
        caution->setWordWrap(true);
        QFont bold = caution->font();
        bold.setBold(true);
        caution->setFont(bold);
        layout->addWidget(caution);
    }
    auto* bottom = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    bottom->addWidget(dontShow);
    bottom->addStretch();
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace varnel
