// The table model of one page: the cells of its table file, looked up by
// (table, row, column), grouped into merged cells, regularised into a grid
// and written back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/table_file.h"  // for TableCellRecord, FltResult
#include "windef.h"               // for RECT

namespace varnel::document {

// All cells of one table that share a text link above 0 (in memory only).
struct MergedRangeRecord {
    std::int16_t table, textLink;
    std::int16_t firstRow, lastRow, firstColumn, lastColumn;
};

class CTableFld {
public:
    int LoadCells(const std::string& path, bool normalize);
    // The cells of a table file already read, as LoadCells takes them.
    void TakeCells(std::vector<TableCellRecord> cells, bool normalize);
    // Writes the count and the cells over the start of an existing file.
    int SaveCells(const std::string& path) const;
    int BuildFromLayout(LayoutEngine& engine, int language, int resolution, bool normalize);

    int GetCell(int table, int row, int column, TableCellRecord& out) const;
    int SetCell(int table, int row, int column, const TableCellRecord& cell);
    int GetCellMergedSize(int table, int row, int column, std::int32_t& border, int& width, int& height,
                          int* value34) const;
    int GetCellSize(int table, int row, int column, std::int32_t& border, int& width, int& height,
                    int* value34) const;
    int GetTableSize(int table, int& rows, int& columns) const;
    int GetRowHeight(int table, int row) const;
    int GetColumnWidth(int table, int column) const;
    int GetTableRect(int table, RECT& out) const;
    const std::vector<TableCellRecord>& cells() const { return cells_; }
    void setCells(std::vector<TableCellRecord> cells) { cells_ = std::move(cells); }
    int FindCell(int table, int row, int column) const;
    int SwapCells(int table, int row1, int column1, int row2, int column2);
    int CountMergedTextLinks(int table) const;

    void BuildMergedRanges(int table);
    // Ranges 1..n from the spreadsheet writer's 80-byte cell records.
    void BuildMergedRangesFromCells(std::span<const std::uint8_t> records, int count, int n);
    int GetMergedRangeCount() const { return static_cast<int>(ranges_.size()); }
    int FindMergedRange(int textLink, MergedRangeRecord& out) const;
    int GetMergedRangeAt(int index, MergedRangeRecord& out) const;
    int FindRangeTopLeftCell(int table, const MergedRangeRecord& range, int& column, int& row) const;

    int ApplyMergedRanges();
    int NormalizeGeometry(std::vector<TableCellRecord>* cells = nullptr);
    int ReorderMergedCells();

private:
    int getSize(int table, int row, int column, std::int32_t& border, int& width, int& height, int* value34,
                bool merged) const;

    std::vector<TableCellRecord> cells_;
    std::vector<MergedRangeRecord> ranges_;
};

}  // namespace varnel::document
