// Table files of version 3 work files: 44-byte cells and no areas. They are
// brought to the current form with area records rebuilt from the page text.
#include <algorithm>
#include <cstdlib>

#include "document/table_file.h"

namespace varnel::document {

namespace {

constexpr std::int16_t kVerticalAreaDirection = 128;
constexpr std::uint8_t kVerticalMark = 128;
constexpr int kDefaultCharSize = 20;
constexpr std::uint8_t kCarriageReturn = 13;
// The column byte's high bit marks the end of an area outside a table.
constexpr std::uint8_t kOutsideTable = 0x80;

struct CellPosition {
    int row, column;
};

// In an end-of-area mark the rectangle index holds the cell instead, with the row in the low byte:
// 0x0203 is row 3, column 2. The unsigned cast keeps the column from turning negative when the
// high bit is set.
CellPosition cellOf(const TextChar& mark) {
    const auto bytes = static_cast<std::uint16_t>(mark.rectIndex);
    return {bytes & 0xFF, bytes >> 8};
}

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

// What has been gathered since the last area was closed. Line boundaries only widen the box; the
// sums and the count come from characters alone, so that the average size is a character size.
struct RunningArea {
    bool empty = true;
    FltAreaRecord box{};
    long long widthSum = 0, heightSum = 0;
    int count = 0;
    bool lastNegative = false;

    void widen(const TextRect& r) {
        if (empty) {
            box.left = r.left, box.top = r.top, box.right = r.right, box.bottom = r.bottom;
            empty = false;
            return;
        }
        box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
    }
};

}  // namespace

bool IsTableCellMark(const TextChar& mark) {
    return (cellOf(mark).column & kOutsideTable) == 0 && cellOf(mark).row > 0;
}

// Closes an area at each end mark and adds the zones afterwards under the same running numbers. It
// also writes to the text, giving line boundaries the number of their area. Characters after the
// last end mark yield no record.
int BuildFltAreasFromText(std::vector<FltAreaRecord>& out, std::span<TextChar> text, std::span<const TextRect> rects,
                          std::span<const ZoneRectRecord> zones) {
    out.clear();
    std::int16_t sequence = 0;
    RunningArea area;
    // The sign of an index is a flag and is dropped here. Index 0 means no rectangle, so the first
    // entry of rects is never used.
    auto rectAt = [&rects](int index) -> const TextRect* {
        const auto i = static_cast<std::size_t>(std::abs(index));
        return i > 0 && i < rects.size() ? &rects[i] : nullptr;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        TextChar& r = text[i];
        if (isControl(r, kTextLineBoundary)) {
            // A line boundary refers to two rectangles, the second index being split over the user
            // and mark bytes.
            const int second = static_cast<std::int16_t>(r.userByte | r.markByte << 8);
            for (int index : {static_cast<int>(r.rectIndex), second})
                if (const TextRect* rect = rectAt(index)) area.widen(*rect);
            // The running area gets its number when it is closed, so the number it will have is
            // the next one.
            r.areaNo = static_cast<std::int16_t>(sequence + 1);
            continue;
        }
        if (isControl(r, kTextTab) || isControl(r, kTextLineFeed) || isControl(r, kCarriageReturn) ||
            isControl(r, kTextEnd))
            continue;
        if (!isControl(r, kTextAreaEnd)) {
            const TextRect* rect = r.rectIndex != 0 ? rectAt(r.rectIndex) : nullptr;
            if (!rect) continue;
            area.widen(*rect);
            ++area.count;
            area.widthSum += static_cast<long long>(rect->right) - rect->left + 1;
            area.heightSum += static_cast<long long>(rect->bottom) - rect->top + 1;
            area.lastNegative = r.rectIndex < 0;
            continue;
        }
        // An end of area: a table cell followed by a later cell of the same table continues the area.
        if (IsTableCellMark(r)) {
            // Cells of a table are joined into one area as long as the next end mark has the same
            // area number and comes later in reading order. After row 1, column 2 the cell at row
            // 2, column 1 continues the area; a step back to row 1, column 1 closes it.
            const auto next = std::find_if(text.begin() + static_cast<long>(i) + 1, text.end(),
                                           [](const TextChar& t) { return isControl(t, kTextAreaEnd); });
            if (next != text.end() && IsTableCellMark(*next) && next->areaNo == r.areaNo) {
                const CellPosition a = cellOf(r), b = cellOf(*next);
                if (b.row > a.row || (b.row == a.row && b.column > a.column)) continue;
            }
        }
        const bool vertical = r.markByte == kVerticalMark;
        FltAreaRecord record = area.box;
        record.sequence = ++sequence;
        record.classLetter = IsTableCellMark(r) ? 'f' : 'd';
        record.direction = vertical ? kVerticalAreaDirection : 0;
        // Characters of widths 18, 20 and 25 average to 63 / 3 = 21. Vertical text takes heights,
        // since its lines run downwards. An area without characters gets the default instead of a
        // division by zero.
        record.averageSize = static_cast<std::int16_t>(
            area.count > 0 ? (vertical ? area.heightSum : area.widthSum) / area.count : kDefaultCharSize);
        record.language = area.lastNegative ? 1 : 0;
        out.push_back(record);
        area = RunningArea{};
    }
    for (const ZoneRectRecord& zone : zones) {
        if (zone.right < 0) continue;
        FltAreaRecord record{};
        record.sequence = ++sequence;
        record.classLetter = 'e';
        record.left = zone.left, record.top = zone.top, record.right = zone.right, record.bottom = zone.bottom;
        out.push_back(record);
    }
    return static_cast<int>(out.size());
}

// Old cells have a table origin and display sizes but no position of their own, so positions are
// summed up from cell to cell. This needs the cells of a table to stand together, row by row and
// from left to right.
std::vector<TableCellRecord> ExpandOldCellRecords(std::span<const TableCellRecord> oldCells) {
    std::vector<TableCellRecord> cells(oldCells.begin(), oldCells.end());
    if (cells.empty()) return cells;
    int left = cells[0].tableLeft, top = cells[0].tableTop;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TableCellRecord& c = cells[i];
        if (i > 0) {
            const TableCellRecord& before = cells[i - 1];
            const bool sameTable = c.table == before.table;
            // A higher column adds the width of the cell before; otherwise the row starts again at
            // the table's left edge. With tableLeft 100 and widths 40 and 30, three cells start at
            // 100, 140 and 170.
            left = sameTable && c.column > before.column ? left + before.displayWidth : c.tableLeft;
            if (!sameTable) top = c.tableTop;
            else if (c.row > before.row) top += before.displayHeight;
        }
        c.left = static_cast<std::int16_t>(left);
        c.top = static_cast<std::int16_t>(top);
        c.width = c.displayWidth;
        c.height = c.displayHeight;
        c.colour = kWhiteCellColour;
        c.vertical = 0;
    }
    return cells;
}

// Replaces the file in place, after everything needed has been read from it. No version mark is
// checked here, so the caller has to know that the file is in the old form.
int UpgradeV3TableFile(const std::string& path, std::span<TextChar> text, std::span<const TextRect> rects,
                       std::span<const ZoneRectRecord> zones) {
    if (path.empty()) return kFltNoPath;
    Bytes bytes;
    if (readWholeFile(path, bytes) != FileResult::kOk) return kFltOpenFailed;
    ByteReader reader(bytes);
    const int count = reader.i16();
    // The count is held against the bytes left before any memory is taken for it, so a damaged
    // count fails cleanly instead of reading past the end.
    if (reader.failed() || count < 0 || reader.remaining() / kOldCellRecordBytes < static_cast<std::size_t>(count))
        return kFltReadFailed;
    std::vector<TableCellRecord> old(static_cast<std::size_t>(count));
    for (TableCellRecord& c : old) {
        // The old record is the current one up to its multi-line flag.
        Bytes record(kCellRecordBytes, 0);
        // The rest of the record stays zero, so the newer fields read as 0 until
        // ExpandOldCellRecords fills them in.
        reader.bytes(record.data(), kOldCellRecordBytes);
        ByteReader fields(record);
        readCellRecord(fields, c);
    }
    TableFileContent file;
    file.cells = ExpandOldCellRecords(old);
    BuildFltAreasFromText(file.areas, text, rects, zones);
    // The separator count is written too, so that the file reads as a whole.
    switch (saveWholeFile(path, encodeTableFile(file))) {
    case FileResult::kOk: return kFltOk;
    case FileResult::kCannotOpen: return kFltOpenFailed;
    default: return kFltWriteFailed;
    }
}

}  // namespace varnel::document
