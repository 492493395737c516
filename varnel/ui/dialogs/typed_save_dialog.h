// The program's file dialog in save mode over a list of file types, each
// row standing for a code: the chosen row's code, the typed name's
// extension following the row, and room below the file list for the
// dialog's own part. The page-image save dialogs and the save dialog of
// recognition results are made of it.
#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace varnel {

// One row of the type list: its text as shown (with its patterns in
// parentheses), the extension a name takes in it (without the dot) and the
// code it stands for.
struct SaveTypeRow {
    QString filter;
    QString extension;
    int code;
};

class TypedSaveDialog {
public:
    // The initial row is the one of code (the first row for an unknown code).
    TypedSaveDialog(std::vector<SaveTypeRow> rows, const QString& caption, const char* fileName,
                    const std::string& folder, int code, QWidget* parent);
    TypedSaveDialog(const TypedSaveDialog&) = delete;
    TypedSaveDialog& operator=(const TypedSaveDialog&) = delete;

    // Shows the row of code (the first row for an unknown code), as if the
    // user had chosen it.
    void selectCode(int code);

    QFileDialog& dialog() { return dialog_; }
    const QFileDialog& dialog() const { return dialog_; }
    int selectedRow() const;
    const SaveTypeRow& selectedType() const { return rows_[static_cast<std::size_t>(selectedRow())]; }
    int selectedCode() const { return selectedType().code; }
    // The file-name box; null before the dialog made it.
    QLineEdit* nameBox() const;

    // Space below the file list for the dialog's own controls.
    void addBelow(QWidget* part);
    // The chosen file, empty when none.
    std::string pathName() const;
    // IDOK with a chosen file, else IDCANCEL.
    int exec();

    // Runs after every change of the row (and once at construction's end
    // when set before the first exec).
    std::function<void()> onTypeChange;

private:
    void typeChanged();

    std::vector<SaveTypeRow> rows_;
    QFileDialog dialog_;
};

}  // namespace varnel
