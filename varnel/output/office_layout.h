// A recognised page cut into what the Office packages hold (DOCX, PPTX,
// XPS, EPUB): text areas with their paragraphs of coloured runs and ruby,
// tables with merged cells, ruled lines and pictures, all measured in page
// pixels. The blocks come from the same collector and measures as the
// layout-keeping RTF writer; the package writers only render this model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/rtf_layout.h"  // for RtfPage, PagePicture

namespace varnel::writers::office {

// Characters of one colour (0xRRGGBB); a ruby run carries its reading.
struct OfficeRun {
    std::u16string text;
    std::uint32_t colour = 0;
    std::u16string reading;
    bool western = false;  // letters of the other-language engine
};

struct OfficeParagraph {
    std::vector<OfficeRun> runs;
    std::u16string text() const;
    // The text with each ruby reading in full-width brackets after its
    // base, for formats without ruby.
    std::u16string textWithReadings() const;
};

// A run's text with its reading in full-width brackets after it, if any.
std::u16string WithReading(const OfficeRun& run);

struct OfficeTextArea {
    TextRect box{0, 0, 0, 0};  // pixels
    bool vertical = false;
    int lineHeight = 0;        // pixels: line height (width for vertical text)
    int gap = 0;               // pixels between lines
    int areaNumber = 0;        // of the page's area list, 0 when unknown
    bool heading = false;      // marked as a heading by the bookmark feature
    std::vector<OfficeParagraph> paragraphs;
};

// Border sides, in this order.
enum BorderSide : int { kBorderLeft = 0, kBorderBottom, kBorderRight, kBorderTop };
// Border styles folded to what the packages draw.
enum FoldedBorder : int { kNoBorder = 0, kSolidBorder = 1, kDottedBorder = 2, kThickBorder = 3 };

struct OfficeCell {
    int row = 1, column = 1;  // 1-based
    int rowSpan = 1, columnSpan = 1;
    bool covered = false;     // inside a merged range, not its top-left cell
    std::array<int, 4> borders{};  // FoldedBorder by BorderSide
    int hAlign = 0, vAlign = 0;    // 0 start, 1 centre, 2 end
    std::vector<OfficeParagraph> paragraphs;
};

struct OfficeTable {
    TextRect box{0, 0, 0, 0};  // pixels
    int rows = 0, columns = 0;
    bool vertical = false;
    std::vector<int> columnWidths, rowHeights;  // pixels
    int fontHeight = 0;                          // pixels, 0 when unknown
    int areaNumber = 0;
    std::vector<OfficeCell> cells;               // rows x columns, row by row
    const OfficeCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
    }
};

struct OfficePicture {
    TextRect area{0, 0, 0, 0};  // pixels
    std::string jpeg;
};

struct OfficeRule {
    TextRect box{0, 0, 0, 0};  // pixels
    bool horizontal = true;
    bool dashed = false;
    std::uint32_t colour = 0;  // 0xRRGGBB
};

using OfficeItem = std::variant<OfficeTextArea, OfficeTable, OfficeRule, OfficePicture>;

// Page size and placement in twips.
struct OfficePageSetup {
    int width = rtf::kA4Short, height = rtf::kA4Long;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int offsetX = 0, offsetY = 0;  // added to every position on the page (centring)
};

struct OfficePage {
    int dpi = 400, width = 0, height = 0;  // the page image
    OfficePageSetup setup;
    std::vector<OfficeItem> items;         // in reading order; pictures last
};

// Layout modes of the save dialog's layout setting.
enum OfficeLayoutMode : int { kFlowLayout = 0, kKeepLayout = 1, kLineBreakLayout = 2 };

struct OfficeOptions {
    int layoutMode = kKeepLayout;
    bool centring = true;       // "RTFAdjustCenter", with the layout kept
    bool letterColours = true;  // "DocTextColor"
    bool ruledLines = false;
    int engineMode = 0;         // 0 Japanese, 1 multilingual, 2 Asian languages
};

// Paper size, margins and centring of a page (twips) from its content.
OfficePageSetup ComputePageSetup(const rtf::RtfPage& page, const OfficeOptions& options);

// The page's text areas and tables in reading order, then its ruled lines
// (when asked) and pictures.
OfficePage CollectOfficePage(const rtf::RtfPage& page, const std::vector<rtf::PagePicture>& pictures,
                             const OfficeOptions& options);

// The part of a collected page inside clip (pixels) as a page of its own:
// the items lying wholly inside it, moved to its origin, on paper for its size.
OfficePage ClipOfficePage(const OfficePage& page, const TextRect& clip, const OfficeOptions& options);

// Page pixels to the packages' units, multiplying first.
inline long long pixelsToTwips(long long pixels, int dpi) { return dpi > 0 ? pixels * 1440 / dpi : 0; }
inline long long pixelsToEmu(long long pixels, int dpi) { return dpi > 0 ? pixels * 914400 / dpi : 0; }
// XPS measures in 1/96 inch.
inline double pixelsToXps(long long pixels, int dpi) { return dpi > 0 ? static_cast<double>(pixels) * 96.0 / dpi : 0; }

// Text for XML: UTF-8 without the characters XML 1.0 forbids (controls but
// tab and line feed, lone surrogates, U+FFFE and U+FFFF).
std::string XmlText(std::u16string_view text);

}  // namespace varnel::writers::office
