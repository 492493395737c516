/*
 * Turns a page's recognised text, tables, rules and pictures into RTF that keeps them at their
 * places on the paper. Blocks of lines are collected one after another, measured in pixels and
 * written as shapes with absolute positions in twips; rules become thin bordered frames, and table
 * cells go into an RTF table inside a shape. Colours have to be collected before the colour table
 * is written, and the page setup has to come before the page's contents, because it sets the
 * offsets that boxes, tables, rules and pictures add to their positions. A clip rectangle limits
 * the output to one half of a page, with positions then counted from that half's left edge.
 */
#include "output/rtf_layout.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/file_helpers.h"     // for IsRectInside
#include "document/page_results.h"  // for the character sets
#include "document/table_model.h"  // for CTableFld

namespace varnel::writers::rtf {

namespace {

using document::CTableFld;
using document::SeparatorRecord;
using document::TableCellRecord;

// Centred pages keep this distance from the paper's corner (twips).
constexpr int kCentringInset = 400;
// The bottom margin leaves room for the closing paragraph (twips).
constexpr int kBottomAllowance = 300;
// Blocks break where the line thickness changes by more than this (twips).
constexpr int kLineTolerance = 60;
// Font sizes below and above these (points) are corrected.
constexpr int kSmallPoints = 8, kLargePoints = 18;
constexpr double kSmallHorizontal = 1.1, kSmallVertical = 1.15, kLargeFactor = 0.85;
// Other-language text lines are narrower than Japanese ones.
constexpr double kOtherPitch = 0.8, kOtherGap = 0.7;
// A table box leaves room for its borders: 4 % or 8 pixels, and 15 pixels below.
constexpr double kTableGrowth = 1.04;
// With these limits a table 100 pixels high gets a box of 104 + 15 = 119 pixels, and one 1000
// pixels high gets 1008 + 15 = 1023; above 200 pixels the fixed 8 pixels apply instead of the 4 %.
constexpr int kTableGrowthMax = 8, kTableBottomRoom = 15;
// Used on table rows whose font is below kSmallPoints; text boxes have their own factors above.
constexpr double kSmallCellFactor = 1.15;
// Ruled lines are frames two twips thick, moved half a line off the rule.
constexpr int kRuleThickness = 2, kRuleShift = 15;
// Low pictures get room for their paragraph (pixels).
constexpr int kLowPicture = 100, kLowPictureRoom = 20;

// No fill and no outline, and zero text insets, so that the text starts exactly at the edge of the
// measured box.
const char* const kShapeProperties =
    "{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn dxTextLeft}{\\sv 0}}"
    "{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dxTextRight}{\\sv 0}}{\\sp{\\sn dyTextBottom}{\\sv 0}}";
// Makes the horizontal and vertical positions count from the page's edge rather than from margins,
// columns or paragraphs, which is what the computed twips mean.
const char* const kRelativeToPage = "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}";
const char* const kUseAnchor = "{\\sp{\\sn fUseShapeAnchor}{\\sv 0}}";

// Adds a half and truncates, so it rounds properly only for values that are not negative; the
// callers pass scaled font sizes.
int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }

// Leaves three groups open: the \noproof group, \shp and \shpinst. Whoever calls it has to add the
// shape's text groups and finish with CloseTextShape, whose braces count on exactly this nesting.
// The edges are page positions in twips.
void shapeStart(std::string& out, int left, int top, int right, int bottom) {
    out += "{\\noproof{\\shp\\sectd\n";
    out += formatRtf("\\pard{\\*\\shpinst\\shpleft%lld\\shptop%lld\\shpright%lld\\shpbottom%lld", left, top, right, bottom);
    out += "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore";
}


// Gives null for a side without a known style, which WriteCellBorders takes as the sign to write
// no border word at all for that side.
const char* borderStyle(int style) {
    switch (style) {
    case document::kBorderSolid: return "\\brdrs";
    case document::kBorderDotted: return "\\brdrdot";
    case document::kBorderThick: return "\\brdrs\\brdrw50";
    case document::kBorderDouble: return "\\brdrdb";
    default: return nullptr;
    }
}

}  // namespace

// Opens two more groups on top of those of shapeStart, so five are open when the body begins. The
// caller writes nothing in between and passes the body to CloseTextShape.
void WriteTextShapeStart(std::string& out, const TextRect& twipsBox, bool vertical) {
    shapeStart(out, twipsBox.left, twipsBox.top, twipsBox.right, twipsBox.bottom);
    out += kUseAnchor;
    if (vertical) out += "{\\sp{\\sn txflTextFlow}{\\sv 1}}";
    out += kShapeProperties;
    out += kRelativeToPage;
    out += "{\\shptxt\\pard\\plain\\nowrap{";
}

// A picture 80 pixels high gets a shape of 100 pixels, one of 100 pixels stays at 100. Only the
// shape grows; the picture area itself is not changed.
int PictureHeightPixels(const TextRect& area) {
    const int height = area.bottom - area.top;
    return height < kLowPicture ? height + kLowPictureRoom : height;
}

// Leaves five groups open, the last one being \shppict; the caller adds the \pict group and closes
// all six. The shape lies behind the document's text, so text boxes that overlap the picture stay
// readable.
void WritePictureShapeStart(std::string& out, const TextRect& area, int dpi, int offsetX, int offsetY) {
    const int heightPixels = PictureHeightPixels(area);
    const int x = offsetX + twips(area.left, dpi), y = offsetY + twips(area.top, dpi);
    out += "{\\shp\\sectd\n";
    out += formatRtf("\\pard{\\*\\shpinst\\shpleft%lld\\shptop%lld\\shpright%lld\\shpbottom%lld", x, y,
                     x + twips(area.right - area.left, dpi), y + twips(heightPixels, dpi));
    out += "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpfblwtxt1\\shpz0";
    out += kShapeProperties;
    out += "{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}";
    out += kUseAnchor;
    out += kRelativeToPage;
    out += "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\shptxt\\pard\\plain\\nowrap{{\\*\\shppict";
}

// The body goes out twice: first as the shape's text, then in \shprslt for readers that do not
// know shapes. The three braces close the text groups and \shpinst; the last five close the three
// groups of the fallback, \shp and the \noproof group. The body must therefore have balanced
// braces of its own.
void CloseTextShape(std::string& out, const std::string& body) {
    out += body;
    out += "}}}{\\shprslt{\\pard\\plain{";
    out += body;
    out += "\\par}}}}}\n";
}

namespace {

// Whether the document's own face takes the place of the Western font.
bool withOwnFace(const std::string& face, int charset, bool faceWithJapanese) {
    return !face.empty() && (charset != document::kCharsetJapanese || faceWithJapanese);
}

}  // namespace

// Closes the font table but leaves the {\rtf1 group open for the rest of the document, so the
// closing brace is up to the caller. The second alternative name in \falt lets a system without
// the first Japanese font find the face under its short name.
std::string FontTableHeader(const std::string& face, int charset, bool faceWithJapanese) {
    const RtfFonts fonts = FontCharsets(face, charset, faceWithJapanese);
    const std::string japanese = "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0\\froman\\fcharset128 " +
                                 escapeFontName("ＭＳ 明朝", fonts.japanese) + "{\\*\\falt " +
                                 escapeFontName("明朝", fonts.japanese) + "};}";
    // A Japanese character set without faceWithJapanese, or an empty face, ends here with the
    // standard Western fonts. Font f2 exists only in this branch, so text must not refer to it
    // when the document's own face is used.
    if (!withOwnFace(face, charset, faceWithJapanese))
        return japanese + "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\froman\\fcharset0 Arial;}}\n";
    return japanese + "\n{\\f1\\froman\\fprq2\\fcharset" + std::to_string(charset) + " " +
           escapeFontName(face, fonts.western) + ";}}\n";
}

// Decides with the same test as FontTableHeader, so the character set used for encoding f1 text
// agrees with the \fcharset declared for f1. Changing one decision without the other would garble
// the text.
RtfFonts FontCharsets(const std::string& face, int charset, bool faceWithJapanese) {
    RtfFonts fonts;
    fonts.japanese = document::kCharsetJapanese;
    fonts.western = withOwnFace(face, charset, faceWithJapanese) ? charset : document::kCharsetWestern;
    return fonts;
}

// The four sides' styles are packed into the one border value. The words belong to the cell
// definition that the next \cellx ends, so this has to be called before that \cellx is written.
void WriteCellBorders(std::string& out, std::int32_t border) {
    static constexpr struct {
        int side;
        const char* word;
    } kSides[] = {{document::kSideTop, "\\clbrdrt"},
                  {document::kSideBottom, "\\clbrdrb"},
                  {document::kSideLeft, "\\clbrdrl"},
                  {document::kSideRight, "\\clbrdrr"}};
    for (const auto& side : kSides) {
        if (const char* style = borderStyle(document::GetBorderSideStyle(border, side.side))) {
            out += side.word;
            out += style;
        }
    }
}

// Sizes up to A4 become A4. A size slightly above it does so only if the excess, as a share of the
// A4 side, is below kA4Slack and the content is shorter than that side; otherwise the real size is
// kept so that nothing is cut off.
int snapToA4(int value, int a4, int content) {
    if (value <= a4) return a4;
    if (static_cast<double>(value - a4) / a4 < kA4Slack && content < a4) return a4;
    return value;
}

// Changes the box in place, so callers that still need the page position must pass a copy. With a
// clip starting at 1000, a box from 1200 to 1500 becomes 200 to 500, and a left edge before the
// clip becomes 0. Top and bottom stay as they are. Without a clip the box is accepted unchanged.
bool IntoHalfPage(TextRect& box, const TextRect* clip) {
    if (clip == nullptr) return true;
    if (!IsRectInside({box.left, box.top, box.right, box.bottom}, {clip->left, clip->top, clip->right, clip->bottom}))
        return false;
    box.left = std::max(0, box.left - clip->left);
    box.right -= clip->left;
    return box.left < box.right;
}

// Leaves out untouched when it returns false, which lets WritePageSetup preset the whole page as
// its fallback. Line and area marks are passed over, since they are not visible content.
bool GetContentExtent(const RtfPage& page, TextRect& out, const TextRect* clip) {
    TextRect e{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const auto grow = [&e, clip](TextRect r) {
        if (IntoHalfPage(r, clip)) growBox(e, r);
    };
    for (const TextChar& r : page.text.records) {
        if (isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd)) continue;
        if (const TextRect* box = rectOf(page.text, r)) grow(*box);
    }
    for (const TextRect& r : page.figures) grow(r);
    for (const TextRect& r : page.automatic) grow(r);
    // The extent starts inside out, with left at INT_MAX and right at INT_MIN, so this still holds
    // when no box was added.
    if (e.left > e.right) return false;
    out = e;
    return true;
}

void CRtfConvert::WriteHeader(std::string& out, const std::string& face, int charset) {
    // The typeface fonts per recognised class are not offered: f0 is always
    // the Japanese font and f1 the Western one.
    out += FontTableHeader(face, charset, true);
    // Takes the same arguments as the font table just written, so that both describe the same
    // fonts; this must happen before text is built.
    fonts_ = FontCharsets(face, charset, true);
}

void CRtfConvert::addColour(std::uint32_t colour) {
    // Black joins the list only as its first colour; the table's closing
    // black entry gives it an index otherwise.
    if (colour == 0 && !colours_.empty()) return;
    if (std::find(colours_.begin(), colours_.end(), colour) == colours_.end()) colours_.push_back(colour);
}

// False means the page has no table data, and the model is then left as it was; callers fall back
// on measured sizes.
bool TakePageCells(const RtfPage& page, document::CTableFld& model) {
    if (!page.table) return false;
    model.TakeCells(page.table->cells, true);
    return true;
}

// Adds to the colours of earlier calls instead of starting afresh. All pages whose colours are to
// appear must be collected before WriteColorTable, which writes the list as it stands at that
// moment.
void CRtfConvert::CollectPageColors(const RtfPage& page) {
    for (const TextChar& r : page.text.records) addColour(static_cast<std::uint32_t>(r.letterColor));
    if (page.table)
        for (const SeparatorRecord& s : document::SeparatorsOfKinds(page.table->separators, 1))
            addColour(static_cast<std::uint32_t>(s.letterColor));
    // The list is rebuilt from colours_ on each call, so the closing black is not piled up page
    // after page. Colours met as red, black, red give the table red, black.
    table_ = colours_;
    table_.push_back(0);
    colourTable_ = &table_;
}

// The lone semicolon at the start is RTF's entry 0, the automatic colour, so the first collected
// colour has index 1. Red is in the lowest byte: 0x0000FF gives \red255\green0\blue0.
void CRtfConvert::WriteColorTable(std::string& out) const {
    out += "{\\colortbl;";
    for (std::uint32_t c : table_)
        out += formatRtf("\\red%lld\\green%lld\\blue%lld;", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    out += "}\n";
}

// Finds the content's extent, chooses the paper, then derives the margins from the extent. A
// columnDirection of 0 or more asks for running text: the offsets stay 0 and the extent is widened
// into the free space. A negative one is for positioned output, which may be centred.
void CRtfConvert::WritePageSetup(std::string& out, const RtfPage& page, int columnDirection, const TextRect* clip) {
    const int dpi = page.dpi;
    // A half page is a page of its own, measured from its left edge.
    const int width = clip != nullptr ? clip->right - clip->left : page.width;
    TextRect e{0, 0, width - 1, page.height - 1};
    GetContentExtent(page, e, clip);  // a page without content keeps the whole page
    const int cw = twips(e.right - e.left + 1, dpi), ch = twips(e.bottom - e.top + 1, dpi);
    const bool landscape = width > page.height;
    int paperW = snapToA4(twips(width, dpi), landscape ? kA4Long : kA4Short, cw);
    int paperH = snapToA4(twips(page.height, dpi), landscape ? kA4Short : kA4Long, ch);
    // Done after the snap to A4, so a figure that reaches beyond the chosen paper enlarges it
    // again.
    for (TextRect f : page.figures) {
        if (!IntoHalfPage(f, clip)) continue;
        paperW = std::max(paperW, twips(f.right, dpi));
        paperH = std::max(paperH, twips(f.bottom, dpi));
    }
    out += formatRtf("\\paperw%lld\\paperh%lld", paperW, paperH);
    offsetX_ = offsetY_ = 0;
    if (columnDirection >= 0) {
        // Halving truncates toward zero.
        if (columnDirection == kVerticalRun) {
            // Text that runs on may need more room than the scan shows, so half of the free margin
            // is given to it on the side where lines or columns continue. On a page 1000 pixels
            // wide, content ending at 800 is extended to 900 in the horizontal case below.
            if (e.left > 0) e.left -= e.left / 2;
        } else if (e.right < width) {
            e.right += (width - e.right) / 2;
        }
        if (e.bottom < page.height) e.bottom += (page.height - e.bottom) / 2;
    } else if (centring && dpi > 0) {
        // The paper may be larger than the scan, so centring works on the paper's size turned back
        // into pixels. With a paper width of 1600 pixels and content from 100 to 1300, dx is 200 -
        // 100 = 100 and the content moves to 200 to 1400. The shift is negative when the content
        // lies too far right.
        const long long paperPixelsW = static_cast<long long>(paperW) * dpi / 1440;
        const long long paperPixelsH = static_cast<long long>(paperH) * dpi / 1440;
        const int dx = static_cast<int>((paperPixelsW - (e.right - e.left)) / 2 - e.left);
        const int dy = static_cast<int>((paperPixelsH - (e.bottom - e.top)) / 2 - e.top);
        e = {e.left + dx, e.top + dy, e.right + dx, e.bottom + dy};
        offsetX_ = twips(dx, dpi) + kCentringInset;
        offsetY_ = twips(dy, dpi) + kCentringInset;
    }
    content_ = e;
    // Margins are held at 0 or more, because content may reach past the paper after the shift or
    // start before its edge.
    const int left = std::max(0, twips(e.left, dpi)), top = std::max(0, twips(e.top, dpi));
    const int right = std::max(0, paperW - twips(e.right, dpi));
    const int bottom = std::max(0, paperH - twips(e.bottom, dpi) - kBottomAllowance);
    out += formatRtf("\\margl%lld\\margr%lld\\margt%lld\\margb%lld", left, right, top, bottom);
    out += landscape ? "\\landscape\\gutter0\\formshade\n" : "\\gutter0\\formshade\n";
}

void CRtfConvert::writeHorizontalTextBox(std::string& out, int dpi, TextRect rect, int gap, int height,
                                         const std::string& text, int kind) const {
    // The line spacing below includes the gap, which would push the first line down, so the box
    // starts one gap higher. A gap that does not fit above the box leaves the top alone.
    if (gap < rect.top) rect.top -= gap;
    const int x = twips(rect.left, dpi), y = twips(rect.top, dpi);
    const int w = twips(rect.right - rect.left, dpi), h = twips(rect.bottom - rect.top, dpi);
    WriteTextShapeStart(out, {offsetX_ + x, offsetY_ + y, offsetX_ + x + w, offsetY_ + y + h}, false);
    const int spacing = twips(height + std::max(gap, 0), dpi);
    // At 200 dpi a height of 20 pixels is 7 points and 144 twips; below 8 points it is raised to
    // 158 twips, and (158 + 5) / 10 gives \fs16, as ten twips are one half-point. A height of 60
    // pixels is 21 points and 432 twips, lowered to 367 and written as \fs37.
    const int points = height * 72 / dpi;
    int size = twips(height, dpi);
    if (points < kSmallPoints) size = roundHalfUp(size * kSmallHorizontal);
    else if (points > kLargePoints) size = roundHalfUp(size * kLargeFactor);
    // In RTF a positive \sl is a minimum and a negative one an exact distance. Text in f1
    // therefore keeps its line pitch whatever the font needs, while Japanese lines may grow.
    std::string body = kind == kHorizontalOtherText ? formatRtf("\\sl%lld\\slmult0\\f1\\fs%lld ", -spacing, (size + 5) / 10)
                                                    : formatRtf("\\sl%lld\\slmult0\\f0\\fs%lld ", spacing, (size + 5) / 10);
    CloseTextShape(out, body + text);
}

void CRtfConvert::writeVerticalTextBox(std::string& out, int dpi, TextRect rect, int gap, int width,
                                       const std::string& text, int kind) const {
    const int x = twips(rect.left, dpi), y = twips(rect.top, dpi);
    // Columns run from right to left, so the gap is added on the right, where the spacing of the
    // first column falls.
    const int w = twips(rect.right + gap - rect.left, dpi), h = twips(rect.bottom - rect.top, dpi);
    WriteTextShapeStart(out, {offsetX_ + x, offsetY_ + y, offsetX_ + x + w, offsetY_ + y + h}, true);
    const int spacing = twips(gap + width, dpi);
    const int points = width * 72 / dpi;
    int size = twips(width, dpi);
    if (points < kSmallPoints) size = roundHalfUp(size * kSmallVertical);
    else if (points > kLargePoints) size = roundHalfUp(size * kLargeFactor);
    // Unlike in the horizontal box, the half-points are truncated: 20 pixels at 200 dpi are 144
    // twips, raised to 166 and written as \fs16.
    std::string body = kind == kVerticalOtherText ? formatRtf("\\frmtxtbrlv\\sl%lld\\slmult0\\f1\\fs%lld ", -spacing, size / 10)
                                                  : formatRtf("\\frmtxtbrlv\\sl%lld\\slmult0\\f0\\fs%lld ", spacing, size / 10);
    // Draws the characters half a point closer together, since \expnd counts in quarter-points.
    CloseTextShape(out, body + "\\expnd-2 " + text);
}

// Sizes, borders and merges come from the page's cell model if it knows a non-empty rectangle for
// this table, otherwise from the grid measured on the text lines. Cells are addressed from 1 in
// writing order, which for vertical tables differs from the model's order. The cell text comes
// from the lines in both cases.
void CRtfConvert::writeLayoutTable(std::string& out, const RtfPage& page, int table,
                                   const std::vector<LayoutLine>& lines, int rows, int columns,
                                   const TableGrid& grid, int kind, bool formFields, int shiftX) const {
    const int dpi = page.dpi;
    const bool vertical = isVerticalTableBlock(kind);
    const int font = kind == kHorizontalOtherTable || kind == kVerticalOtherTable ? 1 : 0;
    CTableFld model;
    bool haveModel = TakePageCells(page, model);
    TextRect t = grid.rect;
    if (haveModel) {
        RECT r{};
        // The rectangle starts as zeros, so a table the model cannot place fails the size test and
        // the measured grid stays in force.
        model.GetTableRect(table, r);
        haveModel = r.right > r.left && r.bottom > r.top;
        if (haveModel) t = {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)};
        // The merged ranges have to be built before any cell is planned, because plan looks them
        // up by the cell's text link.
        model.BuildMergedRanges(table);
        model.ApplyMergedRanges();
    }
    t.left = std::max(0, t.left - shiftX);
    t.right -= shiftX;
    const int tw = t.right - t.left, th = t.bottom - t.top;
    const int boxH = std::min(static_cast<int>(kTableGrowth * th), th + kTableGrowthMax) + kTableBottomRoom;
    const int boxW = std::min(static_cast<int>(kTableGrowth * tw), tw + kTableGrowthMax);
    const int x = offsetX_ + twips(t.left, dpi), y = offsetY_ + twips(t.top, dpi);
    shapeStart(out, x, y, x + twips(boxW, dpi), y + twips(boxH, dpi));
    out += "\\shpwr3\\shpwrk0\\shpfblwtxt1";
    out += kUseAnchor;
    out += kShapeProperties;
    out += kRelativeToPage;
    out += "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\shptxt\\pard\\plain\\nowrap{";

    const auto halfPoints = [dpi](int size) { return (twips(size, dpi) + 5) / 10; };
    // The mean of the known row sizes is only the starting value, with 10.5 points if there are
    // none. A row without a size takes over the value of the row before it.
    long long sizeSum = 0;
    int sizeCount = 0;
    for (int s : grid.rowSizes)
        if (s > 0) sizeSum += s, ++sizeCount;
    int u = sizeCount > 0 ? halfPoints(static_cast<int>(sizeSum / sizeCount)) : 21;

    // Model cell of writer cell (r, c).
    const auto modelCell = [&](int r, int c) { return vertical ? std::pair{columns - c + 1, r} : std::pair{r, c}; };
    struct CellSize {
        std::int32_t border = 0;
        int width = 0, height = 0, mergedWidth = 0, mergedHeight = 0;
        TableCellRecord record{};
        bool known = false;
    };
    const auto cellAt = [&](int r, int c) {
        CellSize s;
        if (!haveModel) {
            s.width = c <= static_cast<int>(grid.columnWidths.size()) ? grid.columnWidths[static_cast<std::size_t>(c - 1)] : 0;
            s.height = r <= static_cast<int>(grid.rowHeights.size()) ? grid.rowHeights[static_cast<std::size_t>(r - 1)] : 0;
            s.mergedWidth = s.width, s.mergedHeight = s.height;
            return s;
        }
        // A vertical table is written turned. With 3 columns, writer cell (1, 1) is model cell (3,
        // 1) and writer cell (2, 3) is model cell (1, 2); width and height are swapped below for
        // the same reason.
        const auto [mr, mc] = modelCell(r, c);
        s.known = model.GetCell(table, mr, mc, s.record) == document::kFltOk;
        model.GetCellSize(table, mr, mc, s.border, s.width, s.height, nullptr);
        model.GetCellMergedSize(table, mr, mc, s.border, s.mergedWidth, s.mergedHeight, nullptr);
        if (vertical) std::swap(s.width, s.height), std::swap(s.mergedWidth, s.mergedHeight);
        return s;
    };
    // Row heights scaled so that the rows fill the table less their borders.
    std::vector<int> heights(static_cast<std::size_t>(rows), 0);
    // The first cell of a row stands for the whole row's height.
    long long heightSum = 0;
    for (int r = 1; r <= rows; ++r) {
        const CellSize s = cellAt(r, 1);
        heights[static_cast<std::size_t>(r - 1)] = twips(vertical ? s.mergedHeight : s.height, dpi);
        heightSum += heights[static_cast<std::size_t>(r - 1)];
    }
    // Three pixels per row are kept back for the borders: a table 300 pixels high with 4 rows
    // spreads 288 pixels over them. If no height is known, the rows are written with \trrh0, which
    // leaves their height to the reader.
    const double scale = heightSum > 0 ? static_cast<double>(twips(t.bottom - 3 * rows - t.top, dpi)) / heightSum : 1.0;

    // Whether writer cell (r, c) is written, its width and its vertical merge mark.
    struct CellPlan {
        bool written = true;
        int width = 0;
        const char* merge = nullptr;
        CellSize size;
    };
    // Cells outside any merged range are written with their own width. In a horizontal table, a
    // range over several columns is written once, at its first column and with the whole range's
    // width. A range over several rows keeps a cell in each row, marked as the start or the
    // continuation of the merge, as RTF requires.
    const auto plan = [&](int r, int c) {
        CellPlan p;
        p.size = cellAt(r, c);
        p.width = p.size.width;
        if (!p.size.known || p.size.record.textLink <= 0) return p;
        document::MergedRangeRecord range{};
        if (model.FindMergedRange(p.size.record.textLink, range) != document::kFltOk) return p;
        const auto [mr, mc] = modelCell(r, c);
        if (range.lastColumn > range.firstColumn) {
            if (mc != range.firstColumn) {
                p.written = false;
                return p;
            }
            int topColumn = 0, topRow = 0;
            model.FindRangeTopLeftCell(table, range, topColumn, topRow);
            std::int32_t b = 0;
            int w = 0, h = 0;
            model.GetCellMergedSize(table, topRow, topColumn, b, w, h, nullptr);
            p.width = vertical ? h : w;
        }
        if (range.lastRow > range.firstRow) p.merge = mr == range.firstRow ? "\\clvmgf" : "\\clvmrg";
        return p;
    };
    std::string body;
    for (int r = 1; r <= rows; ++r) {
        const int rowSize = grid.rowSizes.size() >= static_cast<std::size_t>(r) ? grid.rowSizes[static_cast<std::size_t>(r - 1)] : 0;
        if (rowSize > 0) {
            // Seven points are 14 half-points, below the limit of 16, and become 16 after
            // truncating 16.1.
            u = halfPoints(rowSize);
            if (u < 2 * kSmallPoints) u = static_cast<int>(kSmallCellFactor * u);
        }
        body += formatRtf("\\trowd\\trgaph%lld", 0);
        body += formatRtf("\\trleft%lld", 0);
        body += formatRtf("\\trrh%lld\n", static_cast<long long>(heights[static_cast<std::size_t>(r - 1)] * scale));
        // \cellx takes the cell's right edge, not its width, so the widths are summed: 500 and 700
        // twips give 500 and 1200. Skipped cells add nothing.
        long long right = 0;
        std::vector<CellPlan> plans;
        for (int c = 1; c <= columns; ++c) {
            CellPlan p = plan(r, c);
            plans.push_back(p);
            if (!p.written) continue;
            if (p.merge != nullptr) body += p.merge;
            static constexpr const char* kVertical[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb"};
            // The record's alignment is clamped because it is used as an index; values out of
            // range take the nearest end.
            body += kVertical[std::clamp<int>(p.size.record.vAlign, 0, 2)];
            WriteCellBorders(body, p.size.border);
            if (vertical) body += "\\cltxtbrlv";
            right += twips(p.width, dpi);
            body += formatRtf("\\cellx%lld\n", right);
        }
        body += "\\pard\\plain\\qj\\intbl\n";
        // RTF wants as many \cell marks as there were \cellx definitions, in the same order. The
        // stored plans make this loop skip exactly the cells that the first one skipped.
        for (int c = 1; c <= columns; ++c) {
            const CellPlan& p = plans[static_cast<std::size_t>(c - 1)];
            if (!p.written) continue;
            const std::string text = BuildLineText(page.text, lines, r, c, false, true, nullptr,
                                                   vertical ? kVerticalRun : kHorizontalRun, style(font));
            if (formFields) {
                // The text is written twice, as the field's default and as its current result. An
                // empty cell gets two spaces as its result, so that the field still has some width
                // on the page.
                body += formatRtf("{\\field{\\*\\fldinst {\\f%lld\\fs%lld FORMTEXT}{\\*\\formfield{\\fftype0\\fftypetxt0"
                              "\\ffhps20{\\*\\ffdeftext ",
                              font, u);
                body += text;
                body += "}}}}\n{\\fldrslt ";
                body += formatRtf("{\\plain\\f%lld\\fs%lld ", font, u);
                body += text.empty() ? "\\'20\\'20" : text;
                body += "}}}";
            } else {
                static constexpr const char* kAlign[] = {"\\ql", "\\qc", "\\qr"};
                body += kAlign[std::clamp<int>(p.size.record.hAlign, 0, 2)];
                body += formatRtf("{\\plain\\f%lld\\fs%lld ", font, u);
                body += text;
                body += "}";
            }
            // The cell mark carries the row's font and size too; after \plain alone it would have
            // the default size and could make a row of small text or empty cells too high.
            body += formatRtf("{\\plain \\f%lld\\fs%lld \\cell}\n", font, u);
        }
        body += "\\pard\\qj\\intbl{\\plain \\row}\n";
    }
    CloseTextShape(out, body);
}

void CRtfConvert::WritePositionedFields(std::string& out, const RtfPage& page, bool formFields, const TextRect* clip) {
    // The -1 means that neither text direction is skipped.
    writeBlocks(out, page, formFields, -1, clip);
}

void CRtfConvert::writeBlocks(std::string& out, const RtfPage& page, bool formFields, int skippedDirection,
                              const TextRect* clip) {
    const int dpi = page.dpi;
    // The tolerance is needed in pixels: at 200 dpi 60 twips are 8 pixels.
    const int k = dpi * kLineTolerance / 1440;
    const bool asian = document::isChineseOrKoreanCharset(page.text.charset);
    const int n = static_cast<int>(page.text.records.size());
    std::vector<LayoutLine> lines;
    int position = 0, table = 0;
    // CollectBlock gets the position by reference and moves through the records with it. The limit
    // on attempts ends the loop even if the position stands still. A page with fewer than two
    // records writes nothing.
    for (int attempt = 0; attempt < n - 1 && position < n; ++attempt) {
        int rows = 0, columns = 0, count = 0;
        const int kind = CollectBlock(lines, position, page.text, k, rows, columns, count);
        if (kind == kNoBlock) continue;
        if (isTableBlock(kind)) {
            ++table;
            std::span<LayoutLine> cells(lines.data(), static_cast<std::size_t>(count));
            // Has to come before the measuring, so that the grid's rows and columns are in writing
            // order.
            if (isVerticalTableBlock(kind)) TransposeVerticalTable(cells, rows, columns);
            const TableGrid grid = MeasureTableGrid(cells, rows, columns);
            // Tables keep their numbers also when the half page leaves them out.
            if (TextRect box = grid.rect; !IntoHalfPage(box, clip)) continue;
            writeLayoutTable(out, page, table, lines, rows, columns, grid, kind, formFields,
                             clip != nullptr ? clip->left : 0);
            continue;
        }
        const bool vertical = kind == kVerticalText || kind == kVerticalOtherText;
        if (skippedDirection == (vertical ? kVerticalRun : kHorizontalRun)) continue;
        const std::span<const LayoutLine> measured(lines.data(), static_cast<std::size_t>(count));
        BlockMetrics m = vertical ? MeasureVerticalBlock(measured) : MeasureHorizontalBlock(measured);
        if (!IntoHalfPage(m.rect, clip)) continue;
        if (kind == kHorizontalOtherText && !asian) {
            // Both values are truncated: a pitch of 41 becomes 32 and a gap of 15 becomes 10. The
            // box itself keeps its measured size.
            m.pitch = static_cast<int>(m.pitch * kOtherPitch);
            m.gap = static_cast<int>(m.gap * kOtherGap);
        }
        std::string text;
        int skip = 0;
        for (int l = 1; l + skip <= count; ++l)
            text += BuildLineText(page.text, lines, l + skip, -1, true, false, &skip,
                                  vertical ? kVerticalRun : kHorizontalRun,
                                  style(kind == kHorizontalOtherText || kind == kVerticalOtherText ? 1 : 0));
        if (text.empty()) continue;
        if (vertical) writeVerticalTextBox(out, dpi, m.rect, m.gap, m.pitch, text, kind);
        else writeHorizontalTextBox(out, dpi, m.rect, m.gap, m.pitch, text, kind);
    }
}

void CRtfConvert::WriteRuledLines(std::string& out, const RtfPage& page, const TextRect* clip) const {
    if (!page.table) return;
    const int dpi = page.dpi;
    for (const SeparatorRecord& s : document::SeparatorsOfKinds(page.table->separators, 1)) {
        TextRect rule{s.left, s.top, s.right, s.bottom};
        if (s.kind == 0 || !IntoHalfPage(rule, clip)) continue;
        const int x = twips(rule.left, dpi), y = twips(rule.top, dpi);
        const int w = twips(rule.right - rule.left, dpi), h = twips(rule.bottom - rule.top, dpi);
        const int c = colourTable_ != nullptr ? colourIndex(*colourTable_, static_cast<std::uint32_t>(s.letterColor)) : 0;
        const bool dashed = s.kind == 2;
        // The longer side decides the direction. A rule without any height counts as horizontal,
        // also when it has no width. The visible line is the frame's left or top border, not the
        // frame itself.
        if (h >= w && h != 0) {
            out += formatRtf("\\pard \\pvpg\\phpg\\posx%lld\\posy%lld\\absh%lld\\absw%lld", offsetX_ + x + kRuleShift,
                          offsetY_ + y, h, kRuleThickness);
            out += dashed ? "\\dxfrtext0\\sl0\\fs5\\brdrl\\brdrdashsm" : "\\dxfrtext0\\sl0\\fs5\\brdrl\\brdrs";
        } else {
            out += formatRtf("\\pard \\pvpg\\phpg\\posx%lld\\posy%lld\\absh%lld\\absw%lld", offsetX_ + x - kRuleShift,
                          offsetY_ + y, kRuleThickness, w);
            out += dashed ? "\\dxfrtext0\\sl0\\fs5\\brdrt\\brdrdashsm" : "\\dxfrtext0\\sl0\\fs5\\brdrt\\brdrs";
        }
        out += formatRtf("\\brdrcf%lld\\par", c);
    }
}

void CRtfConvert::WriteImageShapes(std::string& out, const std::vector<PagePicture>& pictures, int dpi,
                                   const TextRect* clip) const {
    for (const PagePicture& picture : pictures) {
        TextRect area = picture.area;
        if (!IntoHalfPage(area, clip)) continue;
        // Has to be given the area already moved into the half page; the page offsets are added
        // inside.
        WritePictureShapeStart(out, area, dpi, offsetX_, offsetY_);
        // The tag names the picture; taken from its bytes so that a save is repeatable.
        std::uint32_t tag = 2166136261u;
        // The cast to an unsigned byte keeps the tag the same whether char is signed or not, and
        // the unsigned product simply wraps round.
        for (char c : picture.jpeg) tag = (tag ^ static_cast<std::uint8_t>(c)) * 16777619u;
        // \bliptag takes a signed number, so tags from 2^31 upwards are written as negative
        // values.
        out += formatRtf("{\\pict\\jpegblip\\bliptag%lld ", static_cast<std::int32_t>(tag));
        appendHexDump(out, picture.jpeg);
        // Closes \pict and the five groups left open by WritePictureShapeStart; the two have to be
        // changed together.
        out += "}}}}}}";
    }
}

}  // namespace varnel::writers::rtf

