// The document builder: fixed objects first (Info 1, ProcSet 2, Catalog 3,
// Pages 4, then the fonts), then per page its page object, its content
// stream and its pictures, then the bookmarks and, in a tagged document, the
// structure tree. Saving writes every object in number order, then the
// cross-reference table and the trailer.
#include <unistd.h>
#include <zlib.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "output/pdf_file.h"

namespace varnel::pdf {

namespace {

constexpr char kHeader[] = "%PDF-1.4\r\n";
constexpr int kInfoObject = 1, kProcSetObject = 2, kCatalogObject = 3, kPagesObject = 4;
constexpr int kFirstFontObject = 5;
// Media boxes stay within what readers accept, in points.
constexpr int kMinPagePoints = 72, kMaxPagePoints = 3240;
// Text strings of the document information and the bookmarks are UTF-16BE
// after its byte-order mark.
constexpr char kTextPrefix[] = "FEFF";
constexpr char kStreamEnd[] = "\rendstream\r\nendobj\r\n";
// Widths in thousandths of the font size: what the fonts declare for the
// half-width characters and for all others.
constexpr double kHalfWidth = 0.5, kFullWidth = 1.0;
constexpr double kFullScale = 100;  // horizontal scaling, percent
// Text moves are written in hundredths of a point.
constexpr double kMovesPerPoint = 100;
// Glyphs closer than this (points) stand at the same place.
constexpr double kSamePlace = 0.01;
// How far (points) a glyph drawn in a run may stand from its own place: a
// tenth of a 10-point character, and at most half a small one's size (em),
// well inside what a search highlights.
constexpr double kMostGlyphDrift = 1.0, kMostGlyphDriftEm = 0.5;
// Marks a vertical font's text position at the top centre of its glyph.
constexpr int kVerticalFontNumbers[] = {kFontMinchoVertical, kFontSimplifiedVertical, kFontTraditionalVertical,
                                        kFontKoreanVertical};

// A composite font: Type0 over a CID font of an Adobe character collection,
// read through a predefined UTF-16 CMap.
struct CompositeFont {
    int number;
    const char* baseName;  // PDF name syntax, without the slash
    const char* cmap;
    const char* ordering;
    int supplement;
    int flags;
    const char* panose;
};

constexpr std::array kJapaneseFonts{
    CompositeFont{kFontMincho, "#82l#82r#96#BE#92#A9", "UniJIS-UTF16-H", "Japan1", 2, 7, "010502020609000000000000"},
    CompositeFont{kFontMinchoVertical, "@#82l#82r#96#BE#92#A9", "UniJIS-UTF16-V", "Japan1", 2, 7,
                  "010502020609000000000000"},
    CompositeFont{kFontGothic, "#82l#82r#83S#83V#83b#83N", "UniJIS-UTF16-H", "Japan1", 2, 5,
                  "0805020B0609000000000000"},
};
constexpr std::array kAsianFonts{
    CompositeFont{kFontSimplified, "SimSun", "UniGB-UTF16-H", "GB1", 2, 7, "010502020609000000000000"},
    CompositeFont{kFontTraditional, "MingLiU", "UniCNS-UTF16-H", "CNS1", 0, 7, "010502020609000000000000"},
    CompositeFont{kFontKorean, "Gulim", "UniKS-UTF16-H", "Korea1", 1, 7, "010502020609000000000000"},
    CompositeFont{kFontSimplifiedVertical, "SimSun", "UniGB-UTF16-V", "GB1", 2, 7, "010502020609000000000000"},
    CompositeFont{kFontTraditionalVertical, "MingLiU", "UniCNS-UTF16-V", "CNS1", 0, 7, "010502020609000000000000"},
    CompositeFont{kFontKoreanVertical, "Gulim", "UniKS-UTF16-V", "Korea1", 1, 7, "010502020609000000000000"},
};

struct LatinFont {
    int number;
    const char* baseName;
};
constexpr std::array kLatinFonts{LatinFont{kFontTimes, "TimesNewRoman"}, LatinFont{kFontArial, "Arial"}};
constexpr int kFirstLatinCode = 32, kLastLatinCode = 255;

std::string format(const char* pattern, auto... values) {
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

std::string hexUnits(std::u16string_view text) {
    std::string hex;
    for (const char16_t unit : text) hex += format("%04X", static_cast<unsigned>(unit));
    return hex;
}

std::string utf16Hex(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return hexUnits(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<std::size_t>(text.size())));
}

// "YYYYMMDDHHmmSS+HH'mm'" in local time.
std::string creationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff;
    return format("%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                  std::labs(offset) % 3600 / 60);
}

int mediaPoints(double points) {
    return std::clamp(static_cast<int>(points + 0.5), kMinPagePoints, kMaxPagePoints);
}

std::string deflate(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

bool isLatinFont(int font) { return font == kFontTimes || font == kFontArial; }

// The WinAnsi code of a character, or 0 when the Latin fonts cannot show it.
int winAnsiCode(std::u16string_view text) {
    if (text.size() != 1) return 0;
    const char16_t c = text[0];
    if ((c >= kFirstLatinCode && c < 0x7F) || (c >= 0xA0 && c <= kLastLatinCode)) return c;
    return 0;
}

// The width a font gives a character without spacing, in text space units.
double naturalWidth(int font, std::u16string_view text) {
    if (isLatinFont(font)) return kHalfWidth;
    if (text.size() != 1) return kFullWidth;
    const char16_t c = text[0];
    const bool halfWidth = (c >= kFirstLatinCode && c < 0x7F) || (c >= 0xFF61 && c <= 0xFF9F);
    return halfWidth && !IsVerticalFont(font) ? kHalfWidth : kFullWidth;
}

std::string colourOperator(std::uint32_t colour, const char* op) {
    return format("%.3f %.3f %.3f %s\r", (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                  (colour >> 16 & 0xFF) / 255.0, op);
}

// A number of points with two decimals at most, without trailing zeros.
std::string shortNumber(double value) {
    std::string text = format("%.2f", value);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

// A glyph as it is drawn: its font (a Latin font falls back to Mincho for
// a character it lacks), its code as hexadecimal digits and the width the
// font gives it at its size, in points.
struct ShownGlyph {
    int font = kFontMincho;
    std::string code;
    double natural = 0;
};

ShownGlyph shownGlyph(int font, const PdfGlyph& glyph) {
    ShownGlyph shown{font, {}, 0};
    if (isLatinFont(font)) {
        if (const int code = winAnsiCode(glyph.text)) shown.code = format("%02X", code);
        else shown.font = kFontMincho;  // the Latin fonts lack it
    }
    if (shown.code.empty()) shown.code = hexUnits(glyph.text);
    shown.natural = naturalWidth(shown.font, glyph.text) * glyph.size;
    return shown;
}

// Whether next stands further on glyph's baseline in the same horizontal
// font, size and colour. A column's glyphs are each moved on their own:
// poppler cuts a long vertical string into one-character words.
bool followsOn(const PdfGlyph& glyph, const ShownGlyph& shown, const PdfGlyph& next, const ShownGlyph& nextShown,
               bool invisible) {
    return !IsVerticalFont(shown.font) && nextShown.font == shown.font && next.size == glyph.size &&
           (invisible || next.colour == glyph.colour) && std::fabs(next.y - glyph.y) < kSamePlace && next.x > glyph.x;
}

// The width of a run of glyphs from the start of its first glyph to the end
// of its last one, in points.
double runWidth(std::span<const PdfGlyph> run) { return run.back().x + run.back().advance - run.front().x; }

// Whether the glyphs of a run, drawn one after the other at the one scaling
// that makes the run end where its last glyph ends, each stand within the
// drift allowed of their own places.
bool keepsItsPlaces(std::span<const PdfGlyph> run, std::span<const ShownGlyph> shown) {
    const double width = runWidth(run);
    double natural = 0;
    for (const ShownGlyph& glyph : shown) natural += glyph.natural;
    if (width <= 0 || natural <= 0) return false;
    const double drift = std::min(kMostGlyphDrift, kMostGlyphDriftEm * run.front().size);
    double drawnAt = run.front().x;
    for (std::size_t k = 0; k < run.size(); ++k) {
        if (std::fabs(drawnAt - run[k].x) > drift) return false;
        drawnAt += shown[k].natural * width / natural;
    }
    return true;
}

// The glyphs of one text record in runs: a run of glyphs on one baseline is
// moved to its place once and shown as one string, scaled so that it ends
// where its last glyph ends (no gap opens that readers take for a space;
// readers leave character spacing out of a glyph's width); a run is cut
// where a glyph in it would stand too far from its own place. A vertical
// glyph takes its height by character spacing (scaling acts across a
// column). Font, size, colour, scaling and spacing are set only when they
// change; moves are relative, from where the run before started.
std::string glyphOperators(const PdfText& text) {
    std::vector<PdfGlyph> glyphs;
    std::vector<ShownGlyph> shown;
    for (const PdfGlyph& glyph : text.glyphs)
        if (!glyph.text.empty() && glyph.size > 0) {
            glyphs.push_back(glyph);
            shown.push_back(shownGlyph(text.font, glyph));
        }
    std::string out;
    int font = -1;
    double size = -1, scale = kFullScale, spacing = 0, lineX = 0, lineY = 0;  // BT starts at the page's origin
    std::uint32_t colour = 0;
    for (std::size_t first = 0, end = 0; first < glyphs.size(); first = end) {
        const PdfGlyph& glyph = glyphs[first];
        for (end = first + 1; end < glyphs.size() &&
                              followsOn(glyphs[end - 1], shown[end - 1], glyphs[end], shown[end], text.invisible) &&
                              keepsItsPlaces(std::span(glyphs).subspan(first, end + 1 - first),
                                             std::span(shown).subspan(first, end + 1 - first));
             ++end) {
        }
        if (shown[first].font != font || glyph.size != size) {
            out += format("/F%d %.2f Tf\r", shown[first].font, glyph.size);
            font = shown[first].font;
            size = glyph.size;
        }
        if (!text.invisible && glyph.colour != colour) {
            out += colourOperator(glyph.colour, "rg");
            colour = glyph.colour;
        }
        double natural = 0;
        std::string codes;
        for (std::size_t k = first; k < end; ++k) {
            natural += shown[k].natural;
            codes += shown[k].code;
        }
        const bool vertical = IsVerticalFont(font);
        const double wantedScale =
            vertical ? kFullScale : kFullScale * runWidth(std::span(glyphs).subspan(first, end - first)) / natural;
        const double wantedSpacing = vertical ? glyph.size - glyph.advance : 0;
        if (std::fabs(wantedScale - scale) >= 0.05) {
            out += format("%.1f Tz\r", wantedScale);
            scale = wantedScale;
        }
        if (std::fabs(wantedSpacing - spacing) >= 0.005) {
            out += format("%.2f Tc\r", wantedSpacing);
            spacing = wantedSpacing;
        }
        // Moves in the rounded steps written, so that rounding does not add
        // up along a page.
        const double dx = std::round((glyph.x - lineX) * kMovesPerPoint) / kMovesPerPoint,
                     dy = std::round((glyph.y - lineY) * kMovesPerPoint) / kMovesPerPoint;
        out += format("%s %s Td\r<%s> Tj\r", shortNumber(dx).c_str(), shortNumber(dy).c_str(), codes.c_str());
        lineX += dx;
        lineY += dy;
    }
    return out;
}

std::string ruleOperators(const PdfRule& rule) {
    if (rule.style == kRuleNone) return {};
    const char* style = rule.style == kRuleDashed ? "0 w\r[2] 1 d\r" : rule.style == kRuleThick ? "2 w\r[] 0 d\r"
                                                                                                : "0 w\r[] 0 d\r";
    std::string out = style + colourOperator(rule.colour, "RG") +
                      format("%.2f %.2f m\r%.2f %.2f l\rS\r", rule.x1, rule.y1, rule.x2, rule.y2);
    if (rule.style == kRuleDouble) {
        // The second stroke one point below a horizontal rule, right of a vertical one.
        const bool horizontal = std::fabs(rule.y1 - rule.y2) < std::fabs(rule.x1 - rule.x2);
        const double dx = horizontal ? 0 : 1, dy = horizontal ? -1 : 0;
        out += format("%.2f %.2f m\r%.2f %.2f l\rS\r", rule.x1 + dx, rule.y1 + dy, rule.x2 + dx, rule.y2 + dy);
    }
    return out;
}

const char* languageOf(int font) { return isLatinFont(font) ? "EN-US" : "JA"; }

std::string imageObject(int number, int nameIndex, const PdfImage& image) {
    std::string text = format("%d 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /im%d\r\n", number, nameIndex);
    if (image.coding == PdfImage::Coding::kCcittG4) {
        text += format("/Width %u\r\n/Height %u\r\n/BitsPerComponent 1\r\n%s\r\n/Length %zu\r\n"
                       "/Filter /CCITTFaxDecode\r\n/DecodeParms\r\n<<\r\n/K -1\r\n/EndOfLine false\r\n"
                       "/EncodeByteAlign false\r\n/Columns %u\r\n/Rows %u\r\n/EndOfBlock false\r\n/BlackIs1 false\r\n"
                       "/DamagedRowsBeforeError -1\r\n>>\r\n>>\r\nstream\r\n",
                       image.pixelWidth, image.pixelHeight, image.mask ? "/ImageMask true" : "/ColorSpace /DeviceGray",
                       image.data.size(), image.pixelWidth, image.pixelHeight);
    } else {
        text += format("/Filter /DCTDecode\r\n/Width %u\r\n/Height %u\r\n/BitsPerComponent 8\r\n/ColorSpace /%s\r\n"
                       "/Length %zu\r\n>>\r\nstream\r\n",
                       image.pixelWidth, image.pixelHeight, image.colour ? "DeviceRGB" : "DeviceGray",
                       image.data.size());
    }
    text.append(reinterpret_cast<const char*>(image.data.data()), image.data.size());
    return text + kStreamEnd;
}

// The text's own characters for every code of the composite fonts: the
// codes are UTF-16 units, so each maps to itself. Without it readers map
// the vertical fonts' glyphs to vertical presentation forms.
std::string toUnicodeObject(int number) {
    constexpr int kRangesPerBlock = 100;  // the most a bfrange block may hold
    constexpr int kSurrogateFirst = 0xD8, kSurrogateLast = 0xDF;
    std::vector<int> blocks;
    for (int high = 0; high <= 0xFF; ++high)
        if (high < kSurrogateFirst || high > kSurrogateLast) blocks.push_back(high);
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < blocks.size(); i += kRangesPerBlock) {
        const std::size_t end = std::min(blocks.size(), i + kRangesPerBlock);
        map += format("%zu beginbfrange\n", end - i);
        for (std::size_t k = i; k < end; ++k) map += format("<%02X00> <%02XFF> <%02X00>\n", blocks[k], blocks[k], blocks[k]);
        map += "endbfrange\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const std::string stream = deflate(map);
    return format("%d 0 obj\r\n<<\r\n/Filter /FlateDecode\r\n/Length %zu\r\n>>\rstream\r\n", number, stream.size()) +
           stream + kStreamEnd;
}

// The Type0 font, its CID font and its descriptor, numbered from number.
std::array<std::string, 3> compositeFontObjects(int number, const CompositeFont& font, int toUnicode) {
    const char* widths = std::strcmp(font.ordering, "Japan1") == 0 ? "1 95 500\r\n231 389 500\r\n631 631 500\r\n"
                                                                   : "1 95 500\r\n";
    return {format("%d 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type0\r\n/Name /F%d\r\n/BaseFont /%s\r\n"
                  "/DescendantFonts [ %d 0 R ]\r\n/Encoding /%s\r\n/ToUnicode %d 0 R\r\n>>\r\nendobj\r\n",
                  number, font.number, font.baseName, number + 1, font.cmap, toUnicode),
           format("%d 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /CIDFontType2\r\n/BaseFont /%s\r\n/FontDescriptor %d 0 R\r\n"
                  "/CIDSystemInfo\r\n<<\r\n/Registry (Adobe)\r\n/Ordering (%s)\r\n/Supplement %d\r\n>>\r\n/DW 1000\r\n"
                  "/W [\r\n%s]\r\n>>\r\nendobj\r\n",
                  number + 1, font.baseName, number + 2, font.ordering, font.supplement, widths),
           format("%d 0 obj\r\n<<\r\n/Type /FontDescriptor\r\n/FontName /%s\r\n/Flags %d\r\n"
                  "/FontBBox [ -250 -140 600 860 ]\r\n/MissingWidth 500\r\n/StemV 91\r\n/StemH 91\r\n/ItalicAngle 0\r\n"
                  "/CapHeight 860\r\n/XHeight 602\r\n/Ascent 860\r\n/Descent -140\r\n/Leading 0\r\n/MaxWidth 1000\r\n"
                  "/AvgWidth 500\r\n/Style\r\n<< /Panose <%s> >>\r\n>>\r\nendobj\r\n",
                  number + 2, font.baseName, font.flags, font.panose)};
}

// The Latin fonts declare their widths and metrics: without them each
// reader guesses where the characters of the invisible text end.
std::array<std::string, 2> latinFontObjects(int number, const LatinFont& font) {
    std::string widths;
    for (int code = kFirstLatinCode; code <= kLastLatinCode; ++code) widths += code % 16 == 15 ? "500\r\n" : "500 ";
    return {format("%d 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /TrueType\r\n/Name /F%d\r\n/BaseFont /%s\r\n"
                  "/Encoding /WinAnsiEncoding\r\n/FirstChar %d\r\n/LastChar %d\r\n/Widths [ %s]\r\n"
                  "/FontDescriptor %d 0 R\r\n>>\r\nendobj\r\n",
                  number, font.number, font.baseName, kFirstLatinCode, kLastLatinCode, widths.c_str(), number + 1),
           format("%d 0 obj\r\n<<\r\n/Type /FontDescriptor\r\n/FontName /%s\r\n/Flags 34\r\n"
                  "/FontBBox [ -250 -140 1000 860 ]\r\n/MissingWidth 500\r\n/StemV 91\r\n/ItalicAngle 0\r\n"
                  "/CapHeight 660\r\n/Ascent 860\r\n/Descent -140\r\n>>\r\nendobj\r\n",
                  number + 1, font.baseName)};
}

constexpr int kCompositeObjects = std::tuple_size_v<decltype(compositeFontObjects(0, kJapaneseFonts[0], 0))>;
constexpr int kLatinObjects = std::tuple_size_v<decltype(latinFontObjects(0, kLatinFonts[0]))>;

}  // namespace

bool IsVerticalFont(int font) {
    return std::find(std::begin(kVerticalFontNumbers), std::end(kVerticalFontNumbers), font) !=
           std::end(kVerticalFontNumbers);
}

// A page as it goes into the file: its content operators, its pictures and
// the marked content sequences (MCID order) with the structure type and
// language of each.
struct CPDFfile::Page {
    int widthPoints = 0, heightPoints = 0;
    int firstImageName = 0;
    std::string operators;
    std::vector<PdfImage> images;
    struct Marked {
        const char* type;
        const char* language;  // null: none
    };
    std::vector<Marked> marked;
};

CPDFfile::CPDFfile(bool tagged, bool asianFonts) : tagged_(tagged), asianFonts_(asianFonts) {}
CPDFfile::~CPDFfile() = default;

int CPDFfile::AddPage(const CPDFdata& model) {
    auto page = std::make_unique<Page>();
    page->firstImageName = imageCount_;
    page->widthPoints = mediaPoints(model.widthPoints());
    page->heightPoints = mediaPoints(model.heightPoints());
    // Pictures first (the page image lies under everything), then text,
    // tables and separator lines; every sequence but a line is marked content.
    std::string& ops = page->operators;
    for (const PdfImage& image : model.images()) {
        if (image.data.empty()) continue;  // a picture that could not be coded is left out
        const int name = imageCount_++;
        std::string fill = image.mask ? colourOperator(image.maskColour, "rg") : "";
        ops += format("/Figure << /MCID %zu >>\rBDC\rq\r%s%f 0 0 %f %f %f cm\r/im%d Do\rQ\rEMC\r", page->marked.size(),
                      fill.c_str(), image.width, image.height, image.x, image.y, name);
        page->marked.push_back({"Figure", nullptr});
        page->images.push_back(image);
    }
    // Chinese or Korean text on a page of another document brings their fonts into the file.
    const auto isAsian = [](int font) {
        return std::any_of(kAsianFonts.begin(), kAsianFonts.end(), [font](const CompositeFont& f) { return f.number == font; });
    };
    for (const PdfText& text : model.texts()) asianFonts_ = asianFonts_ || isAsian(text.font);
    for (const PdfTable& table : model.tables())
        for (const PdfText& cell : table.cells) asianFonts_ = asianFonts_ || isAsian(cell.font);
    for (const PdfText& text : model.texts()) {
        if (text.glyphs.empty()) continue;
        ops += format("/P << /MCID %zu >>\rBDC\rBT\r0 0 0 rg\r%d Tr\r100 Tz 0 Tc\r", page->marked.size(), text.invisible ? 3 : 0) +
               glyphOperators(text) + "ET\rEMC\r";
        page->marked.push_back({"P", languageOf(text.font)});
    }
    for (const PdfTable& table : model.tables()) {
        for (const PdfRule& rule : table.rules) ops += ruleOperators(rule);
        ops += format("/P << /MCID %zu >>\rBDC\r", page->marked.size());
        for (const PdfText& cell : table.cells) ops += "BT\r0 0 0 rg\r0 Tr\r100 Tz 0 Tc\r" + glyphOperators(cell) + "ET\r";
        ops += "EMC\r";
        page->marked.push_back({"Table", table.cells.empty() ? "JA" : languageOf(table.cells.front().font)});
    }
    for (const PdfRule& line : model.lines()) ops += ruleOperators(line);
    pages_.push_back(std::move(page));
    return pageCount();
}

int CPDFfile::AddOutlines(const CPDFdata& model, int pageIndex) {
    if (pageIndex < 0 || pageIndex >= pageCount()) return static_cast<int>(outlines_.size());
    for (const PdfOutline& outline : model.outlines()) outlines_.emplace_back(pageIndex, outline);
    return static_cast<int>(outlines_.size());
}

std::string CPDFfile::buildFile() const {
    // Numbers first, in the order the objects are written.
    int next = kFirstFontObject;
    std::vector<std::pair<int, const CompositeFont*>> composite;
    std::vector<std::pair<int, const LatinFont*>> latin;
    auto addComposite = [&](const CompositeFont& font) {
        composite.emplace_back(next, &font);
        next += kCompositeObjects;
    };
    for (const CompositeFont& font : kJapaneseFonts) addComposite(font);
    for (const LatinFont& font : kLatinFonts) {
        latin.emplace_back(next, &font);
        next += kLatinObjects;
    }
    if (asianFonts_)
        for (const CompositeFont& font : kAsianFonts) addComposite(font);
    const int toUnicode = next++;
    const int structRoot = tagged_ ? next++ : 0;
    const int documentElement = tagged_ ? next++ : 0;
    const int parentTree = tagged_ ? next++ : 0;
    std::vector<int> pageNumbers;
    for (const auto& page : pages_) {
        pageNumbers.push_back(next);
        next += 2 + static_cast<int>(page->images.size());
    }
    const int outlineRoot = outlines_.empty() ? 0 : next++;
    const int firstOutline = next;
    next += static_cast<int>(outlines_.size());
    const int firstElement = next;
    std::size_t elementCount = 0;
    if (tagged_)
        for (const auto& page : pages_) elementCount += page->marked.size();
    next += static_cast<int>(elementCount);
    const int firstPageArray = tagged_ ? next : 0;
    if (tagged_) next += pageCount();

    std::string file = kHeader;
    std::vector<std::size_t> offsets(static_cast<std::size_t>(next), 0);
    auto add = [&](int number, const std::string& object) {
        offsets[static_cast<std::size_t>(number)] = file.size();
        file += object;
    };
    const auto text = [](const std::string& utf8) { return kTextPrefix + utf16Hex(utf8); };
    add(kInfoObject, format("%d 0 obj\r\n<<\r\n/Creator <%s>\r\n/CreationDate (D:%s)\r\n/Producer <%s>\r\n"
                            "/Title <%s>\r\n/Subject <%s>\r\n/Author <%s>\r\n/Keywords <%s>\r\n>>\r\nendobj\r\n",
                            kInfoObject, text(creator_).c_str(), creationDate().c_str(), text(producer_).c_str(),
                            text(title_).c_str(), text(subject_).c_str(), text(author_).c_str(),
                            text(keywords_).c_str()));
    add(kProcSetObject,
        format("%d 0 obj\r\n[ /PDF /Text %s]\r\nendobj\r\n", kProcSetObject, imageCount_ > 0 ? "/ImageB /ImageC " : ""));
    std::string catalog = format("%d 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages %d 0 R\r\n", kCatalogObject, kPagesObject);
    if (tagged_) catalog += format("/StructTreeRoot %d 0 R\r\n/MarkInfo << /Marked true >>\r\n", structRoot);
    if (outlineRoot) catalog += format("/Outlines %d 0 R\r\n/PageMode /UseOutlines\r\n", outlineRoot);
    catalog += format("/OpenAction [ %d 0 R /Fit ]\r\n>>\r\nendobj\r\n", pageNumbers.front());
    add(kCatalogObject, catalog);
    std::string kids;
    for (const int number : pageNumbers) kids += format("%d 0 R ", number);
    add(kPagesObject, format("%d 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [ %s]\r\n/Count %d\r\n>>\r\nendobj\r\n",
                             kPagesObject, kids.c_str(), pageCount()));
    std::string fontResources;
    for (const auto& [number, font] : composite) {
        int part = number;
        for (const std::string& object : compositeFontObjects(number, *font, toUnicode)) add(part++, object);
        fontResources += format("/F%d %d 0 R\r\n", font->number, number);
    }
    for (const auto& [number, font] : latin) {
        int part = number;
        for (const std::string& object : latinFontObjects(number, *font)) add(part++, object);
        fontResources += format("/F%d %d 0 R\r\n", font->number, number);
    }
    add(toUnicode, toUnicodeObject(toUnicode));
    if (tagged_) {
        add(structRoot, format("%d 0 obj\r\n<<\r\n/Type /StructTreeRoot\r\n/ParentTree %d 0 R\r\n/K [ %d 0 R ]\r\n>>\r\n"
                               "endobj\r\n",
                               structRoot, parentTree, documentElement));
        std::string elementKids;
        for (std::size_t i = 0; i < elementCount; ++i) elementKids += format("%zu 0 R ", firstElement + i);
        add(documentElement, format("%d 0 obj\r\n<<\r\n/Type /StructElem\r\n/S /Document\r\n/P %d 0 R\r\n/K [ %s]\r\n"
                                    ">>\r\nendobj\r\n",
                                    documentElement, structRoot, elementKids.c_str()));
        std::string nums;
        for (int i = 0; i < pageCount(); ++i) nums += format("%d %d 0 R ", i, firstPageArray + i);
        add(parentTree, format("%d 0 obj\r\n<<\r\n/Nums [ %s]\r\n>>\r\nendobj\r\n", parentTree, nums.c_str()));
    }
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        const Page& page = *pages_[p];
        const int number = pageNumbers[p];
        std::string images;
        for (std::size_t i = 0; i < page.images.size(); ++i)
            images += format("/im%zu %zu 0 R\r\n", page.firstImageName + i, number + 2 + i);
        add(number, format("%d 0 obj\r\n<<\r\n/Type /Page\r\n/Parent %d 0 R\r\n/Resources <<\r\n/Font <<\r\n%s>>\r\n"
                           "/XObject <<\r\n%s>>\r\n/ProcSet %d 0 R\r\n>>\r\n/Contents [ %d 0 R ]\r\n"
                           "/MediaBox [ 0 0 %d %d ]\r\n/StructParents %zu\r\n>>\r\nendobj\r\n",
                           number, kPagesObject, fontResources.c_str(), images.c_str(), kProcSetObject, number + 1,
                           page.widthPoints, page.heightPoints, p));
        const std::string stream = deflate(page.operators);
        add(number + 1, format("%d 0 obj\r\n<<\r\n/Filter /FlateDecode\r\n/Length %zu\r\n>>\rstream\r\n", number + 1,
                               stream.size()) +
                            stream + kStreamEnd);
        for (std::size_t i = 0; i < page.images.size(); ++i)
            add(number + 2 + static_cast<int>(i),
                imageObject(number + 2 + static_cast<int>(i), page.firstImageName + static_cast<int>(i), page.images[i]));
    }
    if (outlineRoot) {
        const int last = firstOutline + static_cast<int>(outlines_.size()) - 1;
        add(outlineRoot, format("%d 0 obj\r\n<<\r\n/Type /Outlines\r\n/First %d 0 R\r\n/Last %d 0 R\r\n/Count %zu\r\n"
                                ">>\r\nendobj\r\n",
                                outlineRoot, firstOutline, last, outlines_.size()));
        for (std::size_t i = 0; i < outlines_.size(); ++i) {
            const int number = firstOutline + static_cast<int>(i);
            const auto& [pageIndex, outline] = outlines_[i];
            std::string links;
            if (number < last) links += format("/Next %d 0 R\r\n", number + 1);
            if (number > firstOutline) links += format("/Prev %d 0 R\r\n", number - 1);
            add(number, format("%d 0 obj\r\n<<\r\n/Title <%s%s>\r\n/Parent %d 0 R\r\n%s/Dest [%d 0 R /XYZ %.0f %.0f 0]\r\n"
                               ">>\r\nendobj\r\n",
                               number, kTextPrefix, hexUnits(outline.title).c_str(), outlineRoot, links.c_str(),
                               pageNumbers[static_cast<std::size_t>(pageIndex)], outline.x, outline.y));
        }
    }
    if (tagged_) {
        int element = firstElement;
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            std::string array;
            for (std::size_t mcid = 0; mcid < pages_[p]->marked.size(); ++mcid, ++element) {
                const Page::Marked& marked = pages_[p]->marked[mcid];
                std::string extra;
                if (std::strcmp(marked.type, "Figure") == 0) extra = "/Alt <FEFF56F3>\r\n";
                if (marked.language) extra += format("/Lang (%s)\r\n", marked.language);
                add(element, format("%d 0 obj\r\n<<\r\n/Type /StructElem\r\n/S /%s\r\n/P %d 0 R\r\n/K [ %zu ]\r\n"
                                    "/Pg %d 0 R\r\n%s>>\r\nendobj\r\n",
                                    element, marked.type, documentElement, mcid, pageNumbers[p], extra.c_str()));
                array += format("%d 0 R ", element);
            }
            add(firstPageArray + static_cast<int>(p),
                format("%d 0 obj\r\n[ %s]\r\nendobj\r\n", firstPageArray + static_cast<int>(p), array.c_str()));
        }
    }
    const std::size_t xref = file.size();
    file += format("xref\r\n0 %zu\r\n0000000000 65535 f\r\n", offsets.size());
    for (std::size_t i = 1; i < offsets.size(); ++i) file += format("%010zu 00000 n\r\n", offsets[i]);
    file += format("trailer\r\n<<\r\n/Size %zu\r\n/Root %d 0 R\r\n/Info %d 0 R\r\n>>\r\nstartxref\r\n%zu\r\n%%%%EOF\r\n",
                   offsets.size(), kCatalogObject, kInfoObject, xref);
    return file;
}

int CPDFfile::Save(const std::string& path) {
    error_.clear();
    if (pages_.empty()) return 0;
    const std::string file = buildFile();
    // Written beside the destination, which it replaces only when complete.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (out) out.close();
        if (!out) {
            error_ = std::strerror(errno != 0 ? errno : EIO);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return 0;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        error_ = renamed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return 0;
    }
    return 1;
}

}  // namespace varnel::pdf
