/*
 * Writes recognised pages as HTML or XHTML in Shift-JIS, in a plain form where text, tables and
 * pictures follow one another and a styled form that places them at their positions on the page.
 * BeginDocument writes the head, calling the overridden WriteDocType first, and the pages and
 * their items follow as they come. Image pixels pass through scaled to become page pixels, and
 * text passes through appendMarkupChar, which escapes it and picks its bytes. The styled classes
 * reuse the plain picture methods inside a positioned span.
 */
#include "output/html_writers.h"

#include <iconv.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <QString>

#include "codepage.h"  // for win::utf8ToSjis

namespace varnel::writers {

namespace {

// The encoding named here and in kContentType must match the bytes appendMarkupChar writes;
// changing one without the other would garble Japanese text.
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"shift_jis\"?>";
constexpr char kXhtmlTransitional[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"";
constexpr char kXhtmlTransitionalDtd[] = "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
constexpr char kXhtmlStrict[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"";
constexpr char kXhtmlStrictDtd[] = "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
constexpr char kHtml401[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
constexpr char kHtmlJapanese[] = "<html lang=\"ja\">";
constexpr char kXhtmlRoot[] = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">";
constexpr char kStyledBody[] = "<body style=\"direction:ltr;\">";
// Left without its closing bracket, like kGenerator, so that emptyTagEnd can close the tag in the
// form the document type needs.
constexpr char kContentType[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"";
constexpr char kGenerator[] = "<meta name=\"Generator\" content=\"Varnel [Kestrow Corp.]\"";
constexpr char kPlainTable[] = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";

// The page image less this margin (pixels) on every side is the background picture.
constexpr int kPageImageMargin = 10;
// Vertical text is set smaller so that its columns fit the area's width.
constexpr double kVerticalFontShare = 0.8;
constexpr int kThickLineStyle = 3;
constexpr double kPercent = 100.0;

// Output past 511 characters is cut without notice, so names and text of unknown length are joined
// on outside this function, and only numbers and short fixed pieces go through it.
std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The lowest byte is red and comes first in the result: 0x0000FF gives ff0000.
std::string colorHex(std::int32_t color) {
    return format("%02x%02x%02x", QuantizeColor(color & 0xFF), QuantizeColor(color >> 8 & 0xFF),
                  QuantizeColor(color >> 16 & 0xFF));
}

// Rounds the three colour bytes in place and drops the top byte. Rounding twice changes nothing,
// since 255 and the multiples of 16 up to 240 map to themselves, so colorHex may take the result.
std::int32_t quantized(std::int32_t color) {
    return QuantizeColor(color & 0xFF) | QuantizeColor(color >> 8 & 0xFF) << 8 | QuantizeColor(color >> 16 & 0xFF) << 16;
}

// The Shift-JIS bytes of a character as XML readers decode the declared
// "shift_jis" (iconv's table); empty when it has none there: the Windows
// additions (circled numbers, NEC and IBM rows, user-defined codes) and
// every character outside Japanese.
std::string inDeclaredEncoding(char16_t unit) {
    const std::string bytes = win::utf8ToSjis(QString(QChar(unit)).toStdString());
    if (bytes.size() == 1) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        // Bytes A1 to DF are the half-width katakana, such as B1 for U+FF71. Other single bytes
        // are turned down, and the caller writes a reference instead; plain ASCII does not get
        // here because appendMarkupChar has already dealt with it.
        const bool halfWidthKana = byte >= 0xA1 && byte <= 0xDF;
        return halfWidthKana ? bytes : std::string();
    }
    if (bytes.size() != 2) return {};
    static const iconv_t decoder = iconv_open("UTF-8", "SHIFT_JIS");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return {};
    char in[2] = {bytes[0], bytes[1]};
    char out[8];
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    // The decoder is kept between calls, so it is reset first; state left by an earlier failed
    // character could otherwise affect this one.
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    const bool decoded = iconv(decoder, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    return decoded ? bytes : std::string();
}

// One character as markup in the declared encoding may hold it: markup
// characters escaped; control characters, which neither XML nor HTML
// allows, left out; ASCII as it is; a character the declared encoding has
// as its bytes there, any other as a character reference, so that the
// document stays well-formed and loses nothing.
void appendMarkupChar(std::string& out, char16_t unit, const std::string& lineBreak) {
    switch (unit) {
    // The caller chooses what a line feed becomes: a br element in text, a space in an attribute,
    // where an element is not allowed.
    case u'\n': out += lineBreak; return;
    case u'"': out += "&quot;"; return;
    case u'&': out += "&amp;"; return;
    case u'<': out += "&lt;"; return;
    case u'>': out += "&gt;"; return;
    default: break;
    }
    if ((unit < 0x20 && unit != u'\t' && unit != u'\r') || unit == 0x7F) return;
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
        return;
    }
    if (const std::string bytes = inDeclaredEncoding(unit); !bytes.empty()) out += bytes;
    else out += format("&#%u;", static_cast<unsigned>(unit));
}

std::string escapedAttribute(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) appendMarkupChar(out, unit, " ");
    return out;
}

std::u16string fromUtf8(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

}  // namespace

int QuantizeColor(int value) {
    if (value <= 0) return 0;
    if (value > 240) return 255;
    // Rounds up to a multiple of 16: 1 gives 16, 17 gives 32 and 240 stays 240. Values above 240
    // have become 255 before this, since rounding 241 up would give 256, which does not fit in a
    // colour byte.
    return (value + 15) / 16 * 16;
}

int CXHTMLFile::scaled(long long v) const {
    if (imageDpi() <= 0) return static_cast<int>(v);
    // Adding 0.5 before cutting rounds positive values to the nearest pixel: with htmlDpi 96 and a
    // 300 dpi image, 55 comes to 17.6 and becomes 18.
    return static_cast<int>(std::trunc(static_cast<double>(v) * htmlDpi / imageDpi() + 0.5));
}

void CXHTMLFile::WriteDocType() {
    put(std::string(kXmlDeclaration) + "\n" + kXhtmlTransitional + "\n" + kXhtmlTransitionalDtd + "\n" + kXhtmlRoot + "\n");
}

void CHTMLFile::WriteDocType() { put(std::string(kHtml401) + "\n" + kHtmlJapanese + "\n"); }

void CXHTMLFileWithStyle::WriteDocType() {
    put(std::string(kXmlDeclaration) + "\n" + kXhtmlStrict + "\n" + kXhtmlStrictDtd + "\n" + kXhtmlRoot + "\n");
}

void CHTMLFileWithStyle::WriteDocType() { put(std::string(kHtml401) + "\n" + kHtmlJapanese + "\n"); }

void CXHTMLFile::BeginDocument() {
    WriteDocType();
    put("<head>\n");
    WriteMeta();
    WriteTitle();
    put("</head>\n<body>\n");
}

void CXHTMLFileWithStyle::BeginDocument() {
    WriteDocType();
    put("<head>\n");
    WriteMeta();
    WriteTitle();
    put("</head>\n");
    put(std::string(kStyledBody) + "\n");
}

void CXHTMLFile::WriteMeta() {
    put(kContentType + emptyTagEnd + "\n");
    put(kGenerator + emptyTagEnd + "\n");
}

void CXHTMLFile::WriteTitle() {
    put("<title>");
    const std::u16string text = fromUtf8(title.empty() ? outputPath() : title);
    WriteText(&text, nullptr);
    put("</title>\n");
}

void CXHTMLFile::WriteText(const std::u16string* text, const std::vector<std::int32_t>* colors) {
    if (!text || text->empty()) {
        put(emptyText);
        return;
    }
    // Key 0 is black, so text that starts black opens no font element. For the colours black, red,
    // red, black the first character is plain, the next two share one element and the last opens a
    // new one for black. When the colour list is shorter than the text, the remaining characters
    // keep the last colour.
    std::int32_t key = 0;
    bool open = false;
    for (std::size_t i = 0; i < text->size(); ++i) {
        if (colors && i < colors->size()) {
            const std::int32_t color = quantized((*colors)[i]);
            if (color != key) {
                key = color;
                if (open) put("</font>");
                put("<font color=\"#" + colorHex(color) + "\">");
                open = true;
            }
        }
        std::string piece;
        appendMarkupChar(piece, (*text)[i], "<br" + emptyTagEnd + "\n");
        put(piece);
    }
    if (open) put("</font>");
}

// Maps the scaled character height to the seven HTML font sizes. A charSize of 50 at 300 dpi with
// htmlDpi 96 is 16 pixels, which falls in the step up to 20 and gives 5.
int CXHTMLFile::FontSizeFromHeight(int charSize) const {
    const int d = scaled(charSize);
    if (d <= 9) return 1;
    if (d <= 11) return 2;
    if (d == 12) return 3;
    if (d <= 15) return 4;
    if (d <= 20) return 5;
    if (d <= 30) return 6;
    return 7;
}

void CXHTMLFile::BeginPage() {
    if (++pageCount > 1) put("<hr" + emptyTagEnd + "\n");
    put("<div>\n");
}

void CXHTMLFileWithStyle::BeginPage() {
    if (++pageCount > 1) put("<hr" + emptyTagEnd + "\n");
    // The page is a box of its size in the flow, pages one below the other;
    // what it holds is placed inside it.
    put(format("<div style=\"position:relative;width:%dpx;height:%dpx;\">\n", scaled(imageWidth()),
               scaled(imageHeight())));
}

// Takes positions that are already scaled: left 200 on a page 800 wide gives 25.0000%. Raising the
// page size to at least 1 keeps the division defined for an empty image.
std::string CXHTMLFileWithStyle::placedAt(int left, int top) const {
    // In shares of the page box, which a browser resolves to the same pixels;
    // office suites leave a box placed so in the text flow instead of
    // lifting it into a frame of its own, whose text they then neither show
    // whole nor export.
    const double width = std::max(1, scaled(imageWidth())), height = std::max(1, scaled(imageHeight()));
    return format("position:absolute;left:%.4f%%;top:%.4f%%;", kPercent * left / width, kPercent * top / height);
}

void CXHTMLFile::WriteTextArea(const OcrResultItem& item) {
    put(format("<p><font size=\"%d\">\n", FontSizeFromHeight(item.charSize)));
    WriteText(item.hasText ? &item.text : nullptr, nullptr);
    put("</font></p>\n");
}

void CXHTMLFile::EndParagraph(const OcrResultItem& item) {
    put("<p>\n");
    WriteText(item.hasText ? &item.text : nullptr, nullptr);
    put("</p>\n");
}

void CXHTMLFileWithStyle::WriteTextArea(const OcrResultItem& item) {
    const TextRect& a = item.areaRect;
    const int left = scaled(a.left), top = scaled(a.top), right = scaled(a.right), bottom = scaled(a.bottom);
    const bool vertical = item.kind == kItemVerticalText;
    const int f = FontSizeFromHeight(item.charSize);
    const int size = vertical ? static_cast<int>(f * kVerticalFontShare) : f;
    const char* mode = vertical ? "writing-mode:tb-rl;" : "writing-mode:lr-tb;";
    std::string style;
    // With a line gap, the line height is the pitch from line to line and the box gets both sizes:
    // charSize 40 and gap 20 at 300 dpi with htmlDpi 96 give 19px. Without a gap, horizontal text
    // gets no size and spreads as it needs, while vertical text keeps its height, which decides
    // where its columns break.
    if (item.lineGap != 0)
        style = format("font-size:%d.0px;line-height:%dpx;", size, scaled(item.charSize + item.lineGap)) +
                placedAt(left, top) + format("width:%dpx;height:%dpx;%s", right - left, bottom - top, mode);
    else if (!vertical)
        style = format("font-size:%d.0px;", size) + placedAt(left, top) + mode;
    else
        style = format("font-size:%d.0px;", size) + placedAt(left, top) + format("height:%dpx;%s", bottom - top, mode);
    put("<p><span style=\"" + style + "\">\n");
    WriteText(item.hasText ? &item.text : nullptr, &item.colors);
    put("</span></p>\n");
}

void CXHTMLFile::BeginTable(int, int, int) { put(std::string(kPlainTable) + "\n"); }

void CXHTMLFile::WriteCell(const OcrResultItem& item) {
    put("<td>");
    WriteText(item.hasText ? &item.text : nullptr, nullptr);
    put("</td>\n");
}

void CXHTMLFile::EndTable(int) { put("</table>\n"); }

void CXHTMLFileWithStyle::BeginTable(int table, int, int) {
    // Every cell carries its table's rectangle; the first cell stands in when
    // the table has no cell at row 1, column 1.
    OcrResultItem cell;
    if (!FindCell(cell, table, 1, 1)) {
        for (const OcrResultItem& item : items())
            if (item.areaNumber == table && item.kind >= kItemCell && item.kind <= kItemVerticalCell) {
                cell = item;
                break;
            }
    }
    const TextRect& r = cell.areaRect;
    const int left = scaled(r.left), top = scaled(r.top), width = scaled(r.right - r.left),
              height = scaled(r.bottom - r.top);
    put("<span style=\"" + placedAt(left, top) + format("width:%dpx;height:%dpx;\">\n", width, height));
    put(format("<table width=\"%d\" height=\"%d\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n", width, height));
}

void CXHTMLFileWithStyle::WriteCell(const OcrResultItem& item) {
    const int size = std::max(1, FontSizeFromHeight(item.charSize));
    // A vertical cell needs a height for its columns to break at; it comes from the text's own
    // rectangle, since areaRect is that of the whole table.
    const std::string style =
        item.kind == kItemVerticalCell
            ? format("font-size:%d.0px;height:%d.0px;writing-mode:tb-rl;", size,
                     scaled(item.textRect.bottom - item.textRect.top))
            : format("font-size:%d.0px;", size);
    put("<td><span style=\"" + style + "\">");
    WriteText(item.hasText ? &item.text : nullptr, &item.colors);
    put("</span></td>\n");
}

void CXHTMLFileWithStyle::EndTable(int) { put("</table>\n</span>\n"); }

void CXHTMLFile::writeImageElement(const std::string& name, long long width, long long height) {
    // The name serves as both source and alternative text, so it is escaped once for both; width
    // and height come in as image pixels and are scaled here.
    const std::string reference = escapedAttribute(fromUtf8(name));
    put("<img src=\"./" + reference + format("\" width=\"%d\" height=\"%d\" alt=\"", scaled(width), scaled(height)) +
        reference + "\"" + emptyTagEnd + "\n");
}

void CXHTMLFile::WriteImage(const OcrResultItem& item) {
    if (!writeFigures) return;
    std::string path, name;
    MakeImageFileName(outputPath(), path, &name);
    // The element is written only once the picture file is saved, so a failed save leaves no
    // reference to a missing file.
    if (SaveFigureImage(item.areaRect, path))
        writeImageElement(name, item.areaRect.right - item.areaRect.left, item.areaRect.bottom - item.areaRect.top);
}

void CXHTMLFile::WritePageImage() {
    if (!writePageImage) return;
    // The element takes the size of the cut-out, not of the page: an image 1000 pixels wide is
    // written as 980, then scaled.
    const TextRect rect{kPageImageMargin, kPageImageMargin, imageWidth() - kPageImageMargin,
                        imageHeight() - kPageImageMargin};
    std::string path, name;
    MakeImageFileName(outputPath(), path, &name);
    if (SavePageImage(rect, path, charRects())) writeImageElement(name, rect.right - rect.left, rect.bottom - rect.top);
}

void CXHTMLFileWithStyle::WriteImage(const OcrResultItem& item) {
    // Tested here as well as in the base method, so that no empty span is written when pictures
    // are off.
    if (!writeFigures) return;
    const TextRect& a = item.areaRect;
    put("<span style=\"" + placedAt(scaled(a.left), scaled(a.top)) +
        format("width:%dpx;height:%dpx;\">\n", scaled(a.right - a.left), scaled(a.bottom - a.top)));
    CXHTMLFile::WriteImage(item);
    put("</span>\n");
}

void CXHTMLFileWithStyle::WritePageImage() {
    if (!writePageImage) return;
    put("<span style=\"" + placedAt(0, 0) +
        format("width:%dpx;height:%dpx;\">\n", scaled(imageWidth()), scaled(imageHeight())));
    CXHTMLFile::WritePageImage();
    put("</span>\n");
}

void CXHTMLFileWithStyle::WriteLine(const OcrResultItem& item) {
    if (!withLines() || item.borderStyle[1] == 0 || item.kind == kItemOtherSeparator) return;
    const TextRect& a = item.areaRect;
    // The thickness is given in page pixels and is not scaled, so a thin line cannot shrink to
    // nothing at a low htmlDpi.
    const int thickness = item.borderStyle[1] == kThickLineStyle ? 2 : 1;
    const std::int32_t color = item.colors.empty() ? 0 : item.colors.front();
    const std::string hex = colorHex(color);
    // Lines that are not horizontal are drawn as vertical ones: the thickness becomes the width
    // and the length the height.
    const std::string style =
        item.kind == kItemHorizontalLine
            ? placedAt(scaled(a.left), scaled(a.top)) +
                  format("width:%dpx;height:%dpx;color:#%s;", scaled(a.right - a.left), thickness, hex.c_str())
            : placedAt(scaled(a.left), scaled(a.top)) + format("width:%dpx;height:%dpx;color:#%s;writing-mode:tb-rl;",
                                                               thickness, scaled(a.bottom - a.top), hex.c_str());
    put("<hr style=\"" + style + "\"" + emptyTagEnd + "\n");
}

}  // namespace varnel::writers
