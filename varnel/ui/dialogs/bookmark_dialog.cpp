/*
 * Keeps the heading marks of a document's text areas and lets the user edit them on a page
 * thumbnail and in a list. BookmarkSet loads the area tables, holds the marks in memory and writes
 * them back only in save; it can also propose marks from the character sizes. CBookmarkSet shows
 * one page at a time through m_areas, a snapshot from pageAreas, with m_chosen as an index into
 * it. Whenever the marks change, the list and the snapshot's marks must be brought up to date too.
 * The thumbnail keeps no selection of its own but reads and changes the dialog's.
 */
#include "ui/dialogs/bookmark_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "document/page_results.h"  // for StoredTextWide
#include "document/text_records.h"  // for FindAreaRecordRange
#include "msgbox.h"                 // for win::messageBoxUtf8

namespace varnel {

namespace {

constexpr std::int16_t kFigureClass = 'e';
constexpr std::int16_t kTableClass = 'f';
// A heading is at least this many half-points above the body text.
constexpr int kHeadingAboveBody = 4;
// An area needs this many characters to be taken as a heading.
constexpr int kHeadingMinCharacters = 2;
// Sizes above this many half-points count as the histogram's last size.
constexpr int kLargestCountedSize = 100;
// The last histogram slot gathers all larger sizes, and extractHeadings also uses its index as the
// size of such characters.
constexpr int kLastHistogramSize = kHeadingHistogramSize - 1;
constexpr double kHalfPointsPerInch = 72.0 * 2;
// The thumbnail's size on the screen.
constexpr int kThumbnailWidth = 300, kThumbnailHeight = 400;
// List columns and their widths.
constexpr int kTextColumnWidth = 240, kPageColumnWidth = 60, kAreaColumnWidth = 80;
constexpr int kListFrameRoom = 24;
const QColor kMarkedFrame(255, 0, 0);
const QColor kUnmarkedFrame(255, 0, 255);
// The low alpha lets the page show through the chosen area.
const QColor kChosenFill(255, 0, 0, 48);

constexpr const char* kCaption = "Varnel";
constexpr const char* kAlreadyThere = "すでに登録されています";
constexpr const char* kAskRemoveAll = "実行すると、しおり・見出し設定はすべて解除されます。実行しますか";
constexpr const char* kAskExtract =
    "すでにしおり・見出しが設定されています。\n抽出を行うと既存の設定はすべて解除されます。実行しますか";
constexpr const char* kNotSaved = "しおり・見出しの設定を保存できませんでした。";
constexpr const char* kNoHeadings = "しおり・見出しフィールドを見つけることはできませんでした。手動で設定してください";

// Every class other than figure and table counts as text, so only these two are kept from being
// marked.
bool isTextArea(const document::FltAreaRecord& a) { return a.classLetter != kFigureClass && a.classLetter != kTableClass; }

// Tells printed characters from control records. A record without a rectangle has no size to
// measure. The control codes count as such only with a lead byte of 0; with another lead byte the
// same code byte is part of a character.
bool isCharacter(const TextChar& r) {
    if (r.rectIndex == 0) return false;
    if (r.leadByte != 0) return true;
    switch (r.codeByte) {
    case kTextLineBoundary:
    case kTextAreaEnd:
    case kTextTab:
    case kTextLineFeed:
    case kTextEnd: return false;
    default: return true;
    }
}

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Takes the most frequent size as the body text and returns the most frequent size at least
// kHeadingAboveBody above it, or 0 when there is none. With the peak at 21 the search starts at
// 25; if 32 is the most frequent from there on, the result is 32. On equal counts the smaller size
// wins.
int FindHeadingSize(std::span<const int> histogram) {
    const auto body = std::max_element(histogram.begin(), histogram.end()) - histogram.begin();
    // Capped at the histogram's length so that subspan stays in range when the body size lies near
    // the end; the rest is then empty and the result 0.
    const auto from = static_cast<std::size_t>(std::min<std::ptrdiff_t>(body + kHeadingAboveBody,
                                                                         static_cast<std::ptrdiff_t>(histogram.size())));
    const std::span<const int> rest = histogram.subspan(from);
    const auto heading = std::max_element(rest.begin(), rest.end());
    if (heading == rest.end() || *heading <= 0) return 0;
    return static_cast<int>(from) + static_cast<int>(heading - rest.begin());
}

// ---- The marks ----

BookmarkSet::BookmarkSet(std::vector<BookmarkPage> pages) : m_pages(std::move(pages)) {
    // m_areas runs parallel to m_pages. A page without a table keeps an empty entry, so the
    // indexes still agree.
    m_areas.resize(m_pages.size());
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        const BookmarkPage& page = m_pages[p];
        if (page.tablePath.empty()) continue;
        // The page's areas must be in place before entryOf, which reads them by page index to
        // build the text.
        document::LoadFltAreaRecords(m_areas[p], page.tablePath);
        for (std::size_t i = 0; i < m_areas[p].size(); ++i) {
            const document::FltAreaRecord& area = m_areas[p][i];
            if (isTextArea(area) && area.headingMark == 1) m_bookmarks.push_back(entryOf(page, static_cast<int>(i), area));
        }
    }
}

// The pointer leads into m_pages, and callers subtract m_pages.data() from it to find the page's
// areas. Null for an unknown number.
const BookmarkPage* BookmarkSet::page(int number) const {
    for (const BookmarkPage& p : m_pages)
        if (p.number == number) return &p;
    return nullptr;
}

// page must be an element of m_pages itself, not a copy, because its address gives the index into
// m_areas. The entry starts as marked, which pageAreas then corrects. An area without text records
// gets an empty text.
BookmarkEntry BookmarkSet::entryOf(const BookmarkPage& page, int areaIndex, const document::FltAreaRecord& area) const {
    BookmarkEntry e;
    e.page = page.number;
    e.areaIndex = areaIndex;
    e.marked = true;
    e.rect = TextRect{area.left, area.top, area.right, area.bottom};
    int first = 0, last = 0;
    if (document::FindAreaRecordRange(area.sequence, page.records, first, last)) {
        const auto& areas = m_areas[static_cast<std::size_t>(&page - m_pages.data())];
        e.text = QString::fromStdU16String(
                     document::StoredTextWide(page.header, page.records, page.rects, areas, first, last))
                     .toStdString();
    }
    return e;
}

// Lists the text areas of a page. areaIndex counts figures and tables too, so it can differ from
// the position in the result: with text, figure, text the two entries carry 0 and 2. The marks
// come from the current bookmarks, not from the loaded table, so unsaved changes show.
std::vector<BookmarkEntry> BookmarkSet::pageAreas(int number) const {
    std::vector<BookmarkEntry> out;
    const BookmarkPage* p = page(number);
    if (p == nullptr) return out;
    const auto& areas = m_areas[static_cast<std::size_t>(p - m_pages.data())];
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (!isTextArea(areas[i])) continue;
        BookmarkEntry e = entryOf(*p, static_cast<int>(i), areas[i]);
        e.marked = std::any_of(m_bookmarks.begin(), m_bookmarks.end(), [&](const BookmarkEntry& b) {
            return b.page == number && b.areaIndex == static_cast<int>(i);
        });
        out.push_back(std::move(e));
    }
    return out;
}

// False for an area already marked, an unknown page, an index out of range, or a figure or table.
// A new mark goes to the end, so the list follows the order of adding rather than the page order.
bool BookmarkSet::add(int number, int areaIndex) {
    for (const BookmarkEntry& b : m_bookmarks)
        if (b.page == number && b.areaIndex == areaIndex) return false;
    const BookmarkPage* p = page(number);
    if (p == nullptr) return false;
    const auto& areas = m_areas[static_cast<std::size_t>(p - m_pages.data())];
    if (areaIndex < 0 || areaIndex >= static_cast<int>(areas.size()) ||
        !isTextArea(areas[static_cast<std::size_t>(areaIndex)]))
        return false;
    m_bookmarks.push_back(entryOf(*p, areaIndex, areas[static_cast<std::size_t>(areaIndex)]));
    return true;
}

void BookmarkSet::remove(std::size_t row) {
    if (row < m_bookmarks.size()) m_bookmarks.erase(m_bookmarks.begin() + static_cast<std::ptrdiff_t>(row));
}

// Calls visit with the page, the area's index and the size in half-points for each character of a
// text area, in record order. extractHeadings relies on that order to sum up an area's characters
// in one run.
template <class Visit>
void BookmarkSet::forEachCharacterSize(Visit visit) const {
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        const BookmarkPage& page = m_pages[p];
        const auto& areas = m_areas[p];
        // A resolution of 0 would divide by zero below.
        if (page.tablePath.empty() || page.resolution <= 0) continue;
        // Each character belongs to the area its next block mark names.
        std::vector<int> areaAfter(page.records.size() + 1, -1);
        // Runs backwards because the mark stands after its characters. For A, B, end of 3, C, end
        // of 4, the records A and B get 3 and C gets 4; records after the last mark keep -1.
        for (std::size_t i = page.records.size(); i-- > 0;) {
            const TextChar& r = page.records[i];
            areaAfter[i] = r.leadByte == 0 && r.codeByte == kTextAreaEnd ? r.areaNo : areaAfter[i + 1];
        }
        for (std::size_t i = 0; i < page.records.size(); ++i) {
            const TextChar& r = page.records[i];
            if (!isCharacter(r)) continue;
            // The mark names the area's sequence number, while visit gets its index in the table;
            // the two need not be equal.
            const auto area = std::find_if(areas.begin(), areas.end(),
                                           [&](const document::FltAreaRecord& a) { return a.sequence == areaAfter[i]; });
            // The index may be negative; its absolute value selects the rectangle.
            const auto rectIndex = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
            if (area == areas.end() || !isTextArea(*area) || rectIndex >= page.rects.size()) continue;
            const TextRect& box = page.rects[rectIndex];
            // The edges are inclusive, hence the 1. A direction other than 0 measures the width
            // instead of the height. At a resolution of 400, a box 50 pixels high gives 50 / 400 *
            // 144 = 18 half-points, that is 9 points.
            const int size = area->direction != 0 ? box.right - box.left + 1 : box.bottom - box.top + 1;
            visit(page, static_cast<int>(area - areas.begin()),
                  static_cast<int>(size / static_cast<double>(page.resolution) * kHalfPointsPerInch));
        }
    }
}

// Counts characters by size; sizes outside the range go to the first or last slot, so the index is
// never out of bounds.
HeadingHistogram BookmarkSet::sizeHistogram() const {
    HeadingHistogram histogram{};
    forEachCharacterSize([&](const BookmarkPage&, int, int halfPoints) {
        ++histogram[static_cast<std::size_t>(std::clamp(halfPoints, 0, kLastHistogramSize))];
    });
    return histogram;
}

// Replaces all marks by the areas whose average character size lies in the heading range. It
// returns the heading size found, or 0 with the old marks untouched. A result above 0 does not
// promise that an area was marked.
int BookmarkSet::extractHeadings() {
    const HeadingHistogram histogram = sizeHistogram();
    const int heading = FindHeadingSize(histogram);
    if (heading == 0) return 0;
    struct Sum {
        int page, areaIndex;
        long long total = 0;
        int count = 0;
    };
    std::vector<Sum> sums;
    forEachCharacterSize([&](const BookmarkPage& page, int areaIndex, int halfPoints) {
        // A new sum starts whenever the page or area changes, so just the last one has to be
        // compared.
        if (sums.empty() || sums.back().page != page.number || sums.back().areaIndex != areaIndex)
            sums.push_back({page.number, areaIndex});
        sums.back().total += halfPoints > kLargestCountedSize ? kLastHistogramSize : halfPoints;
        ++sums.back().count;
    });
    // Cleared only now, after a heading size is known, and before add, which refuses areas already
    // marked.
    m_bookmarks.clear();
    for (const Sum& s : sums) {
        if (s.count < kHeadingMinCharacters) continue;
        const long long average = s.total / s.count;
        // Both limits are exclusive: with a heading size of 28, averages from 29 to 55 pass. The
        // average is cut to a whole number, so 5 characters with a total of 152 count as 30.
        if (average > heading && average < 2LL * heading) add(s.page, s.areaIndex);
    }
    return heading;
}

// Writes every page that has a table and returns how many failed; one failure does not stop the
// rest.
int BookmarkSet::save() const {
    int failed = 0;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        const BookmarkPage& page = m_pages[p];
        if (page.tablePath.empty()) continue;
        // Works on a copy, so the loaded tables stay as they were. Figures and tables keep the
        // mark they were loaded with, while text areas get 1 or 0 from the bookmarks.
        std::vector<document::FltAreaRecord> areas = m_areas[p];
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (!isTextArea(areas[i])) continue;
            areas[i].headingMark = std::any_of(m_bookmarks.begin(), m_bookmarks.end(), [&](const BookmarkEntry& b) {
                return b.page == page.number && b.areaIndex == static_cast<int>(i);
            });
        }
        if (document::SaveFltAreaRecords(page.tablePath, areas) != document::kFltOk) ++failed;
    }
    return failed;
}

// ---- The dialog ----

class BookmarkThumbnail : public QWidget {
public:
    explicit BookmarkThumbnail(CBookmarkSet& dialog) : QWidget(&dialog), m_dialog(dialog) {
        setObjectName(QStringLiteral("thumbnail"));
        setFixedSize(kThumbnailWidth, kThumbnailHeight);
        // Lets the widget take the focus by click and Tab, which the arrow keys and Space need.
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, move events would come only while a button is held, and the cursor and
        // tool tip would not follow.
        setMouseTracking(true);
    }
    // An image that cannot be read leaves a null thumbnail and an empty size; place then returns
    // empty rectangles.
    void setImage(const QString& path) {
        QImage image(path);
        m_imageSize = image.size();
        m_thumb = image.isNull() ? QImage() : image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        update();
    }
    // A page rectangle on the thumbnail.
    QRectF place(const TextRect& r) const {
        // Maps page pixels to the widget, with the thumbnail centred in it. An image of 2000 by
        // 4000 is shown as 200 by 400: the scale is 0.1, the offset 50 and 0, and a corner at 100,
        // 200 lands at 60, 20.
        if (m_imageSize.isEmpty() || m_thumb.isNull()) return {};
        const double scale = std::max(static_cast<double>(m_thumb.width()) / m_imageSize.width(),
                                      static_cast<double>(m_thumb.height()) / m_imageSize.height());
        const QPointF offset((width() - m_thumb.width()) / 2.0, (height() - m_thumb.height()) / 2.0);
        return QRectF(offset + QPointF(r.left, r.top) * scale,
                      QSizeF(r.right - r.left + 1, r.bottom - r.top + 1) * scale);
    }
    // Returns the index into the dialog's m_areas, or -1. Where areas overlap, the first one wins.
    int areaAt(QPointF point) const {
        for (std::size_t i = 0; i < m_dialog.m_areas.size(); ++i)
            if (place(m_dialog.m_areas[i].rect).contains(point)) return static_cast<int>(i);
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        if (!m_thumb.isNull())
            painter.drawImage(QPointF((width() - m_thumb.width()) / 2.0, (height() - m_thumb.height()) / 2.0), m_thumb);
        for (std::size_t i = 0; i < m_dialog.m_areas.size(); ++i) {
            const BookmarkEntry& a = m_dialog.m_areas[i];
            const QRectF r = place(a.rect);
            if (static_cast<int>(i) == m_dialog.m_chosen) painter.fillRect(r, kChosenFill);
            painter.setPen(QPen(a.marked ? kMarkedFrame : kUnmarkedFrame, a.marked ? 2 : 1));
            painter.drawRect(r);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int area = areaAt(event->position());
        setCursor(area >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(area >= 0 ? fromUtf8(m_dialog.m_areas[static_cast<std::size_t>(area)].text) : QString());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (const int area = areaAt(event->position()); area >= 0) m_dialog.chooseArea(area);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const int area = areaAt(event->position());
        if (area < 0) return;
        // addBookmark works on the chosen area, so the choice has to come first.
        m_dialog.chooseArea(area);
        if (!m_dialog.m_areas[static_cast<std::size_t>(area)].text.empty()) m_dialog.addBookmark();
    }
    // The areas one after the other by the arrow keys; Space adds.
    void keyPressEvent(QKeyEvent* event) override {
        const int count = static_cast<int>(m_dialog.m_areas.size());
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Wraps around at the end; with nothing chosen, -1 + 1 gives the first area. The check
            // on count also keeps the remainder from dividing by zero.
            if (count > 0) m_dialog.chooseArea((m_dialog.m_chosen + 1) % count);
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            // With the first area or none chosen, this goes to the last.
            if (count > 0) m_dialog.chooseArea(m_dialog.m_chosen <= 0 ? count - 1 : m_dialog.m_chosen - 1);
            return;
        case Qt::Key_Space:
            m_dialog.addBookmark();
            return;
        default: QWidget::keyPressEvent(event);
        }
    }

private:
    CBookmarkSet& m_dialog;
    QImage m_thumb;
    QSize m_imageSize;
};

// Builds the window, then fills the list and shows the start page. Both steps need the widgets in
// place, since each ends up in updateButtons.
CBookmarkSet::CBookmarkSet(std::vector<BookmarkPage> pages, int currentPage, QWidget* parent)
    : QDialog(parent), m_set(std::move(pages)) {
    setWindowTitle(QStringLiteral("しおり・見出しの設定"));
    m_thumbnail = new BookmarkThumbnail(*this);
    m_previous = new QPushButton(QString::fromUtf8(kPreviousPage), this);
    m_next = new QPushButton(QString::fromUtf8(kNextPage), this);
    m_pageCombo = new QComboBox(this);
    auto* pageLabel = new QLabel(QStringLiteral("頁番号(&G)"), this);
    pageLabel->setBuddy(m_pageCombo);
    // One item per page in the order of pages(), so a combo index is also a page index; showPage
    // relies on this.
    for (const BookmarkPage& p : m_set.pages()) m_pageCombo->addItem(QString::number(p.number), p.number);
    m_edit = new QLineEdit(this);
    m_edit->setReadOnly(true);
    m_add = new QPushButton(QString::fromUtf8(kAdd), this);
    m_remove = new QPushButton(QString::fromUtf8(kRemove), this);
    m_extract = new QPushButton(QString::fromUtf8(kExtract), this);
    m_removeAll = new QPushButton(QString::fromUtf8(kRemoveAll), this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("テキスト"), QStringLiteral("ページ"), QStringLiteral("領域番号")});
    m_list->setColumnWidth(0, kTextColumnWidth);
    m_list->setColumnWidth(1, kPageColumnWidth);
    m_list->setColumnWidth(2, kAreaColumnWidth);
    // The three columns in sight side by side, with room for the frame and
    // the scroll bar.
    m_list->setMinimumWidth(kTextColumnWidth + kPageColumnWidth + kAreaColumnWidth + kListFrameRoom);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // Enter on a list row shows its page: no button takes Enter.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false), b->setDefault(false);

    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_previous);
    pageRow->addWidget(m_next);
    pageRow->addWidget(pageLabel);
    pageRow->addWidget(m_pageCombo);
    auto* side = new QVBoxLayout;
    side->addLayout(pageRow);
    side->addWidget(m_edit);
    for (QPushButton* b : {m_add, m_remove, m_extract, m_removeAll}) side->addWidget(b);
    side->addWidget(m_list, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_thumbnail);
    top->addLayout(side, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    // activated comes only from the user's choice, so setCurrentIndex in showPage does not call it
    // again.
    connect(m_pageCombo, &QComboBox::activated, this,
            [this](int index) { showPage(m_pageCombo->itemData(index).toInt()); });
    connect(m_add, &QPushButton::clicked, this, &CBookmarkSet::addBookmark);
    connect(m_remove, &QPushButton::clicked, this, &CBookmarkSet::removeBookmark);
    connect(m_extract, &QPushButton::clicked, this, &CBookmarkSet::extractHeadings);
    connect(m_removeAll, &QPushButton::clicked, this, &CBookmarkSet::removeAllBookmarks);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { showRowPage(item); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CBookmarkSet::updateButtons);
    connect(ok, &QPushButton::clicked, this, &CBookmarkSet::accept);
    connect(cancel, &QPushButton::clicked, this, &CBookmarkSet::reject);

    fillList();
    // The inner max keeps the upper bound from falling below 1 when there are no pages, which
    // clamp does not allow. showPage then finds no item and returns.
    showPage(std::clamp(currentPage, 1, std::max(1, static_cast<int>(m_set.pages().size()))));
}

// Rebuilds the list in the order of the bookmarks, so that a row number is also a bookmark index;
// removeBookmark depends on it and the list must stay unsorted. The area column counts from 1.
void CBookmarkSet::fillList() {
    m_list->clear();
    for (const BookmarkEntry& b : m_set.bookmarks())
        m_list->addTopLevelItem(new QTreeWidgetItem(
            {fromUtf8(b.text), QString::number(b.page), QString::number(b.areaIndex + 1)}));
    updateButtons();
}

// Switches to the page with this number and drops the chosen area, since m_chosen would otherwise
// point into the previous page's areas. An unknown number changes nothing, so the page buttons can
// simply pass m_page plus or minus 1.
void CBookmarkSet::showPage(int number) {
    const int index = m_pageCombo->findData(number);
    if (index < 0) return;
    m_page = number;
    m_pageCombo->setCurrentIndex(index);
    m_thumbnail->setImage(QString::fromStdString(m_set.pages()[static_cast<std::size_t>(index)].imagePath));
    m_areas = m_set.pageAreas(number);
    m_chosen = -1;
    m_edit->clear();
    // At the first or last page the focus goes to the other page button.
    if (m_previous->hasFocus() && index == 0) m_next->setFocus();
    if (m_next->hasFocus() && index == m_pageCombo->count() - 1) m_previous->setFocus();
    updateButtons();
    m_thumbnail->update();
}

void CBookmarkSet::showRowPage(QTreeWidgetItem* item) {
    if (item != nullptr) showPage(item->text(1).toInt());
}

// The one place where the choice, the text field and the buttons change together. An index out of
// range clears the choice.
void CBookmarkSet::chooseArea(int index) {
    m_chosen = index >= 0 && index < static_cast<int>(m_areas.size()) ? index : -1;
    m_edit->setText(m_chosen >= 0 ? fromUtf8(m_areas[static_cast<std::size_t>(m_chosen)].text) : QString());
    updateButtons();
    m_thumbnail->update();
}

void CBookmarkSet::addBookmark() {
    if (m_chosen < 0) return;
    // The reference stays valid through fillList, which rebuilds the list but not m_areas. Setting
    // the flag here spares a new pageAreas call.
    BookmarkEntry& area = m_areas[static_cast<std::size_t>(m_chosen)];
    if (!m_set.add(m_page, area.areaIndex)) {
        win::messageBoxUtf8(nullptr, kAlreadyThere, kCaption, MB_OK);
    } else {
        area.marked = true;
        fillList();
    }
    // Clears the choice in both cases, which also repaints the frame in its new colour.
    chooseArea(-1);
}

void CBookmarkSet::removeBookmark() {
    const QModelIndex current = m_list->currentIndex();
    // The current index can outlast the selection, so both are checked before a row is removed.
    if (!current.isValid() || m_list->selectedItems().isEmpty()) return;
    m_set.remove(static_cast<std::size_t>(current.row()));
    fillList();
    // Taken again after the removal, because the marks in the snapshot are copies and the removed
    // one would keep its red frame.
    m_areas = m_set.pageAreas(m_page);
    m_chosen = -1;
    m_thumbnail->update();
}

// Asks first and goes on only with OK. The table files stay unchanged until the dialog is
// accepted.
void CBookmarkSet::removeAllBookmarks() {
    if (m_set.bookmarks().empty()) return;
    if (win::messageBoxUtf8(nullptr, kAskRemoveAll, kCaption, MB_OKCANCEL) != IDOK) return;
    m_set.removeAll();
    fillList();
    m_areas = m_set.pageAreas(m_page);
    m_chosen = -1;
    m_thumbnail->update();
    // The emptied list has just disabled the remove-all button, so the focus moves to one that
    // still works.
    m_extract->setFocus();
}

void CBookmarkSet::extractHeadings() {
    // Asks only when there are marks to lose; with none, the extraction starts at once.
    if (!m_set.bookmarks().empty() && win::messageBoxUtf8(nullptr, kAskExtract, kCaption, MB_OKCANCEL) != IDOK) return;
    // With a result of 0 the old marks are still in place, so the list and thumbnail need no
    // refresh.
    if (m_set.extractHeadings() == 0) {
        win::messageBoxUtf8(nullptr, kNoHeadings, kCaption, MB_OK);
        return;
    }
    fillList();
    m_areas = m_set.pageAreas(m_page);
    m_chosen = -1;
    m_thumbnail->update();
}

void CBookmarkSet::updateButtons() {
    // -1 when the current page is not in the combo; both page buttons are then off.
    const int index = m_pageCombo->findData(m_page);
    m_remove->setEnabled(!m_list->selectedItems().isEmpty());
    m_add->setEnabled(m_chosen >= 0);
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index >= 0 && index < m_pageCombo->count() - 1);
    m_removeAll->setEnabled(m_list->topLevelItemCount() > 0);
}

// The one path that writes the marks; Cancel leaves the tables as they were. The dialog closes
// with OK even if a page failed, after the message.
void CBookmarkSet::accept() {
    // A page whose marks could not be written is said, not passed over.
    if (m_set.save() > 0) win::messageBoxUtf8(nullptr, kNotSaved, kCaption, MB_OK | MB_ICONERROR);
    QDialog::accept();
}

}  // namespace varnel
