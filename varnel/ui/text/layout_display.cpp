#include "ui/text/layout_display.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "document/table_model.h"   // for CTableFld
#include "document/text_records.h"  // for ConvertTextRecordsToWide
#include "ui/color_ref.h"           // for QColorOfColorRef
#include "ui/text/record_colour.h"  // for RecordTextColour

namespace varnel::text {

namespace {

// Direction byte of a vertical block or line mark.
constexpr std::uint8_t kVerticalMark = 128;
// Character size (page pixels) of a line that has no character with a
// rectangle in an area that gives none: about a 10-point character at
// 400 dpi.
constexpr double kFallbackCharSize = 56;
// Lines without rectangles follow the line before them at this many
// character sizes.
constexpr double kLineAdvance = 1.5;
// Font height per character size: Japanese and Chinese glyphs fill 9/10 of
// their cell, Western letters the whole character height.
constexpr double kAsianFontScale = 0.9;
constexpr double kWesternFontScale = 1.0;
// Pens: the page frame, borderless cells and the text areas' frames.
const QColor kPageFrame(96, 96, 96);
const QColor kFaintBorder(191, 191, 191);
const QColor kAreaFrame(223, 223, 223);
// The selection is inverted with this colour (XOR), as in the plain display.
const QColor kSelectionXor(127, 0, 127);
// Separator kinds and their pens; kinds above the last are not drawn.
constexpr int kSeparatorFaint = 0;
constexpr int kSeparatorSolid = 1;
constexpr int kSeparatorDotted = 2;
constexpr int kSeparatorThick = 3;
constexpr int kSeparatorDouble = 4;
constexpr int kLastDrawnSeparatorKind = 100;
// Typeface reproduction modes ("字体表示").
constexpr int kTypefaceByArea = 1;
constexpr int kTypefaceByLine = 2;
constexpr int kTypefaceByCharacter = 3;
// A space's mark is this part of the font's height high.
constexpr double kSpaceMarkHeight = 3.0 / 5;
// The caret is this many screen pixels thick.
constexpr double kCaretThickness = 2;
// A separator's box is painted out of the page image grown by this many
// page pixels each side, to take the rule's ragged edges and slant with it:
// on the screen 8, an edge coming within 10 pixels of the page's border
// kept 2 pixels inside it; on a sheet 10, up to the page's edge.
constexpr int kScreenSeparatorGrowth = 8;
constexpr int kScreenBorderReach = 10;
constexpr int kScreenBorderKeep = 2;
constexpr int kPrintSeparatorGrowth = 10;
// A printed Western line stands this many page pixels higher than on the
// screen.
constexpr double kPrintedWesternRaise = 2;
// Single-byte codes from here up are the letters of the other engines in a
// Japanese line (a negative rectangle index), but for the acute accent.
constexpr std::uint8_t kFirstOtherEngineLetter = 0x80;
constexpr std::uint8_t kAcuteAccent = 0xB4;
// A double border is two lines this many screen pixels either side of the
// cell edge, by zoom: below 0.5, below 1, below 1.5, below 2, then 1 again.
int doubleBorderOffset(double zoom) {
    if (zoom < 0.5) return 1;
    if (zoom < 1.0) return 2;
    if (zoom < 1.5) return 3;
    if (zoom < 2.0) return 4;
    return 1;
}

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }
bool isMarkRecord(const TextChar& r) { return isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd); }

const TextRect* rectOf(const TextChar& r, std::span<const TextRect> rects) {
    const auto i = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
    if (i == 0 || i >= rects.size()) return nullptr;
    const TextRect& rect = rects[i];
    return rect.bottom > 0 && rect.right >= rect.left && rect.bottom >= rect.top ? &rect : nullptr;
}

// Vertical presentation forms by character: the Unicode blocks of vertical
// forms and CJK compatibility forms.
struct VerticalPair {
    char16_t horizontal, vertical;
};
constexpr VerticalPair kVerticalForms[] = {
    {u'\u2014', u'\uFE31'}, {u'\u2015', u'\uFE31'}, {u'\u2013', u'\uFE32'}, {u'\u2025', u'\uFE30'},
    {u'\u2026', u'\uFE19'}, {u'\u3001', u'\uFE11'}, {u'\u3002', u'\uFE12'}, {u'\u3008', u'\uFE3F'},
    {u'\u3009', u'\uFE40'}, {u'\u300A', u'\uFE3D'}, {u'\u300B', u'\uFE3E'}, {u'\u300C', u'\uFE41'},
    {u'\u300D', u'\uFE42'}, {u'\u300E', u'\uFE43'}, {u'\u300F', u'\uFE44'}, {u'\u3010', u'\uFE3B'},
    {u'\u3011', u'\uFE3C'}, {u'\u3014', u'\uFE39'}, {u'\u3015', u'\uFE3A'}, {u'\u3016', u'\uFE17'},
    {u'\u3017', u'\uFE18'}, {u'\uFF01', u'\uFE15'}, {u'\uFF08', u'\uFE35'}, {u'\uFF09', u'\uFE36'},
    {u'\uFF0C', u'\uFE10'}, {u'\uFF1A', u'\uFE13'}, {u'\uFF1B', u'\uFE14'}, {u'\uFF1F', u'\uFE16'},
    {u'\uFF3F', u'\uFE33'}, {u'\uFF5B', u'\uFE37'}, {u'\uFF5D', u'\uFE38'},
};

QFont lineFont(const QFont& base, double pixels) {
    QFont font(base);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

}  // namespace

ScriptClass ScriptOfLanguage(int code) {
    if (code == 1 || (code >= 1000 && code <= 2000)) return kScriptWestern;
    switch (code) {
    case 2001: return kScriptSimplifiedChinese;
    case 2002: return kScriptTraditionalChinese;
    case 2003: return kScriptKorean;
    default: return kScriptJapanese;
    }
}

char16_t VerticalForm(char16_t c) {
    for (const VerticalPair& pair : kVerticalForms)
        if (pair.horizontal == c) return pair.vertical;
    return c;
}

bool TurnsInVerticalLine(char16_t c) {
    switch (c) {
    case u'\u30FC':  // long vowel mark
    case u'\uFF5E':  // full-width tilde
    case u'\u301C':  // wave dash
    case u'\uFF0D':  // full-width hyphen-minus
    case u'\u2010':  // hyphen
    case u'\uFF1D':  // full-width equals
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'-':
    case u'~': return true;
    default: return false;
    }
}

const document::FltAreaRecord* LayoutDisplay::areaOf(int number) const {
    for (const document::FltAreaRecord& area : m_areas)
        if (area.sequence == number) return &area;
    return nullptr;
}

void LayoutDisplay::setPageTables(std::vector<document::FltAreaRecord> areas,
                                  std::vector<document::TableCellRecord> cells) {
    m_areas = std::move(areas);
    m_cells = std::move(cells);
}

void LayoutDisplay::setPageImage(QImage image) {
    m_image = std::move(image);
    m_backdrop = QImage();
}

void LayoutDisplay::setSeparators(std::vector<document::SeparatorRecord> separators) {
    m_separators = std::move(separators);
    m_backdrop = QImage();
}

void LayoutDisplay::build(std::span<const TextChar> records, std::span<const TextRect> rects) {
    m_records.assign(records.begin(), records.end());
    m_lines.clear();
    // The backdrop is made again only when the characters' boxes changed
    // (typing adds none; a deletion or a page of its own does).
    std::vector<TextRect> boxes;
    for (const TextChar& r : records)
        if (const TextRect* rect = rectOf(r, rects); rect != nullptr && !isMarkRecord(r)) boxes.push_back(*rect);
    const auto sameBox = [](const TextRect& a, const TextRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    if (!std::equal(boxes.begin(), boxes.end(), m_characterBoxes.begin(), m_characterBoxes.end(), sameBox)) {
        m_characterBoxes = std::move(boxes);
        m_backdrop = QImage();
    }
    // The block mark that closes each record's area or cell.
    std::vector<int> blockAfter(records.size() + 1, -1);
    for (std::size_t i = records.size(); i-- > 0;)
        blockAfter[i] = isControl(records[i], kTextAreaEnd) ? static_cast<int>(i) : blockAfter[i + 1];

    LayoutLineCell line;
    const auto close = [&](int mark) {
        const TextChar& m = records[static_cast<std::size_t>(mark)];
        line.mark = mark;
        line.area = m.areaNo;
        line.lineTypeface = m.typeface;
        const int block = blockAfter[static_cast<std::size_t>(mark)];
        const document::FltAreaRecord* area = areaOf(line.area);
        if (block >= 0) {
            const TextChar& b = records[static_cast<std::size_t>(block)];
            line.vertical = b.markByte == kVerticalMark;
            line.blockTypeface = b.typeface;
            if (document::IsTableCellMark(b)) {
                line.row = static_cast<std::uint16_t>(b.rectIndex) & 0xFF;
                line.column = static_cast<std::uint16_t>(b.rectIndex) >> 8;
            }
            if (line.area == 0) line.area = b.areaNo;
            if (area == nullptr) area = areaOf(line.area);
        } else if (area != nullptr) {
            line.vertical = area->direction != 0;
        }
        if (area != nullptr) line.script = ScriptOfLanguage(area->language);
        placeLine(line, records, rects, m_lines.empty() ? nullptr : &m_lines.back());
        m_lines.push_back(std::move(line));
        line = LayoutLineCell{};
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        if (isControl(r, kTextLineBoundary)) close(static_cast<int>(i));
        else if (!isControl(r, kTextAreaEnd) && !isControl(r, kTextEnd)) line.positions.push_back(static_cast<int>(i));
    }
    // Text after the last line mark (typed at the end of the page) ends at
    // the end record.
    if (!line.positions.empty()) close(static_cast<int>(records.size()) - 1);

    // The page's extent: the image's, or what its areas and characters
    // cover (typed text that runs past them is not drawn beyond).
    if (!m_image.isNull()) {
        m_pageSize = m_image.size();
        return;
    }
    int width = 0, height = 0;
    for (const document::FltAreaRecord& a : m_areas) width = std::max(width, a.right), height = std::max(height, a.bottom);
    for (const TextChar& r : records) {
        if (const TextRect* rect = rectOf(r, rects)) width = std::max(width, rect->right), height = std::max(height, rect->bottom);
    }
    m_pageSize = QSize(width + 1, height + 1);
}

void LayoutDisplay::placeLine(LayoutLineCell& line, std::span<const TextChar> records, std::span<const TextRect> rects,
                              const LayoutLineCell* previous) const {
    // The characters with a rectangle fix the line: its first and last give
    // the pitch, the others follow it; typed characters have none.
    int first = -1, last = -1;
    double acrossMin = std::numeric_limits<double>::max(), acrossMax = std::numeric_limits<double>::lowest();
    double firstAlong = 0, lastAlong = 0;
    for (std::size_t k = 0; k < line.positions.size(); ++k) {
        const TextRect* rect = rectOf(records[static_cast<std::size_t>(line.positions[k])], rects);
        if (rect == nullptr) continue;
        const double along = line.vertical ? rect->top : rect->left;
        if (first < 0) first = static_cast<int>(k), firstAlong = along;
        last = static_cast<int>(k), lastAlong = along;
        acrossMin = std::min<double>(acrossMin, line.vertical ? rect->left : rect->top);
        acrossMax = std::max<double>(acrossMax, line.vertical ? rect->right : rect->bottom);
    }
    if (first >= 0) {
        line.across = acrossMin;
        line.charSize = acrossMax - acrossMin + 1;
        line.pitch = last > first ? (lastAlong - firstAlong) / (last - first) : line.charSize;
        if (line.pitch <= 0) line.pitch = line.charSize;
        line.start = firstAlong - first * line.pitch;
        if (!line.vertical && line.script == kScriptWestern) fitToBoxes(line, records, rects);
        return;
    }
    // No rectangle: the line follows the one before it in the same area, or
    // starts at its cell's or area's corner (the right one for vertical text).
    const document::FltAreaRecord* area = areaOf(line.area);
    double size = area != nullptr && area->averageSize > 0 ? area->averageSize
                  : previous != nullptr                    ? previous->charSize
                                                           : kFallbackCharSize;
    line.charSize = size;
    line.pitch = size;
    if (previous != nullptr && previous->area == line.area && previous->row == line.row &&
        previous->column == line.column && previous->vertical == line.vertical) {
        line.start = previous->start;
        line.across = previous->across + (line.vertical ? -kLineAdvance : kLineAdvance) * size;
        return;
    }
    QRectF box;
    if (line.column != kNoTableColumn) {
        for (const document::TableCellRecord& cell : m_cells) {
            const QRectF rect(cell.left, cell.top, cell.width, cell.height);
            if (cell.row != line.row || cell.column != line.column) continue;
            if (area != nullptr && !QRectF(area->left, area->top, area->right - area->left + 1,
                                           area->bottom - area->top + 1).contains(rect.center()))
                continue;
            box = rect;
            break;
        }
    }
    if (box.isNull() && area != nullptr)
        box = QRectF(area->left, area->top, area->right - area->left + 1, area->bottom - area->top + 1);
    if (box.isNull() && previous != nullptr) {
        line.start = previous->start;
        line.across = previous->across + (line.vertical ? -kLineAdvance : kLineAdvance) * previous->charSize;
        return;
    }
    line.start = line.vertical ? box.top() : box.left();
    line.across = line.vertical ? box.right() - size : box.top();
}

void LayoutDisplay::fitToBoxes(LayoutLineCell& line, std::span<const TextChar> records, std::span<const TextRect> rects) {
    const std::size_t n = line.positions.size();
    line.offsets.assign(n + 1, 0);
    // The positions with a box, then the runs between them spread evenly
    // over the room their neighbours leave (a line's ends at the pitch).
    std::vector<bool> boxed(n, false);
    std::vector<double> ends(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        if (const TextRect* rect = rectOf(records[static_cast<std::size_t>(line.positions[k])], rects)) {
            boxed[k] = true;
            line.offsets[k] = rect->left;
            ends[k] = rect->right + 1;
        }
    }
    std::size_t k = 0;
    while (k < n) {
        if (boxed[k]) {
            ++k;
            continue;
        }
        std::size_t next = k;
        while (next < n && !boxed[next]) ++next;
        const auto missing = static_cast<double>(next - k);
        const bool before = k > 0, after = next < n;
        const double from = before ? ends[k - 1] : line.offsets[next] - missing * line.pitch;
        const double to = after ? line.offsets[next] : from + missing * line.pitch;
        for (std::size_t j = k; j < next; ++j) line.offsets[j] = from + static_cast<double>(j - k) * (to - from) / missing;
        k = next;
    }
    line.offsets[n] = boxed[n - 1] ? ends[n - 1] : line.offsets[n - 1] + line.pitch;
    // Overlapping boxes (kerned or touching letters) never run backwards.
    for (std::size_t j = 1; j <= n; ++j) line.offsets[j] = std::max(line.offsets[j], line.offsets[j - 1]);
    line.start = line.offsets[0];
}

double LayoutLineCell::alongAt(std::size_t k) const {
    if (offsets.empty()) return start + static_cast<double>(k) * pitch;
    return offsets[std::min(k, offsets.size() - 1)];
}

int LayoutLineCell::nearestBoundary(double along) const {
    const auto n = static_cast<int>(positions.size());
    if (offsets.empty()) return std::clamp(static_cast<int>(std::floor((along - start) / pitch + 0.5)), 0, n);
    // A point inside a character's box is on that character: its boundary
    // is the box's left unless the point lies in the box's right half.
    const auto after = std::upper_bound(offsets.begin(), offsets.end(), along);
    if (after == offsets.begin()) return 0;
    if (after == offsets.end()) return n;
    const auto k = static_cast<int>(after - offsets.begin()) - 1;
    return along - offsets[static_cast<std::size_t>(k)] < (*after - offsets[static_cast<std::size_t>(k)]) / 2 ? k : k + 1;
}

int LayoutDisplay::lineOf(int index) const {
    if (m_lines.empty()) return -1;
    const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), index,
                                     [](const LayoutLineCell& line, int i) { return line.mark < i; });
    return it == m_lines.end() ? static_cast<int>(m_lines.size()) - 1 : static_cast<int>(it - m_lines.begin());
}

LayoutPosition LayoutDisplay::positionOf(int index) const {
    LayoutPosition p;
    p.line = lineOf(index);
    if (p.line < 0) return p;
    const LayoutLineCell& line = m_lines[static_cast<std::size_t>(p.line)];
    const auto it = std::lower_bound(line.positions.begin(), line.positions.end(), index);
    p.along = line.alongAt(static_cast<std::size_t>(it - line.positions.begin()));
    p.size = line.charSize;
    p.vertical = line.vertical;
    p.point = line.vertical ? QPointF(line.across, p.along) : QPointF(p.along, line.across);
    return p;
}

int LayoutDisplay::hitTest(QPointF page) const {
    // The nearest line: distance from the point to the band its positions
    // cover (0 inside it).
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LayoutLineCell& line = m_lines[i];
        if (line.positions.empty()) continue;
        const double along = line.vertical ? page.y() : page.x();
        const double across = line.vertical ? page.x() : page.y();
        const double from = line.start - line.pitch / 2;
        const double to = line.alongAt(line.positions.size());
        const double dAlong = along < from ? from - along : along > to ? along - to : 0;
        const double dAcross = across < line.across                    ? line.across - across
                               : across > line.across + line.charSize ? across - line.across - line.charSize
                                                                       : 0;
        const double distance = std::hypot(dAlong, dAcross);
        if (distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
    }
    if (best < 0) return -1;
    const LayoutLineCell& line = m_lines[static_cast<std::size_t>(best)];
    const double along = line.vertical ? page.y() : page.x();
    const auto n = static_cast<int>(line.positions.size());
    const int k = line.nearestBoundary(along);
    if (k < n) return line.positions[static_cast<std::size_t>(k)];
    // Past the last character: before the line feed that ends the line, or
    // at the start of what follows the line's mark.
    const int lastIndex = line.positions.back();
    if (isControl(m_records[static_cast<std::size_t>(lastIndex)], kTextLineFeed)) return lastIndex;
    int next = line.mark;
    while (next < static_cast<int>(m_records.size()) - 1 && isMarkRecord(m_records[static_cast<std::size_t>(next)]))
        ++next;
    return next;
}

int LayoutDisplay::moveByKey(LayoutKey key, int caret) const {
    const int count = static_cast<int>(m_records.size());
    const int current = lineOf(caret);
    if (current < 0 || caret < 0 || caret >= count) return -1;
    const LayoutLineCell& line = m_lines[static_cast<std::size_t>(current)];
    const auto skip = [&](int index, int step) {
        while (index > 0 && index < count - 1 && isMarkRecord(m_records[static_cast<std::size_t>(index)])) index += step;
        return index;
    };
    const bool forwardAlong = line.vertical ? key == LayoutKey::kDown : key == LayoutKey::kRight;
    const bool backAlong = line.vertical ? key == LayoutKey::kUp : key == LayoutKey::kLeft;
    if (forwardAlong) return caret >= count - 1 ? -1 : skip(caret + 1, 1);
    if (backAlong) {
        if (caret == 0) return -1;
        const int to = skip(caret - 1, -1);
        return isMarkRecord(m_records[static_cast<std::size_t>(to)]) ? -1 : to;
    }
    if (key == LayoutKey::kHome) return line.positions.empty() ? -1 : line.positions.front();
    if (key == LayoutKey::kEnd) return line.positions.empty() ? -1 : line.positions.back();
    // Across the lines: the next line in reading order lies below a
    // horizontal line and left of a vertical one.
    const bool next = line.vertical ? key == LayoutKey::kLeft : key == LayoutKey::kDown;
    const auto column = std::lower_bound(line.positions.begin(), line.positions.end(), caret) - line.positions.begin();
    const auto at = [column](const LayoutLineCell& target) {
        return target.positions[std::min<std::size_t>(static_cast<std::size_t>(column), target.positions.size() - 1)];
    };
    const auto sameCell = [](const LayoutLineCell& a, const LayoutLineCell& b) {
        return a.area == b.area && a.row == b.row && a.column == b.column;
    };
    const int step = next ? 1 : -1;
    const auto inRange = [this](int i) { return i >= 0 && i < static_cast<int>(m_lines.size()); };
    // In a horizontal table, Up and Down leave a cell for the cell above or
    // below it (its last or first line), not for the next cell in the row;
    // the first and last rows go no further.
    if (line.column != kNoTableColumn && !line.vertical) {
        const int neighbour = current + step;
        if (inRange(neighbour) && sameCell(m_lines[static_cast<std::size_t>(neighbour)], line) &&
            !m_lines[static_cast<std::size_t>(neighbour)].positions.empty())
            return at(m_lines[static_cast<std::size_t>(neighbour)]);
        const int row = line.row + step;
        for (int i = next ? 0 : static_cast<int>(m_lines.size()) - 1; inRange(i); i += step) {
            const LayoutLineCell& target = m_lines[static_cast<std::size_t>(i)];
            if (target.area == line.area && target.row == row && target.column == line.column && !target.positions.empty())
                return at(target);
        }
        return -1;
    }
    for (int i = current + step; inRange(i); i += step) {
        const LayoutLineCell& target = m_lines[static_cast<std::size_t>(i)];
        if (!target.positions.empty()) return at(target);
    }
    return -1;
}

bool LayoutDisplay::verticalAreaAt(QPointF page) const {
    return std::any_of(m_areas.begin(), m_areas.end(), [page](const document::FltAreaRecord& area) {
        return area.classLetter == 'd' && area.direction != 0 && page.x() >= area.left && page.x() < area.right &&
               page.y() >= area.top && page.y() < area.bottom;
    });
}

const document::TableCellRecord* LayoutDisplay::cellAt(QPointF page) const {
    for (const document::TableCellRecord& cell : m_cells)
        if (cell.width > 0 && cell.height > 0 && QRectF(cell.left, cell.top, cell.width, cell.height).contains(page))
            return &cell;
    return nullptr;
}

namespace {

// The border word with one side's style replaced.
std::int32_t withSide(std::int32_t border, int side, int style) {
    const int shift = side == document::kSideTop      ? 0
                      : side == document::kSideRight  ? 8
                      : side == document::kSideBottom ? 16
                                                      : 24;
    auto word = static_cast<std::uint32_t>(border);
    word = (word & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(style & 0xFF) << shift);
    return static_cast<std::int32_t>(word);
}

}  // namespace

bool ApplyCellAttributes(document::CTableFld& table, int tableNumber, int row, int column, const CellAttributes& values) {
    document::TableCellRecord cell{};
    if (table.GetCell(tableNumber, row, column, cell) != document::kFltOk) return false;
    // The rows and columns the cell covers: its own, or its merged range's.
    int firstRow = row, lastRow = row, firstColumn = column, lastColumn = column;
    if (cell.textLink > 0) {
        table.BuildMergedRanges(tableNumber);
        document::MergedRangeRecord range{};
        if (table.FindMergedRange(cell.textLink, range) == document::kFltOk)
            firstRow = range.firstRow, lastRow = range.lastRow, firstColumn = range.firstColumn, lastColumn = range.lastColumn;
    }
    const auto setSide = [&](int r, int c, int side, int fromSide) {
        document::TableCellRecord neighbour{};
        if (table.GetCell(tableNumber, r, c, neighbour) != document::kFltOk) return;
        neighbour.border = withSide(neighbour.border, side, document::GetBorderSideStyle(values.border, fromSide));
        table.SetCell(tableNumber, r, c, neighbour);
    };
    for (int c = firstColumn; c <= lastColumn; ++c) {
        setSide(firstRow - 1, c, document::kSideBottom, document::kSideTop);
        setSide(lastRow + 1, c, document::kSideTop, document::kSideBottom);
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        setSide(r, lastColumn + 1, document::kSideLeft, document::kSideRight);
        setSide(r, firstColumn - 1, document::kSideRight, document::kSideLeft);
    }
    cell.border = values.border;
    cell.hAlign = static_cast<std::int16_t>(values.horizontalAlign);
    cell.vAlign = static_cast<std::int16_t>(values.verticalAlign);
    table.SetCell(tableNumber, row, column, cell);
    return true;
}

// ---- Drawing ----

void LayoutDisplay::paintTables(QPainter& painter, double zoom) const {
    const auto sidePen = [zoom](int style) {
        QPen pen(Qt::black, 1);
        switch (style) {
        case document::kBorderSolid:
        case document::kBorderDouble: break;
        case document::kBorderDotted: pen.setStyle(Qt::DotLine); break;
        case document::kBorderThick: pen.setWidthF(std::max(2.0, 2 * zoom)); break;
        default: pen.setColor(kFaintBorder); break;
        }
        return pen;
    };
    const int d = doubleBorderOffset(zoom);
    const auto side = [&](int style, QPointF a, QPointF b) {
        painter.setPen(sidePen(style));
        if (style != document::kBorderDouble) {
            painter.drawLine(a, b);
            return;
        }
        const bool horizontal = std::abs(a.y() - b.y()) < std::abs(a.x() - b.x());
        const QPointF offset = horizontal ? QPointF(0, d) : QPointF(d, 0);
        painter.drawLine(a - offset, b - offset);
        painter.drawLine(a + offset, b + offset);
    };
    for (const document::TableCellRecord& cell : m_cells) {
        if (cell.width <= 0 || cell.height <= 0) continue;
        const double l = cell.left * zoom, t = cell.top * zoom;
        const double r = (cell.left + cell.width) * zoom, b = (cell.top + cell.height) * zoom;
        // Each cell draws its right and bottom sides, the first row and
        // column their outer sides too, so every edge is drawn once.
        side(document::GetBorderSideStyle(cell.border, document::kSideRight), {r, t}, {r, b});
        side(document::GetBorderSideStyle(cell.border, document::kSideBottom), {l, b}, {r, b});
        if (cell.column <= 1) side(document::GetBorderSideStyle(cell.border, document::kSideLeft), {l, t}, {l, b});
        if (cell.row <= 1) side(document::GetBorderSideStyle(cell.border, document::kSideTop), {l, t}, {r, t});
    }
}

namespace {

// Character sets of the engines' code pages.
constexpr int kCharsetWestern = 0, kCharsetJapanese = 128, kCharsetKorean = 129, kCharsetSimplified = 134,
              kCharsetTraditional = 136;

int lineCharset(ScriptClass script) {
    switch (script) {
    case kScriptWestern: return kCharsetWestern;
    case kScriptSimplifiedChinese: return kCharsetSimplified;
    case kScriptTraditionalChinese: return kCharsetTraditional;
    case kScriptKorean: return kCharsetKorean;
    default: return kCharsetJapanese;
    }
}

bool throughPdfDriver(LayoutOutput output) {
    return output == LayoutOutput::kPdfWithPictures || output == LayoutOutput::kPdfWithoutPictures;
}

// A letter another engine read into a Japanese line: a Western single
// byte, drawn in the Western font.
bool isOtherEngineLetter(const TextChar& r) {
    return r.leadByte == 0 && r.codeByte >= kFirstOtherEngineLetter && r.codeByte != kAcuteAccent && r.rectIndex < 0;
}

// Spaces of the line's script: the single-byte space, the Japanese
// full-width space, and the full-width spaces of the Chinese and Korean
// code pages.
bool isSpaceRecord(const TextChar& r, ScriptClass script) {
    if (r.leadByte == 0) return r.codeByte == ' ';
    const int code = r.leadByte << 8 | r.codeByte;
    switch (script) {
    case kScriptJapanese: return code == 0x8140;
    case kScriptTraditionalChinese: return code == 0xA140;
    case kScriptSimplifiedChinese:
    case kScriptKorean: return code == 0xA1A1;
    default: return false;
    }
}

}  // namespace

void LayoutDisplay::paintLine(QPainter& painter, const LayoutLineCell& line, double zoom,
                              const LayoutPaintStyle& style) const {
    const bool western = line.script == kScriptWestern;
    const double size = line.charSize * zoom;
    // Japanese lines in their recognised typeface when it is reproduced.
    const auto typefaceFont = [&](int typeface) -> const QFont* {
        const bool known = typeface > 0 && typeface < static_cast<int>(style.typefaceFonts.size());
        return known && style.typefaceFonts[static_cast<std::size_t>(typeface)] ? &*style.typefaceFonts[static_cast<std::size_t>(typeface)]
                                                                               : nullptr;
    };
    const bool japanese = line.script == kScriptJapanese;
    const int lineTypeface = style.typefaceMode == kTypefaceByArea   ? line.blockTypeface
                             : style.typefaceMode == kTypefaceByLine ? line.lineTypeface
                                                                     : 0;
    const QFont* lineFace = japanese ? typefaceFont(lineTypeface) : nullptr;
    const QFont lineBase = lineFont(western ? style.westernFont : lineFace != nullptr ? *lineFace : style.japaneseFont,
                                    size * (western ? kWesternFontScale : kAsianFontScale));
    painter.setFont(lineBase);
    const QColor textColour = QColorOfColorRef(style.colors.text);
    QColor runColour = textColour;
    const QColor markColour = ClassColour(style.colors, kLineFeedColorIndex);
    // Glyphs are placed by their advance and the font's ascent: centred in
    // their cell, Western letters on the cell's bottom line.
    QFontMetricsF metrics(painter.font());
    const auto drawCentred = [&](QPointF centre, const QString& glyph) {
        const double baselineOffset = (metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(centre.x() - metrics.horizontalAdvance(glyph) / 2, centre.y() + baselineOffset), glyph);
    };
    // The code page the line's engine wrote its double-byte codes in.
    const int charset = lineCharset(line.script);
    const bool onSheet = style.output != LayoutOutput::kScreen;
    // A PDF made through the printer driver carries no marks of spaces and
    // line feeds. Its writer puts no glyph for a line feed into the page's
    // text (readers take the breaks from the lines' places), so nothing is
    // drawn for either.
    const bool pdf = throughPdfDriver(style.output);
    for (std::size_t k = 0; k < line.positions.size(); ++k) {
        const TextChar& r = m_records[static_cast<std::size_t>(line.positions[k])];
        const double along = line.alongAt(k) * zoom;
        const double across = line.across * zoom;
        const QRectF cell = line.vertical ? QRectF(across, along, size, size) : QRectF(along, across, size, size);
        if (isControl(r, kTextTab)) continue;
        if (pdf && (isSpaceRecord(r, line.script) || isControl(r, kTextLineFeed))) continue;
        if (isSpaceRecord(r, line.script)) {
            // The space mark: an outline half as wide as high, in the lower
            // three fifths of the character's height.
            const double height = painter.font().pixelSize();
            const double markSize = height * kSpaceMarkHeight;
            painter.setPen(markColour);
            painter.drawRect(QRectF(cell.left(), cell.top() + height - markSize, markSize / 2, markSize));
            continue;
        }
        if (isControl(r, kTextLineFeed)) {
            // The line-feed mark: a small return arrow at the end of the line.
            painter.setPen(markColour);
            const QRectF m = cell.adjusted(size / 4, size / 4, -size / 4, -size / 4);
            if (line.vertical) {
                painter.drawLine(QPointF(m.center().x(), m.top()), QPointF(m.center().x(), m.bottom()));
                painter.drawLine(QPointF(m.center().x(), m.bottom()), QPointF(m.left(), m.center().y()));
            } else {
                painter.drawLine(QPointF(m.right(), m.top()), QPointF(m.right(), m.bottom()));
                painter.drawLine(QPointF(m.right(), m.bottom()), QPointF(m.left(), m.bottom()));
            }
            continue;
        }
        std::u16string wide;
        const TextChar one[1] = {r};
        document::ConvertTextRecordsToWide(one, 0, 0, wide, charset, true, false);
        if (wide.empty()) continue;
        runColour = RecordTextColour(r, style.colors, runColour);
        painter.setPen(runColour);
        if (japanese && style.typefaceMode == kTypefaceByCharacter) {
            const QFont* face = typefaceFont(r.typeface);
            painter.setFont(face != nullptr ? lineFont(*face, size * kAsianFontScale) : lineBase);
            metrics = QFontMetricsF(painter.font());
        }
        if (!line.vertical) {
            const QString glyph = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
            // A Western letter's ink starts at its box: the glyph's left
            // bearing is taken off. Western lines stand on their box's
            // bottom, on a sheet a little higher.
            if (western) {
                const double raise = onSheet ? kPrintedWesternRaise * zoom : 0;
                painter.drawText(
                    QPointF(cell.left() - metrics.leftBearing(glyph.front()), cell.bottom() - metrics.descent() - raise), glyph);
                continue;
            }
            // Another engine's letter in a Japanese line: in the Western
            // font at the line's full size, hanging from the box's top.
            if (japanese && isOtherEngineLetter(r)) {
                const QFont shown = painter.font();
                painter.setFont(lineFont(style.westernFont, size * kWesternFontScale));
                const QFontMetricsF letter(painter.font());
                painter.drawText(QPointF(cell.left() - letter.leftBearing(glyph.front()), cell.top() + letter.ascent()), glyph);
                painter.setFont(shown);
                continue;
            }
            // Fixed-pitch characters in a cell of the font's height: on the
            // screen it stands on the box's bottom, on a sheet it hangs from
            // the box's top.
            const double fontHeight = painter.font().pixelSize();
            drawCentred(QRectF(cell.left(), onSheet ? cell.top() : cell.bottom() - fontHeight, size, fontHeight).center(), glyph);
            continue;
        }
        // Vertical lines: every character upright in its cell; punctuation
        // and brackets in their vertical forms, dashes and waves turned.
        const char16_t c = wide.size() == 1 ? VerticalForm(wide[0]) : 0;
        const QString glyph = c != 0 ? QString(QChar(c)) : QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
        if (c != 0 && TurnsInVerticalLine(c)) {
            painter.save();
            painter.translate(cell.center());
            painter.rotate(90);
            drawCentred(QPointF(0, 0), glyph);
            painter.restore();
        } else {
            drawCentred(cell.center(), glyph);
        }
    }
}

namespace {

// The paper's colour around a box: the median grey of the pixels on the
// ring just outside it (characters touching the box are the minority).
QRgb surroundingColour(const QImage& image, const QRect& box) {
    std::vector<QRgb> ring;
    const QRect r = box.adjusted(-1, -1, 1, 1).intersected(image.rect());
    if (r.isEmpty()) return qRgb(255, 255, 255);
    for (int x = r.left(); x <= r.right(); ++x) ring.push_back(image.pixel(x, r.top())), ring.push_back(image.pixel(x, r.bottom()));
    for (int y = r.top() + 1; y < r.bottom(); ++y) ring.push_back(image.pixel(r.left(), y)), ring.push_back(image.pixel(r.right(), y));
    const auto middle = ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2);
    std::nth_element(ring.begin(), middle, ring.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    return *middle;
}

}  // namespace

void LayoutDisplay::paintSeparators(QPainter& painter, double zoom) const {
    painter.save();
    for (const document::SeparatorRecord& separator : m_separators) {
        if (separator.kind < kSeparatorFaint || separator.kind > kLastDrawnSeparatorKind) continue;
        const QColor colour = QColorOfColorRef(static_cast<std::uint32_t>(separator.letterColor) & 0xFFFFFF);
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        switch (separator.kind) {
        case kSeparatorFaint: pen.setColor(kFaintBorder); break;
        case kSeparatorDotted: pen.setStyle(Qt::DotLine); break;
        case kSeparatorThick: pen.setWidth(2); break;
        case kSeparatorSolid:
        case kSeparatorDouble: break;
        default: pen.setColor(kAreaFrame); break;  // the pen of the area frames
        }
        painter.setPen(pen);
        const QPointF from(separator.left * zoom, separator.top * zoom), to(separator.right * zoom, separator.bottom * zoom);
        if (separator.kind != kSeparatorDouble) {
            painter.drawLine(from, to);
            continue;
        }
        // Two lines a pixel either side: beside a line taller than wide,
        // above and below any other.
        const bool upright = std::abs(separator.bottom - separator.top) > std::abs(separator.right - separator.left);
        const QPointF side = upright ? QPointF(1, 0) : QPointF(0, 1);
        painter.drawLine(from - side, to - side);
        painter.drawLine(from + side, to + side);
    }
    painter.restore();
}

QImage LayoutDisplay::paintedOutPage(LayoutOutput output) const {
    if (m_image.isNull()) return {};
    QImage page = m_image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&page);
    const auto paintOut = [&](const QRect& box) { painter.fillRect(box, QColor(surroundingColour(m_image, box))); };
    for (const TextRect& r : m_characterBoxes) paintOut(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
    const bool screen = output == LayoutOutput::kScreen;
    const int growth = screen ? kScreenSeparatorGrowth : kPrintSeparatorGrowth;
    const int lastX = page.width() - 1, lastY = page.height() - 1;
    for (const document::SeparatorRecord& separator : m_separators) {
        int left = std::min(separator.left, separator.right) - growth;
        int right = std::max(separator.left, separator.right) + growth;
        int top = std::min(separator.top, separator.bottom) - growth;
        int bottom = std::max(separator.top, separator.bottom) + growth;
        if (screen) {
            if (left < kScreenBorderReach) left = kScreenBorderKeep;
            if (top < kScreenBorderReach) top = kScreenBorderKeep;
            if (right > lastX - kScreenBorderReach) right = lastX - kScreenBorderKeep;
            if (bottom > lastY - kScreenBorderReach) bottom = lastY - kScreenBorderKeep;
        } else {
            left = std::max(left, 0), top = std::max(top, 0);
            right = std::min(right, lastX), bottom = std::min(bottom, lastY);
        }
        if (left <= right && top <= bottom) paintOut(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    return page;
}

const QImage& LayoutDisplay::backdrop(double zoom) const {
    if (!m_backdrop.isNull() && m_backdropZoom == zoom) return m_backdrop;
    const QImage page = paintedOutPage(LayoutOutput::kScreen);
    // Reduced once per zoom, then copied unscaled on every paint.
    const QSize size(std::max(1, static_cast<int>(std::lround(page.width() * zoom))),
                     std::max(1, static_cast<int>(std::lround(page.height() * zoom))));
    m_backdrop = zoom == 1.0 ? page : page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_backdropZoom = zoom;
    return m_backdrop;
}

void LayoutDisplay::paint(QPainter& painter, double zoom, const LayoutPaintStyle& style) const {
    painter.save();
    const bool onScreen = style.output == LayoutOutput::kScreen;
    const bool pdf = throughPdfDriver(style.output);
    const QRectF page(0, 0, m_pageSize.width() * zoom, m_pageSize.height() * zoom);
    painter.fillRect(page, style.background);
    if (style.pageImageBehind && !m_image.isNull()) {
        // The screen copies its image reduced once per zoom; a sheet
        // stretches the full-size one, made for this sheet alone.
        if (onScreen) painter.drawImage(QPointF(0, 0), backdrop(zoom));
        else painter.drawImage(page, paintedOutPage(style.output));
    }
    if (!pdf) {
        painter.setPen(kPageFrame);
        painter.drawRect(page);
    }
    const bool figures = !style.pageImageBehind && style.output != LayoutOutput::kPdfWithoutPictures;
    for (const document::FltAreaRecord& area : m_areas) {
        const QRectF rect(area.left * zoom, area.top * zoom, (area.right - area.left + 1) * zoom,
                          (area.bottom - area.top + 1) * zoom);
        if (area.classLetter == document::kAreaClassFigure && !m_image.isNull() && figures) {
            painter.drawImage(rect, m_image,
                              QRectF(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1));
        } else if (area.classLetter == document::kAreaClassText && onScreen) {
            painter.setPen(kAreaFrame);
            painter.drawRect(rect);
        }
    }
    if (!pdf || style.pdfTableBorders) paintTables(painter, zoom);
    paintSeparators(painter, zoom);
    // A sheet shows the whole page.
    const QRectF clip = onScreen ? painter.clipBoundingRect() : page;
    for (const LayoutLineCell& line : m_lines) {
        if (line.positions.empty()) continue;
        const double length = line.alongAt(line.positions.size()) - line.start + line.pitch;
        const QRectF band = line.vertical ? QRectF(line.across, line.start, line.charSize, length)
                                          : QRectF(line.start, line.across, length, line.charSize);
        const QRectF screen(band.topLeft() * zoom, band.size() * zoom);
        if (!clip.isEmpty() && !clip.intersects(screen)) continue;
        paintLine(painter, line, zoom, style);
    }
    if (!onScreen) {
        painter.restore();
        return;
    }
    // The selection, inverted position by position.
    const int a = std::min(style.selectionStart, style.selectionEnd);
    const int b = std::max(style.selectionStart, style.selectionEnd);
    if (a != b) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const LayoutLineCell& line : m_lines) {
            for (std::size_t k = 0; k < line.positions.size(); ++k) {
                const int index = line.positions[k];
                if (index < a || index >= b) continue;
                const double along = line.alongAt(k) * zoom;
                const double across = line.across * zoom;
                const double step = (line.alongAt(k + 1) - line.alongAt(k)) * zoom, size = line.charSize * zoom;
                painter.fillRect(line.vertical ? QRectF(across, along, size, step) : QRectF(along, across, step, size),
                                 kSelectionXor);
            }
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!m_cellHighlight.isEmpty()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRectF(m_cellHighlight.topLeft() * zoom, m_cellHighlight.size() * zoom), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (style.showCaret) {
        const LayoutPosition p = positionOf(style.caret);
        if (p.line >= 0) {
            const QPointF at = p.point * zoom;
            const double size = p.size * zoom;
            painter.fillRect(p.vertical ? QRectF(at.x(), at.y() - 1, size, kCaretThickness)
                                        : QRectF(at.x() - 1, at.y(), kCaretThickness, size),
                             QColorOfColorRef(style.colors.text));
        }
    }
    painter.restore();
}

}  // namespace varnel::text
