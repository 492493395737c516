#include "output/html_writers.h"

#include <iconv.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/file_helpers.h"  // for SjisCharLength
#include "codepage.h"               // for win::utf8ToSjis

namespace varnel::writers {

namespace {

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"shift_jis\"?>";
constexpr char kXhtmlTransitional[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"";
constexpr char kXhtmlTransitionalDtd[] = "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
constexpr char kXhtmlStrict[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"";
constexpr char kXhtmlStrictDtd[] = "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
constexpr char kHtml401[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
constexpr char kHtmlJapanese[] = "<html lang=\"ja\">";
constexpr char kXhtmlRoot[] = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">";
constexpr char kStyledBody[] = "<body style=\"direction:ltr;\">";
constexpr char kContentType[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"";
constexpr char kGenerator[] = "<meta name=\"Generator\" content=\"Varnel [Kestrow Corp.]\"";
constexpr char kPlainTable[] = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";

// The page image less this margin (pixels) on every side is the background picture.
constexpr int kPageImageMargin = 10;
// Vertical text is set smaller so that its columns fit the area's width.
constexpr double kVerticalFontShare = 0.8;
constexpr int kThickLineStyle = 3;

std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string colorHex(std::int32_t color) {
    return format("%02x%02x%02x", QuantizeColor(color & 0xFF), QuantizeColor(color >> 8 & 0xFF),
                  QuantizeColor(color >> 16 & 0xFF));
}

std::int32_t quantized(std::int32_t color) {
    return QuantizeColor(color & 0xFF) | QuantizeColor(color >> 8 & 0xFF) << 8 | QuantizeColor(color >> 16 & 0xFF) << 16;
}

// Unicode of the bytes 0x80 to 0x9F in Windows-1252, the reading given to a
// byte that stands alone outside Shift-JIS (text of a Western page).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Whether a two-byte character is one of the declared encoding's, as XML
// readers decode "shift_jis" (iconv's table): the Windows additions (circled
// numbers, NEC and IBM rows, user-defined codes) are not.
bool inDeclaredEncoding(std::string_view character) {
    static const iconv_t decoder = iconv_open("UTF-8", "SHIFT_JIS");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return false;
    char in[2] = {character[0], character[1]};
    char out[8];
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    return iconv(decoder, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
}

// The code point of a two-byte Windows Shift-JIS character; 0 when it has none.
char32_t codePointOf(std::string_view character) {
    const std::string utf8 = win::sjisToUtf8(character);
    const auto byte = [&utf8](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    if (utf8.size() == 3) return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    if (utf8.size() == 4) return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    return 0;
}

// One character of Shift-JIS text (length bytes at text[i]) as markup may
// hold it: markup characters escaped; control characters, which neither
// XML nor HTML allows, left out; a byte that is no Shift-JIS character on
// its own, and a Windows character outside the declared encoding, written
// as a character reference, so that the document stays well-formed in its
// declared encoding.
void appendMarkupChar(std::string& out, std::string_view text, std::size_t i, std::size_t length,
                      const std::string& lineBreak) {
    if (length == 2) {
        const std::string_view character = text.substr(i, 2);
        if (inDeclaredEncoding(character)) {
            out.append(character);
        } else if (const char32_t code = codePointOf(character); code != 0) {
            out += format("&#%u;", static_cast<unsigned>(code));
        }
        return;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
    case '\n': out += lineBreak; return;
    case '"': out += "&quot;"; return;
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: break;
    }
    const bool halfWidthKana = byte >= 0xA1 && byte <= 0xDF;
    if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) return;
    if (byte < 0x80 || halfWidthKana) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    const unsigned code = byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
    out += format("&#%u;", code);
}

std::string escapedAttribute(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SjisCharLength(text, i);
        appendMarkupChar(out, text, i, length, " ");
        i += length;
    }
    return out;
}

}  // namespace

int QuantizeColor(int value) {
    if (value <= 0) return 0;
    if (value > 240) return 255;
    return (value + 15) / 16 * 16;
}

int CXHTMLFile::scaled(long long v) const {
    if (imageDpi() <= 0) return static_cast<int>(v);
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
    const std::string text = title.empty() ? win::utf8ToSjis(outputPath()) : title;
    WriteText(&text, nullptr);
    put("</title>\n");
}

void CXHTMLFile::WriteText(const std::string* text, const std::vector<std::int32_t>* colors) {
    if (!text || text->empty()) {
        put(emptyText);
        return;
    }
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
        const std::size_t length = SjisCharLength(*text, i);
        std::string piece;
        appendMarkupChar(piece, *text, i, length, "<br" + emptyTagEnd + "\n");
        put(piece);
        i += length - 1;
    }
    if (open) put("</font>");
}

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
    if (++pageCount > 1) {
        put(format("<div style=\"position:absolute;top:%dpx;\">", pageTop) + "<hr" + emptyTagEnd + "</div>\n");
        ++pageTop;
    }
    const int h = scaled(imageHeight());
    put(format("<div style=\"position:absolute;left:0px;top:%dpx;width:%dpx;height:%dpx;\">\n", pageTop,
               scaled(imageWidth()), h));
    pageTop += h;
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
    if (item.lineGap != 0)
        style = format("font-size:%d.0px;line-height:%dpx;position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s",
                       size, scaled(item.charSize + item.lineGap), left, top, right - left, bottom - top, mode);
    else if (!vertical)
        style = format("font-size:%d.0px;position:absolute;left:%dpx;top:%dpx;%s", size, left, top, mode);
    else
        style = format("font-size:%d.0px;position:absolute;left:%dpx;top:%dpx;height:%dpx;%s", size, left, top,
                       bottom - top, mode);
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
    put(format("<span style=\"position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;\">\n", left, top, width,
               height));
    put(format("<table width=\"%d\" height=\"%d\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n", width, height));
}

void CXHTMLFileWithStyle::WriteCell(const OcrResultItem& item) {
    const int size = std::max(1, FontSizeFromHeight(item.charSize));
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
    const std::string reference = escapedAttribute(win::utf8ToSjis(name));
    put("<img src=\"./" + reference + format("\" width=\"%d\" height=\"%d\" alt=\"", scaled(width), scaled(height)) +
        reference + "\"" + emptyTagEnd + "\n");
}

void CXHTMLFile::WriteImage(const OcrResultItem& item) {
    if (!writeFigures) return;
    std::string path, name;
    MakeImageFileName(outputPath(), path, &name);
    if (SaveFigureImage(item.areaRect, path))
        writeImageElement(name, item.areaRect.right - item.areaRect.left, item.areaRect.bottom - item.areaRect.top);
}

void CXHTMLFile::WritePageImage() {
    if (!writePageImage) return;
    const TextRect rect{kPageImageMargin, kPageImageMargin, imageWidth() - kPageImageMargin,
                        imageHeight() - kPageImageMargin};
    std::string path, name;
    MakeImageFileName(outputPath(), path, &name);
    if (SavePageImage(rect, path, charRects())) writeImageElement(name, rect.right - rect.left, rect.bottom - rect.top);
}

void CXHTMLFileWithStyle::WriteImage(const OcrResultItem& item) {
    if (!writeFigures) return;
    const TextRect& a = item.areaRect;
    put(format("<span style=\"position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;\">\n", scaled(a.left),
               scaled(a.top), scaled(a.right - a.left), scaled(a.bottom - a.top)));
    CXHTMLFile::WriteImage(item);
    put("</span>\n");
}

void CXHTMLFileWithStyle::WritePageImage() {
    if (!writePageImage) return;
    put(format("<span style=\"position:absolute;left:0px;top:0px;width:%dpx;height:%dpx;\">\n", scaled(imageWidth()),
               scaled(imageHeight())));
    CXHTMLFile::WritePageImage();
    put("</span>\n");
}

void CXHTMLFileWithStyle::WriteLine(const OcrResultItem& item) {
    if (!withLines_ || item.borderStyle[1] == 0 || item.kind == kItemOtherSeparator) return;
    const TextRect& a = item.areaRect;
    const int thickness = item.borderStyle[1] == kThickLineStyle ? 2 : 1;
    const std::int32_t color = item.colors.empty() ? 0 : item.colors.front();
    const std::string hex = colorHex(color);
    const std::string style =
        item.kind == kItemHorizontalLine
            ? format("position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;color:#%s;", scaled(a.left),
                     scaled(a.top), scaled(a.right - a.left), thickness, hex.c_str())
            : format("position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;color:#%s;writing-mode:tb-rl;",
                     scaled(a.left), scaled(a.top), thickness, scaled(a.bottom - a.top), hex.c_str());
    put("<hr style=\"" + style + "\"" + emptyTagEnd + "\n");
}

}  // namespace varnel::writers
