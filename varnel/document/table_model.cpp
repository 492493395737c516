/*
 * Holds a page's table cells as one flat vector and answers questions about them by linear search
 * on table, row and column. Cells arrive from a table file, a ready vector or a layout run, and go
 * back by replacing the cell part of an existing file. A second vector of merged ranges is derived
 * from the cells' text links or from the spreadsheet writer's records. It does not follow later
 * changes to the cells, so it has to be rebuilt after them. Merging works on display sizes,
 * borders and the corner cell's position, while normalising rewrites the whole geometry and
 * therefore belongs before it.
 */
#include "document/table_model.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace varnel::document {

namespace {

// The spreadsheet writer's cell record: row at 2, column at 6, text link at 56.
constexpr std::size_t kSheetCellBytes = 80;
constexpr std::size_t kSheetRowOffset = 2;
constexpr std::size_t kSheetColumnOffset = 6;
constexpr std::size_t kSheetTextLinkOffset = 56;

// Puts the low byte first, whatever the alignment of the offset. The cast restores the sign, so
// the bytes FF FF give -1. The caller must make sure that offset + 1 lies inside the span.
std::int16_t readI16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Bounding box of cells, with right and bottom taken as start plus size: left 10 and width 30 give
// right 40. The empty flag makes the first cell set the box outright; otherwise the zeros would
// pull every box to the origin.
struct Extent {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    void add(const TableCellRecord& c) {
        const int l = c.left, t = c.top, r = c.left + c.width, b = c.top + c.height;
        if (empty) {
            left = l, top = t, right = r, bottom = b, empty = false;
            return;
        }
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
};

}  // namespace

// The file is decoded into a local first, so a failure at any step leaves the cells already held
// untouched. Just the cells are kept; SaveCells reads the rest of the file again when it needs it.
int CTableFld::LoadCells(const std::string& path, bool normalize) {
    if (path.empty()) return kFltNoPath;
    Bytes bytes;
    if (readWholeFile(path, bytes) != FileResult::kOk) return kFltOpenFailed;
    TableFileContent file;
    if (decodeTableFile(bytes, file) != kFltOk) return kFltReadFailed;
    TakeCells(std::move(file.cells), normalize);
    return kFltOk;
}

void CTableFld::TakeCells(std::vector<TableCellRecord> cells, bool normalize) {
    cells_ = std::move(cells);
    if (normalize && !cells_.empty()) NormalizeGeometry();
}

// The target must already exist and decode, because its other content is carried over from there.
// An empty model is refused before the file is touched.
int CTableFld::SaveCells(const std::string& path) const {
    if (path.empty()) return kFltNoPath;
    if (cells_.empty()) return kFltNoCells;
    Bytes bytes;
    if (readWholeFile(path, bytes) != FileResult::kOk) return kFltOpenFailed;
    TableFileContent file;
    if (decodeTableFile(bytes, file) != kFltOk) return kFltReadFailed;
    file.cells = cells_;
    switch (saveWholeFile(path, encodeTableFile(file))) {
    case FileResult::kOk: return kFltOk;
    case FileResult::kCannotOpen: return kFltOpenFailed;
    default: return kFltWriteFailed;
    }
}

// Goes through a temporary file: the engine's result is written as a table file and read back by
// LoadCells. The file is removed whether or not the writing succeeded, and the returned code is
// that of WriteFltFile.
int CTableFld::BuildFromLayout(LayoutEngine& engine, int language, int resolution, bool normalize) {
    std::string path = (std::filesystem::temp_directory_path() / "tmpXXXXXX").string();
    // mkstemp fills in the six X characters in place, so it needs the string's own buffer. It also
    // creates the file, which reserves the name until WriteFltFile opens it by path; the
    // descriptor itself is not needed.
    const int fd = mkstemp(path.data());
    if (fd < 0) return kFltOpenFailed;
    close(fd);
    const int result = WriteFltFile(path, language, false, resolution, engine, nullptr);
    if (result == kFltOk) LoadCells(path, normalize);
    std::filesystem::remove(path);
    return result;
}

// If several cells carry the same position, the first in vector order wins. Callers have to test
// for -1 before using the result as an index.
int CTableFld::FindCell(int table, int row, int column) const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].table == table && cells_[i].row == row && cells_[i].column == column) return static_cast<int>(i);
    return -1;
}

int CTableFld::GetCell(int table, int row, int column, TableCellRecord& out) const {
    if (cells_.empty()) return kFltNoCells;
    const int i = FindCell(table, row, column);
    if (i < 0) return kFltNoSuchCell;
    out = cells_[static_cast<std::size_t>(i)];
    return kFltOk;
}

// The record is copied whole, including its own table, row and column, so a record with another
// position moves the cell there. A position that is not found changes nothing and still gives
// kFltOk.
int CTableFld::SetCell(int table, int row, int column, const TableCellRecord& cell) {
    if (cells_.empty()) return kFltNoCells;
    const int i = FindCell(table, row, column);
    if (i >= 0) cells_[static_cast<std::size_t>(i)] = cell;
    return kFltOk;
}

// On an error the output arguments keep their old values. After ApplyMergedRanges the display size
// is that of the whole merged cell for its first cell and 0 for the others, while the plain size
// is still the cell's own.
int CTableFld::getSize(int table, int row, int column, std::int32_t& border, int& width, int& height, int* value34,
                       bool merged) const {
    if (cells_.empty()) return kFltNoCells;
    const int i = FindCell(table, row, column);
    if (i < 0) return kFltNoSuchCell;
    const TableCellRecord& c = cells_[static_cast<std::size_t>(i)];
    border = c.border;
    width = merged ? c.displayWidth : c.width;
    height = merged ? c.displayHeight : c.height;
    if (value34) *value34 = c.value34;
    return kFltOk;
}

int CTableFld::GetCellMergedSize(int table, int row, int column, std::int32_t& border, int& width, int& height,
                                 int* value34) const {
    return getSize(table, row, column, border, width, height, value34, true);
}

int CTableFld::GetCellSize(int table, int row, int column, std::int32_t& border, int& width, int& height,
                           int* value34) const {
    return getSize(table, row, column, border, width, height, value34, false);
}

// The size is the highest row and column number found, not a count of cells, which fits numbering
// from 1. A table that has no cells gives 0 and 0 with kFltOk.
int CTableFld::GetTableSize(int table, int& rows, int& columns) const {
    if (cells_.empty()) return kFltNoCells;
    rows = columns = 0;
    for (const TableCellRecord& c : cells_)
        if (c.table == table) rows = std::max<int>(rows, c.row), columns = std::max<int>(columns, c.column);
    return kFltOk;
}

// The first cell found speaks for the whole row, so the answer is exact only if the row's cells
// agree, as they do for horizontal text after NormalizeGeometry. 0 means that there is no such
// row.
int CTableFld::GetRowHeight(int table, int row) const {
    for (const TableCellRecord& c : cells_)
        if (c.table == table && c.row == row) return c.height;
    return 0;
}

int CTableFld::GetColumnWidth(int table, int column) const {
    for (const TableCellRecord& c : cells_)
        if (c.table == table && c.column == column) return c.width;
    return 0;
}

int CTableFld::GetTableRect(int table, RECT& out) const {
    if (cells_.empty()) return kFltNoCells;
    Extent extent;
    for (const TableCellRecord& c : cells_)
        if (c.table == table) extent.add(c);
    out = {extent.left, extent.top, extent.right, extent.bottom};
    return kFltOk;
}

// Exchanges the whole records and then swaps table, row and column back. Each vector slot thus
// keeps its position in the grid, while text link, geometry, border and the rest change places.
int CTableFld::SwapCells(int table, int row1, int column1, int row2, int column2) {
    const int a = FindCell(table, row1, column1), b = FindCell(table, row2, column2);
    if (a < 0 || b < 0 || a == b) return 0;
    TableCellRecord& x = cells_[static_cast<std::size_t>(a)];
    TableCellRecord& y = cells_[static_cast<std::size_t>(b)];
    std::swap(x, y);
    std::swap(x.table, y.table);
    std::swap(x.row, y.row);
    std::swap(x.column, y.column);
    return 1;
}

// Link numbers count per table, hence the pair as key: link 2 in table 1 and link 2 in table 2 are
// two merged cells. A table of -1 takes in all tables.
int CTableFld::CountMergedTextLinks(int table) const {
    std::set<std::pair<int, int>> links;
    for (const TableCellRecord& c : cells_)
        if ((table == -1 || c.table == table) && c.textLink > 0) links.insert({c.table, c.textLink});
    return static_cast<int>(links.size());
}

// Each range is the bounding box of the cells with one link: cells at row 1, column 1 and row 2,
// column 3 give rows 1 to 2 and columns 1 to 3. Ranges stand in the order in which their links
// first appear, not by link number.
void CTableFld::BuildMergedRanges(int table) {
    ranges_.clear();
    for (const TableCellRecord& c : cells_) {
        if ((table != -1 && c.table != table) || c.textLink <= 0) continue;
        auto it = std::find_if(ranges_.begin(), ranges_.end(), [&](const MergedRangeRecord& r) {
            return r.table == c.table && r.textLink == c.textLink;
        });
        if (it == ranges_.end()) {
            ranges_.push_back({c.table, c.textLink, c.row, c.row, c.column, c.column});
            continue;
        }
        it->firstRow = std::min(it->firstRow, c.row);
        it->lastRow = std::max(it->lastRow, c.row);
        it->firstColumn = std::min(it->firstColumn, c.column);
        it->lastColumn = std::max(it->lastColumn, c.column);
    }
}

void CTableFld::BuildMergedRangesFromCells(std::span<const std::uint8_t> records, int count, int n) {
    ranges_.clear();
    // The count is cut down to the whole records really present: with a count of 5 and 200 bytes,
    // two records are read.
    const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                                        records.size() / kSheetCellBytes);
    for (int k = 1; k <= n; ++k) {
        // The limits start inverted so that the first matching record sets them all. A link
        // without records keeps them, and loops from first to last then do nothing. The range is
        // stored all the same, so link k stays at index k - 1.
        MergedRangeRecord r{0, static_cast<std::int16_t>(k), 32767, -32768, 32767, -32768};
        for (std::size_t i = 0; i < available; ++i) {
            const auto record = records.subspan(i * kSheetCellBytes, kSheetCellBytes);
            if (readI16(record, kSheetTextLinkOffset) != k || readI16(record, 0) != 0) continue;
            const std::int16_t row = readI16(record, kSheetRowOffset), column = readI16(record, kSheetColumnOffset);
            r.firstRow = std::min(r.firstRow, row);
            r.lastRow = std::max(r.lastRow, row);
            r.firstColumn = std::min(r.firstColumn, column);
            r.lastColumn = std::max(r.lastColumn, column);
        }
        ranges_.push_back(r);
    }
}

// The table is not compared, so with ranges of several tables the first one with this link is
// returned. ReorderMergedCells therefore builds the ranges of a single table before it asks.
int CTableFld::FindMergedRange(int textLink, MergedRangeRecord& out) const {
    if (ranges_.empty()) return kFltNoRanges;
    for (const MergedRangeRecord& r : ranges_)
        if (r.textLink == textLink) return out = r, kFltOk;
    return kFltNoSuchRange;
}

int CTableFld::GetMergedRangeAt(int index, MergedRangeRecord& out) const {
    if (ranges_.empty()) return kFltNoRanges;
    if (index < 0 || index >= GetMergedRangeCount()) return kFltNoSuchRange;
    out = ranges_[static_cast<std::size_t>(index)];
    return kFltOk;
}

// Looks for the top left cell by coordinates rather than by grid number. It returns 1 if that cell
// is not at the range's first row and column. 0 means either that it is in place already or that
// no cell was found, in which case column and row are left unset.
int CTableFld::FindRangeTopLeftCell(int table, const MergedRangeRecord& range, int& column, int& row) const {
    const TableCellRecord* best = nullptr;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            const int i = FindCell(table, r, c);
            if (i < 0) continue;
            const TableCellRecord& cell = cells_[static_cast<std::size_t>(i)];
            // A cell takes over only if it is neither further right nor lower than the best so
            // far. Against a best at left 100, top 50, a cell at 40, 50 wins and one at 40, 60
            // does not.
            if (!best || (cell.left <= best->left && cell.top <= best->top)) best = &cell;
        }
    if (!best) return 0;
    column = best->column;
    row = best->row;
    return best->row != range.firstRow || best->column != range.firstColumn ? 1 : 0;
}

// Uses ranges already present and builds them for all tables only if there are none. Any cell
// inside a range's box takes part, even one without the text link.
int CTableFld::ApplyMergedRanges() {
    if (cells_.empty()) return -1;
    if (ranges_.empty()) BuildMergedRanges(-1);
    for (const MergedRangeRecord& range : ranges_) {
        Extent extent;
        std::int32_t border = 0;
        std::vector<std::size_t> members;
        for (int r = range.firstRow; r <= range.lastRow; ++r)
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                const int i = FindCell(range.table, r, c);
                if (i < 0) continue;
                members.push_back(static_cast<std::size_t>(i));
                extent.add(cells_[static_cast<std::size_t>(i)]);
                border |= cells_[static_cast<std::size_t>(i)].border;
            }
        // A second pass is needed because the joint border and extent are known only after all
        // members have been seen. The cell at the first row and column carries the merged display
        // size. With members at left 10, width 30 and left 40, width 20, its displayWidth is 60 -
        // 10 + 1 = 51, and its width stays as it was.
        for (std::size_t i : members) {
            TableCellRecord& cell = cells_[i];
            cell.border = border;
            if (cell.row == range.firstRow && cell.column == range.firstColumn) {
                cell.left = static_cast<std::int16_t>(extent.left);
                cell.top = static_cast<std::int16_t>(extent.top);
                cell.displayWidth = static_cast<std::int16_t>(extent.right - extent.left + 1);
                cell.displayHeight = static_cast<std::int16_t>(extent.bottom - extent.top + 1);
            } else {
                cell.displayWidth = cell.displayHeight = 0;
            }
        }
    }
    return GetMergedRangeCount();
}

// Gives each merged cell's first grid position the contents of the cell that lies top left on the
// page, which is the position ApplyMergedRanges later enlarges. Returns the number of ranges
// looked at, swapped or not, and leaves the last table's ranges in place.
int CTableFld::ReorderMergedCells() {
    if (cells_.empty()) return -1;
    const bool linked = std::any_of(cells_.begin(), cells_.end(), [](const TableCellRecord& c) { return c.textLink > 0; });
    if (!linked) return 0;
    int largest = 0;
    for (const TableCellRecord& c : cells_) largest = std::max<int>(largest, c.table);
    int handled = 0;
    for (int table = 1; table <= largest; ++table) {
        BuildMergedRanges(table);
        const int count = GetMergedRangeCount();
        // Links are looked up as 1 to count, so this relies on a table's links being numbered from
        // 1 without gaps.
        for (int j = 1; j <= count; ++j) {
            MergedRangeRecord range{};
            if (FindMergedRange(j, range) != kFltOk) continue;
            ++handled;
            int column = 0, row = 0;
            if (FindRangeTopLeftCell(table, range, column, row))
                SwapCells(table, range.firstRow, range.firstColumn, row, column);
        }
    }
    return handled;
}

// Turns uneven cells into a regular grid: sizes are averaged per row and per column, and positions
// are summed up from the first row and column. A given block is changed instead of the model's own
// cells.
int CTableFld::NormalizeGeometry(std::vector<TableCellRecord>* cellBlock) {
    std::vector<TableCellRecord>& cells = cellBlock ? *cellBlock : cells_;
    if (cells.empty()) return -1;
    struct Entry {
        int count = 0;
        long long size = 0, start = 0;  // sums of sizes, and of starts on the first row or column
        bool vertical = false, seen = false;
    };
    std::map<std::pair<int, int>, Entry> rows, columns;
    for (const TableCellRecord& c : cells) {
        Entry& row = rows[{c.table, c.row}];
        Entry& column = columns[{c.table, c.column}];
        // The first cell met in a row or column decides its direction, which selects whether
        // widths or heights are summed. In vertical text a row is an upright strip, so its size is
        // a width.
        for (Entry* e : {&row, &column})
            if (!e->seen) e->seen = true, e->vertical = c.vertical != 0;
        ++row.count;
        row.size += row.vertical ? c.width : c.height;
        if (c.row == 1) row.start += row.vertical ? c.left : c.top;
        ++column.count;
        column.size += column.vertical ? c.height : c.width;
        if (c.column == 1) column.start += column.vertical ? c.top : c.left;
    }
    // An entry exists only because a cell created it, so the count is at least 1. The division
    // drops fractions: heights 30 and 31 give 30.
    for (auto* table : {&rows, &columns})
        for (auto& [key, e] : *table) e.size /= e.count, e.start /= e.count;

    // Position of each row and column from the first one and the sizes before it.
    auto position = [](const std::map<std::pair<int, int>, Entry>& entries, int table, int index, bool rowsOfVertical,
                       int sizeCorrection) {
        const auto first = entries.find({table, 1});
        long long at = first == entries.end() ? 0 : first->second.start;
        for (const auto& [key, e] : entries) {
            if (key.first != table) continue;
            if (rowsOfVertical) {
                // Vertical rows run from right to left, and a row's own width is taken off as well
                // to reach its left edge. With row 1 at left 500 and rows 2 and 3 of widths 40 and
                // 30, row 3 starts at 430.
                if (key.second >= 2 && key.second <= index) at -= e.size;
            } else if (key.second < index) {
                at += e.size + sizeCorrection;
            }
        }
        return static_cast<std::int16_t>(at);
    };
    // The averages are complete before any cell is overwritten, so the order of the cells does not
    // matter. Display sizes are reset to the plain ones, which undoes what ApplyMergedRanges has
    // set.
    for (TableCellRecord& c : cells) {
        const Entry& row = rows[{c.table, c.row}];
        const Entry& column = columns[{c.table, c.column}];
        if (c.vertical) {
            c.left = position(rows, c.table, c.row, true, 0);
            c.width = c.displayWidth = static_cast<std::int16_t>(row.size);
            c.top = position(columns, c.table, c.column, false, 0);
            c.height = c.displayHeight = static_cast<std::int16_t>(column.size);
        } else {
            // The correction of -1 lets each row begin on the last line of the row before: from
            // top 100 with heights 21 and 31, row 3 starts at 100 + 20 + 30 = 150. Columns are
            // placed without it.
            c.top = position(rows, c.table, c.row, false, -1);
            c.height = c.displayHeight = static_cast<std::int16_t>(row.size);
            c.left = position(columns, c.table, c.column, false, 0);
            c.width = c.displayWidth = static_cast<std::int16_t>(column.size);
        }
    }
    return 0;
}

}  // namespace varnel::document
