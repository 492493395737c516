#include "ui/dialogs/typed_save_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <algorithm>

#include "msgbox.h"  // for IDOK, IDCANCEL

namespace varnel {

namespace {

constexpr char kCancelText[] = "キャンセル";
constexpr char kSaveText[] = "保存(&S)";
constexpr char kLookInText[] = "保存する場所:";
constexpr char kFileNameText[] = "ファイル名(&N):";
constexpr char kFileTypeText[] = "ファイルの種類:";

}  // namespace

TypedSaveDialog::TypedSaveDialog(std::vector<SaveTypeRow> rows, const QString& caption, const char* fileName,
                                 const std::string& folder, int code, QWidget* parent)
    : rows_(std::move(rows)), dialog_(parent, caption, QString::fromStdString(folder)) {
    // Qt's own dialog, so that the dialog's part below the list can join it.
    dialog_.setOption(QFileDialog::DontUseNativeDialog, true);
    // The callers ask before a file is overwritten, in their own words and
    // only where a file of the chosen name is written.
    dialog_.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog_.setAcceptMode(QFileDialog::AcceptSave);
    dialog_.setFileMode(QFileDialog::AnyFile);
    dialog_.setLabelText(QFileDialog::Reject, QString::fromUtf8(kCancelText));
    dialog_.setLabelText(QFileDialog::Accept, QString::fromUtf8(kSaveText));
    dialog_.setLabelText(QFileDialog::LookIn, QString::fromUtf8(kLookInText));
    dialog_.setLabelText(QFileDialog::FileName, QString::fromUtf8(kFileNameText));
    dialog_.setLabelText(QFileDialog::FileType, QString::fromUtf8(kFileTypeText));
    QStringList filters;
    for (const SaveTypeRow& row : rows_) filters << row.filter;
    dialog_.setNameFilters(filters);
    dialog_.selectFile(QString::fromUtf8(fileName));
    QObject::connect(&dialog_, &QFileDialog::filterSelected, &dialog_, [this] { typeChanged(); });
    selectCode(code);
}

void TypedSaveDialog::selectCode(int code) {
    if (rows_.empty()) return;
    const auto row = std::find_if(rows_.begin(), rows_.end(), [code](const SaveTypeRow& r) { return r.code == code; });
    dialog_.selectNameFilter((row == rows_.end() ? rows_.front() : *row).filter);
    typeChanged();
}

int TypedSaveDialog::selectedRow() const {
    const QString chosen = dialog_.selectedNameFilter();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].filter == chosen) return static_cast<int>(i);
    return 0;
}

QLineEdit* TypedSaveDialog::nameBox() const { return dialog_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

void TypedSaveDialog::addBelow(QWidget* part) {
    auto* grid = qobject_cast<QGridLayout*>(dialog_.layout());
    if (grid != nullptr) grid->addWidget(part, grid->rowCount(), 0, 1, grid->columnCount());
}

std::string TypedSaveDialog::pathName() const {
    const QStringList files = dialog_.selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

int TypedSaveDialog::exec() { return dialog_.exec() == QDialog::Accepted && !pathName().empty() ? IDOK : IDCANCEL; }

// A typed name with an extension takes the new row's; a name without one is
// left alone (the row's extension is added when the name is taken).
void TypedSaveDialog::typeChanged() {
    const QString extension = selectedType().extension;
    dialog_.setDefaultSuffix(extension);
    if (QLineEdit* name = nameBox(); name != nullptr) {
        const QString typed = name->text();
        const QFileInfo info(typed);
        if (!typed.isEmpty() && !info.suffix().isEmpty()) {
            const QString stem = typed.left(typed.size() - info.suffix().size() - 1);
            name->setText(stem + "." + extension);
        }
    }
    if (onTypeChange) onTypeChange();
}

}  // namespace varnel
