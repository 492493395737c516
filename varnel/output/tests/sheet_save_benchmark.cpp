// How long a page with a ruled table of 100 x 30 cells takes to become a
// grid and a workbook of each type: every cell holds a number with a
// grouping comma, at 300 dpi. Prints the seconds per step.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "document/table_model.h"
#include "document/page_results.h"    // for ReadStoredCharacters
#include "document/text_page_file.h"  // for TextPageHeader
#include "output/sheet_grid.h"
#include "output/sheet_styles.h"
#include "output/xls_writer.h"
#include "output/xlsx_writer.h"

namespace {

using namespace varnel;

// With the cell sizes below, the table reaches x = 100 + 30 * 80 = 2500 and y = 100 + 100 * 40 =
// 4100, within the 16-bit cell fields.
constexpr int kRows = 100, kColumns = 30, kDpi = 300;
// Five characters of 12 pixels, starting 4 pixels in, take 64 of the 80 pixel cell width, so text
// stays inside its cell.
constexpr int kCellWidth = 80, kCellHeight = 40, kOrigin = 100, kDigit = 12;

// The steady clock does not jump when the system time is set.
double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::vector<TextChar> records;
    // The empty first entry makes character rectangles start at index 1; the line boundary records
    // below keep index 0.
    std::vector<TextRect> rects{TextRect{0, 0, 0, 0}};
    std::vector<document::TableCellRecord> cells;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            const int left = kOrigin + (c - 1) * kCellWidth, top = kOrigin + (r - 1) * kCellHeight;
            document::TableCellRecord cell{};
            cell.table = 1, cell.row = static_cast<std::int16_t>(r), cell.column = static_cast<std::int16_t>(c);
            cell.left = static_cast<std::int16_t>(left), cell.top = static_cast<std::int16_t>(top);
            cell.width = cell.displayWidth = kCellWidth, cell.height = cell.displayHeight = kCellHeight;
            cell.border = 0x01010101;
            cells.push_back(cell);
            int x = left + 4;
            // The part after the comma runs from 102 to 230, so it has three digits in each cell
            // and the grouping is valid: "1,102" up to "1,230".
            for (char ch : std::string("1,") + std::to_string(100 + r + c)) {
                TextChar t{};
                t.codeByte = static_cast<std::uint8_t>(ch);
                // Taken before the push, so it is the index of the rectangle added next. 3000
                // cells of 5 characters need indexes up to 15000, which still fit 16 bits.
                t.rectIndex = static_cast<std::int16_t>(rects.size());
                rects.push_back({x, top + 10, x + kDigit - 2, top + 30});
                records.push_back(t);
                x += kDigit;
            }
            // Each cell's text is closed by a line boundary and then an area end, in this order.
            TextChar end{};
            end.codeByte = kTextLineBoundary;
            records.push_back(end);
            TextChar area{};
            area.codeByte = kTextAreaEnd;
            // The row goes into the low byte and the column into the high one: row 100, column 30
            // gives 100 + 30 * 256 = 7780. More than 255 rows would run into the column.
            area.rectIndex = static_cast<std::int16_t>(r | c << 8);
            area.areaNo = 1;
            records.push_back(area);
        }
    document::CTableFld model;
    model.setCells(cells);
    const document::FltAreaRecord table{1, 'f', 0, 0, kOrigin, kOrigin, kOrigin + kColumns * kCellWidth,
                                        kOrigin + kRows * kCellHeight, 0, 0};
    document::TextPageHeader header{};
    header.fonts[0].charset = header.fonts[1].charset = document::kCharsetJapanese;
    const document::StoredCharacters characters =
        document::ReadStoredCharacters(header, records, rects, std::span(&table, 1));
    writers::SheetPage page;
    page.records = records;
    page.characters = &characters;
    page.rects = rects;
    page.tables = &model;
    page.areas = std::span(&table, 1);
    page.resolution = kDpi;

    bool written = true;
    // Each format builds its grid and styles afresh, so both timings cover the same steps.
    for (bool xml : {true, false}) {
        const auto start = std::chrono::steady_clock::now();
        writers::SheetOptions options;
        options.widthsInPixels = xml;
        writers::SheetStyles styles(1 << 30, 1 << 30);
        writers::WorkbookSheet sheet;
        sheet.grid = writers::BuildSheetGrid(writers::BuildSheetCells(page, options), page, options);
        writers::StyleOptions styleOptions;
        styleOptions.numbers = true;
        styles.SetGridCellStyles(sheet.grid, styleOptions);
        sheet.name = "table";
        sheet.resolution = kDpi;
        // Covers sheet cells, grid and styles; the second time printed runs from the same start
        // and includes writing the file.
        const double grid = since(start);
        const std::string path = xml ? "/tmp/varnel-sheet-benchmark.xlsx" : "/tmp/varnel-sheet-benchmark.xls";
        const auto result = xml ? writers::WriteXlsxWorkbook(path, std::span(&sheet, 1), styles, true)
                                : writers::WriteXlsWorkbook(path, std::span(&sheet, 1), styles, true);
        // Keeps a failure of the first format from being hidden by success of the second.
        written = written && result == writers::WorkbookResult::kOk;
        std::printf("%d x %d cells, %s: grid %.3f s, whole save %.3f s (%d x %d grid cells)\n", kRows, kColumns,
                    xml ? "xlsx" : "xls", grid, since(start), sheet.grid.rows(), sheet.grid.columns());
        // Runs after the time is printed, so deleting the file is not measured.
        std::filesystem::remove(path);
    }
    return written ? 0 : 1;
}
