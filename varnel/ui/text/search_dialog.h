// "検索・置換": the text window's modeless find and replace dialog. It does
// not search by itself: it fills the search state that the text window
// keeps (search and replacement text, direction, case) and hands the
// window back one of its search commands. Its list mode edits the replace
// list, pairs of search and replacement texts kept in a list file, which
// the window's list commands find and replace in one go.
// The Japanese engine's dialog keeps its texts in Shift-JIS; the Unicode
// dialog of the multilingual engines (CSearchMlDlg) converts them in the
// page's code page and has no list mode.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ui/text/text_search.h"  // for TextSearchState, ReplaceListEntry
#include "windef.h"                // for HWND

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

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
    // The histories of the two boxes, newest first (UTF-8); the Unicode
    // dialog keeps its own pair of histories.
    virtual std::vector<std::string> searchHistory(bool replacement, bool unicode) const = 0;
    virtual void storeSearchHistory(bool replacement, bool unicode, const std::vector<std::string>& entries) = 0;
    // The multilingual library's virtual keyboard for the Unicode form: its
    // keys reach dialog as kKeyboardCharMessage, its closing as
    // kKeyboardClosedMessage. False when it is open or cannot be shown.
    virtual bool openVirtualKeyboard(HWND dialog) = 0;
    // The multilingual library's result font (in the Asian mode the font of
    // the language read: simplified or traditional Chinese, or Hangul), the
    // Unicode form's boxes show their text in; empty when it gives none.
    virtual std::string multilingualFace() = 0;
    virtual void virtualKeyboardClosed() = 0;
    virtual void closeVirtualKeyboard() = 0;
};

// Puts a non-empty text at the top of a history box's list (an equal entry
// moved there) and makes it the box's text.
void MoveToTopOfHistory(QComboBox* box, const QString& text);

class CSearchRepDlg : public QDialog {
public:
    // The two forms of the dialog.
    enum Template : int { kJapaneseTemplate = 180, kUnicodeTemplate = 323 };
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

    Template templateId() const { return m_template; }
    // The selection's text (already cut at its first break) into a box; a
    // selection of more than 75 characters is refused with a message. False
    // when nothing was taken.
    bool TakeSelection(const QString& text, int selectedRecords, bool replacement);
    // Ends the dialog without asking, as when the text window needs the
    // other form: the histories and list path are kept, a changed list saved.
    void Destroy();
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
    // charset: the page's character set, whose code page the Unicode form
    // converts its texts into.
    CSearchRepDlg(Template form, int charset, TextSearchState& state, std::vector<ReplaceListEntry>& list,
                  SearchDialogHost& host, QWidget* parent);
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    // The dialog ends (closed, or destroyed by the window): what it opened
    // besides itself closes.
    virtual void ending() {}
    SearchDialogHost& host() const { return m_host; }
    // A box's text from search cells (in the page's code page for the
    // Unicode form).
    QString textOf(const CellText& cells) const;
    QComboBox* searchBox() const { return m_search; }
    QComboBox* replaceBox() const { return m_replace; }
    // The column of push buttons beside the boxes.
    QVBoxLayout* buttonColumn() const { return m_buttonColumn; }

private:
    bool unicode() const { return m_template == kUnicodeTemplate; }
    // A box's text as search cells (cut to what a search text holds).
    CellText cellsOf(const QString& text) const;
    QWidget* control(int id) const;
    void sendSearchCommand(int id);
    void readBoxesIntoState();
    // A box's text into the state: its cells and the text as typed.
    void keepTyped(const QComboBox* box);
    // What a box shows on opening: the text as typed, else the cells read
    // in the dialog's code page.
    QString keptText(const CellText& cells, const std::u16string& typed) const;
    // Asks whether to save a changed list; false on Cancel.
    bool offerToSaveList();
    void openListFile();
    void saveListFileAs();
    void saveHistories();
    void layoutForMode();

    Template m_template;
    int m_charset;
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
    QVBoxLayout* m_buttonColumn = nullptr;
};

// "検索・置換" of the multilingual engine modes: the find dialog for text
// in the page's own code page (European, Chinese, Korean...), typed and
// shown in Unicode. "拡張ｷｰﾎﾞｰﾄﾞ(&E)..." opens the multilingual library's
// virtual keyboard, whose keys type into the box that last had the focus.
class CSearchMlDlg : public CSearchRepDlg {
public:
    // The keyboard's messages to the dialog's window: a key's character
    // (its code in the Western European code page in wParam), and its
    // closing.
    static constexpr UINT kKeyboardCharMessage = 1027;
    static constexpr UINT kKeyboardClosedMessage = 1028;
    enum : int { kKeyboardButton = 1338 };

    CSearchMlDlg(int charset, TextSearchState& state, std::vector<ReplaceListEntry>& list, SearchDialogHost& host,
                 QWidget* parent);
    ~CSearchMlDlg() override;
    // The dialog's window, the one the keyboard sends to.
    HWND keyboardTarget() const;
    // A key of the keyboard: its character into the box last focused.
    void TypeKeyboardCharacter(unsigned code);
    void KeyboardClosed();

private:
    class KeyboardReceiver;
    void openKeyboard();
    void ending() override;

    std::unique_ptr<KeyboardReceiver> m_receiver;
    QComboBox* m_focusCombo = nullptr;
    bool m_keyboardOpen = false;
};

}  // namespace varnel::text
