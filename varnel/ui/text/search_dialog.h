// "検索・置換": the text window's modeless find and replace dialog. It does
// not search by itself: it fills the search state that the text window
// keeps (search and replacement text, direction, case) and hands the
// window back one of its search commands. Its list mode edits the replace
// list, pairs of search and replacement texts kept in a list file, which
// the window's list commands find and replace in one go.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "ui/text/text_search.h"  // for TextSearchState, ReplaceListEntry

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace varnel::text {

// What the dialog asks of the text window.
class SearchDialogHost {
public:
    virtual ~SearchDialogHost() = default;
    // Runs a search command of the text window (find next, replace,
    // replace all, and their list forms).
    virtual void runSearchCommand(int id) = 0;
    // The text window is shown: the search buttons are usable.
    virtual bool searchTargetVisible() const = 0;
    // The replace list file, and the most pairs a list holds.
    virtual std::string replaceListPath() const = 0;
    virtual void setReplaceListPath(const std::string& path) = 0;
    virtual int replaceListLimit() const = 0;
    // The histories of the two boxes, newest first (UTF-8).
    virtual std::vector<std::string> searchHistory(bool replacement) const = 0;
    virtual void storeSearchHistory(bool replacement, const std::vector<std::string>& entries) = 0;
};

class CSearchRepDlg : public QDialog {
public:
    // Control ids, kept as the widgets' object names.
    enum Control : int {
        kSearchCombo = 21311,
        kReplaceCombo = 21312,
        kFindNextButton = 21313,
        kReplaceButton = 21316,
        kReplaceAllButton = 21317,
        kListModeButton = 21320,
        kListView = 21351,
        kAddButton = 21353,
        kDeleteButton = 21352,
        kListFileButton = 1015,
        kListPathBox = 1510,
        kUpRadio = 21302,
        kDownRadio = 21301,
        kMatchCaseCheck = 21303,
    };
    // The boxes keep this many history entries.
    static constexpr int kHistoryEntries = 10;

    CSearchRepDlg(TextSearchState& state, std::vector<ReplaceListEntry>& list, SearchDialogHost& host,
                  QWidget* parent);
    ~CSearchRepDlg() override;

    // The selection's text (Shift-JIS, already cut at its first break) into
    // a box; a selection of more than 75 characters is refused with a
    // message. False when nothing was taken.
    bool TakeSelection(const std::string& sjis, int selectedRecords, bool replacement);
    // Enables the search buttons by what there is to search.
    void EnableSearchButtons();
    void ToggleListMode();
    bool listMode() const { return m_state.listMode; }
    // The list view into the text window's replace list; false (after the
    // message) when it holds more rows than a list may.
    bool StoreReplaceList();
    // Adds the boxes' texts as a row of the list; deletes the selected rows.
    void AddListEntry();
    void DeleteListEntries();
    // The list file into the list view and back; the rows, or -1.
    int LoadListFile(const std::string& path);
    int SaveListFile(const std::string& path);
    bool listModified() const { return m_listModified; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* control(int id) const;
    void sendSearchCommand(int id);
    void readBoxesIntoState();
    // Asks whether to save a changed list; false on Cancel.
    bool offerToSaveList();
    void openListFile();
    void saveListFileAs();
    void saveHistories();
    void layoutForMode();

    TextSearchState& m_state;
    std::vector<ReplaceListEntry>& m_list;
    SearchDialogHost& m_host;
    std::string m_listPath;
    bool m_listModified = false;
    QComboBox* m_search = nullptr;
    QComboBox* m_replace = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QPushButton* m_listModeButton = nullptr;
    QLineEdit* m_listPathBox = nullptr;
    QPushButton* m_listFile = nullptr;
    QTableWidget* m_listView = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QWidget* m_listPart = nullptr;
};

}  // namespace varnel::text
