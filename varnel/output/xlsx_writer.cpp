/*
 * Turns page grids into an .xlsx workbook with libxlsxwriter, one worksheet per grid. The entry
 * point refuses oversized grids, creates every cell format up front, then fills the sheets in
 * order until one fails. Each sheet gets its column and row sizes first, then merged ranges, cells
 * and pictures. The formats belong to the workbook and are shared by its sheets through the index
 * stored in each cell. The file is built under a temporary name and renamed only when writing and
 * closing have both succeeded.
 */
#include "output/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <memory>

namespace varnel::writers {

namespace {

// The workbook's default face when a page names none.
constexpr char kDefaultFace[] = "ＭＳ Ｐゴシック";
// Divides both font heights and row heights, so a font height of 220 becomes 11 points.
constexpr double kTwipsPerPoint = 20.0;
// Column widths go from page pixels to the spreadsheet's screen pixels.
constexpr int kScreenDpi = 96;
constexpr std::int16_t kStackedText = 270;  // rotation that stacks the characters top to bottom
// The second section is for negative numbers and puts the minus after the sign: -1234 shows as
// ¥-1,234.
constexpr char kCurrencyFormat[] = "\"¥\"#,##0;\"¥\"\\-#,##0";

// Thick maps to the medium line, and a style not listed here gives no border.
std::uint8_t borderOf(int style) {
    switch (style) {
    case document::kBorderSolid: return LXW_BORDER_THIN;
    case document::kBorderDotted: return LXW_BORDER_DOTTED;
    case document::kBorderThick: return LXW_BORDER_MEDIUM;
    case document::kBorderDouble: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

// The returned format is owned by the workbook and must not be used once that is closed. Font
// colour 0 and fill 0 mean "not set" and never reach the palette lookup.
lxw_format* makeFormat(lxw_workbook* book, const CellFormat& f, const SheetFont& font) {
    lxw_format* out = workbook_add_format(book);
    format_set_font_name(out, font.face.empty() ? kDefaultFace : font.face.c_str());
    format_set_font_size(out, font.height / kTwipsPerPoint);
    if (font.colour != 0) format_set_font_color(out, PaletteRgb(font.colour));
    // The constant itself is passed as the built-in format index, so its value must stay the
    // spreadsheet's own number for that format.
    if (f.numberFormat == kNumberThousands) format_set_num_format_index(out, kNumberThousands);
    else if (f.numberFormat == kNumberCurrency) format_set_num_format(out, kCurrencyFormat);
    // Both tables are indexed directly by the cell format's values, so their order must match
    // those values: horizontal 0 to 3, vertical 0 to 2.
    static constexpr std::uint8_t kHorizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    static constexpr std::uint8_t kVertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                                 LXW_ALIGN_VERTICAL_BOTTOM};
    if (f.horizontal > 0) format_set_align(out, kHorizontal[f.horizontal]);
    format_set_align(out, kVertical[f.vertical]);
    if (f.wrap) format_set_text_wrap(out);
    if (f.verticalText) format_set_rotation(out, kStackedText);
    if (f.fill != 0) {
        format_set_pattern(out, LXW_PATTERN_SOLID);
        format_set_bg_color(out, PaletteRgb(f.fill));
    }
    format_set_left(out, borderOf(f.borders[kSheetLeft]));
    format_set_top(out, borderOf(f.borders[kSheetTop]));
    format_set_right(out, borderOf(f.borders[kSheetRight]));
    format_set_bottom(out, borderOf(f.borders[kSheetBottom]));
    return out;
}

// Passes the length explicitly because a view need not end in a null character.
std::string utf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Text becomes a number or a string; a cell without text is written as a blank only if its
// background or border would show. Other empty cells are skipped and count as success.
lxw_error writeCell(lxw_worksheet* sheet, const SheetGrid& grid, const SheetCell& c, lxw_format* format, bool numbers) {
    const auto row = static_cast<lxw_row_t>(c.row);
    const auto column = static_cast<lxw_col_t>(c.column);
    if (c.textLength > 0) {
        const std::u16string_view text = grid.cellText(c);
        if (numbers)
            if (const auto number = NumberFromText(text)) return worksheet_write_number(sheet, row, column, number->value, format);
        return worksheet_write_string(sheet, row, column, utf8(text).c_str(), format);
    }
    // Colour 0 and white both count as no background.
    const bool coloured = c.backgroundColour != 0 && c.backgroundColour != document::kWhiteCellColour;
    if (coloured || c.hasBorder()) return worksheet_write_blank(sheet, row, column, format);
    return LXW_NO_ERROR;
}

bool writeSheet(lxw_workbook* book, const WorkbookSheet& page, const std::string& name,
                const std::vector<lxw_format*>& formats, bool numbers) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    if (!sheet) return false;
    const SheetGrid& grid = page.grid;
    // At least 1, because the resolution is a divisor below.
    const int dpi = std::max(1, page.resolution);
    // The largest size found in a column or row wins; one without cells stays at 0 and gets the
    // minimum below.
    std::vector<int> widths(static_cast<std::size_t>(grid.columns()), 0), heights(static_cast<std::size_t>(grid.rows()), 0);
    for (const SheetCell& c : grid.cells) {
        widths[static_cast<std::size_t>(c.column)] = std::max(widths[static_cast<std::size_t>(c.column)], c.columnWidth);
        heights[static_cast<std::size_t>(c.row)] = std::max(heights[static_cast<std::size_t>(c.row)], c.rowHeight);
    }
    // A width of 450 at 300 dpi becomes 450 * 96 / 300 = 144 screen pixels. The division drops
    // fractions, so narrow columns are raised to 1.
    for (int c = 0; c < grid.columns(); ++c)
        worksheet_set_column_pixels(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                    static_cast<std::uint32_t>(std::max(1, widths[static_cast<std::size_t>(c)] * kScreenDpi / dpi)),
                                    nullptr);
    // Row heights are in twips, not page pixels, so the resolution plays no part: 300 twips give
    // 15 points.
    for (int r = 0; r < grid.rows(); ++r)
        worksheet_set_row(sheet, static_cast<lxw_row_t>(r),
                          std::max(kMinimumRowTwips, heights[static_cast<std::size_t>(r)]) / kTwipsPerPoint, nullptr);
    if (page.landscape) worksheet_set_landscape(sheet);
    // An index outside the list is pulled to its nearest end. The list must not be empty, or the
    // clamp's upper bound would fall below its lower one.
    const auto formatOf = [&formats](const SheetCell& c) {
        return formats[static_cast<std::size_t>(std::clamp<int>(c.formatIndex, 0, static_cast<int>(formats.size()) - 1))];
    };
    for (const MergedRange& r : MergedRanges(grid)) {
        const SheetCell& first = grid.at(r.firstRow, r.firstColumn);
        if (worksheet_merge_range(sheet, static_cast<lxw_row_t>(r.firstRow), static_cast<lxw_col_t>(r.firstColumn),
                                  static_cast<lxw_row_t>(r.lastRow), static_cast<lxw_col_t>(r.lastColumn), "",
                                  formatOf(first)) != LXW_NO_ERROR)
            return false;
    }
    // Cells after the ranges, so that a range's first cell keeps its text.
    for (const SheetCell& c : grid.cells)
        if (writeCell(sheet, grid, c, formatOf(c), numbers) != LXW_NO_ERROR) return false;
    // Pictures sit in the cell holding their top left corner, moved by the rest in screen pixels.
    for (const rtf::PagePicture& picture : page.pictures) {
        const int column = EdgeBefore(grid.columnEdges, picture.area.left);
        const int row = EdgeBefore(grid.rowEdges, picture.area.top);
        lxw_image_options placed{};
        // With the column edge at 300 and the picture at 450, 300 dpi gives an offset of 150 * 96
        // / 300 = 48 pixels.
        placed.x_offset = static_cast<std::int32_t>(
            (picture.area.left - grid.columnEdges[static_cast<std::size_t>(column)]) * kScreenDpi / dpi);
        placed.y_offset =
            static_cast<std::int32_t>((picture.area.top - grid.rowEdges[static_cast<std::size_t>(row)]) * kScreenDpi / dpi);
        if (worksheet_insert_image_buffer_opt(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                              reinterpret_cast<const unsigned char*>(picture.jpeg.data()),
                                              picture.jpeg.size(), &placed) != LXW_NO_ERROR)
            return false;
    }
    return true;
}

}  // namespace

WorkbookResult WriteXlsxWorkbook(const std::string& path, std::span<const WorkbookSheet> sheets,
                                 const SheetStyles& styles, bool numbers) {
    // Checked before anything is created, so a refused workbook leaves an existing file at the
    // path untouched.
    for (const WorkbookSheet& s : sheets)
        if (s.grid.rows() >= kMaxSheetGridSize || s.grid.columns() >= kMaxSheetGridSize) return WorkbookResult::kSheetTooLarge;
    // Staying in the same directory lets the final rename replace the target without copying
    // between file systems.
    const std::string temporary = path + "$";
    const auto closeBook = [](lxw_workbook* b) { workbook_close(b); };
    // The deleter closes the workbook if an exception leaves this function early; the normal path
    // releases it first.
    std::unique_ptr<lxw_workbook, decltype(closeBook)> book(workbook_new(temporary.c_str()), closeBook);
    if (!book) return WorkbookResult::kCannotCreate;
    std::vector<lxw_format*> formats;
    // Keeps the order of the styles' formats, since the cells refer to them by position.
    for (const CellFormat& f : styles.formats())
        formats.push_back(makeFormat(book.get(), f, styles.fonts()[static_cast<std::size_t>(f.font)]));
    // A null format means the default one, and it gives the clamp in writeSheet an entry to land
    // on.
    if (formats.empty()) formats.push_back(nullptr);
    std::vector<std::string> names;
    for (const WorkbookSheet& s : sheets) names.push_back(s.name);
    names = MakeSheetNames(names);
    bool written = true;
    for (std::size_t i = 0; i < sheets.size() && written; ++i)
        written = writeSheet(book.get(), sheets[i], names[i], formats, numbers);
    // Closing is what writes the file, and it also frees the workbook and its formats, so it runs
    // even after a failed sheet. Releasing the pointer first prevents a second close.
    const lxw_error closed = workbook_close(book.release());
    std::error_code error;
    if (!written || closed != LXW_NO_ERROR) {
        std::filesystem::remove(temporary, error);
        // libxlsxwriter opens the output only at closing, so a path that cannot be created is
        // reported here.
        return closed == LXW_ERROR_CREATING_XLSX_FILE ? WorkbookResult::kCannotCreate : WorkbookResult::kWriteFailed;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The rename's failure is already decided, so its error code can be reused for the
        // cleanup.
        std::filesystem::remove(temporary, error);
        return WorkbookResult::kWriteFailed;
    }
    return WorkbookResult::kOk;
}

}  // namespace varnel::writers
