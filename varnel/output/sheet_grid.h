// A recognised page as a spreadsheet grid: one sheet cell per plain text
// line and per table cell, then a grid of columns and rows derived from
// their rectangles, the page's areas and its ruled lines, with every cell
// placed on it (merged where it spans several grid cells). Both spreadsheet
// writers take one page's grid as one worksheet.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/layout_engine.h"    // for SeparatorRecord
#include "document/page_results.h"     // for StoredCharacters
#include "document/table_file.h"       // for FltAreaRecord
#include "document/text_page_file.h"   // for TextPageHeader
#include "textchar.h"                  // for TextChar, TextRect

namespace varnel::document {
class CTableFld;
}

namespace varnel::writers {

// Sides of SheetCell::borders.
enum SheetSide : int { kSheetLeft = 0, kSheetTop = 1, kSheetRight = 2, kSheetBottom = 3 };
// Cell alignments, as the table model keeps them.
enum SheetAlign : int { kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2 };

inline constexpr std::int16_t kPlainTextLine = -9;     // formatIndex of a plain text line
inline constexpr int kDefaultFontTwips = 220;           // 11 points
inline constexpr int kMinimumRowTwips = 270;            // the sheets' default row height
inline constexpr int kDefaultSheetDpi = 400;            // a page that names no resolution

// One text line or table cell, and after BuildSheetGrid one grid cell.
struct SheetCell {
    std::int16_t tableNumber = 0;  // 0 a text line; tables count from 1 in reading order
    std::int16_t tableRow = 0;     // grid: the grid row
    std::int16_t row = 0;
    std::int16_t column = 0;
    std::int32_t textStart = 0;    // into the page's UTF-16 text
    std::int32_t textLength = 0;   // 0: no text
    std::int32_t left = 0, top = 0, width = 0;
    std::int32_t columnWidth = 0;  // 1/256 character widths, or pixels for the XML writer
    std::int32_t height = 0;
    std::int32_t rowHeight = 0;    // twips
    std::int32_t horizontalAlign = kAlignStart;
    std::int32_t verticalAlign = kAlignStart;
    std::int32_t wrap = 0;
    std::int16_t formatIndex = 0;
    std::uint8_t borders[4] = {};  // SheetSide order; styles 0 none, 1 solid, 2 dotted, 3 thick, 4 double
    std::int16_t mergeId = 0;      // same table number and id above 0: one merged range
    std::int16_t areaNumber = 0;
    std::int32_t letterColour = 0;  // COLORREF
    std::int16_t fontHeight = kDefaultFontTwips;
    std::int16_t charset = 128;
    std::int16_t typefaceClass = 0;
    std::int16_t vertical = 0;
    std::int32_t backgroundColour = 0;  // COLORREF; 0 and 0xFFFFFF mean none

    bool hasBorder() const { return borders[0] || borders[1] || borders[2] || borders[3]; }
};

// One page's sheet cells with the text they point into.
struct SheetCells {
    std::vector<SheetCell> cells;
    std::u16string text;
    int tableCells = 0;  // cells that came from tables
};

// What the conversion reads of a page.
struct SheetPage {
    const document::TextPageHeader* header = nullptr;  // display fonts; may be null
    std::span<const TextChar> records;
    // The records as the page result reads them (ReadStoredCharacters).
    const document::StoredCharacters* characters = nullptr;
    std::span<const TextRect> rects;
    const document::CTableFld* tables = nullptr;  // merged ranges applied
    std::span<const document::FltAreaRecord> areas;
    std::span<const document::SeparatorRecord> separators;  // kinds 0 and above
    int resolution = 400;
    // The background colour (COLORREF) of a rectangle of the colour page
    // image; empty for a page without one.
    std::function<std::int32_t(const TextRect&)> background;
};

struct SheetOptions {
    bool tablesOnly = false;       // plain text lines are dropped
    bool bordersFromTable = true;  // table cells keep their ruled sides
    bool widthsInPixels = false;   // column widths in pixels (XML writer) or 1/256 characters
    bool cellBackgrounds = false;  // grid cells take the page's background colours ("CellBkColor")
};

// The sheet's grid: column edges and row edges in page pixels, and its
// cells row by row.
struct SheetGrid {
    std::vector<std::int32_t> columnEdges, rowEdges;
    std::vector<SheetCell> cells;
    std::u16string text;
    int columns() const { return static_cast<int>(columnEdges.size()) - 1; }
    int rows() const { return static_cast<int>(rowEdges.size()) - 1; }
    SheetCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns() + column)]; }
    const SheetCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns() + column)];
    }
    std::u16string_view cellText(const SheetCell& cell) const {
        return std::u16string_view(text).substr(static_cast<std::size_t>(cell.textStart),
                                                static_cast<std::size_t>(cell.textLength));
    }
};

// Twips of a font whose characters are pixels high at dpi: half points up
// to 11 points, whole points above.
int FontHeightFromPixels(double pixels, int dpi);

// One sheet cell per plain text line (unless tables only) and per table
// cell; a page that gives none gets one empty cell.
SheetCells BuildSheetCells(const SheetPage& page, const SheetOptions& options);

// The grid over the cells. The cells' text moves into the grid.
SheetGrid BuildSheetGrid(SheetCells cells, const SheetPage& page, const SheetOptions& options);

// Index of the last edge at or before position, kept to the grid's cells.
int EdgeBefore(const std::vector<std::int32_t>& edges, int position);

// True when the centre of the cell's rectangle lies in a figure area
// (widened by a few pixels): a picture's colours are no cell colour.
bool IsInFigureArea(const SheetCell& cell, std::span<const document::FltAreaRecord> areas);

// Index 0..63 of the default spreadsheet palette nearest to a COLORREF.
int NearestPaletteIndex(std::int32_t colour);
// The palette colour of an index as 0xRRGGBB.
std::uint32_t PaletteRgb(int index);

}  // namespace varnel::writers
