/*
 * Turns a page's character records into spreadsheet cells, and those cells into a full grid whose
 * column and row edges follow the page layout. BuildSheetCells walks the records once: characters
 * gather in one shared text, line boundaries close a text line or a table cell, and cells refer to
 * that text by start and length. BuildSheetGrid then derives the edges, snaps the cells to them,
 * fills the grid with blank cells, places the cells and draws ruled lines as borders, in that
 * order. The text moves to the grid before placing, because joining texts may append to it.
 * Positions are page pixels, which the page resolution converts to sheet units.
 */
#include "output/sheet_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "document/table_model.h"   // for CTableFld
#include "document/page_results.h"  // for StoredCharacters, ReadStoredCharacters

namespace varnel::writers {

using document::FltAreaRecord;
using document::TableCellRecord;

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Grid edges of columns closer than this merge (text lines a little indented share a column).
constexpr double kColumnMergeMm = 3.5;
// Row edges closer than this merge; a ruled line this close takes the edge over.
constexpr double kRowMergeMm = 2.0;
// The millimetre tolerances become whole pixels at the page resolution: 2.0 mm at 300 dpi is 23.6,
// cut to 23.
constexpr double kSeparatorSnapMm = 2.0;
// Room beyond the rightmost and lowest area, so that its text does not touch the sheet's edge.
constexpr double kMarginMm = 1.0;
// A snapped edge farther than this (pixels) counts as none.
constexpr int kFarEdgePixels = 10000;
// Width given to a cell that ends at the last edge.
constexpr int kLastEdgeWidthPixels = 100;
// Line height as a share of the tallest character box (no area measure).
constexpr double kLineHeightFactor = 1.2;
// Below this (pixels) an area's character size is no font measure.
constexpr int kSmallestAreaFontPixels = 6;
// A grid cell's text stops before this many UTF-16 units.
constexpr int kMaxCellText = 2048;
// A text of this many characters or more sits at the top of a tall range.
constexpr int kTopAlignedLength = 3;
// Sheet units of the spreadsheet program: character widths from points at
// 11-point text (with the program's measured factors), twips per inch.
constexpr double kCellWidthFactor = 1.85;
// For grid columns, where BuildSheetCells uses kCellWidthFactor: 300 pixels at 300 dpi give 3074
// with this factor and 3099 with that one.
constexpr double kGridWidthFactor = 1.835;
constexpr double kGridHeightFactor = 1.005;
constexpr int kTwipsPerInch = 1440;
// Charset of the cells until a character brings its own.
constexpr int kDefaultCharset = 128;
// This column byte makes a line count as plain text even when its area end passes IsTableCellMark.
constexpr std::uint8_t kOutsideTableColumn = 255;

// Areas with any other class letter add no grid edges of their own.
constexpr char kAreaText = 'd', kAreaFigure = 'e';
// Figure areas are widened by this (pixels) before a cell is found inside.
constexpr int kFigureSlackPixels = 5;

// The lead byte must be zero, so a two-byte character whose second byte equals a control code is
// not taken for one.
bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

bool isControlCode(const TextChar& r) {
    return r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd ||
                               r.codeByte == kTextTab || r.codeByte == kTextLineFeed || r.codeByte == kTextEnd);
}

// Row and column bytes of an end-of-area record (both 1-based).
int markRow(const TextChar& r) { return static_cast<std::uint16_t>(r.rectIndex) & 0xFF; }
// The cast to 16 unsigned bits comes before the shift, so a high column byte does not turn
// negative: 0x0203 gives row 3 and column 2, 0xFF01 gives row 1 and column 255.
int markColumn(const TextChar& r) { return static_cast<std::uint16_t>(r.rectIndex) >> 8 & 0xFF; }

// Characters whose box does not show the font size: spaces, dashes,
// brackets, punctuation and the like.
bool boxShowsNoSize(std::u16string_view text) {
    static constexpr std::u16string_view kCharacters =
        u"\"'.\u3000\u25A1\u30ED\u53E3\u4E00\uFF5C\uFF5E\u3009"
        u"\u3001\u3002\uFF0C\uFF0E\u30FB"
        u"\u309B\u309C\u00B4\uFF40\u00A8\uFF3E\uFFE3\uFF3F\u30FD\u30FE\u309D\u309E\u3003"
        u"\u30FC\u2015\u2010"
        u"\u2026\u2025\u2018\u2019\u201C\u201D";
    // A character of two UTF-16 units never matches, so its box counts as a font measure.
    return text.size() == 1 && kCharacters.find(text[0]) != std::u16string_view::npos;
}

// The first area with the number wins; callers must expect null, as for a line without an
// end-of-area record whose number 0 matches no area.
const FltAreaRecord* findArea(std::span<const FltAreaRecord> areas, int number) {
    for (const FltAreaRecord& a : areas)
        if (a.sequence == number) return &a;
    return nullptr;
}

// The box a record points at, or null. The sign of the index is ignored, entry 0 stands for no
// box, and indexes past the end or boxes with crossed edges are refused, so callers may use the
// result without further checks.
const TextRect* rectOf(const SheetPage& page, const TextChar& r) {
    const int index = std::abs(static_cast<int>(r.rectIndex));
    if (index == 0 || index >= static_cast<int>(page.rects.size())) return nullptr;
    const TextRect& rect = page.rects[static_cast<std::size_t>(index)];
    if (rect.right < rect.left || rect.bottom < rect.top) return nullptr;
    return &rect;
}

int estimatedHeight(const SheetPage& page, std::size_t i) { return page.characters->fontHeights[i]; }

// Index of the end-of-area record at or after from, or -1.
int findAreaEnd(std::span<const TextChar> records, std::size_t from) {
    for (std::size_t i = from; i < records.size(); ++i)
        if (isControl(records[i], kTextAreaEnd)) return static_cast<int>(i);
    return -1;
}

struct AreaMeasure {
    int fontPixels = 0;  // 0: no character gave a height
    int lines = 0;
};

// Average estimated character height and line count of the area whose end
// record carries number.
AreaMeasure AverageAreaFontHeight(const SheetPage& page, int number) {
    // The totals restart at every end-of-area record, because an area's number is known only once
    // its end is reached. At the matching record they therefore cover just that area. An unknown
    // number gives zero height and zero lines, which closeTextLine handles with its fallbacks.
    long long sum = 0;
    int count = 0, lines = 0;
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        const TextChar& r = page.records[i];
        if (isControl(r, kTextAreaEnd)) {
            if (r.areaNo == number) return {count > 0 ? static_cast<int>(sum / count) : 0, lines};
            sum = 0, count = 0, lines = 0;
            continue;
        }
        if (isControl(r, kTextLineBoundary)) ++lines;
        // Full-width spaces are left out of the average, but the other characters listed in
        // boxShowsNoSize still count here, unlike in the collector's own estimate.
        if (isControlCode(r) || page.characters->texts[i] == u"\u3000") continue;
        if (rectOf(page, r)) {
            const int h = estimatedHeight(page, i);
            if (h > 0) sum += h, ++count;
        }
    }
    return {};
}

// The running extent and font estimate of the line or cell being read.
struct Extent {
    int left = 0, top = 0, right = 0, bottom = 0, tallest = 0;
    bool empty = true;
    long long fontSum = 0;
    int fontCount = 0;
    // Box edges are inclusive, hence the 1 added to the height: a box from 10 to 49 is 40 pixels
    // tall. The first box sets all four sides, so the zeros of a fresh Extent do not pull the
    // corner to the page origin.
    void add(const TextRect& r) {
        if (empty) left = r.left, top = r.top, right = r.right, bottom = r.bottom, empty = false;
        left = std::min(left, r.left), top = std::min(top, r.top);
        right = std::max(right, r.right), bottom = std::max(bottom, r.bottom);
        tallest = std::max(tallest, r.bottom - r.top + 1);
    }
    // Zero means no character gave a height; the caller then takes the default font.
    int averageFont() const { return fontCount > 0 ? static_cast<int>(fontSum / fontCount) : 0; }
};

// State machine over the records. The text from cellStart_ to the end of out_.text belongs to the
// cell being read, and extent_ and the colour flag describe the same stretch. Closing a cell reads
// all of them, so lineEnd resets them only afterwards. It keeps references to the page and
// options, which must outlive it, and it is good for one run, since run moves the result out.
class CellCollector {
public:
    CellCollector(const SheetPage& page, const SheetOptions& options) : page_(page), options_(options) {}

    // A cell is closed only at a line boundary. Tabs count as control codes but have no branch
    // here, so they leave nothing in the text.
    SheetCells run() {
        const auto& records = page_.records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TextChar& r = records[i];
            if (isControl(r, kTextEnd)) break;
            if (!isControlCode(r)) {
                addCharacter(i);
            } else if (isControl(r, kTextLineFeed)) {
                // After a table cell, line feeds are dropped until a text line is closed again.
                if (!lastClosedTable_) append(r, u'\n');
            } else if (isControl(r, kTextLineBoundary)) {
                lineEnd(i);
            } else if (isControl(r, kTextAreaEnd)) {
                colourSet_ = false;
            }
        }
        // A page that gave no cells still returns one empty cell, so callers get at least one.
        if (out_.cells.empty()) {
            SheetCell empty;
            empty.row = static_cast<std::int16_t>(runningRow_);
            empty.verticalAlign = kAlignEnd;
            out_.cells.push_back(empty);
        }
        return std::move(out_);
    }

private:
    void append(const TextChar& r, char16_t unit) {
        // The first character or line feed of a cell decides the colour of the whole cell; later
        // ones do not change it.
        if (!colourSet_) letterColour_ = r.letterColor, colourSet_ = true;
        out_.text.push_back(unit);
    }

    void addCharacter(std::size_t i) {
        const TextChar& r = page_.records[i];
        // texts, charsets and fontHeights run parallel to the records and are read with the same
        // index, so page.characters must be set and at least as long as the records read.
        const std::u16string& unit = page_.characters->texts[i];
        if (unit.empty()) return;
        if (!colourSet_) letterColour_ = r.letterColor, colourSet_ = true;
        out_.text += unit;
        // Unlike the colour, the charset is overwritten by each character, so the last one in the
        // cell counts.
        charset_ = page_.characters->charsets[i];
        if (const TextRect* rect = rectOf(page_, r)) {
            extent_.add(*rect);
            // The box of a dash or full stop still widens the cell, but its small height would
            // drag the font average down.
            if (!boxShowsNoSize(unit)) {
                const int h = estimatedHeight(page_, i);
                if (h > 0) extent_.fontSum += h, ++extent_.fontCount;
            }
        }
    }

    // Decides what a line boundary closes. The end-of-area record further on tells whether the
    // line lies in a table cell. Outside tables each boundary closes a text line; inside, only the
    // boundary directly before the area's end closes the cell, so extent_ and the font sum grow
    // over all the cell's lines.
    void lineEnd(std::size_t i) {
        const auto& records = page_.records;
        const int end = findAreaEnd(records, i);
        const TextChar* mark = end >= 0 ? &records[static_cast<std::size_t>(end)] : nullptr;
        const bool table = mark && document::IsTableCellMark(*mark) && markColumn(*mark) != kOutsideTableColumn;
        const bool nextEndsArea = i + 1 < records.size() && isControl(records[i + 1], kTextAreaEnd);
        if (table && !nextEndsArea) {
            append(records[i], u'\n');  // an inner line of a table cell
            return;
        }
        if (table) closeTableCell(*mark);
        else closeTextLine(mark, records[i]);
        // Both closing methods may shorten or read the text from the old cellStart_, so the new
        // start is taken after them.
        cellStart_ = out_.text.size();
        extent_ = Extent{};
        colourSet_ = false;
    }

    // The cell's text without a final line feed.
    void setText(SheetCell& cell) const {
        std::size_t length = out_.text.size() - cellStart_;
        // Only the length drops the line feed; the character itself stays in the shared text.
        // takeText relies on finding it there when it joins two neighbouring lines without
        // copying.
        if (length > 0 && out_.text.back() == u'\n') --length;
        cell.textStart = static_cast<std::int32_t>(cellStart_);
        cell.textLength = static_cast<std::int32_t>(length);
        cell.letterColour = letterColour_;
        cell.charset = static_cast<std::int16_t>(charset_);
    }

    void closeTextLine(const TextChar* mark, const TextChar& boundary) {
        lastClosedTable_ = false;
        const bool hasCharacters = out_.text.size() > cellStart_;
        if (options_.tablesOnly || !hasCharacters) {
            // Takes back what was gathered since the last cell, so that with tablesOnly no text
            // from outside the tables remains in the shared text.
            out_.text.resize(cellStart_);
            return;
        }
        // At least 1, because the unit conversions below divide by it.
        const int dpi = std::max(1, page_.resolution);
        const int number = mark ? mark->areaNo : 0;
        const FltAreaRecord* area = findArea(page_.areas, number);
        SheetCell cell;
        setText(cell);
        cell.row = static_cast<std::int16_t>(runningRow_++);
        if (extent_.empty) {
            // No character had a box: the boxes the line boundary points at.
            if (const TextRect* r = rectOf(page_, boundary)) extent_.add(*r);
        }
        if (area) {
            // With an area, all its lines share the area's left side and width, so small indents
            // do not scatter them over several columns.
            cell.left = area->left;
            cell.width = area->right - area->left + 1;
        } else {
            cell.left = extent_.left;
            cell.width = extent_.right - extent_.left + 1;
        }
        cell.top = extent_.empty && area ? area->top : extent_.top;
        // This walks the records from the start for each text line, so the cost grows with lines
        // times records.
        const AreaMeasure measure = AverageAreaFontHeight(page_, number);
        // An area of two or more lines gives the line pitch: 200 pixels over 4 lines is 50 per
        // line, which at 300 dpi makes a row of 1.2 * 50 * 1440 / 300 = 288 twips, or the minimum
        // if that is larger. A single line is measured by its tallest box instead.
        if (area && measure.lines >= 2)
            cell.height = (area->bottom - area->top + 1) / measure.lines;
        else
            cell.height = static_cast<int>(kLineHeightFactor * extent_.tallest);
        cell.rowHeight = std::max(kMinimumRowTwips, static_cast<int>(kLineHeightFactor * cell.height * kTwipsPerInch / dpi));
        cell.verticalAlign = kAlignEnd;
        cell.formatIndex = kPlainTextLine;
        // Three steps: a plausible average is used as it is, an average of 1 to 5 pixels gives way
        // to the line height, and no average at all means the default font.
        if (measure.fontPixels >= kSmallestAreaFontPixels) cell.fontHeight = static_cast<std::int16_t>(FontHeightFromPixels(measure.fontPixels, dpi));
        else if (measure.fontPixels > 0 && cell.height > 0) cell.fontHeight = static_cast<std::int16_t>(FontHeightFromPixels(cell.height, dpi));
        else cell.fontHeight = kDefaultFontTwips;
        cell.vertical = area ? area->direction : 0;
        cell.typefaceClass = mark ? mark->typeface : 0;
        cell.areaNumber = static_cast<std::int16_t>(number);
        out_.cells.push_back(cell);
    }

    // Adds the cell that the end-of-area record places by row and column. Geometry, alignment and
    // borders come from the stored table if it holds the cell, otherwise from the boxes of its
    // characters.
    void closeTableCell(const TextChar& mark) {
        lastClosedTable_ = true;
        const int dpi = std::max(1, page_.resolution);
        const int row = markRow(mark), column = markColumn(mark);
        // Cells of one table are expected row by row, left to right, so a mark that does not move
        // forward starts the next table. After row 2, column 3 a mark for row 1, column 1 raises
        // tableCounter_ and moves runningRow_ on by 2. GetCell is asked with this counter, so it
        // must stay in step with the numbering of the stored tables.
        if (previousRow_ >= 0 && (row < previousRow_ || (row == previousRow_ && column <= previousColumn_))) {
            ++tableCounter_;
            runningRow_ += tableLargestRow_;
            tableLargestRow_ = 0;
        }
        previousRow_ = row, previousColumn_ = column;
        tableLargestRow_ = std::max(tableLargestRow_, row);

        SheetCell cell;
        setText(cell);
        cell.tableNumber = static_cast<std::int16_t>(tableCounter_);
        // Marks count rows and columns from 1, cells from 0; GetCell below still gets the values
        // counted from 1.
        cell.tableRow = static_cast<std::int16_t>(row - 1);
        cell.column = static_cast<std::int16_t>(column - 1);
        cell.row = static_cast<std::int16_t>(runningRow_ + row - 1);
        cell.areaNumber = mark.areaNo;
        cell.typefaceClass = mark.typeface;
        TableCellRecord record{};
        if (page_.tables && page_.tables->GetCell(tableCounter_, row, column, record) == document::kFltOk) {
            cell.left = record.left, cell.top = record.top;
            cell.width = record.displayWidth, cell.height = record.displayHeight;
            cell.horizontalAlign = record.hAlign, cell.verticalAlign = record.vAlign;
            cell.wrap = record.multiLine;
            // A negative link becomes 0, which BuildSheetGrid reads as having no merge group.
            cell.mergeId = static_cast<std::int16_t>(std::max<int>(record.textLink, 0));
            cell.vertical = record.vertical;
            if (options_.bordersFromTable) {
                cell.borders[kSheetLeft] = static_cast<std::uint8_t>(document::GetBorderSideStyle(record.border, document::kSideLeft));
                cell.borders[kSheetTop] = static_cast<std::uint8_t>(document::GetBorderSideStyle(record.border, document::kSideTop));
                cell.borders[kSheetRight] = static_cast<std::uint8_t>(document::GetBorderSideStyle(record.border, document::kSideRight));
                cell.borders[kSheetBottom] = static_cast<std::uint8_t>(document::GetBorderSideStyle(record.border, document::kSideBottom));
            }
        } else if (!extent_.empty) {
            // A cell the table file does not hold keeps its characters' extent.
            cell.left = extent_.left, cell.top = extent_.top;
            cell.width = extent_.right - extent_.left + 1, cell.height = extent_.bottom - extent_.top + 1;
            cell.verticalAlign = kAlignCentre;
        }
        // Integer arithmetic that rounds down: 300 pixels at 300 dpi give 1440 twips.
        cell.rowHeight = cell.height * kTwipsPerInch / dpi;
        cell.columnWidth = options_.widthsInPixels
                               ? cell.width
                               : static_cast<int>(static_cast<double>(cell.width) / dpi * 72 * kCellWidthFactor / 11 * 256);
        const int font = extent_.averageFont();
        cell.fontHeight = static_cast<std::int16_t>(font > 0 ? FontHeightFromPixels(font, dpi) : kDefaultFontTwips);
        out_.cells.push_back(cell);
        ++out_.tableCells;
    }

    const SheetPage& page_;
    const SheetOptions& options_;
    SheetCells out_;
    std::size_t cellStart_ = 0;
    int tableCounter_ = 1, runningRow_ = 0, tableLargestRow_ = 0;
    int previousRow_ = -1, previousColumn_ = -1;
    int charset_ = kDefaultCharset;
    bool colourSet_ = false, lastClosedTable_ = false;
    std::int32_t letterColour_ = 0;
    Extent extent_;
};

// ---- grid edges ----

struct Edge {
    // Edges are flagged rather than erased while they are compared, so indexes and loops stay
    // valid; sortAndSqueeze drops the flagged ones.
    std::int32_t position;
    bool removed = false;
};

void sortAndSqueeze(std::vector<Edge>& edges) {
    std::erase_if(edges, [](const Edge& e) { return e.removed; });
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.position < b.position; });
}

// Each kept edge takes the later edges within the tolerance, both moving to
// their midpoint; the edge at 0 stays where it is.
void mergeEdges(std::vector<Edge>& edges, int tolerance, bool signedDistance) {
    // Starts at the second edge, so the first one neither moves nor absorbs others. The input must
    // be sorted and free of removed edges.
    for (std::size_t k = 1; k < edges.size(); ++k) {
        if (edges[k].removed) continue;
        for (std::size_t i = k + 1; i < edges.size(); ++i) {
            const int d = edges[i].position - edges[k].position;
            if (signedDistance ? d >= tolerance : std::abs(d) >= tolerance) continue;
            edges[i].removed = true;
            // The kept edge moves at once, so the next distance is taken from its new place and
            // close edges can chain. With tolerance 41, edges 100, 130 and 150 become 115 after
            // the first merge and 132 after the second, although 100 and 150 lie 50 apart.
            edges[k].position += d / 2;
            edges[i].position = edges[k].position;
        }
    }
}

// A ruled line takes over the first edge near it; further near edges go.
void snapSeparator(std::vector<Edge>& edges, int position, int tolerance) {
    bool taken = false;
    for (Edge& e : edges) {
        // The edge at 0 takes part here, unlike in mergeEdges, so a ruled line near the page side
        // can move it.
        if (e.removed || std::abs(e.position - position) >= tolerance) continue;
        if (!taken) e.position = position, taken = true;
        else e.removed = true;
    }
    // With no edge near, the line makes a new one at the end of the list, which leaves the list
    // unsorted.
    if (!taken) edges.push_back({position});
}

// A line as wide as it is tall counts as horizontal.
bool isVertical(const document::SeparatorRecord& s) { return s.bottom - s.top > s.right - s.left; }

// Collects candidate edges from cells and areas, merges close ones, then lets ruled lines take
// over. It reads the cells before SnapCellsToEdges has moved them.
void DeriveGridEdges(const SheetCells& cells, const SheetPage& page, const SheetOptions& options, SheetGrid& grid) {
    const double pixelsPerMm = page.resolution / kMillimetresPerInch;
    const int margin = static_cast<int>(kMarginMm * pixelsPerMm);
    std::vector<Edge> columns{{0}}, rows{{0}};
    for (const SheetCell& c : cells.cells) {
        columns.push_back({c.left});
        rows.push_back({c.top});
        // Plain text lines give only their left and top, so ragged line ends make no columns;
        // table cells give all four sides.
        if (c.formatIndex != kPlainTextLine && c.tableNumber > 0) {
            columns.push_back({c.left + c.width});
            rows.push_back({c.top + c.height});
        }
    }
    const FltAreaRecord* rightmost = nullptr;
    const FltAreaRecord* lowest = nullptr;
    // Areas of every class compete, but the margin edge is added below only if the winner is a
    // text or figure area. On a tie the first area stays.
    for (const FltAreaRecord& a : page.areas) {
        if (!rightmost || a.right > rightmost->right) rightmost = &a;
        if (!lowest || a.bottom > lowest->bottom) lowest = &a;
    }
    for (const FltAreaRecord& a : page.areas) {
        if (a.classLetter != kAreaText && a.classLetter != kAreaFigure) continue;
        columns.push_back({a.left});
        rows.push_back({a.top});
        if (&a == rightmost) columns.push_back({a.right + margin});
        if (&a == lowest) rows.push_back({a.bottom + margin});
        // A coloured figure gets cells of its own, which stay unfilled.
        if (a.classLetter == kAreaFigure && options.cellBackgrounds && page.background) {
            columns.push_back({a.right + margin});
            rows.push_back({a.bottom + margin});
        }
    }
    sortAndSqueeze(columns);
    sortAndSqueeze(rows);
    mergeEdges(columns, static_cast<int>(kColumnMergeMm * pixelsPerMm), false);
    mergeEdges(rows, static_cast<int>(kRowMergeMm * pixelsPerMm), true);
    const int snap = static_cast<int>(kSeparatorSnapMm * pixelsPerMm);
    // Ruled lines come after the merge, so an edge they take lies on the line instead of at a
    // midpoint, unless a later line within the tolerance takes it again. Lines of kind 0 shape the
    // grid here, though ApplySeparatorBorders draws nothing for them.
    for (const document::SeparatorRecord& s : page.separators) {
        if (s.kind < 0) continue;
        if (isVertical(s)) snapSeparator(columns, (s.left + s.right) / 2, snap);
        else snapSeparator(rows, (s.top + s.bottom) / 2, snap);
    }
    // Snapping moves and appends edges, so they are sorted again: cell sizes are differences of
    // neighbouring edges, and edgeSpan and EdgeBefore need ascending order.
    sortAndSqueeze(columns);
    sortAndSqueeze(rows);
    for (const Edge& e : columns) grid.columnEdges.push_back(e.position);
    for (const Edge& e : rows) grid.rowEdges.push_back(e.position);
}

// Index among edges[from..to] nearest to position; the first wins ties.
int NearestEdgeIndex(int position, const std::vector<std::int32_t>& edges, int from, int to) {
    int best = from;
    long long bestDistance = -1;
    for (int i = std::max(from, 0); i <= to && i < static_cast<int>(edges.size()); ++i) {
        const long long d = std::llabs(static_cast<long long>(edges[static_cast<std::size_t>(i)]) - position);
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    // Edge 0 is also the answer when the range is empty or the nearest edge is too far, so callers
    // cannot tell these cases from a real match with edge 0.
    return bestDistance >= 0 && bestDistance < kFarEdgePixels ? best : 0;
}

// Start and size moved onto the edges.
void snapSpan(std::int32_t& start, std::int32_t& size, const std::vector<std::int32_t>& edges) {
    // The start may not take the last edge, nor the end the first one, so there is room for a cell
    // between them.
    const int n = static_cast<int>(edges.size());
    const int first = NearestEdgeIndex(start, edges, 0, n - 2);
    // Must be found before start is overwritten, because the end is computed from the old start.
    const int last = NearestEdgeIndex(start + size, edges, 1, n - 1);
    start = edges[static_cast<std::size_t>(first)];
    // If both ends fall on the same edge, the cell takes the whole span up to the next one. With
    // edges 0, 100 and 300, a cell at 110 of width 60 has both ends nearest to 100 and becomes 100
    // with width 200.
    if (edges[static_cast<std::size_t>(last)] > start) size = edges[static_cast<std::size_t>(last)] - start;
    else if (first + 1 < n) size = edges[static_cast<std::size_t>(first + 1)] - start;
    else size = kLastEdgeWidthPixels;
}

void SnapCellsToEdges(SheetCells& cells, const SheetGrid& grid) {
    for (SheetCell& c : cells.cells) {
        snapSpan(c.left, c.width, grid.columnEdges);
        snapSpan(c.top, c.height, grid.rowEdges);
    }
}

// The box around the page's ruled lines and areas: cells outside it are
// margin, whose colour is the paper's.
TextRect contentExtent(const SheetPage& page) {
    // Starts inside out, so the first box sets all sides. Without lines or areas it stays so, and
    // no cell meets it in FillGridCells.
    TextRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto take = [&box](int left, int top, int right, int bottom) {
        box = {std::min(box.left, left), std::min(box.top, top), std::max(box.right, right), std::max(box.bottom, bottom)};
    };
    for (const document::SeparatorRecord& s : page.separators)
        if (s.kind >= 0) take(s.left, s.top, s.right, s.bottom);
    for (const FltAreaRecord& a : page.areas) take(a.left, a.top, a.right, a.bottom);
    return box;
}

void FillGridCells(SheetGrid& grid, const SheetPage& page, const SheetOptions& options) {
    const int dpi = std::max(1, page.resolution);
    const int columns = grid.columns(), rows = grid.rows();
    // N edges bound N - 1 cells. The lower limit of 0 keeps a negative count from becoming a huge
    // size.
    grid.cells.assign(static_cast<std::size_t>(std::max(columns, 0) * std::max(rows, 0)), SheetCell{});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SheetCell& g = grid.at(r, c);
            g.tableRow = g.row = static_cast<std::int16_t>(r);
            g.column = static_cast<std::int16_t>(c);
            g.left = grid.columnEdges[static_cast<std::size_t>(c)];
            g.width = grid.columnEdges[static_cast<std::size_t>(c + 1)] - g.left;
            g.top = grid.rowEdges[static_cast<std::size_t>(r)];
            g.height = grid.rowEdges[static_cast<std::size_t>(r + 1)] - g.top + 1;
            g.columnWidth = options.widthsInPixels
                                ? g.width
                                : static_cast<int>(static_cast<double>(g.width) / dpi * 72 / 11 * 256 * kGridWidthFactor);
            g.rowHeight = static_cast<int>(static_cast<double>(g.height) * kTwipsPerInch / dpi * kGridHeightFactor);
            g.fontHeight = kDefaultFontTwips;
        }
    // Asking for the background colour needs both the option and a callback, which may be unset.
    if (!options.cellBackgrounds || !page.background) return;
    const TextRect content = contentExtent(page);
    for (SheetCell& g : grid.cells) {
        const TextRect rect{g.left, g.top, g.left + g.width, g.top + g.height};
        const bool meetsContent = rect.left < content.right && content.left < rect.right && rect.top < content.bottom &&
                                  content.top < rect.bottom;
        // Cells outside the content and cells centred in a figure keep their default background.
        if (meetsContent && !IsInFigureArea(g, page.areas)) g.backgroundColour = page.background(rect);
    }
}

struct GridRange {
    int c0, c1, r0, r1;  // columns [c0, c1), rows [r0, r1)
};

// The grid cells that a cell covers, as half-open ranges. A range can come out empty, above all
// for cells without text, and BuildSheetGrid then skips the cell.
GridRange FindGridRange(const SheetCell& cell, const SheetGrid& grid) {
    const auto& cols = grid.columnEdges;
    const auto& rows = grid.rowEdges;
    const int lastColumn = static_cast<int>(cols.size()) - 1, lastRow = static_cast<int>(rows.size()) - 1;
    const bool text = cell.textLength > 0;
    GridRange g{};
    g.c0 = NearestEdgeIndex(cell.left, cols, 0, lastColumn);
    g.c1 = NearestEdgeIndex(cell.left + cell.width, cols, 0, lastColumn);
    // A cell with text must get a column even if both ends are nearest to one edge. With edges 0,
    // 100 and 300, a cell from 90 to 130 takes the column after 100, and one from 70 to 95 the
    // column before it.
    if (g.c0 == g.c1 && text) {
        if (cell.width <= 0 || cols[static_cast<std::size_t>(g.c0)] < cell.left + cell.width || g.c0 == 0) ++g.c1;
        else --g.c0;
    }
    const int bottom = cell.top + cell.height;
    g.r0 = NearestEdgeIndex(cell.top, rows, 0, lastRow);
    // A top edge at or below the cell's bottom would put the cell in the row underneath, so the
    // range starts one row higher.
    if (rows[static_cast<std::size_t>(g.r0)] >= bottom && g.r0 > 0) --g.r0;
    g.r1 = NearestEdgeIndex(bottom, rows, 0, lastRow);
    if (g.r1 == g.r0 && text) {
        const int edge = rows[static_cast<std::size_t>(g.r0)];
        if (std::abs(edge - bottom) < std::abs(edge - cell.top) && g.r0 > 0) --g.r0;
        else ++g.r1;
    }
    // The additions above can step past the last column or row, where grid.at has no cell.
    g.c1 = std::min(g.c1, grid.columns());
    g.r1 = std::min(g.r1, grid.rows());
    return g;
}

struct Alignment {
    int horizontal, vertical;
};

// Guesses the alignment of a text line from its gaps to the sides and middle of its range. The
// smallest gap wins, with ties going to the centre at the end side and to the start at the start
// side. A line that fills its range exactly has no gaps and comes out start horizontally and
// centred vertically.
Alignment ChooseTextAlignment(const SheetCell& cell, const SheetGrid& grid, const GridRange& range) {
    const int unionLeft = grid.columnEdges[static_cast<std::size_t>(range.c0)];
    const int unionRight = grid.columnEdges[static_cast<std::size_t>(range.c1)];
    const int unionTop = grid.rowEdges[static_cast<std::size_t>(range.r0)];
    const int unionBottom = grid.rowEdges[static_cast<std::size_t>(range.r1)];
    Alignment a{};
    const int leftGap = std::abs(cell.left - unionLeft);
    const int rightGap = std::abs(unionRight - (cell.left + cell.width));
    const int centreGap = std::abs(cell.left + cell.width / 2 - (unionLeft + unionRight) / 2);
    if (rightGap < leftGap) a.horizontal = rightGap < centreGap ? kAlignEnd : kAlignCentre;
    else a.horizontal = centreGap < leftGap ? kAlignCentre : kAlignStart;
    const int topGap = std::abs(cell.top - unionTop);
    const int bottomGap = std::abs(unionBottom - (cell.top + cell.height));
    const int middleGap = std::abs(cell.top + cell.height / 2 - (unionTop + unionBottom) / 2);
    if (bottomGap < topGap) a.vertical = bottomGap < middleGap ? kAlignEnd : kAlignCentre;
    else a.vertical = cell.textLength >= kTopAlignedLength && topGap < middleGap ? kAlignStart : kAlignCentre;
    return a;
}

// Gives the grid cell the text; a grid cell that holds other text joins it
// on a new line (in place when a line feed parts the two in the page text,
// otherwise as a copy). False when the joined text would be too long.
bool takeText(SheetGrid& grid, SheetCell& g, const SheetCell& cell) {
    // The first text is taken whatever its length; kMaxCellText limits only joined texts, to 2047
    // units.
    if (g.textLength == 0) {
        g.textStart = cell.textStart, g.textLength = cell.textLength;
        return true;
    }
    const int oldEnd = g.textStart + g.textLength;
    // A text at 10 of length 5 ends at 15; if the next one starts at 16 and a line feed stands at
    // 15, a text of length 4 joins as one stretch from 10 of length 10.
    if (cell.textStart == oldEnd + 1 && grid.text[static_cast<std::size_t>(oldEnd)] == u'\n') {
        const int joined = cell.textStart + cell.textLength - g.textStart;
        if (joined >= kMaxCellText) return false;
        g.textLength = joined;
    } else {
        if (g.textLength + 1 + cell.textLength >= kMaxCellText) return false;
        std::u16string copy = grid.text.substr(static_cast<std::size_t>(g.textStart), static_cast<std::size_t>(g.textLength));
        copy += u'\n';
        copy += grid.text.substr(static_cast<std::size_t>(cell.textStart), static_cast<std::size_t>(cell.textLength));
        // The copy goes to the end of the shared text, so the starts held by other cells remain
        // valid.
        g.textStart = static_cast<std::int32_t>(grid.text.size());
        g.textLength = static_cast<std::int32_t>(copy.size());
        grid.text += copy;
    }
    g.wrap = 1;
    return true;
}

// Spreads a cell's format over its range. The text goes only to the first grid cell that accepts
// it, searching down each column before moving right, so the other cells of a range carry the
// format without repeating the text.
void PlaceCellOnGrid(const GridRange& range, const SheetCell& cell, SheetGrid& grid, std::int16_t mergeId) {
    const bool textLine = cell.formatIndex == kPlainTextLine;
    const Alignment chosen = textLine && cell.textLength > 0 ? ChooseTextAlignment(cell, grid, range)
                                                             : Alignment{cell.horizontalAlign, cell.verticalAlign};
    bool pending = cell.textLength > 0;
    for (int c = range.c0; c < range.c1; ++c)
        for (int r = range.r0; r < range.r1; ++r) {
            SheetCell& g = grid.at(r, c);
            if (pending) {
                if (!takeText(grid, g, cell)) {
                    g.wrap = 1;  // full: the text goes on to the next grid cell
                    // The refusing grid cell also keeps its earlier format, since it shows other
                    // text.
                    continue;
                }
                pending = false;
            }
            g.tableNumber = cell.tableNumber;
            g.left = cell.left, g.top = cell.top;
            g.letterColour = cell.letterColour;
            g.horizontalAlign = chosen.horizontal, g.verticalAlign = chosen.vertical;
            g.formatIndex = cell.formatIndex;
            // Keeps the wrapping that takeText turned on for joined lines, even if this cell does
            // not ask for it.
            g.wrap = std::max(g.wrap, cell.wrap);
            std::copy(std::begin(cell.borders), std::end(cell.borders), g.borders);
            g.mergeId = mergeId;
            g.charset = cell.charset, g.typefaceClass = cell.typefaceClass, g.vertical = cell.vertical;
            g.areaNumber = cell.areaNumber;
            // A cell without text leaves the font height alone, so it does not resize text placed
            // earlier.
            if (cell.textLength > 0) g.fontHeight = cell.fontHeight;
        }
}

// The span [first, last) of edges that a line from start to end covers.
std::pair<int, int> edgeSpan(const std::vector<std::int32_t>& edges, int start, int end) {
    const int n = static_cast<int>(edges.size());
    int first = 0;
    while (first < n && edges[static_cast<std::size_t>(first)] < start) ++first;
    if (first > 0 && first < n) {
        const int previous = edges[static_cast<std::size_t>(first - 1)];
        const int mid = (previous + edges[static_cast<std::size_t>(first)]) / 2;
        // The line covers a cell if it starts in about its first quarter: between edges 0 and 100,
        // a start at 20 is nearer to 0 than to the middle 50 and steps back, while 30 does not.
        if (std::abs(start - previous) < std::abs(start - mid)) --first;
    } else if (first == n) {
        first = n - 1;
    }
    int after = 0;
    while (after < n && edges[static_cast<std::size_t>(after)] < end) ++after;
    int last = after - 1;
    if (after < n && after > 0) {
        const int mid = (edges[static_cast<std::size_t>(after - 1)] + edges[static_cast<std::size_t>(after)]) / 2;
        // The far end needs only to pass the middle: between 0 and 100, an end at 60 covers the
        // cell and one at 40 does not.
        if (end > mid) last = after;
    }
    if (last < first) last = n - 1;
    return {first, last};
}

// Must run after all cells are placed, because PlaceCellOnGrid overwrites the borders of the grid
// cells it touches.
void ApplySeparatorBorders(SheetGrid& grid, const SheetPage& page) {
    for (const document::SeparatorRecord& s : page.separators) {
        if (s.kind <= 0 || s.kind >= 100) continue;  // only ruled lines with a style
        const auto style = static_cast<std::uint8_t>(s.kind);
        if (!isVertical(s)) {
            const int e = NearestEdgeIndex((s.top + s.bottom) / 2, grid.rowEdges, 0, grid.rows());
            // Borders go on the bottom of the row above a line, or on the right of the column
            // before it. A line at the first edge has no such neighbour and is left out.
            if (e == 0) continue;
            const auto [first, last] = edgeSpan(grid.columnEdges, s.left, s.right);
            for (int c = first; c < last && c < grid.columns(); ++c) grid.at(e - 1, c).borders[kSheetBottom] = style;
        } else {
            const int e = NearestEdgeIndex((s.left + s.right) / 2, grid.columnEdges, 0, grid.columns());
            if (e == 0) continue;
            const auto [first, last] = edgeSpan(grid.rowEdges, s.top, s.bottom);
            for (int r = first; r < last && r < grid.rows(); ++r) grid.at(r, e - 1).borders[kSheetRight] = style;
        }
    }
}

// The default palette of the spreadsheet formats (RGB): eight fixed
// colours, then the 56 of the default palette.
constexpr std::array<std::uint32_t, 64> kPalette{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

}  // namespace

int FontHeightFromPixels(double pixels, int dpi) {
    const double points = pixels * 80 / std::max(1, dpi);
    if (points > 11) return static_cast<int>(std::floor(points + 0.5)) * 20;
    const double whole = std::floor(points), fraction = points - whole;
    const int base = static_cast<int>(whole) * 20;
    if (fraction > 0.75) return base + 20;
    if (fraction > 0.25) return base + 10;
    return base;
}

SheetCells BuildSheetCells(const SheetPage& page, const SheetOptions& options) {
    return CellCollector(page, options).run();
}

SheetGrid BuildSheetGrid(SheetCells cells, const SheetPage& page, const SheetOptions& options) {
    SheetGrid grid;
    DeriveGridEdges(cells, page, options, grid);
    SnapCellsToEdges(cells, grid);
    FillGridCells(grid, page, options);
    // Placing reads and extends grid.text, so the move comes before the loop; from here on the
    // cells' starts refer to the grid's text.
    grid.text = std::move(cells.text);
    // Fresh merge ids start past the number of stored table cells: with 12 cells the first is 13.
    // Ids that cells bring along are used unchanged.
    int nextMerge = (page.tables ? static_cast<int>(page.tables->cells().size()) : 0) + 1;
    for (const SheetCell& cell : cells.cells) {
        if (cell.width <= 0 || cell.height <= 0) continue;
        const GridRange range = FindGridRange(cell, grid);
        if (range.c1 <= range.c0 || range.r1 <= range.r0) continue;
        // Several rows make a merge for any cell, but several columns only for a table cell; a
        // wide text line gets no id of its own.
        const bool merged = range.r1 - range.r0 > 1 || (cell.tableNumber > 0 && range.c1 - range.c0 > 1);
        std::int16_t id = cell.mergeId > 0 ? cell.mergeId : 0;
        if (merged && id == 0) id = static_cast<std::int16_t>(nextMerge++);
        PlaceCellOnGrid(range, cell, grid, id);
    }
    ApplySeparatorBorders(grid, page);
    return grid;
}

bool IsInFigureArea(const SheetCell& cell, std::span<const FltAreaRecord> areas) {
    // Only the centre of the cell is tested, so a large cell that merely overlaps a figure does
    // not count.
    const int x = cell.left + cell.width / 2, y = cell.top + cell.height / 2;
    return std::any_of(areas.begin(), areas.end(), [x, y](const FltAreaRecord& a) {
        return a.classLetter == kAreaFigure && x >= a.left - kFigureSlackPixels && x <= a.right + kFigureSlackPixels &&
               y >= a.top - kFigureSlackPixels && y <= a.bottom + kFigureSlackPixels;
    });
}

int NearestPaletteIndex(std::int32_t colour) {
    // The argument holds red in its low byte, while the palette holds it in the high one: 0x0000FF
    // is red here and matches entry 0xFF0000 at index 2.
    const int red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    int best = 0, bestDistance = -1;
    for (int i = 0; i < static_cast<int>(kPalette.size()); ++i) {
        const std::uint32_t p = kPalette[static_cast<std::size_t>(i)];
        const int d = std::abs(red - static_cast<int>(p >> 16)) + std::abs(green - static_cast<int>(p >> 8 & 0xFF)) +
                      std::abs(blue - static_cast<int>(p & 0xFF));
        // The first exact match wins, so the eight basic colours, which the table holds twice,
        // give indexes 0 to 7 and not 8 to 15.
        if (d == 0) return i;
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// Gives red in the high byte, the reverse of what NearestPaletteIndex takes; an index outside the
// table gives black.
std::uint32_t PaletteRgb(int index) {
    return index >= 0 && index < static_cast<int>(kPalette.size()) ? kPalette[static_cast<std::size_t>(index)] : 0;
}

int EdgeBefore(const std::vector<std::int32_t>& edges, int position) {
    const auto after = std::upper_bound(edges.begin(), edges.end(), position);
    // The last edge at or before the position, held to an edge that begins a cell. With edges 0,
    // 100 and 300, position 100 gives 1, 350 also gives 1 and -5 gives 0. The edges must be
    // sorted.
    return std::clamp(static_cast<int>(after - edges.begin()) - 1, 0, std::max(0, static_cast<int>(edges.size()) - 2));
}

}  // namespace varnel::writers
