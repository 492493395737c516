// Bookmarks and headings ("しおり・見出しの設定"): the text areas of the
// recognised pages marked as headings for the output files. The marks live
// in each page's table file as the heading flag of its area records; the
// dialog reads them all when it opens and writes them all back on OK. A
// heading can be chosen by hand on a page's thumbnail or found by the
// character size of the areas.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "document/table_file.h"      // for FltAreaRecord
#include "document/text_page_file.h"  // for TextPageHeader
#include "textchar.h"              // for TextChar, TextRect

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace varnel {

// One page of the document: its number (1-based position in the page
// store), its image and, when it has a recognition result, its table file,
// records, character rectangles and resolution.
struct BookmarkPage {
    int number = 0;
    std::string imagePath;
    std::string tablePath;  // empty: no recognition result
    document::TextPageHeader header{};
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    int resolution = 0;  // dots per inch
};

// A text area that is or can be a bookmark.
struct BookmarkEntry {
    int page = 0;       // page number
    int areaIndex = 0;  // index of the area record in the page's table file
    bool marked = false;
    TextRect rect{};
    std::string text;  // UTF-8, lines joined by CR LF
};

// Character sizes in half-points, 0 to 99 (larger sizes count as 99).
inline constexpr int kHeadingHistogramSize = 100;
using HeadingHistogram = std::array<int, kHeadingHistogramSize>;

// The heading size of a histogram: the body size is the first size with the
// most characters; the heading size the first size with the most characters
// from four half-points above the body on; 0 when no character is there.
int FindHeadingSize(std::span<const int> histogram);

class BookmarkSet {
public:
    // Reads the heading flags of every page's text areas.
    explicit BookmarkSet(std::vector<BookmarkPage> pages);

    const std::vector<BookmarkPage>& pages() const { return m_pages; }
    // The marked areas of the document, in the list's order.
    const std::vector<BookmarkEntry>& bookmarks() const { return m_bookmarks; }
    // The text areas of a page with their marks (figures and tables are
    // never bookmarks).
    std::vector<BookmarkEntry> pageAreas(int page) const;

    // Marks an area; false when it is already a bookmark (nothing changes).
    bool add(int page, int areaIndex);
    void remove(std::size_t row);
    void removeAll() { m_bookmarks.clear(); }
    // The character-size histogram of all pages' text areas.
    HeadingHistogram sizeHistogram() const;
    // Replaces the bookmarks by the areas of at least two characters whose
    // average size lies strictly between the heading size and twice it;
    // the heading size, or 0 when none was found (nothing changes then).
    int extractHeadings();
    // Writes every page's heading flags back to its table file; the pages
    // whose file could not be written.
    int save() const;

private:
    // Calls visit(page, areaIndex, size in half-points) for every character
    // with a rectangle in a text area.
    template <class Visit>
    void forEachCharacterSize(Visit visit) const;
    const BookmarkPage* page(int number) const;
    BookmarkEntry entryOf(const BookmarkPage& page, int areaIndex, const document::FltAreaRecord& area) const;

    std::vector<BookmarkPage> m_pages;
    std::vector<std::vector<document::FltAreaRecord>> m_areas;  // per page, as read
    std::vector<BookmarkEntry> m_bookmarks;
};

// The page's thumbnail with its text areas framed: red for bookmarks,
// magenta for the others. A click chooses an area, a double click adds it;
// with the focus the arrow keys choose the next or previous area and Space
// adds the chosen one.
class BookmarkThumbnail;

class CBookmarkSet : public QDialog {
public:
    // Buttons by their labels.
    static constexpr const char* kNextPage = "次頁(&N)";
    static constexpr const char* kPreviousPage = "前頁(&P)";
    static constexpr const char* kAdd = "しおり追加(&A)";
    static constexpr const char* kRemove = "しおり削除(&R)";
    static constexpr const char* kExtract = "しおり抽出(&S)";
    static constexpr const char* kRemoveAll = "しおり全削除(&D)";

    // Shows currentPage first.
    CBookmarkSet(std::vector<BookmarkPage> pages, int currentPage, QWidget* parent = nullptr);

    const BookmarkSet& model() const { return m_set; }
    int shownPage() const { return m_page; }
    int chosenArea() const { return m_chosen; }
    QTreeWidget* list() const { return m_list; }

    void chooseArea(int index);  // index in the shown page's areas, -1 none
    void addBookmark();
    void removeBookmark();
    void removeAllBookmarks();
    void extractHeadings();
    void showPage(int number);
    void accept() override;

private:
    void fillList();
    void updateButtons();
    void showRowPage(QTreeWidgetItem* item);

    BookmarkSet m_set;
    int m_page = 1;
    int m_chosen = -1;
    std::vector<BookmarkEntry> m_areas;  // of the shown page
    BookmarkThumbnail* m_thumbnail = nullptr;
    QComboBox* m_pageCombo = nullptr;
    QLineEdit* m_edit = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton *m_next = nullptr, *m_previous = nullptr, *m_add = nullptr, *m_remove = nullptr, *m_extract = nullptr,
                *m_removeAll = nullptr;
    friend class BookmarkThumbnail;
};

}  // namespace varnel
