/*
 * Lets the user register a character pattern, manage the pattern dictionary in use, and cut a
 * wrongly joined character into pieces that are read again. Both dictionary dialogs open another
 * dictionary through switchDictionary, which replaces the current one after the new one has been
 * read, and PatternOpeningQuestions speaks to the user meanwhile. The manager edits the dictionary
 * in memory and marks it with m_changed; Save runs on OK or before a switch, and Cancel reloads
 * the file. Its list rows stand in the dictionary's order, so a row number is also a pattern
 * index. The dividing dialog keeps a sorted list of dividers in the coordinates of m_workBox, and
 * each change to it reads the pieces afresh through the caller's callback.
 */
#include "ui/dialogs/pattern_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTransform>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "base/settings_profile.h"  // for SettingsProfile
#include "codepage.h"                // for win::sjisToUtf8, win::utf8ToSjis
#include "msgbox.h"                  // for win::messageBoxUtf8, MB_*
#include "ui/progress_boxes.h"       // for CProgShow

namespace varnel {

namespace {

using recognition::kPatternBytes;
using recognition::kPatternSide;
using recognition::PatternFileResult;

// Patterns are shown at twice their size.
constexpr int kPatternZoom = 2;
// The registration dialog takes at most this many characters.
constexpr int kMaxTypedCharacters = 20;
constexpr char kDictionaryFilter[] = "文字パターン辞書 (*.upt)";
constexpr char kChangeTitle[] = "文字パターン辞書の変更";
constexpr char kNoExtendedDictionary[] = "なし";

// Makes the dictionary at path the one in use; one that cannot be read, or
// an older one the user would not convert, leaves the current one in use
// (its refusal returned). A missing file is a new, empty dictionary.
PatternFileResult switchDictionary(recognition::UserPatternDictionary& dictionary, const std::string& path) {
    // The file is read into a trial object, so a failure or a refusal returns before the current
    // dictionary is touched. A missing file counts as success here, which is how a newly typed
    // name becomes a dictionary.
    recognition::UserPatternDictionary trial;
    PatternOpeningQuestions questions(false);
    const PatternFileResult read = recognition::OpenPatternDictionary(trial, path, false, questions);
    if (read != PatternFileResult::kOk && read != PatternFileResult::kMissing) return read;
    dictionary = std::move(trial);
    return PatternFileResult::kOk;
}

constexpr char kConversionQuestion[] =
    "この学習ファイルは旧バージョンで作成された学習辞書です。\nVarnel v.15.0で使用できるように変換を行います。\n"
    "(なお、旧バージョンの学習辞書は拡張子をUPBに変更して保存されます。)";
constexpr char kConversionCaption[] = "Varnel v.15.0";
constexpr char kNewDictionaryText[] = "学習辞書として%sを作成して使用します。";
constexpr char kNewDictionaryCaption[] = "Varnel";
constexpr char kConversionBoxCaption[] = "学習辞書変換 ";
constexpr char kConversionCountText[] = "変換する数 ";

// "文字パターン辞書の変更": a dictionary file chosen from the current one's
// place, or a new name (a new, empty dictionary); empty when none was.
QString askDictionaryFile(QWidget* parent, const std::string& current) {
    // AnyFile together with AcceptOpen lets the user type a name that does not exist yet, which an
    // existing-file mode would refuse. A name typed without an extension gets "upt". value(0)
    // gives an empty string if the list of chosen files is empty, so callers need to test just for
    // emptiness.
    QFileDialog dialog(parent, QString::fromUtf8(kChangeTitle), QString::fromStdString(current),
                       QString::fromUtf8(kDictionaryFilter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("upt"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The largest size of the enlarged character in the dividing dialog.
constexpr int kPreviewPixels = 320;
// A click this close to a divider (page pixels) removes it.
constexpr int kDividerHitPixels = 5;
constexpr int kQuarterTurn = 90;
constexpr int kFullTurn = 360;
// A grey level below this is ink when a turned character is shrunk to its
// ink (the page's 1-bit image shows black and white only).
constexpr int kInkGreyBelow = 128;
constexpr char kRotateQuestion[] = "回転すると現在設定されている分割線は削除されます。\n回転しますか？";

// Dictionary characters are held as Shift-JIS bytes while the widgets take Unicode, so text from a
// pattern or from the reader passes through here before it is shown.
QString utf8(const std::string& sjis) { return QString::fromStdString(win::sjisToUtf8(sjis)); }
QPixmap patternPixmap(const std::array<std::uint8_t, kPatternBytes>& bits) {
    return QPixmap::fromImage(PatternImage(bits).scaled(kPatternSide * kPatternZoom, kPatternSide * kPatternZoom));
}
std::string characterOf(const recognition::UserPattern& p) {
    // The braces build a string of exactly these two bytes; with parentheses the first byte would
    // be taken as a repeat count for the second.
    return std::string{static_cast<char>(p.lead), static_cast<char>(p.trail)};
}

}  // namespace

// A set bit stays a set bit, the highest bit of a byte being the leftmost pixel, as Format_Mono
// expects. The rows are copied one at a time because QImage pads a scan line to a multiple of four
// bytes, whereas the pattern's rows follow each other without gaps.
QImage PatternImage(const std::array<std::uint8_t, kPatternBytes>& bits) {
    QImage image(kPatternSide, kPatternSide, QImage::Format_Mono);
    // Index 0 white, 1 black: a set bit is ink.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    constexpr int kRowBytes = kPatternSide / 8;
    for (int y = 0; y < kPatternSide; ++y)
        std::copy_n(bits.begin() + y * kRowBytes, kRowBytes, image.scanLine(y));
    return image;
}

// ---- Registration ----

PatternRegisterDialog::PatternRegisterDialog(const std::array<std::uint8_t, kPatternBytes>& bits,
                                             const std::string& suggestedSjis,
                                             recognition::UserPatternDictionary& dictionary, Register registerPattern,
                                             QWidget* parent)
    : QDialog(parent), m_dictionary(dictionary), m_register(std::move(registerPattern)), m_suggested(suggestedSjis) {
    // The fields for path and count must exist before showDictionary fills them, and m_ok must
    // exist before the text handler that enables it can run.
    setObjectName(QStringLiteral("PatternRegisterDialog"));
    setWindowTitle(QString::fromUtf8("文字パターン辞書登録"));
    auto* grid = new QGridLayout(this);
    auto* pattern = new QLabel(this);
    pattern->setPixmap(patternPixmap(bits));
    pattern->setFrameShape(QFrame::Box);
    grid->addWidget(pattern, 0, 0, 3, 1);
    auto* label = new QLabel(QString::fromUtf8("文字(&C):"), this);
    m_character = new QLineEdit(utf8(suggestedSjis), this);
    // The limit also cuts a longer suggestion that is already in the field; m_suggested keeps the
    // full text for RegisterWithoutShowing.
    m_character->setMaxLength(kMaxTypedCharacters);
    label->setBuddy(m_character);
    grid->addWidget(label, 0, 1);
    grid->addWidget(m_character, 0, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("学習辞書:"), this), 1, 1);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("21702"));
    m_path->setReadOnly(true);
    grid->addWidget(m_path, 1, 2);
    auto* change = new QPushButton(QString::fromUtf8("辞書変更(&R)..."), this);
    change->setObjectName(QStringLiteral("21703"));
    grid->addWidget(change, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("登録数:"), this), 2, 1);
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("1197"));
    m_count->setReadOnly(true);
    grid->addWidget(m_count, 2, 2);
    showDictionary();
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("登録"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    grid->addWidget(buttons, 3, 0, 1, 4);
    connect(change, &QPushButton::clicked, this, [this] { changeDictionary(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { onRegister(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_character, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    // The suggestion was put in before textChanged was connected, so the button's first state has
    // to be set by hand: an empty suggestion starts with registration disabled.
    m_ok->setEnabled(!m_character->text().isEmpty());
    m_character->selectAll();
    m_character->setFocus();
}

// Runs once while the dialog is built and again after a successful change of dictionary, so the
// path and the count shown belong to the same dictionary.
void PatternRegisterDialog::showDictionary() {
    m_path->setText(QString::fromStdString(m_dictionary.path()));
    m_count->setText(QString::number(m_dictionary.count()));
}

// The flag is consulted in tellNewDictionary, which then stays silent; the conversion question and
// the progress box do not depend on it.
PatternOpeningQuestions::PatternOpeningQuestions(bool unattended) : unattended_(unattended) {}

// Closes a progress box that is still up when the opening ends early. conversionEnded does nothing
// without a box, so it may already have run.
PatternOpeningQuestions::~PatternOpeningQuestions() { conversionEnded(); }

// Any answer other than OK, closing the box included, counts as a refusal. Without a main window
// the question is shown with no owner.
bool PatternOpeningQuestions::askConversion() {
    CWnd* main = AfxGetMainWnd();
    return win::messageBoxUtf8(main != nullptr ? main->GetSafeHwnd() : nullptr, kConversionQuestion, kConversionCaption,
                               MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void PatternOpeningQuestions::tellNewDictionary(const std::string& path) {
    if (unattended_) return;
    std::string text = kNewDictionaryText;
    // The path is put in by position, not through a format function, so a percent sign in it is
    // shown as it is. The text must contain "%s": without it find returns npos and replace throws.
    text.replace(text.find("%s"), 2, path);
    CWnd* main = AfxGetMainWnd();
    win::messageBoxUtf8(main != nullptr ? main->GetSafeHwnd() : nullptr, text.c_str(), kNewDictionaryCaption,
                        MB_OK | MB_ICONINFORMATION);
}

// The first call with a count above zero builds the box and returns without moving the bar; later
// calls set the position. With 50 patterns the bar's range is 0 to 50, and a later call with done
// 10 puts it at a fifth.
void PatternOpeningQuestions::conversionProgress(const std::string& path, int done, int count) {
    // A dictionary without patterns converts without a box.
    if (count < 1) return;
    if (!box_) {
        CWnd* main = AfxGetMainWnd();
        box_ = std::make_unique<CProgShow>(main);
        // If the window cannot be made, the empty wrapper is dropped so that SetPos is not called
        // on it. The conversion goes on without a box, and the next progress call tries to create
        // it again.
        if (!box_->Create(0, main)) {
            box_.reset();
            return;
        }
        box_->SetPathText((kConversionCountText + std::to_string(count)).c_str());
        box_->m_progress.SetRange32(0, count);
        box_->SetWindowText((kConversionBoxCaption + path).c_str());
        box_->ShowCancelButton(false);
        box_->CenterOnWindow(main);
        box_->ShowWindow(SW_SHOW);
        // Paints the box at once instead of waiting for the message loop, which may not run while
        // the conversion is working.
        box_->UpdateWindow();
        return;
    }
    box_->m_progress.SetPos(done);
    box_->SetCountText(done, count);
}

// The window is destroyed before the object that wraps it, and the emptied box_ lets a later
// conversion build a new box.
void PatternOpeningQuestions::conversionEnded() {
    if (!box_) return;
    box_->DestroyWindow();
    box_.reset();
}

// Returns true only if the dictionary was replaced, so the caller knows when to refresh its
// display. A cancelled file choice leaves everything as it was without a message.
bool ChooseOtherDictionary(QWidget* parent, recognition::UserPatternDictionary& dictionary) {
    const QString chosen = askDictionaryFile(parent, dictionary.path());
    if (chosen.isEmpty()) return false;
    const PatternFileResult read = switchDictionary(dictionary, chosen.toStdString());
    // The user has just declined the conversion, so an error box would tell them nothing new.
    if (read == PatternFileResult::kDeclined) return false;
    if (read != PatternFileResult::kOk) {
        QMessageBox::critical(parent, QString::fromUtf8(kChangeTitle),
                              QString::fromUtf8(recognition::patternFileMessage(read)));
        return false;
    }
    return true;
}

void PatternRegisterDialog::changeDictionary() {
    if (ChooseOtherDictionary(this, m_dictionary)) showDictionary();
}

// Registers the suggested character without the user's confirmation and with a looser check than
// onRegister uses: kLeadByteOnly instead of kTypedCharacter. The error box hangs on the parent
// widget because this dialog is not on the screen. On failure the path and count fields are
// emptied.
bool PatternRegisterDialog::RegisterWithoutShowing() {
    const std::string& sjis = m_suggested;
    if (const PatternFileResult result = m_register(sjis, recognition::PatternCodeCheck::kLeadByteOnly);
        result != PatternFileResult::kOk) {
        QMessageBox::critical(parentWidget(), windowTitle(), QString::fromUtf8(recognition::patternFileMessage(result)));
        m_path->clear();
        m_count->clear();
        return false;
    }
    m_registered = recognition::PatternCharacter(sjis);
    // Sets the result directly, since there is no running exec() to end; a caller that looks at
    // result() sees the same value as after a confirmed registration.
    setResult(QDialog::Accepted);
    return true;
}

// The typed text is converted to Shift-JIS before it goes to the callback, which does the checking
// and the storing. A refusal is reported and the dialog stays open with the text in place, so that
// it can be corrected.
void PatternRegisterDialog::onRegister() {
    const std::string sjis = win::utf8ToSjis(m_character->text().toStdString());
    const PatternFileResult result = m_register(sjis, recognition::PatternCodeCheck::kTypedCharacter);
    if (result != PatternFileResult::kOk) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(recognition::patternFileMessage(result)));
        return;
    }
    m_registered = sjis.size() == 1 ? win::utf8ToSjis(m_character->text().toStdString()) : sjis;
    accept();
}

// ---- Manager ----

PatternManagerDialog::PatternManagerDialog(recognition::UserPatternDictionary& dictionary, QWidget* parent)
    : QDialog(parent), m_dictionary(dictionary) {
    // Builds the widgets first, then connects them, and fills them last, because fill and
    // setSystemPatterns write to the list, the labels, the buttons and the extended box.
    setObjectName(QStringLiteral("PatternManagerDialog"));
    setWindowTitle(QString::fromUtf8("文字パターン辞書管理"));
    auto* layout = new QGridLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QString::fromUtf8("文字"), QString::fromUtf8("有効無効"), QString::fromUtf8("登録順")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 0, 0, 5, 1);
    m_pattern = new QLabel(this);
    // The two extra pixels make room for the one-pixel frame on both sides, so the enlarged
    // pattern is not clipped.
    m_pattern->setFixedSize(kPatternSide * kPatternZoom + 2, kPatternSide * kPatternZoom + 2);
    m_pattern->setFrameShape(QFrame::Box);
    layout->addWidget(m_pattern, 0, 1);
    m_toggle = new QPushButton(QString::fromUtf8("無効(&M)"), this);
    m_delete = new QPushButton(QString::fromUtf8("削除(&D)"), this);
    auto* change = new QPushButton(QString::fromUtf8("辞書変更(&R)..."), this);
    auto* exportButton = new QPushButton(QString::fromUtf8("書き出し(&E)..."), this);
    auto* importButton = new QPushButton(QString::fromUtf8("読み込み(&I)..."), this);
    auto* column = new QVBoxLayout;
    for (QPushButton* b : {m_toggle, m_delete, change, exportButton, importButton}) column->addWidget(b);
    layout->addLayout(column, 1, 1);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QString::fromUtf8("文字:"), this));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("1397"));
    findRow->addWidget(m_find);
    layout->addLayout(findRow, 2, 1);
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QString::fromUtf8("学習辞書:"), this), 0, 0);
    m_path = new QLabel(this);
    info->addWidget(m_path, 0, 1);
    info->addWidget(new QLabel(QString::fromUtf8("登録数:"), this), 1, 0);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("PatternCount"));
    info->addWidget(m_count, 1, 1);
    // The extended dictionaries are offered in a box that stays hidden.
    auto* extendedLabel = new QLabel(QString::fromUtf8("拡張辞書(&X)"), this);
    m_extended = new QComboBox(this);
    m_extended->setObjectName(QStringLiteral("1837"));
    extendedLabel->setBuddy(m_extended);
    info->addWidget(extendedLabel, 2, 0);
    info->addWidget(m_extended, 2, 1);
    extendedLabel->hide();
    m_extended->hide();
    layout->addLayout(info, 5, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    layout->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { showSelected(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { toggleSelected(); });
    // textEdited reports typing only. With textChanged, the character that showSelected writes
    // into the box would start a search of its own and could jump to an earlier pattern of the
    // same character.
    connect(m_find, &QLineEdit::textEdited, this, [this](const QString& text) { findTyped(text); });
    connect(m_toggle, &QPushButton::clicked, this, [this] { toggleSelected(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(change, &QPushButton::clicked, this, [this] { changeDictionary(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportPatterns(); });
    connect(importButton, &QPushButton::clicked, this, [this] { importPatterns(); });
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // box does not count as a choice.
    connect(m_extended, &QComboBox::activated, this, [this] { m_extendedChosen = true; });
    fill();
    // Gives the box its "なし" entry even if the caller hands over no records later.
    setSystemPatterns({});
}

// Entry 0 stands for no dictionary, so record i sits at index i + 1: if the third record is the
// first one marked, distance gives 2 and index 3 is selected. When several are marked, the box can
// show just the first of them, while the others keep their mark in m_systemPatterns.
void PatternManagerDialog::setSystemPatterns(std::vector<SystemPattern> records) {
    m_systemPatterns = std::move(records);
    m_extendedChosen = false;
    m_extended->clear();
    m_extended->addItem(QString::fromUtf8(kNoExtendedDictionary));
    for (const SystemPattern& record : m_systemPatterns)
        m_extended->addItem(QString::fromStdString(record.name), record.number);
    const auto chosen = std::find_if(m_systemPatterns.begin(), m_systemPatterns.end(),
                                     [](const SystemPattern& record) { return record.chosen; });
    m_extended->setCurrentIndex(chosen == m_systemPatterns.end()
                                    ? 0
                                    : 1 + static_cast<int>(std::distance(m_systemPatterns.begin(), chosen)));
}

// Rebuilds the list in dictionary order. The other methods use a row number directly as a pattern
// index, so the list must not be sorted or filtered, and fill has to run after patterns are added
// or removed. The last step, showSelected, disables the buttons because nothing is selected any
// more.
void PatternManagerDialog::fill() {
    m_list->clear();
    const auto& patterns = m_dictionary.patterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, utf8(characterOf(patterns[i])));
        item->setText(1, QString::fromUtf8(patterns[i].enabled ? "有効" : "無効"));
        // The order is counted from 1 and padded to four digits: i = 0 gives "0001" and i = 11
        // gives "0012".
        item->setText(2, QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    }
    m_path->setText(QString::fromStdString(m_dictionary.path()));
    m_count->setText(QString::number(m_dictionary.count()));
    m_find->clear();
    showSelected();
}

// Compares the whole typed text with the character column and takes the first row that is equal.
// Text that matches no row leaves the selection as it was.
void PatternManagerDialog::findTyped(const QString& text) {
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (item->text(0) != text) continue;
        m_list->clearSelection();
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
        // The focus moves last. While the row is being selected the search box still has it, so
        // showSelected leaves the typed text alone.
        m_list->setFocus();
        return;
    }
}

std::vector<int> PatternManagerDialog::selectedRows() const {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems()) rows.push_back(m_list->indexOfTopLevelItem(item));
    // The order of selectedItems is not guaranteed to follow the rows; deleteSelected needs them
    // ascending, both to remove from the end and to find the lowest one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PatternManagerDialog::showSelected() {
    QTreeWidgetItem* current = m_list->currentItem();
    // The focused row may itself be unselected, for example after a Ctrl+click that took it out of
    // the selection. It then counts as no row: the buttons go off and the picture is cleared.
    const int row = current != nullptr && current->isSelected() ? m_list->indexOfTopLevelItem(current) : -1;
    m_toggle->setEnabled(row >= 0);
    m_delete->setEnabled(row >= 0);
    if (row < 0) {
        m_pattern->clear();
        return;
    }
    const recognition::UserPattern& p = m_dictionary.patterns()[static_cast<std::size_t>(row)];
    // The chosen pattern's character shows in the box, unless it is being typed.
    if (!m_find->hasFocus()) m_find->setText(m_list->topLevelItem(row)->text(0));
    QPixmap pixmap = patternPixmap(p.bits);
    if (!p.enabled) {
        // A switched-off pattern on grey.
        QPainter painter(&pixmap);
        // Multiplying by 127 turns white (255) into 127 and leaves black at 0, so the ink stays
        // readable on the grey. The painter ends with this block, before the pixmap is given to
        // the label.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(pixmap.rect(), QColor(127, 127, 127));
    }
    m_pattern->setPixmap(pixmap);
    // The button names what a click will do, the opposite of the pattern's present state.
    m_toggle->setText(QString::fromUtf8(p.enabled ? "無効(&M)" : "有効(&M)"));
}

void PatternManagerDialog::toggleSelected() {
    QTreeWidgetItem* current = m_list->currentItem();
    if (current == nullptr) return;
    // Every selected pattern takes the opposite of the focused one's state.
    const bool on = !m_dictionary.patterns()[static_cast<std::size_t>(m_list->indexOfTopLevelItem(current))].enabled;
    // The new state was worked out once before the loop, because the loop also changes the focused
    // pattern. If the focused one is on and another selected one is off, both end up off rather
    // than being swapped.
    for (int row : selectedRows()) {
        m_dictionary.SetEnabled(row, on);
        m_list->topLevelItem(row)->setText(1, QString::fromUtf8(on ? "有効" : "無効"));
    }
    m_changed = true;
    showSelected();
}

// Removes from the highest index down so that the remaining indices stay valid. With rows 2 and 5
// chosen, removing 2 first would move pattern 5 to index 4 and the second removal would hit its
// neighbour.
void PatternManagerDialog::deleteSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_dictionary.Remove(*it);
    m_changed = true;
    fill();
    // Scrolls to the row that moved into the place of the first one removed, or to the last row if
    // the end was cut off: deleting rows 8 and 9 of ten leaves eight, and min(8, 7) picks row 7.
    if (m_list->topLevelItemCount() > 0)
        m_list->scrollToItem(m_list->topLevelItem(std::min(rows.front(), m_list->topLevelItemCount() - 1)));
}

void PatternManagerDialog::error(PatternFileResult result) {
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(recognition::patternFileMessage(result)));
}

void PatternManagerDialog::changeDictionary() {
    const QString chosen = askDictionaryFile(this, m_dictionary.path());
    if (!chosen.isEmpty()) SwitchDictionary(chosen.toStdString());
}

// Pending changes are saved first because the switch replaces the dictionary in memory; if that
// save fails, the switch is called off and the changes remain. Once saved they are no longer
// pending, so a later Cancel does not take them back.
bool PatternManagerDialog::SwitchDictionary(const std::string& path) {
    if (m_changed) {
        if (const PatternFileResult saved = m_dictionary.Save(); saved != PatternFileResult::kOk) {
            error(saved);
            return false;
        }
        m_changed = false;
    }
    if (const PatternFileResult read = switchDictionary(m_dictionary, path); read != PatternFileResult::kOk) {
        error(read);
        return false;
    }
    fill();
    return true;
}

void PatternManagerDialog::exportPatterns() {
    const QString chosen = QFileDialog::getSaveFileName(this, QString::fromUtf8("文字パターン辞書の書き出し"), QString(),
                                                        QString::fromUtf8(kDictionaryFilter));
    if (chosen.isEmpty()) return;
    // Writes the patterns as they are in memory, unsaved edits included. m_changed is left alone,
    // so OK still saves the dictionary in use.
    if (const PatternFileResult saved = m_dictionary.SaveAs(chosen.toStdString()); saved != PatternFileResult::kOk)
        error(saved);
}

// Appends the patterns of another file to the current dictionary. They are loaded into an object
// of their own, and nothing is added until the file has been read and the total checked.
void PatternManagerDialog::importPatterns() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString::fromUtf8("文字パターン辞書の読み込み"), QString(),
                                                        QString::fromUtf8(kDictionaryFilter));
    if (chosen.isEmpty()) return;
    recognition::UserPatternDictionary other;
    const PatternFileResult read = other.Load(chosen.toStdString());
    // An import needs an existing file, so a missing one is reported as impossible to open, unlike
    // in a switch, where it starts an empty dictionary.
    if (read != PatternFileResult::kOk) return error(read == PatternFileResult::kMissing ? PatternFileResult::kCannotOpen : read);
    // The check covers the whole import, so it is taken completely or refused completely; a total
    // that exactly reaches the limit is still accepted.
    if (m_dictionary.count() + other.count() > recognition::kMaxUserPatterns) return error(PatternFileResult::kFull);
    for (const recognition::UserPattern& p : other.patterns()) m_dictionary.Add(p);
    m_changed = true;
    fill();
}

// QDialog sends accept, reject and closing the window through done, which makes this the one place
// to save or discard. An early return skips QDialog::done and so keeps the dialog open.
void PatternManagerDialog::done(int result) {
    if (result == QDialog::Accepted && m_changed) {
        // A failed save keeps the dialog open with its changes.
        if (const PatternFileResult saved = m_dictionary.Save(); saved != PatternFileResult::kOk) return error(saved);
        m_changed = false;
    } else if (result != QDialog::Accepted && m_changed) {
        // Reads the file again to drop the edits made in memory since the last save.
        m_dictionary.Load(m_dictionary.path());
    }
    // Without a choice by the user the marks stay untouched, which matters when several records
    // are marked but the box could show just one. After a choice, the records whose name equals
    // the entry, ignoring case, are marked and the rest unmarked; "なし" clears them unless a record
    // bears that name.
    if (result == QDialog::Accepted && m_extendedChosen) {
        const QString name = m_extended->currentText();
        for (SystemPattern& record : m_systemPatterns)
            record.chosen = QString::fromStdString(record.name).compare(name, Qt::CaseInsensitive) == 0;
    }
    QDialog::done(result);
}

// Runs the manager with the extended dictionaries from the list file, marked according to the
// settings. Cancel returns false before the settings are written. The setting is taken from the
// dialog's records, which done updates before exec returns.
bool ManagePatternDictionaries(recognition::UserPatternDictionary& dictionary, SettingsProfile& settings,
                               const std::string& listPath, QWidget* parent) {
    PatternManagerDialog dialog(dictionary, parent);
    std::vector<SystemPattern> records;
    // A list that cannot be read offers nothing and is no choice of none.
    const bool listRead = ReadSystemPatternList(listPath, records) >= 0;
    MarkChosenSystemPatterns(records, settings.japaneseSystemPatterns);
    dialog.setSystemPatterns(std::move(records));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (listRead) settings.setJapaneseSystemPatterns(ChosenSystemPatternNumbers(dialog.systemPatterns()));
    // Opens the dictionary again from its file after OK. done has already saved the changes and
    // cleared m_changed, so this step does not save a second time.
    dialog.SwitchDictionary(dictionary.path());
    return true;
}

// ---- Dividing a character ----

namespace {

// The ink's bounds inside box of image, or nothing when the box is blank.
std::optional<TextRect> inkBounds(const QImage& image, const TextRect& box) {
    // The edges are inclusive and box must lie within image, as the pixels are read without a
    // check. The first ink pixel starts a one-pixel box that later ones widen: ink at (7,2) and
    // then (3,5) gives left 3, top 2, right 7, bottom 5. Grey 127 still counts as ink, 128 does
    // not.
    std::optional<TextRect> ink;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (qGray(image.pixel(x, y)) >= kInkGreyBelow) continue;
            if (!ink) ink = TextRect{x, y, x, y};
            ink->left = std::min(ink->left, x);
            ink->right = std::max(ink->right, x);
            ink->top = std::min(ink->top, y);
            ink->bottom = std::max(ink->bottom, y);
        }
    return ink;
}

// A box of the character turned clockwise by angle, back on the page: the
// character's box is character, its width w and height h.
TextRect pageBoxOf(const TextRect& b, int angle, const TextRect& character) {
    // w and h are those of the upright character. b is relative to the turned image's top left
    // corner, so the turn is undone first and the character's page position added at the end.
    const int w = character.right - character.left + 1;
    const int h = character.bottom - character.top + 1;
    TextRect r{};
    switch (angle) {
    // A clockwise quarter turn sends the upright pixel (x, y) to (h - 1 - y, x). Going back, x is
    // the turned y and y is h - 1 minus the turned x, so the turned right edge becomes the upright
    // top.
    case 90: r = {b.top, h - 1 - b.right, b.bottom, h - 1 - b.left}; break;
    case 180: r = {w - 1 - b.right, h - 1 - b.bottom, w - 1 - b.left, h - 1 - b.top}; break;
    // For a character 10 wide and 20 high at (100, 200), the turned box 0, 0, 4, 9 gives left 10 -
    // 1 - 9 = 0, top 0, right 9, bottom 4. On the page that is 100, 200, 109, 204: the character's
    // top five rows.
    case 270: r = {w - 1 - b.bottom, b.left, w - 1 - b.top, b.right}; break;
    default: r = b; break;
    }
    return {r.left + character.left, r.top + character.top, r.right + character.left, r.bottom + character.top};
}

}  // namespace

// Turns one full-width letter, digit or listed symbol into its half-width form, "Ａ" into "A" for
// instance, and returns other input unchanged. sjis is Shift-JIS but symbols is UTF-8. Text of
// several characters, or none, fails the length test and is returned as it came.
std::string HalfWidthPiece(const std::string& sjis, const std::string& symbols) {
    const QString wide = utf8(sjis);
    if (wide.size() != 1) return sjis;
    const QChar c = wide[0];
    const bool letterOrDigit = (c >= QChar(u'０') && c <= QChar(u'９')) || (c >= QChar(u'Ａ') && c <= QChar(u'Ｚ')) ||
                               (c >= QChar(u'ａ') && c <= QChar(u'ｚ'));
    if (!letterOrDigit && !QString::fromStdString(symbols).contains(c)) return sjis;
    // Quotation marks have no compatibility form: the straight ones stand in.
    QString narrow;
    if (c == QChar(u'“') || c == QChar(u'”')) narrow = QStringLiteral("\"");
    else if (c == QChar(u'‘') || c == QChar(u'’')) narrow = QStringLiteral("'");
    else narrow = wide.normalized(QString::NormalizationForm_KC);
    // Only a result of a single Shift-JIS byte is accepted. A listed symbol whose normalized form
    // is still double-byte, or becomes several characters, keeps its original form.
    const std::string converted = win::utf8ToSjis(narrow.toStdString());
    return converted.size() == 1 ? converted : sjis;
}

DivideCharacterDialog::DivideCharacterDialog(const QImage& character, const TextRect& box, bool vertical, Read read,
                                             std::optional<std::string> halfWidthSymbols, QWidget* parent)
    : QDialog(parent), m_image(character), m_box(box), m_work(character), m_workBox(box),
      m_orientation(vertical ? 1 : 0), m_read(std::move(read)), m_halfWidthSymbols(std::move(halfWidthSymbols)),
      m_direction(vertical ? 1 : 0) {
    // OK starts disabled because a division needs at least one divider. The preview must exist
    // before fitPreview sizes it, and it must have its size before repaintPreview scales the image
    // to it.
    setObjectName(QStringLiteral("DivideCharacterDialog"));
    setWindowTitle(QString::fromUtf8("認識文字分割"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QString::fromUtf8("追加する分割線の位置をクリックしてください。既存の分割線をクリックすれば削除されます。"), this));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("DividePreview"));
    fitPreview();
    // Without tracking, Qt reports mouse movement only while a button is held, and the guide line
    // would not follow the pointer.
    m_preview->setMouseTracking(true);
    m_preview->installEventFilter(this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    m_directions = new QButtonGroup(this);
    auto* across = new QRadioButton(QString::fromUtf8("横(&H)"), this);
    auto* down = new QRadioButton(QString::fromUtf8("縦(&V)"), this);
    m_directions->addButton(across, 0);
    m_directions->addButton(down, 1);
    m_directions->button(m_direction)->setChecked(true);
    row->addWidget(across);
    row->addWidget(down);
    auto* rotateButton = new QPushButton(QString::fromUtf8("画像90度回転(&R)"), this);
    rotateButton->setObjectName(QStringLiteral("1854"));
    rotateButton->setAutoDefault(false);
    row->addWidget(rotateButton);
    layout->addLayout(row);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DividedPieces"));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_directions, &QButtonGroup::idClicked, this, [this](int id) { setDirection(id); });
    connect(rotateButton, &QPushButton::clicked, this, [this] { rotate(); });
    buttons->button(QDialogButtonBox::Cancel)->setFocus();
    repaintPreview();
}

// A large character is reduced to the preview; a small one keeps its size.
void DivideCharacterDialog::fitPreview() {
    // m_scale is preview pixels per image pixel and is at most 1. A box 640 wide and 100 high
    // gives min(1, 0.5, 3.2) = 0.5 and a preview of 320 by 50. clickAt and repaintPreview both
    // convert with it, so it must be renewed whenever m_workBox changes.
    const int w = m_workBox.right - m_workBox.left + 1;
    const int h = m_workBox.bottom - m_workBox.top + 1;
    m_scale = std::min({1.0, static_cast<double>(kPreviewPixels) / w, static_cast<double>(kPreviewPixels) / h});
    m_preview->setFixedSize(static_cast<int>(w * m_scale), static_cast<int>(h * m_scale));
}

// Dividers and pieces hold positions for one direction and one turn, so they are dropped together
// when either changes, and OK goes off with them. The picture is not redrawn here; the callers do
// that.
void DivideCharacterDialog::clearDividers() {
    m_guide = -1;
    m_dividers.clear();
    m_pieces.clear();
    m_list->clear();
    m_ok->setEnabled(false);
}

void DivideCharacterDialog::setDirection(int direction) {
    // A click on the direction already chosen must not throw the dividers away.
    if (direction == m_direction) return;
    m_direction = direction;
    clearDividers();
    repaintPreview();
}

void DivideCharacterDialog::rotate() {
    if (!m_dividers.empty() &&
        QMessageBox::question(this, windowTitle(), QString::fromUtf8(kRotateQuestion),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Each press a further quarter anticlockwise: three quarters clockwise.
    m_angle = (m_angle + 3 * kQuarterTurn) % kFullTurn;
    // Upright, the work box is the character's box in page coordinates; turned, it is the whole
    // turned image counted from 0. readPieces relies on this difference when it decides whether a
    // box must be mapped back.
    if (m_angle == 0) {
        m_work = m_image;
        m_workBox = m_box;
    } else {
        // Turns the original image, not the previous result, because m_angle is the total angle
        // from upright.
        m_work = m_image.transformed(QTransform().rotate(m_angle));
        m_workBox = {0, 0, m_work.width() - 1, m_work.height() - 1};
    }
    // The character turned on its side is divided the other way.
    m_orientation = 1 - m_orientation;
    // The turn overrides a direction picked by hand. Checking the button in code does not emit
    // idClicked, so setDirection does not run and the dividers are cleared explicitly below.
    m_direction = m_orientation;
    m_directions->button(m_direction)->setChecked(true);
    clearDividers();
    fitPreview();
    adjustSize();
    repaintPreview();
}

// The label's mouse events arrive here through the installed filter. A move sets the guide in
// preview pixels, or -1 outside the picture, and a left release sets or removes a divider;
// returning true keeps these events from the label.
bool DivideCharacterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_preview && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int along = m_direction == 0 ? at.x() : at.y();
        const int extent = m_direction == 0 ? m_preview->width() : m_preview->height();
        m_guide = along >= 0 && along < extent ? along : -1;
        repaintPreview();
        return true;
    }
    if (watched == m_preview && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) clickAt(mouse->position().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DivideCharacterDialog::clickAt(QPoint point) {
    const int start = m_direction == 0 ? m_workBox.left : m_workBox.top;
    const int end = m_direction == 0 ? m_workBox.right : m_workBox.bottom;
    // Converts a preview pixel into the coordinates of the work box. With the left edge at 100 and
    // a scale of 0.5, a click at x = 60 gives 100 + 120 = 220.
    const int position = start + static_cast<int>((m_direction == 0 ? point.x() : point.y()) / m_scale);
    const auto near = std::find_if(m_dividers.begin(), m_dividers.end(),
                                   [&](int d) { return std::abs(d - position) < kDividerHitPixels; });
    // Removal is tried before insertion, so two dividers cannot end up closer than
    // kDividerHitPixels: with one at 220, a click that lands on 224 removes it, while 225 adds a
    // second.
    if (near != m_dividers.end()) {
        m_dividers.erase(near);
    } else if (position > start && position < end) {
        // Inserting at the upper bound keeps the dividers ascending, as readPieces needs to pair
        // neighbours. A position on or beyond the outer edges is ignored, since it would leave an
        // empty or one-pixel piece.
        m_dividers.insert(std::upper_bound(m_dividers.begin(), m_dividers.end(), position), position);
    } else {
        return;
    }
    readPieces();
    m_ok->setEnabled(!m_dividers.empty());
    repaintPreview();
}

// Reads all pieces again after each change, because adding or removing a divider alters the pieces
// on both sides of it. With no divider left the list stays empty instead of showing the whole
// character.
void DivideCharacterDialog::readPieces() {
    m_pieces.clear();
    m_list->clear();
    if (m_dividers.empty()) return;
    const int start = m_direction == 0 ? m_workBox.left : m_workBox.top;
    const int end = m_direction == 0 ? m_workBox.right : m_workBox.bottom;
    for (std::size_t i = 0; i <= m_dividers.size(); ++i) {
        // A divider belongs to the piece that follows it. For a box from 0 to 29 with dividers 10
        // and 20, the pieces are 0 to 9, 10 to 19 and 20 to 29, without gap or overlap.
        const int from = i == 0 ? start : m_dividers[i - 1];
        const int to = i == m_dividers.size() ? end : m_dividers[i] - 1;
        Piece piece;
        const TextRect cut = m_direction == 0 ? TextRect{from, m_workBox.top, to, m_workBox.bottom}
                                              : TextRect{m_workBox.left, from, m_workBox.right, to};
        // Upright, the cut already is a page box and is read directly, with the half-width forms
        // applied if symbols were given. A turned cut is mapped back to the page first, and the
        // reader is told the angle.
        if (m_angle == 0) {
            piece.box = cut;
            piece.text = m_read(piece.box, 0);
            if (m_halfWidthSymbols) piece.text = HalfWidthPiece(piece.text, *m_halfWidthSymbols);
        } else if (const std::optional<TextRect> ink = inkBounds(m_work, cut)) {
            // The turned piece shrunk to its ink, read as it stands here.
            piece.box = pageBoxOf(*ink, m_angle, m_box);
            piece.text = m_read(piece.box, m_angle);
        }
        // A piece that is blank or reads as nothing gets an empty box and no list line, but it is
        // still stored: m_pieces has one entry more than there are dividers, so its indices can
        // differ from the list rows.
        if (piece.text.empty()) piece.box = {};
        else m_list->addItem(utf8(piece.text));
        m_pieces.push_back(piece);
    }
}

void DivideCharacterDialog::repaintPreview() {
    // A copy of its own: a pixmap made from the unscaled image itself would
    // carry the same cache key every time, and the label would keep showing
    // the first one.
    QPixmap pixmap = QPixmap::fromImage(m_work.scaled(m_preview->size()).copy());
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0xFF, 0xFF));
    for (int d : m_dividers) {
        // The reverse of the conversion in clickAt: a divider at 220 in a box starting at 100,
        // with a scale of 0.5, is drawn at 60.
        const int at = static_cast<int>((d - (m_direction == 0 ? m_workBox.left : m_workBox.top)) * m_scale);
        if (m_direction == 0) painter.drawLine(at, 0, at, pixmap.height());
        else painter.drawLine(0, at, pixmap.width(), at);
    }
    if (m_guide >= 0) {
        // The guide line where a click would divide.
        painter.setPen(QColor(0x7F, 0x7F, 0));
        if (m_direction == 0) painter.drawLine(m_guide, 0, m_guide, pixmap.height());
        else painter.drawLine(0, m_guide, pixmap.width(), m_guide);
    }
    // The painter must be finished before the pixmap is handed to the label, because a pixmap
    // should not be copied while it is being painted on.
    painter.end();
    m_preview->setPixmap(pixmap);
}

}  // namespace varnel
