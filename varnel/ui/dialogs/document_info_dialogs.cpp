/*
 * Builds two modal Qt forms for document information and copies the answers back into the members
 * of the object that opened them. The caller fills the public strings first, then calls DoModal,
 * which creates the widgets from them, runs the dialog and writes the members only after OK. Both
 * forms share the helpers for edit boxes, labelled rows and the button row. Each dialog lives on
 * the stack and owns its widgets, so the edited texts must be read before DoModal returns.
 */
#include "ui/dialogs/document_info_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "base/save_formats.h"  // for kKindEpub
#include "msgbox.h"             // for IDOK, IDCANCEL

namespace varnel {

namespace {

// QLineEdit counts UTF-16 units, so a character outside the basic plane uses two of the 255.
constexpr int kMaxInfoText = 255;  // characters of each text

constexpr char kFileInfoCaption[] = "保存ファイル情報の入力";
constexpr char kEpubInfoCaption[] = "文書情報の入力";
constexpr char kTitleLabel[] = "タイトル(&T):";
constexpr char kSubjectLabel[] = "サブタイトル(&S):";
constexpr char kAuthorLabel[] = "作成者(&A):";
constexpr char kKeywordsLabel[] = "キーワード(&K):";
constexpr char kCreatorLabel[] = "アプリケーション:";
constexpr char kProducerLabel[] = "PDF変換:";
constexpr char kEpubAuthorLabel[] = "著者名(&A):";
constexpr char kCoverText[] = "1ページ目を表紙にする";

// Each number becomes the object name of its widget in decimal, so the title box can be found as
// "1503".
enum ControlId : int {
    kKeywordsId = 1502, kTitleId = 1503, kSubjectId = 1504, kAuthorId = 1505, kCreatorId = 1506,
    kProducerId = 1507, kCoverId = 1959,
};

// Setting the limit after the text cuts a longer one: 300 units come in, 255 are shown, and OK
// stores the 255.
QLineEdit* edit(QDialog& dialog, int id, const std::string& text) {
    auto* box = new QLineEdit(QString::fromStdString(text), &dialog);
    box->setObjectName(QString::number(id));
    box->setMaxLength(kMaxInfoText);
    return box;
}

// The buddy link makes the letter after & in the label move the focus to the field. The field
// needs its parent already, since the label takes the same one.
void addRow(QFormLayout& form, const char* label, QWidget* field) {
    auto* name = new QLabel(QString::fromUtf8(label), field->parentWidget());
    name->setBuddy(field);
    form.addRow(name, field);
}

// OK and "キャンセル" under the form; true on OK.
bool run(QDialog& dialog, QVBoxLayout& layout) {
    // Added last, so callers must have put their form into the layout before this point.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

int CFileInfoDlg::DoModal() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromUtf8(kFileInfoCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* title = edit(dialog, kTitleId, m_strTitle);
    QLineEdit* subject = edit(dialog, kSubjectId, m_strSubject);
    QLineEdit* author = edit(dialog, kAuthorId, m_strAuthor);
    QLineEdit* keywords = edit(dialog, kKeywordsId, m_strKeywords);
    addRow(*form, kTitleLabel, title);
    addRow(*form, kSubjectLabel, subject);
    addRow(*form, kAuthorLabel, author);
    addRow(*form, kKeywordsLabel, keywords);
    // Plain labels, so these two texts are never read back and keep the caller's values.
    for (const auto& [label, id, text] : {std::tuple{kCreatorLabel, int{kCreatorId}, &m_strCreator},
                                          std::tuple{kProducerLabel, int{kProducerId}, &m_strProducer}}) {
        auto* shown = new QLabel(QString::fromStdString(*text), &dialog);
        shown->setObjectName(QString::number(id));
        form->addRow(QString::fromUtf8(label), shown);
    }
    layout->addLayout(form);
    title->setFocus();
    // Escape and closing the window also end here, before any member is touched.
    if (!run(dialog, *layout)) return IDCANCEL;
    m_strTitle = title->text().toStdString();
    m_strSubject = subject->text().toStdString();
    m_strAuthor = author->text().toStdString();
    m_strKeywords = keywords->text().toStdString();
    return IDOK;
}

int CEpubInfoDlg::DoModal() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromUtf8(kEpubInfoCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* title = edit(dialog, kTitleId, m_strTitle);
    QLineEdit* author = edit(dialog, kAuthorId, m_strAuthor);
    addRow(*form, kTitleLabel, title);
    addRow(*form, kEpubAuthorLabel, author);
    layout->addLayout(form);
    auto* cover = new QCheckBox(QString::fromUtf8(kCoverText), &dialog);
    cover->setObjectName(QString::number(kCoverId));
    cover->setVisible(fileKind_ == document::kKindEpub);
    cover->setChecked(m_bCover != 0);
    layout->addWidget(cover);
    title->setFocus();
    if (!run(dialog, *layout)) return IDCANCEL;
    // For other kinds the hidden box is ignored and m_bCover keeps its value; for EPUB any nonzero
    // value comes back as 1 if left checked.
    if (fileKind_ == document::kKindEpub) m_bCover = cover->isChecked() ? 1 : 0;
    m_strTitle = title->text().toStdString();
    m_strAuthor = author->text().toStdString();
    return IDOK;
}

}  // namespace varnel
