/*
 * Builds the find and replace dialog and keeps its boxes, its list table and the text window's
 * search state in step. Each edit of a box is written to the shared TextSearchState at once, and a
 * button press then passes a command id to the host, which does the searching. In list mode the
 * table's rows are copied whole into the window's replace list by StoreReplaceList, while the list
 * file is read and written separately and m_listModified records that the two differ. The
 * multilingual form adds a keyboard button and a window that receives the keyboard's messages. The
 * dialog ends through reject, which may ask about a changed list, or through Destroy, which does
 * not; both delete it.
 */
#include "ui/text/search_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>

#include "afxwin.h"  // for CWnd, the window the virtual keyboard sends to
#include "base/command_ids.h"
#include "base/replace_list_file.h"  // for ReadReplaceList, WriteReplaceList, ConvertOldReplaceList
#include "codepage.h"                // for win::utf8ToSjis, win::sjisToUtf8
#include "document/page_results.h"   // for kCharsetWestern
#include "document/text_records.h"   // for ConvertBlockToWide
#include "msgbox.h"                  // for win::messageBoxUtf8

namespace varnel::text {

namespace {

constexpr char kCaption[] = "検索・置換";
// %1 takes the path of the list file. offerToSaveList and openListFile both ask this question but
// treat a failed save differently, hence the two failure messages below.
constexpr char kListChanged[] = "現在の置換リスト %1 は変更されています。\n保存しますか？";
constexpr char kListTooLong[] = "一括置換リストの数が多すぎます。";
constexpr char kAlreadyListed[] = "検索文字列は既に登録されています。";
constexpr char kSaveFailed[] = "保存に失敗しました。現在の置換リストは保存されません。";
constexpr char kOpenSaveFailed[] = "保存に失敗しました。";
constexpr char kOldListQuestion[] =
    "このファイルは、旧バージョンで作成された置換リストファイルです。\n新しいバージョンの置換リストに変換して読み込みます。";
constexpr char kSelectionTooLong[] = "%1 文字選択されています。\n%2文字以下にしてください。";
constexpr char kListFilter[] = "List Search Log Files (*.lst);;List Search Log Files(old ver) (*.slt)";
constexpr char kSaveFilter[] = "List Search Log Files(*.lst)";
constexpr int kSearchColumn = 0;
constexpr int kReplaceColumn = 1;
// Passed on by the Japanese form's constructor, but its conversions go through Shift-JIS and do
// not consult the character set; cellsOf and textOf use it for the Unicode form.
constexpr int kJapaneseCharset = 128;

// The list file holds Shift-JIS and the widgets hold Unicode, so texts cross here, by way of
// UTF-8, whenever a list is loaded or saved.
std::string sjisOf(const QString& text) { return win::utf8ToSjis(text.toStdString()); }
QString textOfSjis(const std::string& sjis) { return QString::fromStdString(win::sjisToUtf8(sjis)); }

// The replace list's rows, reordered by dragging them: a drop moves the
// dragged rows whole before the row under the pointer (after the last row
// below the rows), and tells the dialog.
class ReplaceListView : public QTableWidget {
public:
    // The callback runs after a drop that really changed the order, once the rows hold their new
    // texts, so it may read the table directly.
    ReplaceListView(QWidget* parent, std::function<void()> reordered)
        : QTableWidget(0, 2, parent), m_reordered(std::move(reordered)) {
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        // The view takes drops of its own rows (its model's format) and
        // moves them itself: the dragged rows are never removed by the drag.
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        // Without overwrite mode the drop indicator can also stand above or below a row, which
        // dropEvent needs to tell "before this row" from "after it".
        setDragDropOverwriteMode(false);
        setDropIndicatorShown(true);
    }

protected:
    void dropEvent(QDropEvent* event) override {
        // Only rows of this list are dropped here (the model's own format).
        if (!event->mimeData()->hasFormat(model()->mimeTypes().value(0))) return event->ignore();
        // selectedItems gives one item for each cell, so a selected row turns up once per column;
        // the set reduces that to one entry per row.
        std::set<int> dragged;
        for (const QTableWidgetItem* item : selectedItems()) dragged.insert(item->row());
        const QModelIndex under = indexAt(event->position().toPoint());
        // The target is an index in the old order, from 0 to rowCount(). A drop on a row or at its
        // upper edge means before that row, one at its lower edge means before the next.
        int target = under.isValid() ? under.row() : rowCount();
        if (under.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem) ++target;
        // The drop action is what the drag reports back to the view that started it. Reporting a
        // move would make the view remove the selected rows itself, after they have been
        // rearranged here.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dragged.empty()) return;
        std::vector<std::pair<QString, QString>> rows;
        // Reads both cells without a null check, so each row must have an item in both columns;
        // LoadListFile and AddListEntry keep to that.
        for (int row = 0; row < rowCount(); ++row) rows.emplace_back(item(row, 0)->text(), item(row, 1)->text());
        std::vector<std::pair<QString, QString>> moved;
        std::vector<std::pair<QString, QString>> others;
        // Counts the rows that stay put above the target, which turns the target into an index
        // among the rows left once the dragged ones are taken out. With rows A B C D, dragging A
        // to before D gives target 3; B and C are counted, so insertAt is 2 and the result is B C
        // A D.
        int insertAt = 0;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (dragged.count(row) != 0) {
                moved.push_back(rows[static_cast<std::size_t>(row)]);
            } else {
                if (row < target) ++insertAt;
                others.push_back(rows[static_cast<std::size_t>(row)]);
            }
        }
        others.insert(others.begin() + insertAt, moved.begin(), moved.end());
        // A drop that leaves the order as it was ends here, so the list is neither stored again
        // nor marked as changed.
        if (others == rows) return;
        clearSelection();
        // The row count does not change, so the existing items are given new texts instead of
        // being moved or recreated.
        for (int row = 0; row < static_cast<int>(others.size()); ++row) {
            item(row, 0)->setText(others[static_cast<std::size_t>(row)].first);
            item(row, 1)->setText(others[static_cast<std::size_t>(row)].second);
        }
        for (int row = insertAt; row < insertAt + static_cast<int>(moved.size()); ++row) selectRow(row);
        m_reordered();
    }

private:
    std::function<void()> m_reordered;
};

}  // namespace

// Removing an entry can change the box's edit text when that entry is the current one; making the
// inserted entry current puts the text back. An empty text leaves the box and its history alone,
// so callers can pass an empty replacement.
void MoveToTopOfHistory(QComboBox* box, const QString& text) {
    if (text.isEmpty()) return;
    if (const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0) box->removeItem(at);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

CSearchRepDlg::CSearchRepDlg(TextSearchState& state, std::vector<ReplaceListEntry>& list, SearchDialogHost& host,
                             QWidget* parent)
    : CSearchRepDlg(kJapaneseTemplate, kJapaneseCharset, state, list, host, parent) {}

// The dialog's window for the keyboard: its two messages reach the dialog.
class CSearchMlDlg::KeyboardReceiver : public CWnd {
public:
    // Ties this window to the dialog's widget, so that the handle from keyboardTarget belongs to
    // the dialog and messages sent to it arrive in WindowProc.
    explicit KeyboardReceiver(CSearchMlDlg& dialog) : m_dialog(dialog) { attachWidget(&dialog, kUnicodeTemplate); }

protected:
    // The keyboard's two messages are used up here with a result of 0; everything else goes on to
    // CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kKeyboardCharMessage) {
            m_dialog.TypeKeyboardCharacter(static_cast<unsigned>(wParam));
            return 0;
        }
        if (message == kKeyboardClosedMessage) {
            m_dialog.KeyboardClosed();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CSearchMlDlg& m_dialog;
};

// The base constructor has built the boxes and the button column by the time the members here are
// set, so searchBox() can already be used. The search box is the starting target for typed keys,
// because the base gives it the focus before the focus signal below is connected.
CSearchMlDlg::CSearchMlDlg(int charset, TextSearchState& state, std::vector<ReplaceListEntry>& list,
                           SearchDialogHost& host, QWidget* parent)
    : CSearchRepDlg(kUnicodeTemplate, charset, state, list, host, parent),
      m_receiver(std::make_unique<KeyboardReceiver>(*this)), m_focusCombo(searchBox()) {
    auto* keyboard = new QPushButton(QString::fromUtf8("拡張ｷｰﾎﾞｰﾄﾞ(&E)..."), this);
    keyboard->setObjectName(QString::number(kKeyboardButton));
    // With auto-default on, Enter would open the keyboard while this button has the focus; off,
    // Enter goes on to the dialog's default button, find next.
    keyboard->setAutoDefault(false);
    // The base ends the column with a stretch, which must stay last to keep the buttons at the
    // top. With five buttons and the stretch, count() is 6 and the new button goes in at index 5,
    // just before the stretch.
    buttonColumn()->insertWidget(buttonColumn()->count() - 1, keyboard);
    connect(keyboard, &QPushButton::clicked, this, &CSearchMlDlg::openKeyboard);
    // The boxes show the page's script in the multilingual font, its height
    // three fifths of a box's height.
    if (const std::string face = host.multilingualFace(); !face.empty()) {
        constexpr int kFontNumerator = 3, kFontDenominator = 5;
        QFont font(QString::fromStdString(face));
        // Integer division rounds down: a height of 25 gives 15 pixels and 24 gives 14. The lower
        // bound of 1 is there because Qt takes only positive pixel sizes.
        font.setPixelSize(std::max(1, replaceBox()->sizeHint().height() * kFontNumerator / kFontDenominator));
        for (QComboBox* box : {searchBox(), replaceBox()}) box->setFont(font);
    }
    // The keyboard types into the box that had the focus last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The focus may be reported on the box or on the line edit inside it, so both are
        // accepted. When the focus goes to a button or leaves the application (now is null), the
        // last box is kept.
        for (QComboBox* box : {searchBox(), replaceBox()})
            if (now != nullptr && (now == box || box->isAncestorOf(now))) m_focusCombo = box;
    });
}

// The focus moves while the dialog goes: the boxes are not asked then.
CSearchMlDlg::~CSearchMlDlg() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

// reject and Destroy call this while the object is still a whole CSearchMlDlg. A call from the
// base destructor would reach the empty base version instead and leave the keyboard open.
void CSearchMlDlg::ending() {
    if (!m_keyboardOpen) return;
    host().closeVirtualKeyboard();
    m_keyboardOpen = false;
}

HWND CSearchMlDlg::keyboardTarget() const { return m_receiver->GetSafeHwnd(); }

// The flag follows the host's answer, so after a refusal the next click tries again, while a click
// with the keyboard already open does nothing.
void CSearchMlDlg::openKeyboard() {
    if (m_keyboardOpen) return;
    m_keyboardOpen = host().openVirtualKeyboard(keyboardTarget());
}

void CSearchMlDlg::TypeKeyboardCharacter(unsigned code) {
    // The keyboard's keys are the upper half of the Western European code
    // page whatever the page's own code page is (a lone byte of a Chinese
    // or Korean code page is no character).
    std::u16string wide;
    TextChar key{};
    // Only the low byte of the message's value is kept, with no lead byte: a single-byte
    // character. The two zeros in the next call are the first and last record, both included.
    key.codeByte = static_cast<std::uint8_t>(code);
    document::ConvertBlockToWide(std::span(&key, 1), 0, 0, wide, document::kCharsetWestern);
    const QString text = QString::fromStdU16String(wide);
    // The code page's five unused codes are blank keys: they type nothing
    // (the conversion gives "?" for them, and no key of the upper half is "?").
    if (text.isEmpty() || text == QLatin1String("?")) return;
    // insert puts the character at the cursor, in place of any selected text, and the box's edit
    // signal then carries the new text into the search state, just as ordinary typing does.
    m_focusCombo->lineEdit()->insert(text);
    m_focusCombo->setFocus();
}

// Runs when the keyboard has closed on its own side. Clearing the flag lets the button open it
// again and keeps ending from closing it a second time.
void CSearchMlDlg::KeyboardClosed() {
    m_keyboardOpen = false;
    host().virtualKeyboardClosed();
}

// The order matters here: the boxes are filled from the histories and cleared first, then the
// signals are connected, and only then are the kept texts put in. The list view must exist before
// ToggleListMode or EnableSearchButtons runs.
CSearchRepDlg::CSearchRepDlg(Template form, int charset, TextSearchState& state, std::vector<ReplaceListEntry>& list,
                             SearchDialogHost& host, QWidget* parent)
    : QDialog(parent), m_template(form), m_charset(charset), m_state(state), m_list(list), m_host(host),
      m_listPath(host.replaceListPath()) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(false);
    // Qt must not delete the dialog on close, because reject and Destroy each do that themselves
    // after saving the histories.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The id in decimal becomes the object name, and control() looks widgets up by it. The widget
    // comes back as a QWidget*, so callers cast it to the type they have just created.
    const auto named = [](QWidget* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    const auto combo = [&](int id) {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(unicode() ? kMaxSearchCells : kMaxSearchBytes);
        box->setMinimumWidth(220);
        named(box, id);
        for (const std::string& entry : m_host.searchHistory(id == kReplaceCombo, unicode()))
            if (!entry.empty()) box->addItem(QString::fromStdString(entry));
        // Adding the first entry to an empty box makes it current and shows it, so the choice and
        // the text are cleared again. This has to come before editTextChanged is connected, or the
        // empty text would overwrite the one kept in the state.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        return box;
    };
    m_search = combo(kSearchCombo);
    m_replace = combo(kReplaceCombo);
    m_up = static_cast<QRadioButton*>(named(new QRadioButton(QString::fromUtf8("上へ(&U)"), this), kUpRadio));
    m_down = static_cast<QRadioButton*>(named(new QRadioButton(QString::fromUtf8("下へ(&D)"), this), kDownRadio));
    m_matchCase = static_cast<QCheckBox*>(named(
        new QCheckBox(QString::fromUtf8(unicode() ? "Case Sensitive(&C)" : "大文字と小文字を区別する"), this),
        kMatchCaseCheck));
    const auto button = [&](const char* text, int id) {
        return static_cast<QPushButton*>(named(new QPushButton(QString::fromUtf8(text), this), id));
    };
    m_findNext = button("次を検索(&F)", kFindNextButton);
    m_replaceOne = button("置換(&R)", kReplaceButton);
    m_replaceAll = button("一括置換(&A)", kReplaceAllButton);
    QPushButton* close = button("閉じる", IDCANCEL);
    m_listModeButton = button("リスト置換(&W) >>", kListModeButton);
    m_findNext->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8(unicode() ? "検索語" : "検索文字列"), this), 0, 0);
    grid->addWidget(m_search, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(unicode() ? "置換語" : "置換文字列"), this), 1, 0);
    grid->addWidget(m_replace, 1, 1);
    auto* direction = new QGroupBox(QString::fromUtf8("検索する方向"), this);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(m_up);
    directionRow->addWidget(m_down);
    grid->addWidget(direction, 2, 0, 1, 2);
    grid->addWidget(m_matchCase, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    m_buttonColumn = buttons;
    for (QPushButton* b : {m_findNext, m_replaceOne, m_replaceAll, close, m_listModeButton}) buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);

    // Everything that belongs to list mode is a child of this one widget, so layoutForMode shows
    // or hides it all in a single step.
    m_listPart = new QWidget(this);
    auto* listLayout = new QGridLayout(m_listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listPathBox = static_cast<QLineEdit*>(named(new QLineEdit(m_listPart), kListPathBox));
    m_listPathBox->setReadOnly(true);
    m_listFile = static_cast<QPushButton*>(
        named(new QPushButton(QString::fromUtf8("リスト変更(&C)...▼"), m_listPart), kListFileButton));
    m_listView = static_cast<QTableWidget*>(named(new ReplaceListView(m_listPart,
                                                                      [this] {
                                                                          // The window's list is refreshed at once after a
                                                                          // drag, while the file is left as it is until a
                                                                          // save; the flag remembers that.
                                                                          StoreReplaceList();
                                                                          m_listModified = true;
                                                                      }),
                                                  kListView));
    m_listView->setHorizontalHeaderLabels({QString::fromUtf8("検索文字"), QString::fromUtf8("置換文字")});
    m_listView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_listView->verticalHeader()->hide();
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_add = static_cast<QPushButton*>(named(new QPushButton(QString::fromUtf8("<< 追加(&P)"), m_listPart), kAddButton));
    m_delete =
        static_cast<QPushButton*>(named(new QPushButton(QString::fromUtf8("削除(&E)"), m_listPart), kDeleteButton));
    listLayout->addWidget(m_listPathBox, 0, 0);
    listLayout->addWidget(m_listFile, 0, 1);
    listLayout->addWidget(m_listView, 1, 0, 3, 1);
    listLayout->addWidget(m_add, 1, 1);
    listLayout->addWidget(m_delete, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_listPart);

    // In list mode the search buttons depend on the rows and not on this box, so typing affects
    // just the add button; in normal mode it decides whether the search buttons are usable.
    connect(m_search, &QComboBox::editTextChanged, this, [this] {
        keepTyped(m_search);
        if (m_state.listMode) m_add->setEnabled(!m_search->currentText().isEmpty());
        else EnableSearchButtons();
    });
    connect(m_replace, &QComboBox::editTextChanged, this, [this] { keepTyped(m_replace); });
    // clicked is sent for the user's clicks but not for setChecked, so setting the buttons from
    // the state further down does not write back to it.
    connect(m_up, &QRadioButton::clicked, this, [this] { m_state.searchDown = false; });
    connect(m_down, &QRadioButton::clicked, this, [this] { m_state.searchDown = true; });
    connect(m_matchCase, &QCheckBox::clicked, this, [this](bool on) { m_state.matchCase = on; });
    // The mode is looked up at the moment of the click, so the same three buttons serve both modes
    // without being connected again.
    connect(m_findNext, &QPushButton::clicked, this,
            [this] { sendSearchCommand(m_state.listMode ? kCmdListFindNext : kCmdFindNext); });
    connect(m_replaceOne, &QPushButton::clicked, this,
            [this] { sendSearchCommand(m_state.listMode ? kCmdListReplaceNext : kCmdReplaceNext); });
    connect(m_replaceAll, &QPushButton::clicked, this,
            [this] { sendSearchCommand(m_state.listMode ? kCmdListReplaceAll : kCmdReplaceAll); });
    connect(close, &QPushButton::clicked, this, &CSearchRepDlg::reject);
    connect(m_listModeButton, &QPushButton::clicked, this, &CSearchRepDlg::ToggleListMode);
    connect(m_add, &QPushButton::clicked, this, &CSearchRepDlg::AddListEntry);
    connect(m_delete, &QPushButton::clicked, this, &CSearchRepDlg::DeleteListEntries);
    connect(m_listView, &QTableWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(m_state.listMode && !m_listView->selectedItems().isEmpty()); });
    connect(m_listFile, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        menu.addAction(QString::fromUtf8("開く(&O)..."), this, &CSearchRepDlg::openListFile);
        menu.addAction(QString::fromUtf8("名前を付けて保存(&S)..."), this, &CSearchRepDlg::saveListFileAs);
        // The button is drawn pressed for as long as the menu is open; exec returns once it has
        // closed.
        m_listFile->setDown(true);
        menu.exec(m_listFile->mapToGlobal(m_listFile->rect().bottomLeft()));
        m_listFile->setDown(false);
        m_listFile->setFocus();
    });

    // The state the window kept: the texts, the direction and the case rule.
    m_search->setEditText(keptText(m_state.search, m_state.searchTyped));
    m_replace->setEditText(keptText(m_state.replace, m_state.replaceTyped));
    m_matchCase->setChecked(m_state.matchCase);
    (m_state.searchDown ? m_down : m_up)->setChecked(true);
    if (unicode()) {
        // The Unicode form finds and replaces the boxes' texts only: no
        // list, and the case rule stays as the window keeps it.
        m_state.listMode = false;
        m_listModeButton->hide();
    }
    layoutForMode();
    if (m_state.listMode) {
        // Opening in list mode shows the list file's rows.
        m_state.listMode = false;
        ToggleListMode();
    }
    EnableSearchButtons();
    m_search->setFocus();
}

// The text window may be gone already: the dialog ends without asking it.
CSearchRepDlg::~CSearchRepDlg() {
    // A list changed and not saved through the close box is saved now.
    if (m_listModified) SaveListFile(m_listPath);
}

QWidget* CSearchRepDlg::control(int id) const { return findChild<QWidget*>(QString::number(id)); }

// Has to be called again after anything it depends on has changed: the mode, the number of rows or
// whether the text window is shown.
void CSearchRepDlg::EnableSearchButtons() {
    const bool something =
        m_state.listMode ? m_listView->rowCount() > 0 : !m_search->currentText().isEmpty();
    const bool enabled = m_host.searchTargetVisible() && something;
    for (QPushButton* b : {m_findNext, m_replaceOne, m_replaceAll}) b->setEnabled(enabled);
}

CellText CSearchRepDlg::cellsOf(const QString& text) const {
    if (!unicode()) return CellsFromSjis(sjisOf(text));
    // In the page's code page; the typed text kept beside them is what is
    // looked for in each area's own code page.
    return CellsInCharset(text.toStdU16String(), m_charset);
}

// The reverse of cellsOf. For the Unicode form the cells are copied into text records, because the
// converter works on records; it takes the first and last index, both included.
QString CSearchRepDlg::textOf(const CellText& cells) const {
    if (!unicode()) return textOfSjis(SjisFromCells(cells));
    std::vector<TextChar> records(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        records[i].leadByte = cells[i].lead;
        records[i].codeByte = cells[i].code;
    }
    std::u16string wide;
    document::ConvertBlockToWide(records, 0, static_cast<int>(records.size()) - 1, wide, m_charset);
    return QString::fromStdU16String(wide);
}

void CSearchRepDlg::keepTyped(const QComboBox* box) {
    const QString text = box->currentText();
    (box == m_search ? m_state.search : m_state.replace) = cellsOf(text);
    (box == m_search ? m_state.searchTyped : m_state.replaceTyped) = text.toStdU16String();
}

// The typed text is preferred because a character that the code page lacks cannot be recovered
// from the cells. The cells are used when no typed text was kept.
QString CSearchRepDlg::keptText(const CellText& cells, const std::u16string& typed) const {
    return typed.empty() ? textOf(cells) : QString::fromStdU16String(typed);
}

// The state is filled before the histories are reordered. MoveToTopOfHistory ignores an empty
// text, so an empty replacement still reaches the state but makes no history entry.
void CSearchRepDlg::readBoxesIntoState() {
    keepTyped(m_search);
    keepTyped(m_replace);
    MoveToTopOfHistory(m_search, m_search->currentText());
    MoveToTopOfHistory(m_replace, m_replace->currentText());
}

// In list mode the boxes are just input for new rows, so they are neither read nor added to the
// histories, and a list over the limit stops the command. The state must be complete before
// runSearchCommand, since the id is all that is handed over.
void CSearchRepDlg::sendSearchCommand(int id) {
    if (m_state.listMode) {
        if (!StoreReplaceList()) return;
    } else {
        readBoxesIntoState();
    }
    m_state.kind = kFindText;
    m_host.runSearchCommand(id);
}

// The limit is checked against the number of selected records and not against the text, which was
// already cut at its first break and may be much shorter. A text already in the history keeps its
// place there; a new one goes to the top.
bool CSearchRepDlg::TakeSelection(const QString& text, int selectedRecords, bool replacement) {
    if (selectedRecords <= 0) return false;
    if (selectedRecords > kMaxSearchBytes) {
        const QString text = QString::fromUtf8(kSelectionTooLong).arg(selectedRecords).arg(kMaxSearchBytes);
        win::messageBoxUtf8(nullptr, text.toUtf8().constData(), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    QComboBox* box = replacement ? m_replace : m_search;
    box->setEditText(text);
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) box->insertItem(0, text);
    box->lineEdit()->selectAll();
    box->setFocus();
    return true;
}

// The limit is checked before the window's list is cleared, so a refusal leaves that list and its
// path as they were. Otherwise the list is rebuilt from all the rows, which makes its order follow
// the table. With a limit of 100, 100 rows pass and 101 are refused.
bool CSearchRepDlg::StoreReplaceList() {
    const int rows = m_listView->rowCount();
    if (rows > m_host.replaceListLimit()) {
        win::messageBoxUtf8(nullptr, kListTooLong, kCaption, MB_OK);
        return false;
    }
    m_list.clear();
    for (int row = 0; row < rows; ++row) {
        const auto cell = [&](int column) {
            const QTableWidgetItem* item = m_listView->item(row, column);
            return cellsOf(item != nullptr ? item->text() : QString());
        };
        m_list.push_back({cell(kSearchColumn), cell(kReplaceColumn)});
    }
    m_host.setReplaceListPath(m_listPath);
    m_state.kind = kFindText;
    return true;
}

// Brings the widgets into line with the mode, the list path and the selection. The search buttons
// are not handled here, so callers that change the mode or the rows call EnableSearchButtons as
// well.
void CSearchRepDlg::layoutForMode() {
    m_listPart->setVisible(m_state.listMode);
    m_listModeButton->setText(QString::fromUtf8(m_state.listMode ? "<< 通常置換(&W)" : "リスト置換(&W) >>"));
    // The Unicode form keeps its case box hidden, as the list mode does.
    m_matchCase->setVisible(!m_state.listMode && !unicode());
    m_listPathBox->setText(QString::fromStdString(m_listPath));
    m_listPathBox->setToolTip(QString::fromStdString(m_listPath));
    m_add->setEnabled(m_state.listMode && !m_search->currentText().isEmpty());
    m_delete->setEnabled(m_state.listMode && !m_listView->selectedItems().isEmpty());
    adjustSize();
}

bool CSearchRepDlg::offerToSaveList() {
    if (!m_listModified) return true;
    const QString question = QString::fromUtf8(kListChanged).arg(QString::fromStdString(m_listPath));
    switch (win::messageBoxUtf8(nullptr, question.toUtf8().constData(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        if (SaveListFile(m_listPath) < 0) win::messageBoxUtf8(nullptr, kSaveFailed, kCaption, MB_OK | MB_ICONERROR);
        break;
    case IDNO: break;
    default: return false;
    }
    // Reached after Yes and after No, even when the save failed and the user was told so. Clearing
    // the flag keeps the destructor from writing a list the user chose not to save.
    m_listModified = false;
    return true;
}

void CSearchRepDlg::ToggleListMode() {
    if (m_state.listMode) {
        // Cancel in the question keeps the dialog in list mode with its changes still pending.
        if (!offerToSaveList()) return;
        m_state.listMode = false;
    } else {
        m_state.listMode = true;
        // A list file that cannot be read starts as an empty list, written
        // so that the file exists.
        if (LoadListFile(m_listPath) < 0) SaveListFile(m_listPath);
        StoreReplaceList();
    }
    layoutForMode();
    EnableSearchButtons();
    m_listModeButton->setFocus();
}

// Checks come before any change: a full list, an empty search text and a duplicate each end the
// call with the rows untouched. The search text moves to the top of its history even when it turns
// out to be a duplicate.
void CSearchRepDlg::AddListEntry() {
    if (m_listView->rowCount() >= m_host.replaceListLimit()) {
        win::messageBoxUtf8(nullptr, kListTooLong, kCaption, MB_OK);
        m_listView->setFocus();
        return;
    }
    const QString search = m_search->currentText();
    if (search.isEmpty()) return;
    MoveToTopOfHistory(m_search, search);
    for (int row = 0; row < m_listView->rowCount(); ++row) {
        // The comparison is exact and case-sensitive, so "Abc" and "abc" can both be listed. The
        // replacement plays no part: one search text cannot have two replacements.
        if (m_listView->item(row, kSearchColumn)->text() == search) {
            win::messageBoxUtf8(nullptr, kAlreadyListed, kCaption, MB_OK);
            m_search->setFocus();
            return;
        }
    }
    const QString replacement = m_replace->currentText();
    MoveToTopOfHistory(m_replace, replacement);
    const int row = m_listView->rowCount();
    m_listView->insertRow(row);
    m_listView->setItem(row, kSearchColumn, new QTableWidgetItem(search));
    m_listView->setItem(row, kReplaceColumn, new QTableWidgetItem(replacement));
    StoreReplaceList();
    m_listModified = true;
    EnableSearchButtons();
    m_listView->clearSelection();
    m_listView->selectRow(row);
    m_listView->setFocus();
}

void CSearchRepDlg::DeleteListEntries() {
    std::set<int> rows;
    for (const QTableWidgetItem* item : m_listView->selectedItems()) rows.insert(item->row());
    if (rows.empty()) return;
    const int last = *rows.rbegin();
    // Rows are removed from the highest index down, because removing a row shifts those below it
    // and would make the remaining indexes wrong.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_listView->removeRow(*it);
    StoreReplaceList();
    m_listModified = true;
    EnableSearchButtons();
    // Selects the row that followed the last deleted one, or the new last row if none did. With
    // six rows and 2 and 4 deleted, 4 - 2 + 1 gives 3, where old row 5 now stands; deleting just
    // row 5 gives 5, which is limited to 4.
    if (m_listView->rowCount() > 0) m_listView->selectRow(std::min(last - static_cast<int>(rows.size()) + 1, m_listView->rowCount() - 1));
    m_listView->setFocus();
}

// The file is read into a separate vector first, so a failure leaves the table as it was. An empty
// list returns 0 and counts as success; callers test for a negative result. The path, the changed
// flag and the window's list are left to the caller.
int CSearchRepDlg::LoadListFile(const std::string& path) {
    std::vector<ReplacePair> pairs;
    if (ReadReplaceList(path, m_host.replaceListLimit(), pairs) < 0) return -1;
    m_listView->setRowCount(0);
    for (const ReplacePair& pair : pairs) {
        const int row = m_listView->rowCount();
        m_listView->insertRow(row);
        m_listView->setItem(row, kSearchColumn, new QTableWidgetItem(textOfSjis(pair.search)));
        m_listView->setItem(row, kReplaceColumn, new QTableWidgetItem(textOfSjis(pair.replace)));
    }
    return m_listView->rowCount();
}

// Writes at most as many rows as the limit allows. The changed flag is cleared only when the write
// succeeds, so a failed save can be tried again later; m_listPath is not touched, even when
// another path is given.
int CSearchRepDlg::SaveListFile(const std::string& path) {
    std::vector<ReplacePair> pairs;
    const int rows = std::min(m_listView->rowCount(), m_host.replaceListLimit());
    for (int row = 0; row < rows; ++row)
        pairs.push_back({sjisOf(m_listView->item(row, kSearchColumn)->text()),
                         sjisOf(m_listView->item(row, kReplaceColumn)->text())});
    const int written = WriteReplaceList(path, pairs);
    if (written >= 0) m_listModified = false;
    return written;
}

void CSearchRepDlg::openListFile() {
    // This differs from offerToSaveList in two ways: a failed save stops the opening, and No
    // leaves the flag set. Giving up in the file dialog afterwards therefore still leaves the list
    // marked as changed.
    if (m_listModified) {
        const QString question = QString::fromUtf8(kListChanged).arg(QString::fromStdString(m_listPath));
        const int answer =
            win::messageBoxUtf8(nullptr, question.toUtf8().constData(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES && SaveListFile(m_listPath) < 0) {
            win::messageBoxUtf8(nullptr, kOpenSaveFailed, kCaption, MB_OK | MB_ICONERROR);
            return;
        }
    }
    const QString folder = QFileInfo(QString::fromStdString(m_listPath)).absolutePath();
    QString chosen = QFileDialog::getOpenFileName(this, QString::fromUtf8("リストファイルの読み込み"), folder,
                                                  QString::fromUtf8(kListFilter));
    if (chosen.isEmpty()) return;
    std::string path = chosen.toStdString();
    if (IsOldReplaceListPath(path)) {
        if (win::messageBoxUtf8(nullptr, kOldListQuestion, kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
        path = ConvertOldReplaceList(path);
        if (path.empty()) return;
    }
    // The path is taken over only once the file has loaded, so a failure keeps the old list with
    // its old path. StoreReplaceList has to follow the assignment because it passes m_listPath to
    // the host.
    if (LoadListFile(path) < 0) return;
    m_listPath = path;
    layoutForMode();
    EnableSearchButtons();
    StoreReplaceList();
    m_listModified = false;
}

void CSearchRepDlg::saveListFileAs() {
    const QString folder = QFileInfo(QString::fromStdString(m_listPath)).absolutePath();
    QString chosen = QFileDialog::getSaveFileName(this, QString::fromUtf8("リストファイルの保存"),
                                                  folder + QStringLiteral("/Untitled.lst"),
                                                  QString::fromUtf8(kSaveFilter));
    if (chosen.isEmpty()) return;
    // The suffix is checked without regard to case: "words" becomes "words.lst", "words.LST" stays
    // as it is, and "words.txt" becomes "words.txt.lst".
    if (!chosen.endsWith(QStringLiteral(".lst"), Qt::CaseInsensitive)) chosen += QStringLiteral(".lst");
    if (SaveListFile(chosen.toStdString()) < 0) return;
    // Later saves go to the new file. The host is told of the path at the next StoreReplaceList,
    // or when reject or Destroy runs.
    m_listPath = chosen.toStdString();
    layoutForMode();
}

void CSearchRepDlg::saveHistories() {
    for (QComboBox* box : {m_search, m_replace}) {
        std::vector<std::string> entries;
        // A box can gather more entries than are kept while the dialog is open. Since the newest
        // stand at the top, storing the first ten drops the oldest: of 12 entries, 0 to 9 are
        // stored.
        for (int i = 0; i < box->count() && i < kHistoryEntries; ++i) entries.push_back(box->itemText(i).toStdString());
        m_host.storeSearchHistory(box == m_replace, unicode(), entries);
    }
}

// Deletes the object at once, so it must have been created with new, and the caller must not use
// its pointer afterwards. A successful save clears the changed flag, so the destructor does not
// write the file again.
void CSearchRepDlg::Destroy() {
    ending();
    saveHistories();
    m_host.setReplaceListPath(m_listPath);
    if (m_listModified) SaveListFile(m_listPath);
    delete this;
}

// The close button, the Escape key and the window's close box all end up here. Cancel in the
// question leaves the dialog open with nothing changed.
void CSearchRepDlg::reject() {
    if (!offerToSaveList()) return;
    ending();
    saveHistories();
    m_host.setReplaceListPath(m_listPath);
    hide();
    // The call usually comes from a signal of the dialog's own button or from its close event, so
    // deletion waits until control is back in the event loop.
    deleteLater();
}

void CSearchRepDlg::closeEvent(QCloseEvent* event) {
    // An accepted close event would hide the window even if the user answers Cancel, so the event
    // is refused and reject decides whether the dialog goes.
    event->ignore();
    reject();
}

}  // namespace varnel::text
