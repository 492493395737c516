// The layout display of the text view: every line of the recognised page
// placed where its characters lie on the page image. Horizontal lines run
// left to right, vertical lines top to bottom with their characters upright,
// table cells keep their borders and figure areas show the page image. The
// model is built from the page's records, character rectangles, area records
// and table cells; it knows where each record stands, which record a page
// point hits and where the caret goes for a key, and draws the page with a
// QPainter. The records themselves are edited by the plain display's engine
// (one set of record primitives and one undo record for both displays); the
// model is rebuilt after every change.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/layout_engine.h"  // for SeparatorRecord
#include "document/table_file.h"  // for FltAreaRecord, TableCellRecord
#include "textchar.h"             // for TextChar, TextRect
#include "ui/text/text_view_host.h"  // for TextColors

class QPainter;

namespace varnel::document {
class CTableFld;
}

namespace varnel::text {

// Script class of a line, from its area's language code.
enum ScriptClass : std::uint8_t {
    kScriptJapanese = 0,
    kScriptSimplifiedChinese = 1,
    kScriptTraditionalChinese = 2,
    kScriptKorean = 3,
    kScriptWestern = 128,
};
ScriptClass ScriptOfLanguage(int languageCode);

// Column byte of a block mark that closes no table cell.
inline constexpr int kNoTableColumn = 255;

// One line of the page as the layout display places it.
struct LayoutLineCell {
    bool vertical = false;
    ScriptClass script = kScriptJapanese;
    // Records that take a position on the line (characters, tabs, line
    // feeds), in order; the caret stands before one of them.
    std::vector<int> positions;
    int mark = 0;             // index of the line mark that ends the line
    double start = 0;         // along the line: position of the first record (page pixels)
    double pitch = 0;         // step between positions (page pixels)
    double across = 0;        // across the line: box left (vertical) or top (horizontal)
    double charSize = 0;      // character size (page pixels)
    int area = 0;
    int row = 0;
    int column = kNoTableColumn;
    // The recognised typeface of the line (0 none, 1 to 4) as its line mark
    // and as the block mark of its area or cell give it.
    int lineTypeface = 0;
    int blockTypeface = 0;
    // Western horizontal lines are proportional: each position starts at
    // its character's box (positions without a box share the room between
    // their neighbours), then the line's end. Empty on lines at a fixed
    // pitch.
    std::vector<double> offsets;

    // Where position k starts along the line; k = the position count gives
    // where the last one ends.
    double alongAt(std::size_t k) const;
    // The position boundary (0 to the position count) nearest to a point
    // along the line.
    int nearestBoundary(double along) const;
};

// Where a record stands in the layout, in page pixels: the top left corner
// of its character cell, the cell's size along the line and across it.
struct LayoutPosition {
    int line = -1;  // -1: the page has no lines
    QPointF point;
    double along = 0;
    double size = 0;
    bool vertical = false;
};

// A table cell's attributes as the cell attribute dialog edits them: the
// border word (one style byte per side: top, right, bottom, left, with the
// codes of document::BorderStyle) and the horizontal and vertical alignment
// (0, 1, 2).
struct CellAttributes {
    std::int32_t border = 0;
    int horizontalAlign = 0;
    int verticalAlign = 0;
};

// Gives a table cell (or the merged range it belongs to) new attributes and
// its neighbours the facing sides: the row above its new top style as their
// bottom, the column to its right its right style as their left, and so
// on. False when the cell is not in the table.
bool ApplyCellAttributes(document::CTableFld& table, int tableNumber, int row, int column, const CellAttributes& values);

// Keys that move the caret in the layout.
enum class LayoutKey { kLeft, kRight, kUp, kDown, kHome, kEnd };

// Where the layout is drawn: the window, a printer's sheet, or a sheet of
// the PDF printer driver with or without the figure areas' pictures.
enum class LayoutOutput : std::uint8_t { kScreen, kPrinter, kPdfWithPictures, kPdfWithoutPictures };

// The colours and marks the layout is drawn with.
struct LayoutPaintStyle {
    // Faces of the Japanese (and Chinese and Korean) and the Western lines;
    // their sizes follow each line's characters.
    QFont japaneseFont;
    QFont westernFont;
    // The text window's colours and colour mode: each character is drawn
    // in the colour the plain display gives it.
    TextColors colors;
    QColor background{255, 255, 255};
    // The whole page image behind the text, its characters painted out in
    // the paper's colour so that only pictures, rules and marks remain;
    // without it the image shows in the figure areas only.
    bool pageImageBehind = false;
    // Typeface reproduction: 0 off, 1 each Japanese line in the typeface
    // of its area, 2 in the typeface of its line, 3 each character in its
    // own; typefaceFonts gives the face, weight and italic of typefaces 1
    // to 4 (index 0 unused), sizes left out.
    int typefaceMode = 0;
    std::array<std::optional<QFont>, 5> typefaceFonts;
    LayoutOutput output = LayoutOutput::kScreen;
    // A PDF printer's sheet draws the table borders only when the save
    // asks for ruled lines; every other output draws them.
    bool pdfTableBorders = false;
    bool showCaret = false;
    int selectionStart = 0, selectionEnd = 0;  // [start, end) record indexes
    int caret = 0;
};

class LayoutDisplay {
public:
    // The page's areas and table cells from its table file (none when it
    // has none) and its image (null when it is not at hand); kept for the
    // builds that follow.
    void setPageTables(std::vector<document::FltAreaRecord> areas, std::vector<document::TableCellRecord> cells);
    // The separators layout found on the page (kinds 0 to 100; others are
    // not drawn).
    void setSeparators(std::vector<document::SeparatorRecord> separators);
    void setPageImage(QImage image);
    // Builds the lines of the page. records end with the end record; rects
    // is indexed by the records' rectangle index (entry 0 unused).
    void build(std::span<const TextChar> records, std::span<const TextRect> rects);
    const QImage& pageImage() const { return m_image; }

    const std::vector<LayoutLineCell>& lines() const { return m_lines; }
    // The page's size in page pixels: its image's, else the extent of its
    // areas and characters.
    QSize pageSize() const { return m_pageSize; }

    // The line a record belongs to (the line whose mark ends at or after it).
    int lineOf(int index) const;
    // Where the caret stands before the record.
    LayoutPosition positionOf(int index) const;
    // The record a page point hits: the nearest position of the nearest
    // line; -1 when the page has no lines.
    int hitTest(QPointF page) const;
    // The caret's new record for a key, or -1 when it does not move. Left
    // and Right move along horizontal lines, Up and Down along vertical
    // ones; across the lines the caret goes to the next line in reading
    // order (below, or to the left in vertical text) or the previous one,
    // keeping its column.
    int moveByKey(LayoutKey key, int caret) const;
    // Whether a page point lies in a text area written vertically.
    bool verticalAreaAt(QPointF page) const;
    // The table cell under a page point; null outside every cell.
    const document::TableCellRecord* cellAt(QPointF page) const;
    // A cell shown inverted (page pixels) while its attributes are edited;
    // an empty rectangle shows none.
    void setCellHighlight(QRectF page) { m_cellHighlight = page; }

    // Draws the page at a zoom (screen pixels per page pixel; on a sheet the
    // print scale) with the page point origin at the painter's (0, 0).
    void paint(QPainter& painter, double zoom, const LayoutPaintStyle& style) const;
    // The page image as it is laid behind the text: every character box
    // and every separator's box painted in the colour of the paper around
    // it, so that only pictures, table rules and marks remain. Null
    // without an image.
    QImage paintedOutPage(LayoutOutput output) const;

private:
    void placeLine(LayoutLineCell& line, std::span<const TextChar> records, std::span<const TextRect> rects,
                   const LayoutLineCell* previous) const;
    const document::FltAreaRecord* areaOf(int number) const;
    static void fitToBoxes(LayoutLineCell& line, std::span<const TextChar> records, std::span<const TextRect> rects);
    void paintTables(QPainter& painter, double zoom) const;
    void paintSeparators(QPainter& painter, double zoom) const;
    void paintLine(QPainter& painter, const LayoutLineCell& line, double zoom, const LayoutPaintStyle& style) const;
    // The page image with its characters and separators painted out, at
    // the zoom; made when first drawn and kept until the image, the
    // records, the separators or the zoom change.
    const QImage& backdrop(double zoom) const;

    std::vector<TextChar> m_records;
    std::vector<document::FltAreaRecord> m_areas;
    std::vector<document::TableCellRecord> m_cells;
    std::vector<document::SeparatorRecord> m_separators;
    std::vector<LayoutLineCell> m_lines;
    std::vector<TextRect> m_characterBoxes;
    QRectF m_cellHighlight;
    QImage m_image;
    mutable QImage m_backdrop;
    mutable double m_backdropZoom = 0;
    QSize m_pageSize;
};

// The character drawn for a record in a vertical line: the vertical
// presentation form of a punctuation mark or bracket where Unicode has one
// (U+FE10 to U+FE19, U+FE30 to U+FE44), else the character itself.
char16_t VerticalForm(char16_t c);
// Whether a character without a vertical form is turned a quarter
// clockwise in a vertical line (long vowel mark, dashes, waves, Latin
// brackets).
bool TurnsInVerticalLine(char16_t c);

}  // namespace varnel::text
