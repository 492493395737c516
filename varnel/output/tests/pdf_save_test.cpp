// The PDF saves of the recognised text, read back by qpdf, poppler's tools
// and pikepdf: a rendered page (horizontal and vertical text and a ruled
// table) whose ground truth stands in for the recognised text, saved as the
// searchable PDF and the two image PDFs.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/save_formats.h"      // for FileKind
#include "document/dib_pict.h"     // for CreateDibFromPict
#include "idrava.h"
#include "output/pdf_file.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

constexpr int kDpi = 300;
// How far pdftotext may put a word from its characters' boxes, in points.
constexpr double kBoxTolerance = 2.0;

struct Char {
    std::string text;  // UTF-8
    TextRect box;
};

// One area of the ground truth: a line or a table cell.
struct Area {
    std::vector<Char> chars;
    int row = -1, column = -1;
    bool vertical() const {
        return chars.size() > 1 && chars[1].box.top > chars[0].box.bottom && chars[1].box.left < chars[0].box.right;
    }
    std::string text() const {
        std::string s;
        for (const Char& c : chars) s += c.text;
        return s;
    }
};

std::string tool(const std::string& command) {
    int status = 0;
    return run(command + " 2>&1", status);
}

int status(const std::string& command) {
    int code = 0;
    run(command + " >/dev/null 2>&1", code);
    return code;
}

std::string squeeze(const std::string& utf8) {
    return QString::fromStdString(utf8).remove(QRegularExpression("\\s")).toStdString();
}

class PdfSaveTest : public SavedPagesTest {
protected:
    // Renders the page, takes its image into the page store and its ground
    // truth as the page's recognised text.
    void SetUp() override {
        const std::string dir = folder.file("render");
        std::filesystem::create_directories(dir);
        ASSERT_EQ(status("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) +
                         "/tools/render_pages/render_pages.py --kind mixed --page a5 --dpi 300 --out " + dir +
                         " --name page"),
                  0);
        std::ifstream boxes(dir + "/page.boxes.tsv");
        std::string line;
        std::getline(boxes, line);
        std::map<std::tuple<int, int, int>, Area> byLine;
        std::vector<std::tuple<int, int, int>> order;
        while (std::getline(boxes, line)) {
            std::istringstream in(line);
            Char c;
            int index = 0, row = 0, column = 0;
            std::getline(in, c.text, '\t');
            in >> c.box.left >> c.box.top >> c.box.right >> c.box.bottom >> index >> row >> column;
            if (index < 0) continue;
            const auto key = std::make_tuple(index, row, column);
            if (!byLine.count(key)) order.push_back(key);
            Area& area = byLine[key];
            area.row = row, area.column = column;
            area.chars.push_back(c);
        }
        ResultBuilder result;
        int number = 0;
        for (const auto& key : order) {
            Area& area = byLine[key];
            for (const Char& c : area.chars) result.character(sjis(c.text), c.box);
            result.control(kTextLineBoundary);
            const bool cell = area.row >= 0;
            result.areaEnd(cell ? 100 : ++number, cell ? area.row + 1 : 0, cell ? area.column + 1 : 0,
                           area.vertical());
            areas.push_back(area);
        }
        CPICT_INFO picture{};
        InitCPictInfo(&picture);
        std::string png = dir + "/page.png";
        picture.fileName = png.data();
        ASSERT_EQ(LoadImageFileProc(&picture, 0, 0), 1);
        width = picture.width, height = picture.height;
        const PackedDib dib = CreateDibFromPict(&picture);
        ClearCPictInfo(&picture);
        const int id = pages.AddPage(dib, width, height, kDpi, "page.png", 0, kSourceImageFile, 0);
        Fld* list = fields.list();
        fields.add(list, 'd', 0, 0, width - 1, height - 1);
        engine.fields = list;
        ASSERT_EQ(doc.InsertRecognitionResult(result.records, result.rects, id, {}, 0, kDpi, kInsertNewPage), 1)
            << id << " " << (host.messages.empty() ? std::string() : host.messages.back());
        pageImage = png;
    }

    std::string save(int kind, const std::string& name) {
        PageSelection list = allPages();
        const std::string path = out(name);
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1) << kind;
        return path;
    }

    std::vector<Area> areas;
    int width = 0, height = 0;
    std::string pageImage;
};

// A page of the fixture's size with a 2 x 2 table whose cells have each
// border style and two separator lines found by layout analysis.
class PdfRulesTest : public SavedPagesTest {
protected:
    static constexpr double kPointsPerPixel = 72.0 / 200, kPageHeightPoints = 800 * kPointsPerPixel;

    // A stroke of the page's content: line width, dash array and its ends.
    struct Stroke {
        std::string width, dash;
        double x1, y1, x2, y2;
    };

    void SetUp() override {
        Fld* list = fields.list();
        fields.add(list, 'd', 100, 100, 900, 200);
        Fld& table = fields.add(list, 'f', 100, 300, 900, 500);
        fields.cell(table, 1, 1, 100, 300, 400, 100);
        fields.cell(table, 1, 2, 500, 300, 400, 100).borderRight = kDottedSide;
        fields.cell(table, 2, 1, 100, 400, 400, 100).borderLeft = kNoSide;
        fields.cell(table, 2, 2, 500, 400, 400, 100).borderBottom = kDoubleSide;
        engine.separators = {{100, 560, 900, 563, 0, 1}, {950, 100, 953, 700, 0, 1}};
        ResultBuilder r;
        r.line("ABC", 120, 110, 30);
        r.areaEnd(1);
        r.line("x", 150, 330, 30);
        r.areaEnd(2, 1, 1);
        r.line("y", 550, 330, 30);
        r.areaEnd(2, 1, 2);
        addPageWithResult("rules.tif", r, list);
    }

    // Every stroke of the saved PDF's page, read from qpdf's QDF form.
    std::vector<Stroke> strokes(bool ruledLines, const std::string& name) {
        host.options.ruledLines = ruledLines ? 1 : 0;
        PageSelection list = allPages();
        const std::string path = out(name);
        EXPECT_EQ(commands.SaveByFormat(path, kKindPdf, list, false, 0), 1);
        const std::string qdf = out("qdf-" + name);
        EXPECT_EQ(status("qpdf --qdf --object-streams=disable '" + path + "' '" + qdf + "'"), 0);
        const std::string content = readText(qdf);
        std::vector<Stroke> found;
        std::string width = "?", dash = "?";
        static const QRegularExpression token(R"((\S+) w|(\[[^\]]*\] \S+) d|(\S+) (\S+) m\s+(\S+) (\S+) l\s+S)");
        for (auto it = token.globalMatch(QString::fromLatin1(content)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.hasCaptured(1)) width = m.captured(1).toStdString();
            else if (m.hasCaptured(2)) dash = m.captured(2).toStdString();
            else found.push_back({width, dash, m.captured(3).toDouble(), m.captured(4).toDouble(),
                                  m.captured(5).toDouble(), m.captured(6).toDouble()});
        }
        return found;
    }
    static double x(int pixels) { return pixels * kPointsPerPixel; }
    static double y(double pixels) { return kPageHeightPoints - pixels * kPointsPerPixel; }
    static int count(const std::vector<Stroke>& all, const std::string& width, const std::string& dash, double x1,
                     double y1, double x2, double y2) {
        constexpr double kRounding = 0.01;  // two decimals in the content
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Stroke& s) {
            return s.width == width && s.dash == dash && std::fabs(s.x1 - x1) <= kRounding &&
                   std::fabs(s.y1 - y1) <= kRounding && std::fabs(s.x2 - x2) <= kRounding &&
                   std::fabs(s.y2 - y2) <= kRounding;
        }));
    }

    // Side flags of the layout engine's cells.
    static constexpr std::int16_t kNoSide = 0, kDottedSide = 0x08, kDoubleSide = 0x10;
};

// Table rules take each cell's border style at the cell's edges (none
// drawn, thin, dotted as dashed and the double rule's two strokes; the
// area file keeps no line widths, so no rule comes out thick); the
// separator lines are drawn through their middles only with the ruled-line
// option on.
TEST_F(PdfRulesTest, TableRulesAndSeparatorsAreDrawnAtTheirPlaces) {
    const std::vector<Stroke> all = strokes(true, "rules.pdf");
    ASSERT_FALSE(all.empty());
    const struct {
        const char* what;
        std::string width, dash;
        double x1, y1, x2, y2;
        int times;
    } kCases[] = {
        {"thin top of cell 1,1", "0", "[] 0", x(100), y(300), x(500), y(300), 1},
        {"thin left of cell 1,1", "0", "[] 0", x(100), y(300), x(100), y(400), 1},
        {"dashed right of cell 1,2", "0", "[2] 1", x(900), y(300), x(900), y(400), 1},
        {"no left of cell 2,1", "0", "[] 0", x(100), y(400), x(100), y(500), 0},
        {"double bottom of cell 2,2", "0", "[] 0", x(500), y(500), x(900), y(500), 1},
        {"its second stroke a point below", "0", "[] 0", x(500), y(500) - 1, x(900), y(500) - 1, 1},
        {"horizontal separator", "0", "[] 0", x(100), y(561.5), x(900), y(561.5), 1},
        {"vertical separator", "0", "[] 0", 951.5 * kPointsPerPixel, y(100), 951.5 * kPointsPerPixel, y(700), 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(count(all, c.width, c.dash, c.x1, c.y1, c.x2, c.y2), c.times) << c.what;

    const std::vector<Stroke> without = strokes(false, "no-lines.pdf");
    EXPECT_EQ(count(without, "0", "[] 0", x(100), y(561.5), x(900), y(561.5)), 0) << "separators follow the option";
    EXPECT_EQ(count(without, "0", "[2] 1", x(900), y(300), x(900), y(400)), 1) << "table rules do not";
}

TEST_F(PdfSaveTest, EveryKindCarriesTheTextWhereItWasRead) {
    std::string all;
    for (const Area& a : areas) all += a.text();
    for (const int kind : {kKindPdf, kKindImagePdf, kKindCompressedImagePdf}) {
        SCOPED_TRACE(kind);
        const std::string path = save(kind, "kind" + std::to_string(kind) + ".pdf");
        EXPECT_NE(tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
        // The recognised text, every character once, in the order of the areas.
        const std::string text = tool("pdftotext -enc UTF-8 " + path + " -");
        EXPECT_EQ(squeeze(text).size(), all.size()) << text;
        for (const Area& a : areas) EXPECT_NE(squeeze(text).find(a.text()), std::string::npos) << a.text() << "\n" << text;
        // Every area comes back whole, vertical columns too: no space
        // between their Japanese characters.
        for (const Area& a : areas) EXPECT_NE(text.find(a.text()), std::string::npos) << a.text() << "\n" << text;
        const std::string fonts = tool("pdffonts " + path);
        EXPECT_NE(fonts.find("UniJIS-UTF16-H"), std::string::npos) << fonts;
        EXPECT_NE(fonts.find("UniJIS-UTF16-V"), std::string::npos) << fonts;
        const std::string images = tool("pdfimages -list " + path);
        if (kind == kKindImagePdf) EXPECT_NE(images.find(" image "), std::string::npos) << images;
        if (kind == kKindCompressedImagePdf) {
            EXPECT_NE(images.find(" stencil "), std::string::npos) << images;
            EXPECT_NE(images.find(" jpeg "), std::string::npos) << images;
        }
    }
}

// The document information of a PDF saved through the save dialog: what
// the information dialog gave, the author kept for the next save, and the
// user named as author only when asked ("PDFAuthorDefault") and no author
// was given.
TEST_F(SavedPagesTest, PdfInformationComesFromTheSaveDialog) {
    addFixturePage("scan.tif");
    setenv("USER", "login-name", 1);
    const struct {
        const char* name;
        const char* author;
        bool fromUser;
        const char* shown;  // pdfinfo's author line, empty when there is none
    } cases[] = {
        {"typed author", "Taro Yamada", true, "Taro Yamada"},
        {"no author", "", false, ""},
        {"no author, the user asked for", "", true, "login-name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.settings.pdfAuthorFromUser = c.fromUser;
        host.chosenPath = out(std::string(c.name) + ".pdf");
        host.chosenKind = kKindPdf;
        host.answerDialog = [&c](SaveAsRequest& request) {
            request.info.title = "写真の試験";
            request.info.subject = "Subject line";
            request.info.author = c.author;
            request.info.keywords = "ocr, test";
        };
        ASSERT_EQ(commands.SaveResultAs("", ""), 1);
        const std::string info = tool("pdfinfo '" + host.chosenPath + "'");
        EXPECT_NE(info.find("Title:           写真の試験\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Subject:         Subject line\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Keywords:        ocr, test\n"), std::string::npos) << info;
        // pdfinfo prints an empty author as an empty line, or none.
        const std::size_t at = info.find("Author:");
        const std::string author =
            at == std::string::npos
                ? std::string()
                : QString::fromStdString(info.substr(at + 7, info.find('\n', at) - at - 7)).trimmed().toStdString();
        EXPECT_EQ(author, c.shown) << info;
        EXPECT_EQ(host.options.pdfAuthor, c.author) << "the given author is kept, never the user's name";
    }
}

// pdftotext -bbox puts every word of the invisible text on its characters.
TEST_F(PdfSaveTest, InvisibleWordsLieOnTheirCharacters) {
    for (const int kind : {kKindImagePdf, kKindCompressedImagePdf}) {
        SCOPED_TRACE(kind);
        const std::string path = save(kind, "bbox" + std::to_string(kind) + ".pdf");
        const QString html = QString::fromStdString(tool("pdftotext -bbox -enc UTF-8 " + path + " -"));
        const QRegularExpression word(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
        int checked = 0;
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto w = m.next();
            const std::string text = w.captured(5).toStdString();
            // The characters of the area that holds the word nearest to where it was found.
            double best = 1e9;
            std::string nearest;
            bool nearestVertical = false;
            for (const Area& a : areas) {
                const std::size_t at = a.text().find(text);
                if (at == std::string::npos) continue;
                double left = 1e9, top = 1e9, right = -1, bottom = -1;
                std::size_t bytes = 0;
                for (const Char& c : a.chars) {
                    if (bytes >= at && bytes < at + text.size()) {
                        left = std::min<double>(left, c.box.left), top = std::min<double>(top, c.box.top);
                        right = std::max<double>(right, c.box.right + 1), bottom = std::max<double>(bottom, c.box.bottom + 1);
                    }
                    bytes += c.text.size();
                }
                const double pt = 72.0 / kDpi;
                const double off = std::max({std::fabs(w.captured(1).toDouble() - left * pt),
                                             std::fabs(w.captured(2).toDouble() - top * pt),
                                             std::fabs(w.captured(3).toDouble() - right * pt),
                                             std::fabs(w.captured(4).toDouble() - bottom * pt)});
                if (off < best) {
                    best = off;
                    nearestVertical = a.vertical();
                    nearest = std::to_string(left * pt) + " " + std::to_string(top * pt) + " " +
                              std::to_string(right * pt) + " " + std::to_string(bottom * pt);
                }
            }
            // Poppler takes a vertical glyph to be one em high whatever its
            // advance: words of columns are found, only horizontal words are
            // held to their ink.
            EXPECT_LT(best, 1e9) << text;
            if (nearestVertical) continue;
            ++checked;
            EXPECT_LE(best, kBoxTolerance) << text << ": " << w.captured(0).toStdString() << " characters at " << nearest;
        }
        EXPECT_GT(checked, 10);
    }
}

// The invisible text shows a horizontal line's characters in a few
// strings, each moved to its place once, rather than one move per
// character; a column's characters are moved one by one.
TEST_F(PdfSaveTest, InvisibleTextShowsLinesInFewStrings) {
    const std::string path = save(kKindImagePdf, "runs.pdf");
    const std::string content = tool("qpdf --qdf --object-streams=disable " + path + " -");
    std::size_t strings = 0;
    for (std::size_t at = content.find("Tj"); at != std::string::npos; at = content.find("Tj", at + 2)) ++strings;
    std::size_t lines = 0, horizontal = 0, vertical = 0;
    for (const Area& a : areas) {
        if (a.vertical()) vertical += a.chars.size();
        else ++lines, horizontal += a.chars.size();
    }
    // Measured: 28 strings for the 59 characters of 19 horizontal lines and
    // cells (one per character before).
    EXPECT_LE(strings, vertical + 2 * lines) << strings << " strings for " << horizontal << " characters in " << lines
                                             << " lines and " << vertical << " in columns";
}

TEST_F(PdfSaveTest, CompressedPageIsSmallAndLooksLikeThePage) {
    const std::string plain = save(kKindImagePdf, "plain.pdf");
    const std::string compressed = save(kKindCompressedImagePdf, "compressed.pdf");
    const auto small = std::filesystem::file_size(compressed), large = std::filesystem::file_size(plain);
    RecordProperty("compressed_bytes", std::to_string(small));
    RecordProperty("image_pdf_bytes", std::to_string(large));
    // At most a third of the page image PDF on this 300-dpi page (measured:
    // 0.30, with one mask for the page's black letters).
    EXPECT_LE(small * 3, large) << small << " " << large;
    // Rendered again, it differs from the page image by JPEG loss only.
    tool("pdftoppm -r 300 -gray -png -singlefile " + compressed + " " + out("shown"));
    const std::string psnr = tool("compare -metric PSNR " + out("shown.png") + " " + pageImage + " null:");
    EXPECT_GT(std::stod(psnr), 20.0) << psnr;
    // Both files kept for pdf_size_breakdown.py.
    if (const char* keep = std::getenv("VARNEL_PDF_SIZE_KEEP"))
        for (const std::string& path : {plain, compressed})
            std::filesystem::copy_file(path, std::filesystem::path(keep) / std::filesystem::path(path).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

// Light letters on a dark band beside dark letters on white: each kind gets
// a mask in its own letter colour, and the background keeps the dark band
// where its letters were painted out.
TEST(CompressedPage, LightLettersOnDarkKeepTheirColourAndTheirGround) {
    constexpr int kWidth = 240, kHeight = 120, kBand = 120, kDark = 40, kSize = 40, kTop = 26;
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.width = kWidth, page.height = kHeight, page.bitsPerPixel = 8, page.xDpi = page.yDpi = kDpi;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), kIdravaOk);
    auto fill = [&](int left, int top, int right, int bottom, std::uint8_t value) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) page.bits[static_cast<std::ptrdiff_t>(y) * page.bytesPerRow + x] = value;
    };
    fill(0, 0, kWidth - 1, kHeight - 1, 255);
    fill(kBand, 0, kWidth - 1, kHeight - 1, kDark);
    ResultBuilder result;
    // Two characters on white, then two on the band, each a solid stroke
    // inside its box.
    for (const int left : {16, kBand + 16}) {
        result.line("AB", left, kTop, kSize);
        result.areaEnd(left < kBand ? 1 : 2);
        for (int i = 0; i < 2; ++i) fill(left + i * kSize + 8, kTop + 8, left + i * kSize + 28, kTop + 30, left < kBand ? 0 : 255);
    }
    pdf::CPDFdata model(kWidth, kHeight, kDpi);
    ASSERT_EQ(model.AddPageImage(page, result.records, result.rects, kDpi, 30), 1);
    ClearCPictInfo(&page);

    std::vector<std::uint32_t> maskColours;
    for (const pdf::PdfImage& image : model.images())
        if (image.mask) maskColours.push_back(image.maskColour);
    // Colours are kept on their top three bits.
    EXPECT_EQ(maskColours, (std::vector<std::uint32_t>{0x000000, 0xE0E0E0}));

    const pdf::PdfImage& background = model.images().front();
    ASSERT_FALSE(background.mask);
    QImage shown = QImage::fromData(background.data.data(), static_cast<int>(background.data.size()), "JPEG");
    ASSERT_FALSE(shown.isNull());
    shown = shown.scaled(kWidth, kHeight);
    // The middle of a light letter on the band, and of a dark one on white.
    EXPECT_LT(qGray(shown.pixel(kBand + 16 + 18, kTop + 19)), 100);
    EXPECT_GT(qGray(shown.pixel(16 + 18, kTop + 19)), 200);
}

// A dark character boxed in by its neighbours' ink (its ring all ink, its
// box mostly white) is not taken for light on dark: it keeps a black mask
// of its own stroke, and the background is not left with a dark block.
TEST(CompressedPage, DarkCharacterAmongCloseSetInkStaysDark) {
    constexpr int kWidth = 120, kHeight = 120, kLeft = 40, kTop = 40, kSize = 40;
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.width = kWidth, page.height = kHeight, page.bitsPerPixel = 8, page.xDpi = page.yDpi = kDpi;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), kIdravaOk);
    auto fill = [&](int left, int top, int right, int bottom, std::uint8_t value) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) page.bits[static_cast<std::ptrdiff_t>(y) * page.bytesPerRow + x] = value;
    };
    fill(0, 0, kWidth - 1, kHeight - 1, 255);
    // A two-pixel frame of ink just outside the box, a thin stroke inside.
    fill(kLeft - 2, kTop - 2, kLeft + kSize + 2, kTop + kSize + 2, 0);
    fill(kLeft, kTop, kLeft + kSize, kTop + kSize, 255);
    fill(kLeft + 18, kTop + 4, kLeft + 22, kTop + kSize - 4, 0);
    ResultBuilder result;
    result.line("A", kLeft, kTop, kSize);
    result.areaEnd(1);
    pdf::CPDFdata model(kWidth, kHeight, kDpi);
    ASSERT_EQ(model.AddPageImage(page, result.records, result.rects, kDpi, 30), 1);
    ClearCPictInfo(&page);

    std::vector<std::uint32_t> maskColours;
    for (const pdf::PdfImage& image : model.images())
        if (image.mask) maskColours.push_back(image.maskColour);
    EXPECT_EQ(maskColours, (std::vector<std::uint32_t>{0x000000}));
    const pdf::PdfImage& background = model.images().front();
    QImage shown = QImage::fromData(background.data.data(), static_cast<int>(background.data.size()), "JPEG");
    ASSERT_FALSE(shown.isNull());
    shown = shown.scaled(kWidth, kHeight);
    // Beside the stroke, inside the box: paper.
    EXPECT_GT(qGray(shown.pixel(kLeft + 8, kTop + kSize / 2)), 200);
}

// Three areas, the outer two in black, the middle one in dark grey: one
// mask per letter colour of the page, the black one over both black areas,
// since every mask costs the file its own object whatever its size.
TEST(CompressedPage, AreasOfOneLetterColourShareOneMask) {
    constexpr int kWidth = 360, kHeight = 80, kSize = 40, kTop = 20, kAreaStep = 120, kDarkGrey = 0x60;
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.width = kWidth, page.height = kHeight, page.bitsPerPixel = 8, page.xDpi = page.yDpi = kDpi;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), kIdravaOk);
    std::fill(page.bits, page.bits + static_cast<std::ptrdiff_t>(page.bytesPerRow) * kHeight, 255);
    ResultBuilder result;
    for (int area = 0; area < 3; ++area) {
        const int left = 16 + area * kAreaStep;
        result.line("AB", left, kTop, kSize);
        result.areaEnd(area + 1);
        for (int i = 0; i < 2; ++i)
            for (int y = kTop + 8; y <= kTop + 30; ++y)
                for (int x = left + i * kSize + 8; x <= left + i * kSize + 28; ++x)
                    page.bits[static_cast<std::ptrdiff_t>(y) * page.bytesPerRow + x] = area == 1 ? kDarkGrey : 0;
    }
    pdf::CPDFdata model(kWidth, kHeight, kDpi);
    ASSERT_EQ(model.AddPageImage(page, result.records, result.rects, kDpi, 30), 1);
    ClearCPictInfo(&page);

    std::vector<std::uint32_t> maskColours;
    double blackLeft = -1, blackRight = -1;
    for (const pdf::PdfImage& image : model.images()) {
        if (!image.mask) continue;
        maskColours.push_back(image.maskColour);
        if (image.maskColour == 0) blackLeft = image.x, blackRight = image.x + image.width;
    }
    EXPECT_EQ(maskColours, (std::vector<std::uint32_t>{0x000000, kDarkGrey * 0x010101u}));
    const double pt = 72.0 / kDpi;
    EXPECT_LE(blackLeft, (16 + 8) * pt);
    EXPECT_GE(blackRight, (16 + 2 * kAreaStep + kSize + 29) * pt);
}

// Ink of a text area that no character box holds (a character the
// recognition missed, a stroke reaching past its box) stays as sharp as the
// letters: shown by pdftoppm, its strokes are dark and the paper between
// them light, not a grey blotch of the reduced background.
TEST(CompressedPage, InkOutsideTheCharacterBoxesStaysSharp) {
    // A one-inch page; three glyphs of thin strokes on one line.
    constexpr int kSide = kDpi, kTop = 120, kBottom = 150, kGlyph = 24, kStroke = 2, kStrokeStep = 6;
    constexpr int kLefts[] = {40, 120, 200};
    // The background is reduced to a sixth of the page: thin strokes left in
    // it blur into grey.
    constexpr int kResolutionSetting = 96, kQuality = 30;
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.width = page.height = kSide, page.bitsPerPixel = 8, page.xDpi = page.yDpi = kDpi;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), kIdravaOk);
    std::fill(page.bits, page.bits + static_cast<std::ptrdiff_t>(page.bytesPerRow) * kSide, 255);
    auto isStroke = [&](int x, int y) {
        if (y < kTop || y > kBottom) return false;
        for (const int left : kLefts)
            if (x >= left && x < left + kGlyph && (x - left) % kStrokeStep < kStroke) return true;
        return false;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (isStroke(x, y)) page.bits[static_cast<std::ptrdiff_t>(y) * page.bytesPerRow + x] = 0;
    // The box of the first glyph holds only its first two strokes; the
    // middle one has none; the last one has its box.
    ResultBuilder result;
    result.character("A", TextRect{kLefts[0], kTop, kLefts[0] + kStrokeStep + kStroke - 1, kBottom});
    result.character("C", TextRect{kLefts[2], kTop, kLefts[2] + kGlyph - 1, kBottom});
    result.areaEnd(1);
    pdf::CPDFdata model(kSide, kSide, kDpi);
    ASSERT_EQ(model.AddPageImage(page, result.records, result.rects, kResolutionSetting, kQuality), 1);
    pdf::CPDFfile file;
    file.AddPage(model);
    document::testing::ScratchFolder folder;
    const std::string pdf = folder.file("ink.pdf"), shown = folder.file("ink");
    ASSERT_EQ(file.Save(pdf), 1);
    tool("pdftoppm -r " + std::to_string(kDpi) + " -gray -png -singlefile " + pdf + " " + shown);
    const QImage image(QString::fromStdString(shown + ".png"));
    ASSERT_EQ(image.width(), kSide);
    int darkInk = 0, ink = 0, lightPaper = 0, paper = 0;
    for (int y = kTop; y <= kBottom; ++y)
        for (int x = kLefts[0]; x < kLefts[2]; ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (isStroke(x, y)) ++ink, darkInk += grey < 96;
            else if (!isStroke(x - 1, y) && !isStroke(x + 1, y)) ++paper, lightPaper += grey > 160;
        }
    ClearCPictInfo(&page);
    EXPECT_GE(darkInk * 10, ink * 9) << darkInk << " of " << ink << " stroke pixels dark";
    EXPECT_GE(lightPaper * 10, paper * 9) << lightPaper << " of " << paper << " paper pixels light";
}

TEST_F(PdfSaveTest, BookmarksAndStructureTreeAreReadBack) {
    markFirstAreaAsHeading(1);
    host.settings.taggedPdf = true;
    const std::string path = save(kKindImagePdf, "tagged.pdf");
    EXPECT_NE(tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
    const std::string read = tool("/usr/bin/python3 -c \"import pikepdf,sys\n"
                                  "p=pikepdf.open(sys.argv[1])\n"
                                  "o=p.open_outline()\n"
                                  "print('outline', [i.title for i in o.root])\n"
                                  "r=p.Root.StructTreeRoot.K[0]\n"
                                  "print('kids', len(r.K), str(r.K[0].S), str(r.K[-1].S))\n\" " + path);
    EXPECT_NE(read.find("outline ['" + areas[0].text() + "']"), std::string::npos) << read;
    EXPECT_NE(read.find("kids " + std::to_string(1 + areas.size()) + " /Figure /P"), std::string::npos) << read;
}

TEST_F(PdfSaveTest, PasswordsAndPermissionsHoldAndAreNotWrittenInClear) {
    pdf::PdfSecurity& s = host.settings.pdfSecurity;
    s.openPasswordOn = s.permissionsPasswordOn = true;
    s.openPassword = "open-Sesame1";
    s.permissionsPassword = "owner-Key2";
    s.allowPrint = true;
    s.allowModify = s.allowCopy = false;
    const std::string path = save(kKindPdf, "locked.pdf");
    const std::string shown = tool("qpdf --show-encryption --password=owner-Key2 " + path);
    EXPECT_NE(shown.find("print high resolution: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
    EXPECT_NE(status("pdftotext " + path + " -"), 0);
    EXPECT_NE(squeeze(tool("pdftotext -enc UTF-8 -upw open-Sesame1 " + path + " -")).find(areas[0].text()),
              std::string::npos);
    EXPECT_EQ(status("grep -rl 'open-Sesame1\\|owner-Key2' " + folder.path()), 1) << "no file holds a password";
}

// Whatever the passwords asked for, the file never opens without one when an
// open password was asked for, and the owner's password is never empty:
// readers try the empty password as the owner's too.
TEST_F(PdfSaveTest, AnOpenPasswordIsAlwaysNeededAndNoPasswordIsEmpty) {
    const struct {
        const char* name;
        bool open, permissions;
        int required;  // qpdf --requires-password: 0 needed, 3 encrypted but opens without
    } rows[] = {
        {"open password only", true, false, 0},
        {"both passwords", true, true, 0},
        {"permissions password only", false, true, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pdf::PdfSecurity& s = host.settings.pdfSecurity;
        s.openPasswordOn = row.open;
        s.permissionsPasswordOn = row.permissions;
        s.openPassword = "open-Sesame1";
        s.permissionsPassword = "owner-Key2";
        s.allowPrint = s.allowModify = s.allowCopy = false;
        for (const int kind : {kKindPdf, kKindImagePdf, kKindCompressedImagePdf}) {
            SCOPED_TRACE(kind);
            const std::string path = save(kind, "locked.pdf");
            EXPECT_EQ(status("qpdf --requires-password " + path), row.required);
            // The empty password never opens the file as its owner.
            const std::string empty = tool("qpdf --show-encryption --password= " + path);
            EXPECT_EQ(empty.find("Supplied password is owner password"), std::string::npos) << empty;
            // Nothing is restricted unless a permissions password can lift it.
            const std::string shown = tool("qpdf --show-encryption --password=open-Sesame1 " + path);
            EXPECT_EQ(shown.find("not allowed") != std::string::npos, row.permissions) << shown;
        }
    }
}

// A password asked for but empty fails the save with a message and writes
// no file, rather than a file anyone opens.
TEST_F(PdfSaveTest, AnEmptyPasswordAskedForFailsTheSave) {
    for (const bool openPassword : {true, false}) {
        SCOPED_TRACE(openPassword ? "open" : "permissions");
        host.messages.clear();
        pdf::PdfSecurity& s = host.settings.pdfSecurity;
        s.openPasswordOn = openPassword;
        s.permissionsPasswordOn = !openPassword;
        s.openPassword.clear();
        s.permissionsPassword.clear();
        const std::string path = out("empty.pdf");
        PageSelection list = allPages();
        EXPECT_EQ(commands.SaveByFormat(path, kKindPdf, list, false, 0), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].rfind("PDFファイルにパスワードを設定できませんでした。", 0), 0u) << host.messages[0];
    }
}

// A file that cannot be protected never takes the place of the earlier one,
// and no unprotected copy is left.
TEST_F(PdfSaveTest, AFileThatCannotBeProtectedLeavesTheEarlierFileWhole) {
    pdf::PdfSecurity& s = host.settings.pdfSecurity;
    s.openPasswordOn = true;
    s.openPassword = "open-Sesame1";
    const std::string path = out("locked.pdf");
    std::filesystem::create_directories(out(""));
    std::ofstream(path) << "earlier";
    // A folder where the protected copy would be written makes protecting fail.
    const std::string blocked = out("$_locked.pdf$");
    std::filesystem::create_directories(blocked);
    PageSelection list = allPages();
    EXPECT_EQ(commands.SaveByFormat(path, kKindPdf, list, false, 0), 0);
    EXPECT_EQ(readText(path), "earlier");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("PDFファイルにパスワードを設定できませんでした。", 0), 0u) << host.messages[0];
    for (const auto& entry : std::filesystem::directory_iterator(out("")))
        EXPECT_TRUE(entry.path() == path || entry.path() == blocked) << entry.path();
}

// Brackets, backslashes and characters the Latin fonts lack leave a sound file.
TEST_F(PdfSaveTest, AwkwardTextCannotBreakTheFile) {
    ResultBuilder r;
    const struct {
        const char* text;
        bool latin;
    } rows[] = {{"a(b)c\\\\d)", true}, {"((\\\\", true}, {"x\xce\xb1y", true}, {"（）＼～", false}};
    int top = 100, number = 0;
    for (const auto& row : rows) {
        r.line(row.text, 100, top, 40);
        if (row.latin)
            for (auto it = r.records.end() - 1; it != r.records.begin() && it->codeByte != kTextAreaEnd; --it)
                if (it->rectIndex > 0) it->rectIndex = static_cast<std::int16_t>(-it->rectIndex);
        r.areaEnd(++number);
        top += 60;
    }
    Fld* list = fields.list();
    fields.add(list, 'd', 0, 0, 900, 700);
    addPageWithResult("awkward.png", r, list);
    for (const int kind : {kKindPdf, kKindImagePdf}) {
        PageSelection list = allPages();
        list.front().selected = 0;
        const std::string path = out("awkward" + std::to_string(kind) + ".pdf");
        ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
        EXPECT_NE(tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
        const std::string text = squeeze(tool("pdftotext -enc UTF-8 " + path + " -"));
        for (const auto& row : rows) EXPECT_NE(text.find(squeeze(row.text)), std::string::npos) << row.text << " in " << text;
    }
}

}  // namespace
}  // namespace varnel::writers::testing
