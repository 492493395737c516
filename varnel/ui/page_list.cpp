/*
 * Shows the pages as rows of one Qt model seen through two views, thumbnails and a report, which
 * share a single selection. The first cell of a row carries the page id, source file name, preview
 * path and thumbnail, the other cells plain text. A new or changed page is read from its image
 * file, saved as a small preview file and drawn into a framed thumbnail. A click, an arrow key or
 * Enter that settles on one page calls the host's selectPage; the programCurrent flag keeps moves
 * made by the program from doing so.
 */
#include "ui/page_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/command_ids.h"
#include "document/page_paths.h"
#include "document/page_store.h"  // for MakeWorkFilePath
#include "files.h"                // for win::joinPath
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_transform.h"

namespace varnel {

namespace {

constexpr char kPreviewFolder[] = "PRV";
constexpr char kPreviewExtension[] = ".prv";
constexpr double kMillimetresPerInch = 25.4;
// Item data roles: the page id of the item, the file name of its source
// (for telling pages of one stem apart) and its preview file.
constexpr int kPageIdRole = Qt::UserRole + 1;
constexpr int kSourceFileRole = Qt::UserRole + 2;
constexpr int kPreviewPathRole = Qt::UserRole + 3;
constexpr int kColumnWidths[kColumnCount] = {120, 120, 120, 50, 90, 50};
constexpr const char* kHeadings[kColumnCount] = {"画像名", "サイズ (pixel)", "サイズ (mm)", "色数", "解像度 (DPI)",
                                                 "認識"};
// In the order of the stack's pages, 0 thumbnails and 1 report: a tab's index is handed to
// SetViewMode as the mode.
constexpr const char* kTabTexts[] = {"サムネイル", "リスト"};
constexpr const char* kTipLabels[] = {" 画像名 ： ", " サイズ ： ", " 色数 ： ", " 解像度 ： ", " 認識 ： "};
constexpr int kTipColumns[] = {kColumnName, kColumnPixels, kColumnColours, kColumnResolution, kColumnStatus};
constexpr int kStatusIconSize = 16;

// Any status other than done and on hold reads as not processed. The words are compared again
// later, by statusIcon and by GetSelectedPages, so a changed wording must be changed in statusIcon
// too.
QString statusText(int status) {
    if (status == document::kPageDone) return QString::fromUtf8("済");
    if (status == document::kPageOnHold) return QString::fromUtf8("保留");
    return QString::fromUtf8("未");
}

QString colourText(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return "2";
    case 4: return "16";
    case 8: return "256";
    case 24: return QString::fromUtf8("1677万");
    default: return QString::fromUtf8("不明");
    }
}

// The status icons of the report view: not processed, done, on hold; the
// current page's icon carries a frame.
QIcon statusIcon(const QString& status, bool current) {
    QImage image(kStatusIconSize, kStatusIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(160, 160, 160);
    if (status == QString::fromUtf8("済")) fill = QColor(40, 150, 60);
    if (status == QString::fromUtf8("保留")) fill = QColor(230, 140, 20);
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    if (current) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(30, 60, 200), 2));
        // With a pen 2 wide the lines cover 0 to 2 and 14 to 16, so the frame just fits the 16
        // pixel icon and stays clear of the dot, which covers 3 to 13.
        painter.drawRect(QRectF(1, 1, 14, 14));
    }
    return QIcon(QPixmap::fromImage(image));
}

// The report view shows each page's status icon instead of its thumbnail.
class ReportDelegate : public QStyledItemDelegate {
public:
    ReportDelegate(const PageListHost& host, QObject* parent) : QStyledItemDelegate(parent), host_(host) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class must run first: it fills in the icon from the item's thumbnail, which is
        // then replaced. The status and the current page are asked for anew at each call, so a
        // repaint is enough to bring the icon up to date.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != kColumnName) return;
        const QString status = index.siblingAtColumn(kColumnStatus).data().toString();
        option->icon = statusIcon(status, index.data(kPageIdRole).toInt() == host_.currentPageId());
        option->decorationSize = QSize(kStatusIconSize, kStatusIconSize);
    }

private:
    const PageListHost& host_;
};

}  // namespace

class CWListCtrl::Private {
public:
    Private(std::string folder, PageListHost& h) : workFolder(std::move(folder)), host(h) {}

    // Null when the page is not listed. The pointer belongs to the model and is dead once its row
    // is removed.
    QStandardItem* itemOf(int pageId) const {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.item(row)->data(kPageIdRole).toInt() == pageId) return model.item(row);
        return nullptr;
    }
    void setColumn(int row, int column, const QString& text) {
        QStandardItem* item = model.item(row, column);
        if (item == nullptr) {
            item = new QStandardItem;
            item->setEditable(false);
            model.setItem(row, column, item);
        }
        item->setText(text);
    }
    // Takes the size and colours from the last image lookup, so MakeThumbnail of the same page
    // must come just before.
    void setImageColumns(int row) {
        setColumn(row, kColumnPixels, QString("%1(W) x %2(H)").arg(lookedWidth).arg(lookedHeight));
        setColumn(row, kColumnColours, lookedColours);
    }
    void setMillimetres(int row, int resolution) {
        // A page without a resolution has no size on paper.
        if (resolution <= 0) {
            setColumn(row, kColumnMillimetres, QString::fromUtf8("不明"));
            return;
        }
        char text[64];
        // Pixels over dots per inch give inches. At 300 DPI a page of 2480 x 3508 pixels reads
        // 210.0(W) x 297.0(H). The cast to double keeps the fraction that a division of integers
        // would drop.
        std::snprintf(text, sizeof text, "%.1f(W) x %.1f(H)", lookedWidth / double(resolution) * kMillimetresPerInch,
                      lookedHeight / double(resolution) * kMillimetresPerInch);
        setColumn(row, kColumnMillimetres, text);
    }
    QModelIndex viewIndex(int row) const { return model.index(row, 0); }
    // The item the arrow keys start from, set by the program: no page
    // change follows from it.
    void markCurrent(int row) {
        programCurrent = true;
        // NoUpdate moves the current item without touching the selection. The currentChanged
        // signal arrives during this call, so the flag needs to be set just around it.
        selection()->setCurrentIndex(viewIndex(row), QItemSelectionModel::NoUpdate);
        programCurrent = false;
    }
    QItemSelectionModel* selection() const { return icons->selectionModel(); }
    // An item counts as selected by its first column (the thumbnail view
    // selects only that one).
    bool isSelected(int row) const { return selection()->isSelected(viewIndex(row)); }
    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < model.rowCount(); ++row)
            if (isSelected(row)) rows.push_back(row);
        return rows;
    }

    std::string workFolder;
    PageListHost& host;
    QStandardItemModel model;
    QTabBar* tabs = nullptr;
    QStackedWidget* stack = nullptr;
    QListView* icons = nullptr;
    QTreeView* rows = nullptr;
    QColor background = QColor(Qt::white);
    std::function<void(int)> tabChanged;
    bool programCurrent = false;  // markCurrent or an item's deletion is at work
    // What the last image lookup found, shown for its page.
    int lookedWidth = 0;
    int lookedHeight = 0;
    QString lookedColours = QString::fromUtf8("不明");
};

CWListCtrl::CWListCtrl(std::string workFolder, PageListHost& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(std::move(workFolder), host)) {
    d->model.setColumnCount(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) d->model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kHeadings[c]));

    d->tabs = new QTabBar(this);
    for (const char* text : kTabTexts) d->tabs->addTab(QString::fromUtf8(text));
    d->icons = new QListView;
    d->icons->setViewMode(QListView::IconMode);
    d->icons->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    d->icons->setResizeMode(QListView::Adjust);
    d->icons->setMovement(QListView::Static);
    d->icons->setWordWrap(true);
    d->icons->setModel(&d->model);
    d->icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->rows = new QTreeView;
    d->rows->setRootIsDecorated(false);
    d->rows->setModel(&d->model);
    // One selection for both views.
    QItemSelectionModel* own = d->rows->selectionModel();
    // This has to follow setModel, which gives a view a new selection model of its own and would
    // part the two views again. Qt accepts a shared selection model only when both views show the
    // same model.
    d->rows->setSelectionModel(d->icons->selectionModel());
    delete own;
    d->rows->setItemDelegate(new ReportDelegate(host, d->rows));
    d->rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->rows->header()->setSectionsClickable(false);
    for (int c = 0; c < kColumnCount; ++c) d->rows->setColumnWidth(c, kColumnWidths[c]);

    d->stack = new QStackedWidget(this);
    d->stack->addWidget(d->icons);
    d->stack->addWidget(d->rows);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(d->tabs);
    layout->addWidget(d->stack);
    // Connected after the tabs are added, since adding the first one already signals a change. The
    // handler runs for a user's click and for a change made by SetViewMode alike.
    QObject::connect(d->tabs, &QTabBar::currentChanged, this, [this](int index) {
        SetViewMode(index);
        if (d->tabChanged) d->tabChanged(index);
    });

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(d->icons), static_cast<QAbstractItemView*>(d->rows)}) {
        // Key presses reach the view itself, tool tip and context menu events its viewport, so the
        // filter is put on both.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        QObject::connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            // A click with Control or Shift only changes the selection.
            const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
            if (keys == Qt::ControlModifier || keys == Qt::ShiftModifier) return;
            if (d->selectedRows().size() != 1) return;
            const int id = pageIdAt(index.row());
            if (id > 0 && id != d->host.currentPageId()) d->host.selectPage(id);
        });
    }
    // Arrow keys move the list's current item: a single item so chosen
    // becomes the page shown, as a click makes it, so that the window's
    // title and the commands that follow are of the page the list marks.
    QObject::connect(d->selection(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        QWidget* view = d->stack->currentWidget();
        if (d->programCurrent || !current.isValid() || view == nullptr || !view->hasFocus()) return;
        const std::vector<int> selected = d->selectedRows();
        // Qt updates the selection before it signals the new current item, so this test sees the
        // new state. Shift with an arrow leaves several items selected, and the page shown then
        // stays.
        if (selected.size() != 1 || selected.front() != current.row()) return;
        const int id = pageIdAt(current.row());
        if (id > 0 && id != d->host.currentPageId()) d->host.selectPage(id);
    });
    setThumbnailBackground(palette().color(QPalette::Base));
}

CWListCtrl::~CWListCtrl() = default;

void CWListCtrl::SetViewMode(int mode) {
    d->stack->setCurrentIndex(mode == kViewReport ? 1 : 0);
    // Moving the tab signals a change, which calls SetViewMode again. The stack is set first, so
    // that in this second call the two indexes agree and it goes no deeper.
    if (d->tabs->currentIndex() != d->stack->currentIndex()) d->tabs->setCurrentIndex(d->stack->currentIndex());
    if (mode != kViewReport) d->icons->doItemsLayout();
    d->stack->currentWidget()->setFocus();
}

int CWListCtrl::viewMode() const { return d->stack->currentIndex() == 1 ? kViewReport : kViewThumbnails; }

int CWListCtrl::currentTab() const { return d->tabs->currentIndex(); }

bool CWListCtrl::SelectTab(int index) {
    if (index < 0 || index >= d->tabs->count()) return false;
    d->tabs->setCurrentIndex(index);
    // Setting the tab that is already current signals nothing, so the view is set and given the
    // focus here as well.
    SetViewMode(index);
    return true;
}

void CWListCtrl::setTabChanged(std::function<void(int)> changed) { d->tabChanged = std::move(changed); }

void CWListCtrl::setThumbnailBackground(const QColor& colour) {
    // Kept for thumbnails still to be made. Those already made have the old colour in their pixels
    // around the page and change only when the page is refreshed.
    d->background = colour;
    QPalette p = d->icons->palette();
    p.setColor(QPalette::Base, colour);
    d->icons->setPalette(p);
}

std::string CWListCtrl::GetPreviewPath(const std::string& imagePath) const {
    const std::string folder = win::joinPath(d->workFolder, kPreviewFolder);
    // Without an image the answer is the folder, ending in a slash. Otherwise the stem names the
    // file: scan1.bmp gives scan1.prv in PRV, so images that differ only in their extension share
    // one preview.
    if (imagePath.empty()) return folder + "/";
    return win::joinPath(folder, document::fileStem(imagePath) + kPreviewExtension);
}

// Returns false when the page cannot be read or its preview not written, and then leaves thumbnail
// as it was. On the way it sets the looked-up size and colours that setImageColumns shows.
bool CWListCtrl::MakeThumbnail(const document::PageEntry& entry, QImage& thumbnail) {
    std::string path = document::MakeWorkFilePath(d->workFolder, entry.imagePath);
    CPICT_INFO info{};
    InitCPictInfo(&info);
    info.fileName = path.data();
    if (LookImageInfo(&info) <= 0) return false;
    d->lookedWidth = info.width;
    d->lookedHeight = info.height;
    d->lookedColours = colourText(info.bitsPerPixel);
    if (info.width <= 0 || info.height <= 0 || LoadImageFileProc(&info, info.bitsPerPixel == 1 ? 1 : 0, 0) <= 0) {
        ClearCPictInfo(&info);
        return false;
    }
    // Shrunk to fit the thumbnail with its longer side, never enlarged.
    const double factor = double(kThumbnailSize) / std::max(info.width, info.height);
    // A very long page keeps at least one pixel across: were the thumbnail 100 pixels, a page of
    // 5000 x 20 would have the factor 0.02 and a short side of 0.4, which rounds to 0 and is
    // raised to 1.
    const QSize shrunk(std::max(1, qRound(info.width * factor)), std::max(1, qRound(info.height * factor)));
    // A page of one bit per pixel shrunk into one bit per pixel keeps a
    // pixel in dozens and loses thin strokes: a text page came out blank.
    // It is shrunk in gray instead, each thumbnail pixel the mean of the
    // page pixels it covers.
    const bool shrinkInGray = factor < 1.0 && info.bitsPerPixel == 1;
    CPICT_INFO preview{};
    InitCPictInfo(&preview);
    CPICT_INFO* shown = &info;
    if (factor < 1.0 && !shrinkInGray) {
        if (MakeShrinkImageFromPict(&info, &preview, factor, 1) <= 0) {
            ClearCPictInfo(&info);
            ClearCPictInfo(&preview);
            return false;
        }
        shown = &preview;
    }
    std::error_code ignored;
    std::filesystem::create_directories(win::joinPath(d->workFolder, kPreviewFolder), ignored);
    std::string previewPath = GetPreviewPath(entry.imagePath);
    // The save takes its target from fileName, so the field is lent the preview path and gets its
    // own name back before the pictures are cleared.
    char* ownName = shown->fileName;
    shown->fileName = previewPath.data();
    shown->saveType = kSaveBmp;
    const bool saved = SaveImageFileProc(shown) > 0;
    shown->fileName = ownName;
    ClearCPictInfo(&preview);
    info.fileName = nullptr;
    ClearCPictInfo(&info);
    if (!saved) return false;

    // The format is named because the extension .prv does not tell it. For a page to be shrunk in
    // gray, the file still holds the full size at this point.
    QImage image(QString::fromStdString(previewPath), "BMP");
    if (image.isNull()) return false;
    if (shrinkInGray) {
        // Gray comes first, so that the smooth scaling has levels to average into: a thumbnail
        // pixel over 12 page pixels, 3 of them black, becomes 9 x 255 / 12, about 191.
        image = image.convertToFormat(QImage::Format_Grayscale8)
                    .scaled(shrunk, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!image.save(QString::fromStdString(previewPath), "BMP")) return false;
    }
    // setPixelColor does not work on monochrome or indexed images, which a page of few colours may
    // be read back as.
    image = image.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    // The frame: white outer rows, black inner rows, black side pixels.
    for (int y = 0; y < h; ++y) {
        // At a height of 100, rows 0 and 99 are white, 1 and 98 black, and 2 to 97 get the side
        // pixels. The outer rows are tested first, so a picture one or two rows high is all white.
        if (y == 0 || y == h - 1) {
            for (int x = 0; x < w; ++x) image.setPixelColor(x, y, Qt::white);
        } else if (y == 1 || y == h - 2) {
            for (int x = 0; x < w; ++x) image.setPixelColor(x, y, Qt::black);
        } else {
            image.setPixelColor(0, y, Qt::black);
            image.setPixelColor(w - 1, y, Qt::black);
        }
    }
    thumbnail = QImage(kThumbnailSize, kThumbnailSize, QImage::Format_RGB888);
    thumbnail.fill(d->background);
    QPainter painter(&thumbnail);
    painter.drawImage(kThumbnailSize / 2 - w / 2, kThumbnailSize / 2 - h / 2, image);
    return true;
}

int CWListCtrl::AddPageItem(const document::PageEntry& entry) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearSelection();
    QImage thumbnail;
    if (!MakeThumbnail(entry, thumbnail)) {
        // The item still belongs to its page: an empty thumbnail stands in.
        thumbnail = QImage(kThumbnailSize, kThumbnailSize, QImage::Format_RGB888);
        thumbnail.fill(d->background);
    }
    const int row = d->model.rowCount();
    const QString stem = QString::fromStdString(document::fileStem(entry.sourceName));
    const QString file = QString::fromStdString(document::fileNamePart(entry.sourceName));
    auto* name = new QStandardItem(stem);
    // Pages of one stem (v2.png beside v2.tif) are told apart by their
    // extensions: the one listed before is named again with its own.
    for (int other = 0; other < row; ++other) {
        QStandardItem* item = d->model.item(other, kColumnName);
        const QString otherFile = item->data(kSourceFileRole).toString();
        // Stems are compared without regard to case. With v2.tif listed as v2, adding v2.png names
        // the new item v2.png and the earlier one v2.tif; its tool tip holds the name, so it is
        // built again.
        if (QString::fromStdString(document::fileStem(otherFile.toStdString())).compare(stem, Qt::CaseInsensitive) != 0)
            continue;
        name->setText(file);
        item->setText(otherFile);
        item->setData(BuildItemTipText(other), Qt::ToolTipRole);
    }
    name->setEditable(false);
    name->setData(entry.pageId, kPageIdRole);
    name->setData(file, kSourceFileRole);
    name->setData(QString::fromStdString(GetPreviewPath(entry.imagePath)), kPreviewPathRole);
    name->setData(QPixmap::fromImage(thumbnail), Qt::DecorationRole);
    // Adds the row. The first cell goes in before the others, complete with its page id, because
    // itemOf and pageIdAt read it without testing that it exists.
    d->model.setItem(row, kColumnName, name);
    d->setImageColumns(row);
    d->setMillimetres(row, entry.resolution);
    d->setColumn(row, kColumnResolution, QString::number(entry.resolution));
    d->setColumn(row, kColumnStatus, statusText(entry.status));
    name->setData(BuildItemTipText(row), Qt::ToolTipRole);
    // The new item alone is selected, the earlier selection having been cleared above. markCurrent
    // keeps this from calling selectPage, so the page shown does not change here.
    d->selection()->select(d->viewIndex(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d->markCurrent(row);
    d->icons->scrollTo(d->viewIndex(row));
    QApplication::restoreOverrideCursor();
    return 1;
}

// 0 stands both for success and for a page that is not listed; -1 means that no thumbnail could be
// made, and the item then stays as it was.
int CWListCtrl::RefreshPageItem(const document::PageEntry& entry) {
    QStandardItem* item = d->itemOf(entry.pageId);
    if (item == nullptr) return 0;
    QImage thumbnail;
    if (!MakeThumbnail(entry, thumbnail)) return -1;
    const int row = item->row();
    item->setData(QPixmap::fromImage(thumbnail), Qt::DecorationRole);
    d->setImageColumns(row);
    d->setMillimetres(row, entry.resolution);
    item->setData(BuildItemTipText(row), Qt::ToolTipRole);
    d->icons->scrollTo(d->viewIndex(row));
    return 0;
}

// Changes the list only; the page store is set separately, as OnHoldPages does.
int CWListCtrl::SetPageStatus(int pageId, int status) {
    QStandardItem* item = d->itemOf(pageId);
    if (item == nullptr) return 0;
    d->setColumn(item->row(), kColumnStatus, statusText(status));
    item->setData(BuildItemTipText(item->row()), Qt::ToolTipRole);
    return 1;
}

void CWListCtrl::DeletePreviewFile(int pageId) {
    QStandardItem* item = d->itemOf(pageId);
    if (item == nullptr) return;
    std::error_code ignored;
    std::filesystem::remove(item->data(kPreviewPathRole).toString().toStdString(), ignored);
}

// Without the folder, the iterator made with an error code is at its end and the loop does
// nothing. Files with another extension are left alone.
void CWListCtrl::DeletePreviewFiles() {
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(win::joinPath(d->workFolder, kPreviewFolder), error)) {
        std::error_code ignored;
        if (file.is_regular_file(ignored) && file.path().extension() == kPreviewExtension)
            std::filesystem::remove(file.path(), ignored);
    }
}

int CWListCtrl::DeletePageItem(int pageId) {
    QStandardItem* item = d->itemOf(pageId);
    if (item == nullptr) return 0;
    // Comes before the row goes, since the preview's path is stored in the item.
    DeletePreviewFile(pageId);
    // The item that takes the deleted one's place is not chosen by the user:
    // it does not become the page shown.
    d->programCurrent = true;
    d->model.removeRow(item->row());
    d->programCurrent = false;
    d->icons->doItemsLayout();
    return 1;
}

int CWListCtrl::DeleteAllPages(bool deletePreviews) {
    // No flag is needed here: once every row is gone the current index is invalid, which the
    // currentChanged handler passes over.
    d->model.removeRows(0, d->model.rowCount());
    if (deletePreviews) DeletePreviewFiles();
    update();
    return 1;
}

void CWListCtrl::SelectAll() {
    d->icons->selectAll();
    d->stack->currentWidget()->setFocus();
}

void CWListCtrl::ClearSelection() { d->selection()->clearSelection(); }

// Adds the page to the selection; a caller that wants it alone clears the selection first. Both
// views are scrolled, so that the hidden one has the item in sight when it is switched to.
void CWListCtrl::SelectPage(int pageId) {
    QStandardItem* item = d->itemOf(pageId);
    if (item == nullptr) return;
    d->selection()->select(d->viewIndex(item->row()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d->markCurrent(item->row());
    d->icons->scrollTo(d->viewIndex(item->row()));
    d->rows->scrollTo(d->viewIndex(item->row()));
}

void CWListCtrl::SelectPages(std::span<const std::int16_t> ids) {
    for (std::int16_t id : ids) {
        if (QStandardItem* item = d->itemOf(id))
            d->selection()->select(d->viewIndex(item->row()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// With check set, selected pages without an image or on hold are dropped: of page 3 on hold and
// page 5 with an image, only 5 is returned. If nothing is left, the host's current page can stand
// in, even when it is not selected.
std::vector<std::int16_t> CWListCtrl::GetSelectedPages(bool check) const {
    std::vector<std::int16_t> ids;
    if (d->model.rowCount() == 0) return ids;
    const QString onHold = statusText(document::kPageOnHold);
    for (int row = 0; row < d->model.rowCount(); ++row) {
        if (!d->isSelected(row)) continue;
        const int id = pageIdAt(row);
        if (id <= 0) continue;
        if (check && (!d->host.pageHasImage(id) || itemText(row, kColumnStatus) == onHold)) continue;
        ids.push_back(static_cast<std::int16_t>(id));
    }
    if (!ids.empty()) return ids;
    // Nothing usable selected: the current page, unless it is on hold.
    const int current = d->host.currentPageId();
    if (current <= 0) return ids;
    if (QStandardItem* item = d->itemOf(current); item != nullptr && itemText(item->row(), kColumnStatus) == onHold)
        return ids;
    ids.push_back(static_cast<std::int16_t>(current));
    return ids;
}

// Just the marked items, without the fallback to the current page that GetSelectedPages has, so
// the delete commands do nothing when nothing is marked.
std::vector<std::int16_t> CWListCtrl::selectedItemPages() const {
    std::vector<std::int16_t> ids;
    for (int row : d->selectedRows()) ids.push_back(static_cast<std::int16_t>(pageIdAt(row)));
    return ids;
}

// Only the report view marks the current page. The repaint makes its delegate ask the host again,
// so the host must have changed its current page before.
void CWListCtrl::currentPageChanged() { d->rows->viewport()->update(); }

int CWListCtrl::itemCount() const { return d->model.rowCount(); }

int CWListCtrl::pageIdAt(int item) const {
    if (item < 0 || item >= d->model.rowCount()) return 0;
    return d->model.item(item)->data(kPageIdRole).toInt();
}

QString CWListCtrl::itemText(int item, int column) const {
    const QStandardItem* cell = d->model.item(item, column);
    return cell != nullptr ? cell->text() : QString();
}

// Reads the cells as they stand, so it has to be called after they change.
QString CWListCtrl::BuildItemTipText(int item) const {
    if (item < 0 || item >= d->model.rowCount()) return {};
    QString text;
    for (std::size_t i = 0; i < std::size(kTipColumns); ++i) {
        text += QString::fromUtf8(kTipLabels[i]) + itemText(item, kTipColumns[i]);
        text += i + 1 < std::size(kTipColumns) ? QString("\n") : QString(" ");
    }
    return text;
}

QImage CWListCtrl::thumbnailAt(int item) const {
    if (item < 0 || item >= d->model.rowCount()) return {};
    return d->model.item(item)->data(Qt::DecorationRole).value<QPixmap>().toImage();
}

bool CWListCtrl::eventFilter(QObject* watched, QEvent* event) {
    auto* view = d->stack->currentWidget();
    if (event->type() == QEvent::KeyPress && (watched == d->icons || watched == d->rows)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            // Sent as a command, not carried out here; returning true keeps the key from the view.
            d->host.sendCommand(kCmdDeletePage);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const std::vector<int> selected = d->selectedRows();
            if (selected.size() == 1) {
                const int id = pageIdAt(selected.front());
                // Enter on the current page does nothing and lets the key through.
                if (id > 0 && id != d->host.currentPageId()) {
                    d->host.selectPage(id);
                    return true;
                }
            }
        }
    }
    // The hover text belongs to the thumbnail view.
    if (event->type() == QEvent::ToolTip && watched == d->rows->viewport()) return true;
    if (event->type() == QEvent::ContextMenu && view != nullptr &&
        (watched == d->icons->viewport() || watched == d->rows->viewport())) {
        d->host.showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varnel
