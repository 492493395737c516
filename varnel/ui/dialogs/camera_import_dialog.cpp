/*
 * Shows the photographs of a camera medium folder by folder as a grid of thumbnails and hands the
 * chosen ones to the host. exec() runs startUp before the window appears: loadFolderFiles finds a
 * folder with files and showFolder lays out the grid. Thumbnails are made for the rows in sight
 * and the one below, and again after scrolling; files that are refused leave the list on the way.
 * The grid widget keeps no state of its own: it draws the dialog's items and reports clicks to
 * toggle. updateControls(false) locks the controls during longer steps and updateControls(true)
 * sets them from the current state.
 */
#include "ui/dialogs/camera_import_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/folders.h"  // for DeleteFolderContents
#include "input/camera_media.h"
#include "input/exif_thumbnail.h"
#include "msgbox.h"

namespace varnel {

namespace {

constexpr char kCaption[] = "デジカメ読込";

// The grid of thumbnails (pixels): cells of 160 x 120 on a pitch of 170 x
// 130 after a margin of 10, four columns and three rows in sight.
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kPitchX = 170;
constexpr int kPitchY = 130;
constexpr int kMargin = 10;
constexpr int kColumns = 4;
constexpr int kVisibleRows = 3;
// Width of the red frame of a selected cell (pixels).
constexpr int kSelectedFrame = 3;
// Height of the strip a thumbnail leaves free at the foot of its cell (pixels).
constexpr int kNameStrip = 14;

constexpr char kNoFolders[] = "読み込み元のフォルダが存在しません。";
constexpr char kNoFiles[] = "読み込み元のファイルが存在しません。";
constexpr char kNothingToShow[] = "このフォルダに検出できるファイルが存在しません。";
constexpr char kNothingToShowTopic[] = "::/エラーメッセージ/msg_08.htm";
constexpr char kThumbnailsFailed[] = "サムネイル表示が正常に行われませんでした。処理を終了します。";
constexpr char kCopyIncomplete[] =
    "アプリケーションへコピーできないファイルがありました。\n"
    "メディアが正確にセットされ、ドライブが正確にPCと接続されているか確認してください。";
constexpr char kLastMissing[] = "フォルダが存在しないので処理を終了します。";
constexpr char kLastEmpty[] = "すべてのフォルダにファイルが存在しないので処理を終了します。";

// Names without an extension are not given to the EXIF reader. By the rules of std::filesystem a
// leading dot does not begin an extension, so ".jpg" alone has none.
bool hasExtension(const std::string& name) { return std::filesystem::path(name).has_extension(); }

bool isJpegName(const std::string& name) {
    const QString extension = QString::fromStdString(std::filesystem::path(name).extension().string()).toLower();
    return extension == ".jpg" || extension == ".jpeg";
}

// The EXIF reader's answers that leave a file out of the folder: not an
// EXIF JPEG, or unreadable.
bool refusedByExif(input::ExifResult result) {
    // Other failures keep the file in the list, where it is drawn by its name instead of a
    // picture.
    return result == input::kExifNotExif || result == input::kExifBadByteOrder || result == input::kExifUnreadable;
}

}  // namespace

// The thumbnails of the current folder: a click inside a cell picks or
// drops its photograph.
class CDlgDCFFileImport::ThumbView : public QWidget {
public:
    explicit ThumbView(CDlgDCFFileImport& dialog) : QWidget(nullptr), m_dialog(dialog) {
        setObjectName("thumbnails");
    }

    // Index 5 is column 1, row 1: x = 10 + 170 = 180, y = 10 + 130 = 140. Painting and clicking
    // both use this function, so they cannot disagree about a cell's place.
    static QRect cell(int index) {
        return {kMargin + (index % kColumns) * kPitchX, kMargin + (index / kColumns) * kPitchY, kCellWidth, kCellHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const auto& items = m_dialog.items();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const QRect box = cell(i);
            const Item& item = items[static_cast<size_t>(i)];
            if (!item.thumbnail.isNull()) {
                const QSize size = item.thumbnail.size();
                const QPoint at(box.left() + (box.width() - size.width()) / 2,
                                box.top() + (box.height() - kNameStrip - size.height()) / 2);
                painter.drawImage(at, item.thumbnail);
            } else {
                // A cell without a thumbnail names its file, a long name cut
                // at the cell's width with an ellipsis.
                painter.setPen(palette().text().color());
                const QString name = painter.fontMetrics().elidedText(QString::fromStdString(item.name),
                                                                      Qt::ElideRight, box.width() - 2 * kSelectedFrame);
                painter.drawText(box, Qt::AlignCenter, name);
            }
            if (item.selected) {
                painter.setPen(QPen(Qt::red, kSelectedFrame));
                // The pen is centred on its line, so at 3 pixels wide it needs the rectangle one
                // pixel in; the frame then lies just inside the cell and the gaps to its
                // neighbours stay free.
                painter.drawRect(box.adjusted(1, 1, -2, -2));
            } else {
                painter.setPen(palette().mid().color());
                painter.drawRect(box.adjusted(0, 0, -1, -1));
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint();
        for (int i = 0; i < static_cast<int>(m_dialog.items().size()); ++i) {
            // Strictly inside the cell's edges.
            if (cell(i).adjusted(1, 1, -1, -1).contains(at)) {
                m_dialog.toggle(i);
                return;
            }
        }
    }

private:
    CDlgDCFFileImport& m_dialog;
};

CDlgDCFFileImport::CDlgDCFFileImport(QWidget* parent, std::string root, CameraImportHost host, int finish, bool oneTouch)
    : QDialog(parent), m_root(std::move(root)), m_host(std::move(host)), m_finish(finish), m_oneTouch(oneTouch) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName("cameraImport");
    m_previous = new QPushButton(QString::fromUtf8("前のフォルダ"), this);
    m_next = new QPushButton(QString::fromUtf8("次のフォルダ"), this);
    m_folderName = new QLabel(this);
    m_folderName->setAlignment(Qt::AlignCenter);
    m_view = new ThumbView(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setFrameShape(QFrame::StyledPanel);  // the client edge
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Measured after the frame shape is set, because the shape decides the width. The grid gets 10
    // + 4 * 170 = 690 by 10 + 3 * 130 = 400 pixels, which makes the scroll range a whole number of
    // rows: 20 files take five rows, 660 high, and give a range of 260.
    const int frame = 2 * m_scroll->frameWidth();
    m_scroll->setFixedSize(kMargin + kColumns * kPitchX + frame + m_scroll->verticalScrollBar()->sizeHint().width(),
                           kMargin + kVisibleRows * kPitchY + frame);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setSingleStep(kPitchY);
    // The arrows and the page keys alike move by one row.
    connect(bar, &QScrollBar::actionTriggered, this, [bar](int action) {
        // actionTriggered comes when the slider position has changed but the value has not
        // followed yet, so the position set here replaces the scroll area's own page step.
        if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->value() + kPitchY);
        if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->value() - kPitchY);
    });
    // Scrolling goes by whole rows: a position between two rows (a dragged
    // thumb) moves to the nearer one. The thumbnails of rows coming into
    // sight are made then; when that took files out of the list on the way
    // down, the grid steps back a row so that its last row is not left empty.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // With a pitch of 130, value 190 goes to row (190 + 65) / 130 = 1 and value 200 to row 2.
        // setValue signals again, and that nested call, now on a whole row, does the work, so this
        // one returns.
        if (value % kPitchY != 0) {
            const int lastRow = bar->maximum() / kPitchY;
            bar->setValue(std::min((value + kPitchY / 2) / kPitchY, lastRow) * kPitchY);
            return;
        }
        const bool down = value > m_lastScroll;
        // Stored before the step back below, so that the nested call sees a move up and does not
        // step back once more.
        m_lastScroll = value;
        updateControls(false);
        bool removed = false;
        if (!makeThumbnails(&removed)) {
            done(kEndedEmpty);
            return;
        }
        if (down && removed && value >= kPitchY) {
            bar->setValue(value - kPitchY);
            return;
        }
        updateControls(true);
    });
    m_selectAll = new QPushButton(QString::fromUtf8("すべて選択"), this);
    m_clearAll = new QPushButton(QString::fromUtf8("すべて解除"), this);
    m_copy = new QPushButton(QString::fromUtf8("コピー"), this);
    m_close = new QPushButton(QString::fromUtf8("閉じる"), this);
    // updateControls gives this button the focus; an auto-default button would become the one that
    // Enter presses just by having it.
    m_close->setAutoDefault(false);
    m_finishGroup = new QButtonGroup(this);
    auto* finishes = new QVBoxLayout;
    const char* finishTexts[] = {"画像読み込みで終了する", "レイアウト解析まで行い終了する", "文字認識まで行い終了する",
                                 "認識結果の保存まで行い終了する"};
    for (int i = 0; i < static_cast<int>(std::size(finishTexts)); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(finishTexts[i]), this);
        button->setVisible(!m_oneTouch);
        // The id is the number kept in m_finish, 0 to 3, so the order of the texts is part of the
        // setting's meaning.
        m_finishGroup->addButton(button, i);
        finishes->addWidget(button);
    }
    connect(m_finishGroup, &QButtonGroup::idClicked, this, [this](int id) { m_finish = id; });

    auto* folders = new QHBoxLayout;
    folders->addWidget(m_previous);
    folders->addWidget(m_folderName, 1);
    folders->addWidget(m_next);
    auto* selection = new QHBoxLayout;
    selection->addWidget(m_selectAll);
    selection->addWidget(m_clearAll);
    selection->addStretch(1);
    auto* foot = new QHBoxLayout;
    foot->addLayout(finishes, 1);
    foot->addWidget(m_copy, 0, Qt::AlignBottom);
    foot->addWidget(m_close, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folders);
    layout->addWidget(m_scroll);
    layout->addLayout(selection);
    layout->addWidget(new QLabel(QString::fromUtf8("読み込みたい画像を選択し、コピーボタンを押してください。"), this));
    layout->addLayout(foot);

    connect(m_previous, &QPushButton::clicked, this, [this] { changeFolder(Direction::kBack); });
    connect(m_next, &QPushButton::clicked, this, [this] { changeFolder(Direction::kOn); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(m_copy, &QPushButton::clicked, this, [this] { copySelected(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgDCFFileImport::~CDlgDCFFileImport() = default;

// An empty name stands for an index outside the list. The reference points into m_folders and does
// not survive the erasing of a folder, which is why loadFolderFiles takes a copy.
const std::string& CDlgDCFFileImport::currentFolder() const {
    static const std::string none;
    return m_folder >= 0 && m_folder < static_cast<int>(m_folders.size()) ? m_folders[static_cast<size_t>(m_folder)]
                                                                          : none;
}

std::string CDlgDCFFileImport::filePath(const std::string& name) const {
    return input::CameraFilePath(m_root, currentFolder(), name);
}

void CDlgDCFFileImport::warn(const char* text) { win::messageBoxUtf8(nullptr, text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

int CDlgDCFFileImport::exec() {
    if (!startUp()) return kEndedEmpty;
    return QDialog::exec();
}

bool CDlgDCFFileImport::startUp() {
    m_imported = false;
    m_folders = input::CameraFolders(m_root);
    if (m_folders.empty()) {
        warn(kNoFolders);
        return false;
    }
    m_folder = 0;
    if (!loadFolderFiles(Direction::kHere, true)) {
        warn(kNoFiles);
        return false;
    }
    if (!showFolder()) return false;
    // A stored step outside the four stands for the last one, saving.
    if (m_finish < 0 || m_finish >= static_cast<int>(m_finishGroup->buttons().size()))
        m_finish = static_cast<int>(m_finishGroup->buttons().size()) - 1;
    // setChecked does not emit idClicked, so m_finish has to be brought into range by hand first.
    m_finishGroup->button(m_finish)->setChecked(true);
    updateControls(true);
    return true;
}

// Starts at m_folder and drops folders without files until one has some. Ends true with m_items
// filled, or false after a message with m_folders empty. Dropped folders stay out until startUp
// reads the list again.
bool CDlgDCFFileImport::loadFolderFiles(Direction direction, bool firstLoad) {
    // Messages by the case and the way the user moved (first index: folder
    // missing, empty).
    const auto message = [&](FolderCase kind) -> const char* {
        const bool missing = kind == FolderCase::kMissing;
        switch (direction) {
        case Direction::kBack:
            return missing ? "前のフォルダは存在しません。ファイルが存在するフォルダまで移動します。"
                           : "前のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。";
        case Direction::kOn:
            return missing ? "次のフォルダは存在しません。ファイルが存在するフォルダまで移動します。"
                           : "次のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。";
        case Direction::kHere: break;
        }
        if (firstLoad)
            return missing ? nullptr : "最初のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。";
        return missing ? "このフォルダは存在しません。ファイルが存在するフォルダまで移動します。"
                       : "このフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。";
    };
    bool told = false;
    FolderCase last = FolderCase::kEmpty;
    m_items.clear();
    while (!m_folders.empty()) {
        // changeFolder may have stepped past an end, and erasing the last folder leaves the index
        // one too high. Going on from A to an empty last folder B erases B; index 1 becomes 0 and
        // A is shown again.
        m_folder = std::clamp(m_folder, 0, static_cast<int>(m_folders.size()) - 1);
        std::error_code error;
        const std::string folder = currentFolder();
        const bool exists = std::filesystem::is_directory(
            std::filesystem::path(input::CameraFilePath(m_root, folder, "")).parent_path(), error);
        const std::vector<std::string> files = exists ? input::CameraFiles(m_root, folder) : std::vector<std::string>{};
        if (!files.empty()) {
            for (const std::string& name : files) m_items.push_back(Item{name, false, false, QImage()});
            return true;
        }
        last = exists ? FolderCase::kEmpty : FolderCase::kMissing;
        // Going back from D to an empty C in A, B, C, D leaves A, B, D, and the index goes from 2
        // to 1, which is B. Going on from A to an empty B leaves A, C, D, where index 1 is already
        // C.
        m_folders.erase(m_folders.begin() + m_folder);
        // Going back, the folder before takes its place; otherwise the next
        // one has moved into it.
        if (direction == Direction::kBack) m_folder = std::max(m_folder - 1, 0);
        if (!m_folders.empty() && !told) {
            if (const char* text = message(last)) warn(text);
            told = true;
        }
    }
    warn(last == FolderCase::kMissing ? kLastMissing : kLastEmpty);
    return false;
}

bool CDlgDCFFileImport::showFolder() {
    for (Item& item : m_items) item = Item{item.name, false, false, QImage()};
    m_folderName->setText(QString::fromStdString(currentFolder()));
    relayout();
    // Coming from a lower row, this already makes thumbnails through valueChanged. At 0 no signal
    // comes, so makeThumbnails is called as well; items marked made are passed over.
    m_scroll->verticalScrollBar()->setValue(0);
    if (!makeThumbnails()) return false;
    // makeThumbnails marks or erases each file until the rows are full, so none made means that
    // every file was refused and the list is empty. The dialog still stays open, so that the user
    // can move to another folder.
    if (std::none_of(m_items.begin(), m_items.end(), [](const Item& item) { return item.made; }))
        if (m_host.tellWithHelp) m_host.tellWithHelp(kNothingToShow, kNothingToShowTopic);
    return true;
}

void CDlgDCFFileImport::relayout() {
    // Rounds up: 13 files take 4 rows. At least three rows are kept, so a short list fills the
    // area and needs no scrolling.
    const int rows = (static_cast<int>(m_items.size()) + kColumns - 1) / kColumns;
    m_view->resize(kMargin + kColumns * kPitchX, kMargin + std::max(rows, kVisibleRows) * kPitchY);
    m_view->update();
}

bool CDlgDCFFileImport::makeThumbnails(bool* removed) {
    // Scroll value 260 gives 260 / 130 * 4 = 8, and the loop then covers the indexes 8 to 23.
    const int first = m_scroll->verticalScrollBar()->value() / kPitchY * kColumns;
    // The rows in sight and the one partly below them.
    const int end = first + kColumns * (kVisibleRows + 1);
    for (int i = first; i < end && i < static_cast<int>(m_items.size());) {
        Item& item = m_items[static_cast<size_t>(i)];
        if (item.made) {
            ++i;
            continue;
        }
        const std::string folder = m_host.thumbnailFolder ? m_host.thumbnailFolder() : std::string();
        std::error_code error;
        // create_directories also answers false for a folder that already exists; only the error
        // code tells that from a failure.
        if (folder.empty() || (!std::filesystem::create_directories(folder, error) && error)) {
            warn(kThumbnailsFailed);
            return false;
        }
        // Deletes whatever the folder holds, before each file, so the host has to name one that
        // serves nothing else.
        DeleteFolderContents(folder.c_str());
        bool refused = false;
        if (hasExtension(item.name)) {
            std::string output, date;
            const input::ExifResult result =
                input::ExtractExifThumbnail(filePath(item.name), item.name, folder, output, date, input::ExifMode::kThumbnail);
            if (refusedByExif(result)) {
                refused = true;
            } else if (result == input::kExifOk) {
                QImage picture(QString::fromStdString(output));
                std::filesystem::remove(output, error);
                if (picture.isNull() || picture.depth() > 32) {
                    refused = true;
                } else {
                    // Fits the picture into 160 x 106 without distorting it: 160 x 120 becomes 141
                    // x 106.
                    item.thumbnail = picture.scaled(kCellWidth, kCellHeight - kNameStrip, Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation);
                }
            }
        }
        if (refused) {
            // A file that is no EXIF JPEG or cannot be read leaves the folder's list.
            m_items.erase(m_items.begin() + i);
            if (removed != nullptr) *removed = true;
            relayout();
            // The next file has moved to index i, so i is not advanced. The end stays too, so
            // files from further down fill the freed cells. The reference item must not be used
            // after the erase.
            continue;
        }
        // Also set for a file that gave no picture, so that it is not read again at each scroll.
        item.made = true;
        ++i;
    }
    m_view->update();
    return true;
}

void CDlgDCFFileImport::changeFolder(Direction direction) {
    m_items.clear();
    // This may lead outside the list; loadFolderFiles clamps it before use.
    m_folder += static_cast<int>(direction);
    if (!loadFolderFiles(direction, false) || !showFolder()) {
        done(kEndedEmpty);
        return;
    }
    updateControls(true);
}

void CDlgDCFFileImport::selectAll(bool on) {
    updateControls(false);
    // Includes rows not yet scrolled to, whose files the EXIF reader has not seen; copySelected
    // checks those.
    for (Item& item : m_items) item.selected = on;
    m_view->update();
    updateControls(true);
}

void CDlgDCFFileImport::toggle(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    m_items[static_cast<size_t>(index)].selected = !m_items[static_cast<size_t>(index)].selected;
    m_view->update();
    updateControls(true);
}

void CDlgDCFFileImport::copySelected() {
    updateControls(false);
    bool allFound = true;
    int found = 0;
    bool any = false;
    for (const Item& item : m_items) {
        if (!item.selected) continue;
        any = true;
        const std::string path = filePath(item.name);
        if (!item.made && hasExtension(item.name)) {
            std::string output, date;
            // A file whose thumbnail was never looked for is checked now: one
            // that is no EXIF JPEG is left out without a word.
            if (refusedByExif(input::ExtractExifThumbnail(path, item.name, "", output, date, input::ExifMode::kHeaderOnly)))
                continue;
        }
        std::error_code error;
        // A vanished file or an unreadable medium answers false without an exception. The loop
        // goes on, so that the remaining files still get their turn.
        if (!std::filesystem::is_regular_file(path, error)) {
            allFound = false;
            continue;
        }
        ++found;
        if (!isJpegName(item.name)) continue;
        // Without the callback the loop stops at the first photograph. A stop is not counted as a
        // failure: the files after it are not looked at, and allFound stays as it was.
        const CameraCopyAnswer answer = m_host.addImage ? m_host.addImage(path) : CameraCopyAnswer::kStop;
        if (answer == CameraCopyAnswer::kStop) break;
        if (answer == CameraCopyAnswer::kAdded) m_imported = true;
    }
    // The quiet way out needs at least one file found and none missing. found stays 0 when the
    // reader refuses every chosen file, so that case also goes on to the message and reads the
    // folder again.
    if (any && allFound && found > 0) {
        updateControls(true);
        return;
    }
    warn(kCopyIncomplete);
    // The folder is read again: vanished files leave it.
    changeFolder(Direction::kHere);
}

void CDlgDCFFileImport::updateControls(bool enable) {
    // m_scroll holds the grid, so disabling it also keeps clicks from changing the items while
    // files are read.
    for (QWidget* control : std::initializer_list<QWidget*>{m_scroll, m_previous, m_next, m_selectAll, m_clearAll,
                                                            m_copy, m_close})
        control->setEnabled(enable);
    for (QAbstractButton* button : m_finishGroup->buttons()) {
        button->setEnabled(enable);
        button->setVisible(!m_oneTouch);
    }
    if (!enable) return;
    const bool hasFiles = !m_items.empty();
    m_previous->setEnabled(m_folder > 0);
    m_next->setEnabled(m_folder + 1 < static_cast<int>(m_folders.size()));
    m_selectAll->setEnabled(hasFiles);
    m_clearAll->setEnabled(hasFiles);
    m_copy->setEnabled(std::any_of(m_items.begin(), m_items.end(), [](const Item& item) { return item.selected; }));
    // Disabling takes the focus from the control that had it, so each enabling ends by giving it
    // to Close.
    m_close->setFocus();
}

}  // namespace varnel
