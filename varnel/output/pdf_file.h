// The program's own PDF writer. The page model CPDFdata holds one page's
// size and its records in points (origin bottom left, y upward): pictures
// already coded (CCITT Group 4 for 1-bit images and stencil masks, JPEG for
// grey and colour ones), text placed character by character (visible, or
// invisible over a page image), tables with their rules, separator lines and
// outline entries. The document builder CPDFfile numbers the objects, keeps
// everything in memory and writes the whole file in one pass with its
// cross-reference table.
//
// Text is Unicode. The Japanese, Chinese and Korean fonts are composite
// fonts over the Adobe character collections with the predefined UTF-16
// CMaps (no glyphs embedded: a reader substitutes its own fonts), the two
// Latin fonts are TrueType references in WinAnsi order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpict_info.h"  // for CPICT_INFO
#include "document/page_results.h"  // for TextBlock
#include "textchar.h"                // for TextChar, TextRect
#include "windef.h"      // for RECT

namespace varnel::pdf {

// Font resource numbers ("/F<n>"). 5 is not used.
enum FontNumber : int {
    kFontMincho = 0,
    kFontGothic = 1,
    kFontTimes = 2,
    kFontArial = 3,
    kFontMinchoVertical = 4,
    kFontSimplified = 6,
    kFontTraditional = 7,
    kFontKorean = 8,
    kFontSimplifiedVertical = 9,
    kFontTraditionalVertical = 10,
    kFontKoreanVertical = 11,
};
bool IsVerticalFont(int font);

// One picture of a page: its coded data and where it stands, in points.
struct PdfImage {
    enum class Coding { kCcittG4, kJpeg };
    Coding coding = Coding::kJpeg;
    std::uint32_t pixelWidth = 0, pixelHeight = 0;
    bool colour = false;  // JPEG only: three components
    // A stencil mask (Group 4): its set pixels are painted in maskColour
    // (0x00BBGGRR), the others leave what lies below.
    bool mask = false;
    std::uint32_t maskColour = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> data;
};

// One character placed on the page. Horizontal fonts: (x, y) is the left
// end of the baseline and advance the width it takes; vertical fonts: (x, y)
// is the top centre and advance the height it takes.
struct PdfGlyph {
    std::u16string text;  // one character (two units outside the BMP)
    double x = 0, y = 0, size = 0, advance = 0;
    std::uint32_t colour = 0;  // 0x00BBGGRR, visible text only
};

// One text area, table cell or group of lines in one font.
struct PdfText {
    int font = kFontMincho;
    bool invisible = false;  // drawn in render mode 3 over a page image
    std::vector<PdfGlyph> glyphs;
};

// Rule styles of table borders and separator lines.
enum RuleStyle : int { kRuleNone = 0, kRuleThin = 1, kRuleDashed = 2, kRuleThick = 3, kRuleDouble = 4 };

struct PdfRule {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int style = kRuleThin;
    std::uint32_t colour = 0;  // 0x00BBGGRR
};

struct PdfTable {
    std::vector<PdfRule> rules;
    std::vector<PdfText> cells;  // the cells that hold text, row by row
};

// A bookmark: its title and the top left corner it shows.
struct PdfOutline {
    std::u16string title;
    double x = 0, y = 0;
};

// The page model of one PDF page.
class CPDFdata {
public:
    // A page of width x height pixels at resolution dots per inch.
    CPDFdata(int width, int height, int resolution);
    virtual ~CPDFdata();
    CPDFdata(const CPDFdata&) = delete;
    CPDFdata& operator=(const CPDFdata&) = delete;

    // Cuts each rectangle (image pixels) out of the page image and adds it
    // as a picture of the page. A 1-bit picture is kept 1-bit, reduced to
    // 0.4 of its resolution at quality 30 and to 0.7 at quality 75; grey and
    // colour pictures are brought to resolutionSetting and coded as JPEG at
    // quality (1-100). 1 when every rectangle was added; 0 when a picture
    // cannot be cut or coded (the page then holds the pictures added before).
    int AddImageAreas(const CPICT_INFO& image, std::span<const RECT> rects, int resolutionSetting, int quality);
    // The page image split in layers: the characters as 1-bit stencil
    // masks, one per letter colour of the page (the colours told apart area
    // by area), over the rest of the page with the characters painted out,
    // as one JPEG at half resolution. 1-bit pages and pages without text
    // become one picture as above. 0 when a picture or a mask cannot be
    // coded.
    int AddPageImage(const CPICT_INFO& image, std::span<const TextChar> records, std::span<const TextRect> rects,
                     int resolutionSetting, int quality);

    // The recognised text of the page (its text blocks), each character on
    // its rectangle: invisible text (over a page image) of every area and
    // cell, or visible text of the areas that are not table cells;
    // asianFonts chooses the Chinese and Korean fonts by the blocks' sets.
    // The number of texts of the page.
    int AddText(std::span<const document::TextBlock> blocks, bool invisible, bool asianFonts);
    void AddTable(PdfTable table) { tables_.push_back(std::move(table)); }
    void AddLine(const PdfRule& line) { lines_.push_back(line); }
    void AddOutline(PdfOutline outline) { outlines_.push_back(std::move(outline)); }

    // Pixels of the page image in points.
    double toPointsX(double pixels) const;
    double toPointsY(double pixels) const;  // from the top of the image
    double points(double pixels) const;

    double widthPoints() const;
    double heightPoints() const;
    const std::vector<PdfImage>& images() const { return images_; }
    const std::vector<PdfText>& texts() const { return texts_; }
    const std::vector<PdfTable>& tables() const { return tables_; }
    const std::vector<PdfRule>& lines() const { return lines_; }
    const std::vector<PdfOutline>& outlines() const { return outlines_; }

    // The glyphs of a text block's characters, as AddText places them; the
    // font chosen for them in font.
    std::vector<PdfText> glyphTexts(const document::TextBlock& block, bool invisible, bool asianFonts) const;

private:
    int width_, height_, resolution_;
    std::vector<PdfImage> images_;
    std::vector<PdfText> texts_;
    std::vector<PdfTable> tables_;
    std::vector<PdfRule> lines_;
    std::vector<PdfOutline> outlines_;
};

// The document builder: construct, AddPage for every page, AddOutlines for
// the bookmarks, set the document information, Save.
class CPDFfile {
public:
    // tagged: a structure tree over the marked content; asianFonts: the
    // Chinese and Korean fonts as well.
    explicit CPDFfile(bool tagged = false, bool asianFonts = false);
    ~CPDFfile();
    CPDFfile(const CPDFfile&) = delete;
    CPDFfile& operator=(const CPDFfile&) = delete;

    // Appends a page built from the model (only read); the number of pages.
    int AddPage(const CPDFdata& page);
    // The model's outline entries as bookmarks to the page with that index
    // (from 0, among the pages added); the number of bookmarks.
    int AddOutlines(const CPDFdata& page, int pageIndex);
    // Document information texts, UTF-8.
    void SetCreator(const std::string& text) { creator_ = text; }
    void SetProducer(const std::string& text) { producer_ = text; }
    void SetTitle(const std::string& text) { title_ = text; }
    void SetSubject(const std::string& text) { subject_ = text; }
    void SetAuthor(const std::string& text) { author_ = text; }
    void SetKeywords(const std::string& text) { keywords_ = text; }

    // Writes the file: 0 without pages (nothing is written) or when the file
    // cannot be written (the old file at path stays; errorText() says why),
    // 1 when written. The file is written beside path under a temporary name
    // and takes its place only when complete.
    int Save(const std::string& path);
    const std::string& errorText() const { return error_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Page;
    std::string buildFile() const;

    bool tagged_, asianFonts_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::pair<int, PdfOutline>> outlines_;  // page index, entry
    int imageCount_ = 0;
    std::string creator_, producer_, title_, subject_, author_, keywords_;
    std::string error_;
};

}  // namespace varnel::pdf
