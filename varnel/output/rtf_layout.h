// The layout-keeping RTF writer: every text block of a page becomes a text
// box placed at its position (vertical blocks with top-to-bottom text flow),
// every table an RTF table with borders and merged cells in a box, ruled
// lines bordered frames and figure areas (or the whole page image with the
// text painted out) pictures behind the text. Output goes to a string; the
// save driver frames the document and writes the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/table_file.h"  // for TableFileContent
#include "output/rtf_runs.h"      // for RtfPageText, RunStyle, LayoutLine

namespace varnel::document {
class CTableFld;
}

namespace varnel::writers::rtf {

// One page as the RTF writers take it.
struct RtfPage {
    RtfPageText text;
    int dpi = 400, width = 0, height = 0;     // of the page image
    std::vector<TextRect> figures, automatic; // figure and automatic areas
    std::optional<document::TableFileContent> table;  // the page's table file; none when it could not be read
    std::string imagePath;
};

// The page's table cells into model, normalised as the table file keeps
// them; false when the page has no table file.
bool TakePageCells(const RtfPage& page, document::CTableFld& model);

// The header and font table: the Japanese font f0 is "ＭＳ 明朝", f1 the
// Western font, the document's face (UTF-8) when it has one
// (faceWithJapanese: also when its character set is the Japanese one).
std::string FontTableHeader(const std::string& face, int charset, bool faceWithJapanese);
// The character sets of the fonts that header declares.
RtfFonts FontCharsets(const std::string& face, int charset, bool faceWithJapanese);
// A text box shape placed at twipsBox on the page (vertical: text flowing
// top to bottom), open for its text, which CloseTextShape writes and also
// repeats as the box's plain result for readers that do not place shapes.
void WriteTextShapeStart(std::string& out, const TextRect& twipsBox, bool vertical);
void CloseTextShape(std::string& out, const std::string& body);
// A picture shape behind the text at the area (pixels; a low area gets
// room for its paragraph), moved by the offsets (twips), open for its
// "\pict" group; the caller closes it with "}}}}}}".
void WritePictureShapeStart(std::string& out, const TextRect& area, int dpi, int offsetX, int offsetY);
// The height a picture of the area is placed at.
int PictureHeightPixels(const TextRect& area);
// The borders of a table cell from its packed border word.
void WriteCellBorders(std::string& out, std::int32_t border);

// Page-to-RTF units.
inline int twips(long long pixels, int dpi) { return dpi > 0 ? static_cast<int>(pixels * 1440 / dpi) : 0; }

// A4 in twips, as the paper sizes snap to it.
inline constexpr int kA4Short = 11905, kA4Long = 16837;
// A page at most this much larger than A4 whose content fits A4 gets A4.
inline constexpr double kA4Slack = 0.05;
// A page dimension (twips) snapped up to the A4 one, or down to it when it
// is only a little larger and the content fits A4.
int snapToA4(int value, int a4, int content);

// The box of all placed characters, figure and automatic areas (with a
// clip: of those inside it); false when the page has none.
bool GetContentExtent(const RtfPage& page, TextRect& out, const TextRect* clip = nullptr);

// A box of a half page (the clip) moved to the half's own left edge; false
// when it lies outside the half or nothing of it is left. Without a clip
// the box stays as it is.
bool IntoHalfPage(TextRect& box, const TextRect* clip);

// A picture of the page, cut out and reduced, as the bytes of a JPEG file.
struct PagePicture {
    std::string jpeg;
    TextRect area{0, 0, 0, 0};
};

class CRtfConvert {
public:
    bool centring = true;          // "RTFAdjustCenter"
    int engineMode = 0;

    // Also takes the fonts' character sets for the text that follows.
    void WriteHeader(std::string& out, const std::string& face, int charset);
    // Letter colours of the page's records and separators into the list.
    void CollectPageColors(const RtfPage& page);
    void WriteColorTable(std::string& out) const;

    // A clip (pixels) makes a page of one half of a two-page spread: the
    // paper, the blocks, the ruled lines and the pictures take only what
    // lies inside it, placed from its left edge.
    //
    // Paper and margins. In column layout (columnDirection kHorizontalRun or
    // kVerticalRun, the page's main direction) the page is not centred and
    // the right (horizontal) or left (vertical) and bottom margins shrink by
    // half, so that the columns' text, set in the reader's own font, has
    // room; -1 keeps every block in place.
    void WritePageSetup(std::string& out, const RtfPage& page, int columnDirection = -1,
                        const TextRect* clip = nullptr);
    void WritePositionedFields(std::string& out, const RtfPage& page, bool formFields, const TextRect* clip = nullptr);
    // The page's text areas of its main direction as sections with columns
    // (side by side on a horizontal page, tiers on a vertical one), their
    // recognised lines as paragraphs; tables and text of the other direction
    // as boxes in place. Follows WritePageSetup with GetPageTextDirection.
    void WriteColumnLayoutPage(std::string& out, const RtfPage& page, bool formFields);
    // kVerticalRun when the page's vertical text and table areas cover more
    // than its horizontal ones, else kHorizontalRun.
    static int GetPageTextDirection(const RtfPage& page);
    void WriteRuledLines(std::string& out, const RtfPage& page, const TextRect* clip = nullptr) const;
    // Pictures (JPEG bytes) at their areas, behind the text.
    void WriteImageShapes(std::string& out, const std::vector<PagePicture>& pictures, int dpi,
                          const TextRect* clip = nullptr) const;

private:
    void addColour(std::uint32_t colour);
    void writeHorizontalTextBox(std::string& out, int dpi, TextRect rect, int gap, int height, const std::string& text,
                                int kind) const;
    void writeVerticalTextBox(std::string& out, int dpi, TextRect rect, int gap, int width, const std::string& text,
                              int kind) const;
    // shiftX: pixels the table moves left (the left edge of a half page).
    void writeLayoutTable(std::string& out, const RtfPage& page, int table, const std::vector<LayoutLine>& lines,
                          int rows, int columns, const TableGrid& grid, int kind, bool formFields, int shiftX) const;
    RunStyle style(int startFont = 0) const { return RunStyle{engineMode, colourTable_, fonts_, startFont}; }
    // The blocks of the page as boxes in place, leaving out the text blocks
    // of the direction given (kHorizontalRun, kVerticalRun; -1 none).
    void writeBlocks(std::string& out, const RtfPage& page, bool formFields, int skippedDirection,
                     const TextRect* clip = nullptr);
    class ColumnWriter;

    int offsetX_ = 0, offsetY_ = 0;   // twips added to every position on the page
    TextRect content_{0, 0, 0, 0};    // pixels: the page's content after the margin adjustment
    std::vector<std::uint32_t> colours_;
    std::vector<std::uint32_t> table_;  // colours_ with the closing black
    const std::vector<std::uint32_t>* colourTable_ = nullptr;
    RtfFonts fonts_;
};

}  // namespace varnel::writers::rtf
