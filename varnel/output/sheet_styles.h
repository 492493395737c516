// The cell formats and fonts of a workbook, shared by both spreadsheet
// writers: each grid cell gets a format (font, number format, alignment,
// borders, merge mark, fill) from one registry that hands out ids, and a
// cell's text can be read as a number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/rtf_layout.h"  // for PagePicture
#include "output/sheet_grid.h"  // for SheetGrid, SheetCell

namespace varnel::writers {

// Number formats of the spreadsheet formats' built-in list.
enum SheetNumberFormat : int { kNumberGeneral = 0, kNumberThousands = 3, kNumberCurrency = 5 };

struct SheetNumber {
    double value = 0;
    int format = kNumberGeneral;
};

// A cell text as a number: digits with at most one decimal point and a
// leading minus; commas only as thousands grouping (format 3); a leading
// yen sign or backslash marks currency (format 5); full-width forms count
// as their ASCII forms. A final line feed is ignored. A figure with a
// leading zero before another digit ("001") stays text.
std::optional<SheetNumber> NumberFromText(std::u16string_view text);

struct SheetFont {
    int colour = 0;      // palette index
    int height = kDefaultFontTwips;
    int charset = 128;
    int typeface = 0;    // recognised typeface class, 0 none
    std::string face;    // UTF-8
    bool operator==(const SheetFont& other) const;
};

// Horizontal alignments of a format.
enum FormatAlign : int { kFormatGeneral = 0, kFormatLeft = 1, kFormatCentre = 2, kFormatRight = 3 };

struct CellFormat {
    int font = 0;
    int numberFormat = kNumberGeneral;
    int horizontal = kFormatLeft;
    int vertical = kAlignStart;  // SheetAlign
    bool wrap = false;
    bool verticalText = false;
    std::array<std::uint8_t, 4> borders{};  // SheetSide order, border styles 0..4
    bool merged = false;
    int fill = 0;  // palette index of the background, 0 none
    bool operator==(const CellFormat&) const = default;
};

struct StyleOptions {
    bool borders = true;        // ruled lines kept as cell borders
    bool numbers = false;       // "Str2NumOnExcel"
    bool letterColours = true;  // "CellTextColor"
    bool backgrounds = false;   // "CellBkColor": cells are filled with their background colour
    // Font faces for Japanese text and for other character sets.
    std::string japaneseFace, otherFace;
};

class SheetStyles {
public:
    // Past maxFormats (maxFonts) distinct entries the first format (the
    // font of the same character set nearest in height) is reused.
    SheetStyles(int maxFormats, int maxFonts) : maxFormats_(maxFormats), maxFonts_(maxFonts) {}

    int FindOrAddFont(SheetFont font);
    int FindOrAddFormat(const CellFormat& format);
    // Every grid cell's format id goes into its formatIndex.
    void SetGridCellStyles(SheetGrid& grid, const StyleOptions& options);

    const std::vector<SheetFont>& fonts() const { return fonts_; }
    const std::vector<CellFormat>& formats() const { return formats_; }

private:
    int maxFormats_, maxFonts_;
    std::vector<SheetFont> fonts_;
    std::vector<CellFormat> formats_;
};

// One page's grid as a worksheet.
struct WorkbookSheet {
    SheetGrid grid;
    std::string name;  // UTF-8, as the page image is named
    int resolution = 400;
    bool landscape = false;  // the page is wider than high
    std::vector<rtf::PagePicture> pictures;  // the page's figures, placed over the cells they cover
};

// One merged range of a sheet, rows and columns inclusive.
struct MergedRange {
    int firstRow, lastRow, firstColumn, lastColumn;
    bool overlaps(const MergedRange& o) const {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn &&
               o.firstColumn <= lastColumn;
    }
};
// One range per (table, merge id) over the grid cells that carry it, in
// the order the ids first appear; single cells and ranges that overlap an
// earlier one are left out (the spreadsheet programs refuse overlaps).
std::vector<MergedRange> MergedRanges(const SheetGrid& grid);

// Largest grid of one worksheet, in rows and columns.
inline constexpr int kMaxSheetGridSize = 512;

// Sheet names as the spreadsheet programs take them: characters they
// refuse become "_", a name of 32 characters or more is cut to 27 and a
// name already taken (in any letter case) gets the sheet number as four
// digits; "sheet%d" for an empty name.
std::vector<std::string> MakeSheetNames(const std::vector<std::string>& names);

// Results of the workbook writers.
enum class WorkbookResult { kOk, kCannotCreate, kSheetTooLarge, kWriteFailed };

}  // namespace varnel::writers
