// "置換リストに追加": adds one pair to the replace list file at once, the
// text window's selection as its search text and the replacement typed in.
// The pair is appended to the file when OK is pressed; the dialog is shown
// only when the list can take the search text.
#pragma once

#include <QDialog>
#include <string>

#include "ui/text/search_dialog.h"  // for SearchDialogHost

class QComboBox;
class QLineEdit;

namespace varnel::text {

class CSetListSearchStrDlg : public QDialog {
public:
    enum Control : int {
        kPathBox = 1510,
        kPathButton = 1015,
        kSearchCombo = 21311,
        kReplaceCombo = 21312,
    };

    // search: the selection's text (UTF-8); listPath: the list file.
    CSetListSearchStrDlg(const std::string& search, const std::string& listPath, SearchDialogHost& host,
                         QWidget* parent);

    // Whether the search text may be added to the list file: a message
    // says why not (none on a file error).
    bool CheckNewEntry();
    // Takes the boxes' texts and appends the pair; false (focus in the
    // search box) when it may not be added or the file cannot be written.
    bool AppendEntry();
    const std::string& listPath() const { return m_listPath; }

protected:
    void accept() override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseListFile();
    void showPath();

    SearchDialogHost& m_host;
    std::string m_listPath;
    std::string m_search;  // UTF-8
    QLineEdit* m_pathBox = nullptr;
    QComboBox* m_searchBox = nullptr;
    QComboBox* m_replaceBox = nullptr;
};

}  // namespace varnel::text
