// RTF and Word saves of recognised pages, read back by independent readers:
// unrtf for the text, LibreOffice (to PDF, HTML and plain text) for the
// layout, tables, pictures and awkward characters, and hand-written golden
// files for the exact bytes of small pages.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/save_formats.h"
#include "base/vocabulary.h"
#include "document/table_file.h"
#include "document/stored_bytes.h"
#include "output/rtf_drag.h"
#include "output/rtf_flowing.h"
#include "output/rtf_layout.h"
#include "document/tests/document_fixture.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

using rtf::RtfPage;

std::string golden(const std::string& name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/output/tests/golden/" + name;
}

// One soffice run converting all files into folder (a private profile, so a
// running office does not take the job); its output.
std::string convertWithOffice(const std::vector<std::string>& files, const std::string& filter,
                              const std::string& folder, int& status) {
    std::string command = "soffice -env:UserInstallation=file://" + folder + "/profile --headless --convert-to '" +
                          filter + "' --outdir " + folder;
    for (const std::string& f : files) command += " '" + f + "'";
    return run(command + " 2>&1", status);
}

std::string withExtension(const std::string& path, const std::string& folder, const char* extension) {
    return folder + "/" + std::filesystem::path(path).stem().string() + extension;
}

// Text of a PDF in reading order, without its layout spaces.
std::string pdfText(const std::string& pdf) {
    int status = 0;
    std::string text = run("pdftotext -layout '" + pdf + "' - | tr -d ' \\n\\f'", status);
    return text;
}

// The text unrtf reads from an RTF file (its HTML output, which keeps
// every character, with the markup taken out).
std::string unrtfText(const std::string& path) {
    int status = 0;
    return run("unrtf --html '" + path + "' 2>/dev/null | python3 -c 'import html, re, sys\n"
               "print(html.unescape(re.sub(\"<[^>]*>\", \"\", sys.stdin.read())))'",
               status);
}

// Whether the characters of expected (UTF-8) appear in text in their order;
// unrtf leaves a stray character after a Japanese one whose Shift-JIS
// fallback byte is a brace, as it skips one fallback byte only.
bool inOrder(const std::string& text, const std::string& expected) {
    const std::u32string t = QString::fromStdString(text).toStdU32String();
    std::size_t at = 0;
    for (char32_t c : QString::fromStdString(expected).toStdU32String()) {
        at = t.find(c, at);
        if (at == std::u32string::npos) return false;
        ++at;
    }
    return true;
}

class RtfSaveTest : public SavedPagesTest {
protected:
    // mode: 0 flowing, 1 every block in place, 2 columns.
    std::string saveFixture(const char* name, int mode, int kind = kKindRtf) {
        host.options.rtfLayout = mode != 0 ? 1 : 0;
        host.options.rtfMode = mode;
        host.options.imageOutput = 1;
        host.options.ruledLines = 1;
        PageSelection list = allPages();
        const std::string path = out(name);
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
        return path;
    }
};

TEST_F(RtfSaveTest, BothModesCarryTheTextTableAndPicture) {
    addFixturePage("scan.tif");
    const std::string flowing = saveFixture("flowing.rtf", 0);
    const std::string layout = saveFixture("layout.rtf", 1);
    const std::string columns = saveFixture("columns.rtf", 2);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_NE(readText(columns).find("\\sectd\\sbkpage\\cols1\\colsx0"), std::string::npos);
    for (const std::string& path : {flowing, layout, columns}) {
        SCOPED_TRACE(path);
        const std::string text = unrtfText(path);
        for (const char* expected : {"ABC,D", "x", "y\"z", "1,5"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        EXPECT_TRUE(inOrder(text, "ABC,D日本語xy\"z1,5")) << text;
    }
    const std::string folder = out("office");
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::string log = convertWithOffice({flowing, layout, columns}, "pdf", folder, status);
    ASSERT_EQ(status, 0) << log;
    for (const std::string& path : {flowing, layout, columns}) {
        SCOPED_TRACE(path);
        const std::string pdf = withExtension(path, folder, ".pdf");
        EXPECT_EQ(pdfText(pdf), "ABC,D日本語xy\"z1,5");
        const std::string images = run("pdfimages -list '" + pdf + "' | tail -n +3 | wc -l", status);
        EXPECT_EQ(std::stoi(images), 1) << "the figure area as a picture";
    }
}

// The Ichitaro RTF of two pages: LibreOffice reads, per page, the text's
// section opening a new page, the table's section and the empty section
// after each, all on the first page's paper (A4, landscape as the wide
// fixture page); each page's table as a 2 x 2 table with its cells' texts;
// the text outside the tables, and no picture.
TEST_F(RtfSaveTest, IchitaroRtfSectionsAndTablesAreReadByOffice) {
    addFixturePage("first.tif");
    addFixturePage("second.tif");
    // The save-as dialog's road for this kind (the save by format code
    // writes kind 91 as plain text).
    host.options.ruledLines = 1;
    PageSelection list = allPages();
    const std::string rtf = out("taro.rtf");
    ASSERT_EQ(saves.WriteFormat(rtf, kKindRtfTaro, list, false), 1);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(readText(rtf).find("\\pict"), std::string::npos) << "no pictures in the Ichitaro form";
    const std::string folder = out("office");
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::string log = convertWithOffice({rtf}, "docx:MS Word 2007 XML", folder, status);
    ASSERT_EQ(status, 0) << log;
    // python-docx reads LibreOffice's package: sections with their page
    // size in points, then each table's rows, cells parted by "|".
    const std::string read = run(
        "/usr/bin/python3 -c 'import docx, sys\n"
        "d = docx.Document(sys.argv[1])\n"
        "for s in d.sections: print(\"section\", round(s.page_width.pt), round(s.page_height.pt), int(s.start_type))\n"
        "for t in d.tables:\n"
        "    print(\"table\", len(t.rows), len(t.columns))\n"
        "    for r in t.rows: print(\"|\".join(c.text for c in r.cells))\n"
        "print(\"text\", \"\".join(p.text for p in d.paragraphs))\n"
        "print(\"pictures\", len(d.inline_shapes))' '" +
            withExtension(rtf, folder, ".docx") + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << read;
    constexpr const char* kNewPage = "section 842 595 2\n";
    constexpr const char* kContinuous = "section 842 595 0\n";
    const std::string page = std::string(kNewPage) + kContinuous + kContinuous + kContinuous;
    const std::string table = "table 2 2\nx|y\"z\n1,5|\n";
    EXPECT_EQ(read.substr(0, read.find("text ")), page + page + table + table) << read;
    EXPECT_NE(read.find("text ABC,D日本語ABC,D日本語\n"), std::string::npos) << read;
    EXPECT_NE(read.find("pictures 0\n"), std::string::npos) << read;
}

// Small pages at 144 dpi (ten twips a pixel), 1000 x 1400 pixels.
constexpr int kSmallDpi = 144, kSmallWidth = 1000, kSmallHeight = 1400;

RtfPage smallPage(const ResultBuilder& r) {
    RtfPage page;
    page.text.records = r.records;
    page.text.rects = r.rects;
    page.dpi = kSmallDpi;
    page.width = kSmallWidth;
    page.height = kSmallHeight;
    readAsStored(page.text);
    return page;
}

// Two kanji left to right or top to bottom, 30 pixels each.
ResultBuilder twoKanji(int left, int top, bool vertical) {
    ResultBuilder r;
    r.letter("日", {left, top, left + 29, top + 29});
    const int x = vertical ? left : left + 30, y = vertical ? top + 30 : top;
    r.letter("本", {x, y, x + 29, y + 29});
    r.control(kTextLineBoundary);
    r.areaEnd(1, 0, 0, vertical);
    return r;
}

std::string layoutDocument(const RtfPage& page) {
    rtf::CRtfConvert writer;
    writer.centring = false;
    std::string out;
    writer.WriteHeader(out, "", 128);
    writer.WritePageSetup(out, page);
    writer.WritePositionedFields(out, page, false);
    return out + "\\pard{\\f0\\fs20 \\par}}";
}

// The whole flowing document of the page, by the plain flowing writer or one
// of its variants.
template <class Writer = rtf::CRtfConvert2>
std::string flowingDocument(const RtfPage& page) {
    Writer writer;
    std::string out;
    writer.WriteHeader(out, "", 128);
    writer.WritePageSetup(out, page);
    writer.WritePageItems(out, page);
    return out + "}";
}

// A 2 x 2 table, each cell with its own border styles, with its table file.
RtfPage borderedTablePage(ResultBuilder& table) {
    const struct {
        const char* text;
        int row, column, left, top;
        std::int32_t border;  // style bytes from the lowest: top, right, bottom, left
    } cells[] = {
        {"日", 1, 1, 100, 100, 0x01010101}, {"本", 1, 2, 300, 100, 0x01010104},
        {"人", 2, 1, 100, 200, 0x01030101}, {"大", 2, 2, 300, 200, 0x01010001},
    };
    document::TableFileContent flt;
    for (const auto& c : cells) {
        table.letter(c.text, {c.left, c.top, c.left + 29, c.top + 29});
        table.control(kTextLineBoundary);
        table.areaEnd(1, c.row, c.column);
        document::TableCellRecord cell{};
        cell.table = 1, cell.row = static_cast<std::int16_t>(c.row), cell.column = static_cast<std::int16_t>(c.column);
        cell.left = static_cast<std::int16_t>(c.left - 10), cell.top = static_cast<std::int16_t>(c.top - 10);
        cell.width = cell.displayWidth = 200, cell.height = cell.displayHeight = 100;
        cell.tableLeft = 90, cell.tableTop = 90, cell.tableRight = 490, cell.tableBottom = 290;
        cell.border = c.border;
        flt.cells.push_back(cell);
    }
    RtfPage page = smallPage(table);
    page.table = flt;
    return page;
}

std::string dragDocument(const RtfPage& page, bool shapes) {
    rtf::DragRtfRequest request;
    request.text = page.text;
    request.dpi = page.dpi;
    request.width = page.width;
    request.height = page.height;
    request.shapes = shapes;
    return rtf::MakeRtfData(request);
}

TEST(RtfGoldenTest, SmallPagesMatchTheirHandWrittenFiles) {
    const ResultBuilder line = twoKanji(100, 100, false);
    const ResultBuilder column = twoKanji(200, 100, true);
    ResultBuilder table;
    const RtfPage tablePage = borderedTablePage(table);
    // For Word: a line of 40-point kanji and a Western letter, each an area
    // of its own, before the table; everything comes out at 10.5 points.
    ResultBuilder word;
    word.letter("日", {100, 20, 179, 99});
    word.letter("本", {180, 20, 259, 99});
    word.control(kTextLineBoundary);
    word.areaEnd(2);
    word.character("A", {400, 20, 429, 59});
    word.control(kTextLineBoundary);
    word.areaEnd(3);
    const RtfPage wordPage = borderedTablePage(word);

    const struct {
        const char* name;
        std::string written;
        const char* goldenFile;
    } rows[] = {
        {"one line kept in place", layoutDocument(smallPage(line)), "rtf_layout_line.rtf"},
        {"a vertical column kept in place", layoutDocument(smallPage(column)), "rtf_layout_column.rtf"},
        {"a bordered table, flowing", flowingDocument(tablePage), "rtf_flowing_table.rtf"},
        {"two areas and a table handed to Word", flowingDocument<rtf::CRtfConvertFwdToWord>(wordPage), "rtf_word_transfer.rtf"},
        {"one line dragged out as a paragraph", dragDocument(smallPage(line), false), "rtf_drag_line.rtf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.written, readText(golden(row.goldenFile)));
    }
}

// The borders of every table cell, in all layouts, as LibreOffice reads
// them into an OpenDocument file: per cell in reading order the sides that
// have a line, "=" for a double one and "#" for a thick one (2 points or
// more; a single line is 0.75 points).
TEST(RtfTableTest, EveryCellKeepsItsOwnBorders) {
    document::testing::ScratchFolder folder;
    ResultBuilder table;
    const RtfPage page = borderedTablePage(table);
    const std::string layout = folder.file("layout.rtf"), flowing = folder.file("flowing.rtf");
    const std::string word = folder.file("word.rtf");
    std::ofstream(layout, std::ios::binary) << layoutDocument(page);
    std::ofstream(flowing, std::ios::binary) << flowingDocument(page);
    std::ofstream(word, std::ios::binary) << flowingDocument<rtf::CRtfConvertFwdToWord>(page);
    int status = 0;
    const std::string log = convertWithOffice({layout, flowing, word}, "odt", folder.path(), status);
    ASSERT_EQ(status, 0) << log;
    const std::string script =
        "import re, sys, zipfile, xml.etree.ElementTree as ET\n"
        "S = '{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'\n"
        "F = '{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}'\n"
        "T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'\n"
        "root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))\n"
        "props = {s.get(S + 'name'): s.find(S + 'table-cell-properties') for s in root.iter(S + 'style')}\n"
        "cells = []\n"
        "for cell in root.iter(T + 'table-cell'):\n"
        "    p = props.get(cell.get(T + 'style-name'))\n"
        "    sides = ''\n"
        "    for side in ('top', 'bottom', 'left', 'right'):\n"
        "        v = None if p is None else p.get(F + 'border-' + side) or p.get(F + 'border')\n"
        "        if not v or v == 'none': continue\n"
        "        width = float(re.match(r'([0-9.]+)', v).group(1))\n"
        "        sides += side[0] + ('=' if 'double' in v else '#' if width >= 2 else '')\n"
        "    cells.append(sides or '-')\n"
        "print(' '.join(cells))\n";
    const std::string scriptPath = folder.file("borders.py");
    std::ofstream(scriptPath) << script;
    for (const std::string& path : {layout, flowing, word}) {
        SCOPED_TRACE(path);
        std::string borders = run("python3 '" + scriptPath + "' '" + withExtension(path, folder.path(), ".odt") + "'", status);
        EXPECT_EQ(status, 0);
        while (!borders.empty() && borders.back() == '\n') borders.pop_back();
        EXPECT_EQ(borders, "tblr t=blr tb#lr tbl");
    }
}

// A drag's RTF of a horizontal line, a vertical column and a 2 x 2 table,
// as paragraphs and as placed boxes: LibreOffice reads every character in
// reading order, and the table as a table of two rows and two columns.
TEST(RtfDragTest, ParagraphsAndBoxesCarryLinesColumnsAndTables) {
    document::testing::ScratchFolder folder;
    ResultBuilder r;
    r.letter("日", {100, 100, 129, 129});
    r.letter("本", {130, 100, 159, 129});
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    r.letter("縦", {600, 100, 629, 129});
    r.letter("書", {600, 130, 629, 159});
    r.control(kTextLineBoundary);
    r.areaEnd(2, 0, 0, true);
    const char* cells[] = {"一", "二", "三", "四"};
    for (int i = 0; i < 4; ++i) {
        const int left = 100 + 200 * (i % 2), top = 300 + 100 * (i / 2);
        r.letter(cells[i], {left, top, left + 29, top + 29});
        r.control(kTextLineBoundary);
        r.areaEnd(3, 1 + i / 2, 1 + i % 2);
    }
    const RtfPage page = smallPage(r);
    std::vector<std::string> files;
    for (bool shapes : {false, true}) {
        files.push_back(folder.file(shapes ? "boxes.rtf" : "paragraphs.rtf"));
        std::ofstream(files.back(), std::ios::binary) << dragDocument(page, shapes);
    }
    int status = 0;
    std::string log = convertWithOffice(files, "pdf", folder.path(), status);
    ASSERT_EQ(status, 0) << log;
    log = convertWithOffice(files, "html", folder.path(), status);
    ASSERT_EQ(status, 0) << log;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(pdfText(withExtension(file, folder.path(), ".pdf")), "日本縦書一二三四");
        const std::string table = run("python3 -c 'import sys, html.parser\n"
                                      "class P(html.parser.HTMLParser):\n"
                                      "    rows = []\n"
                                      "    def handle_starttag(self, tag, attrs):\n"
                                      "        if tag == \"tr\": self.rows.append(0)\n"
                                      "        if tag == \"td\": self.rows[-1] += 1\n"
                                      "p = P(); p.feed(open(sys.argv[1], encoding=\"utf-8\", errors=\"replace\").read())\n"
                                      "print(p.rows)' '" + withExtension(file, folder.path(), ".html") + "'",
                                      status);
        EXPECT_EQ(table, "[2, 2]\n");
    }
}

// Python that reads an ODT's content (its first argument): the namespaces,
// the automatic styles, and columns(name), the column count of a section
// style.
constexpr char kOdtColumns[] =
    "import sys, zipfile, xml.etree.ElementTree as ET\n"
    "S = '{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'\n"
    "T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
    "F = '{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}'\n"
    "O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'\n"
    "content = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))\n"
    "styles = {s.get(S + 'name'): s for s in content.iter(S + 'style')}\n"
    "def columns(name):\n"
    "    c = styles.get(name)\n"
    "    c = None if c is None else c.find('.//' + S + 'columns')\n"
    "    return '1' if c is None else c.get(F + 'column-count')\n";

// Column layout of small pages, read back by LibreOffice: the ODT's body
// in order, a paragraph as its text and a section as its column count with
// its paragraphs, and the PDF's lines as laid out.
class RtfColumnsTest : public ::testing::Test {
protected:
    static document::FltAreaRecord area(int sequence, char letter, int direction, TextRect r) {
        document::FltAreaRecord a{};
        a.sequence = static_cast<std::int16_t>(sequence);
        a.classLetter = letter;
        a.direction = static_cast<std::int16_t>(direction);
        a.averageSize = 30;
        a.left = r.left, a.top = r.top, a.right = r.right, a.bottom = r.bottom;
        return a;
    }
    // A vertical line of characters (UTF-8) from (left, top) down, 30 pixels each.
    static void verticalLine(ResultBuilder& r, const std::string& utf8, int left, int top) {
        int y = top;
        for (char32_t c : QString::fromStdString(utf8).toStdU32String()) {
            r.letter(QString::fromUcs4(&c, 1).toStdString(), {left, y, left + 29, y + 28});
            y += 30;
        }
        r.control(kTextLineBoundary);
    }
    std::string columnDocument(const RtfPage& page) {
        rtf::CRtfConvert writer;
        std::string out;
        writer.WriteHeader(out, "", 128);
        writer.WritePageSetup(out, page, rtf::CRtfConvert::GetPageTextDirection(page));
        writer.WriteColumnLayoutPage(out, page, false);
        return out + "\\pard{\\f0\\fs20 \\par}}";
    }
    // The ODT's body, "text" per paragraph and "[N text|text]" per section
    // of N columns (empty paragraphs left out), and the PDF's text as laid out.
    struct ReadBack {
        std::string body, layout;
    };
    ReadBack readBack(const std::string& rtfText) {
        const std::string file = folder.file("columns" + std::to_string(++files) + ".rtf");
        std::ofstream(file, std::ios::binary) << rtfText;
        int status = 0;
        std::string log = convertWithOffice({file}, "odt", folder.path(), status);
        EXPECT_EQ(status, 0) << log;
        log = convertWithOffice({file}, "pdf", folder.path(), status);
        EXPECT_EQ(status, 0) << log;
        const std::string script = std::string(kOdtColumns) +
            "def texts(element):\n"
            "    # A paragraph anchoring a text box holds the box's paragraphs.\n"
            "    ps = [p for p in element.iter(T + 'p') if len(list(p.iter(T + 'p'))) == 1]\n"
            "    return [t for t in (''.join(p.itertext()) for p in ps) if t]\n"
            "out = []\n"
            "for child in content.find(O + 'body').find(O + 'text'):\n"
            "    if child.tag == T + 'section':\n"
            "        out.append('[' + columns(child.get(T + 'style-name')) + ' ' + '|'.join(texts(child)) + ']')\n"
            "    else:\n"
            "        out.extend(texts(child))\n"
            "print(' '.join(out))\n";
        const std::string scriptPath = folder.file("body.py");
        std::ofstream(scriptPath) << script;
        ReadBack r;
        r.body = run("python3 '" + scriptPath + "' '" + withExtension(file, folder.path(), ".odt") + "'", status);
        EXPECT_EQ(status, 0) << r.body;
        while (!r.body.empty() && r.body.back() == '\n') r.body.pop_back();
        r.layout = run("pdftotext -layout '" + withExtension(file, folder.path(), ".pdf") + "' -", status);
        return r;
    }
    document::testing::ScratchFolder folder;
    int files = 0;
};

TEST_F(RtfColumnsTest, HorizontalPageBecomesSectionsOfColumns) {
    // A heading over two columns, and a closing line across both.
    ResultBuilder r;
    r.line("見出し", 100, 100, 40);
    r.areaEnd(1);
    r.line("左の段一", 100, 200, 30);
    r.line("左の段二", 100, 240, 30);
    r.areaEnd(2);
    r.line("右の段一", 520, 200, 30);
    r.line("右の段二", 520, 240, 30);
    r.areaEnd(3);
    r.line("終わりの行", 100, 400, 30);
    r.areaEnd(4);
    RtfPage page = smallPage(r);
    page.text.areas = {area(1, 'd', 0, {100, 100, 900, 140}), area(2, 'd', 0, {100, 200, 440, 270}),
                       area(3, 'd', 0, {520, 200, 860, 270}), area(4, 'd', 0, {100, 400, 900, 430})};
    const std::string written = columnDocument(page);
    // The heading leaves the column it began in its own section.
    EXPECT_NE(written.find("\\cols1\\colsx0"), std::string::npos) << written;
    EXPECT_NE(written.find("\\cols2\\colsx0\\colno1\\colw"), std::string::npos) << written;
    const ReadBack back = readBack(written);
    // The first section is the page's own body.
    EXPECT_EQ(back.body, "見出し [2 左の段一|左の段二|右の段一|右の段二] [1 終わりの行]");
    // The two columns stand side by side.
    EXPECT_NE(back.layout.find("左の段一"), std::string::npos) << back.layout;
    const std::size_t left = back.layout.find("左の段一"), right = back.layout.find("右の段一");
    EXPECT_EQ(back.layout.substr(left, right - left).find('\n'), std::string::npos) << back.layout;
}

TEST_F(RtfColumnsTest, VerticalPageBecomesTiersWithItsHorizontalTextInABox) {
    // Two columns of the upper tier right to left, one in the lower tier,
    // and a horizontal caption at the foot.
    ResultBuilder r;
    verticalLine(r, "右の行です", 800, 100);
    r.areaEnd(1, 0, 0, true);
    verticalLine(r, "次の行です", 700, 100);
    r.areaEnd(2, 0, 0, true);
    verticalLine(r, "下の段です", 800, 600);
    r.areaEnd(3, 0, 0, true);
    r.line("横書き", 100, 1000, 30);
    r.areaEnd(4);
    RtfPage page = smallPage(r);
    page.text.areas = {area(1, 'd', 1, {800, 100, 830, 250}), area(2, 'd', 1, {700, 100, 730, 250}),
                       area(3, 'd', 1, {800, 600, 830, 750}), area(4, 'd', 0, {100, 1000, 190, 1030})};
    ASSERT_EQ(rtf::CRtfConvert::GetPageTextDirection(page), rtf::kVerticalRun);
    const std::string written = columnDocument(page);
    EXPECT_NE(written.find("\\cols2\\colsx1"), std::string::npos) << written;
    EXPECT_NE(written.find("\\stextflow1"), std::string::npos) << written;
    const ReadBack back = readBack(written);
    EXPECT_EQ(back.body, "[2 右の行です|次の行です|下の段です|横書き]");
    // The columns are set top to bottom, the upper tier's right to left.
    std::istringstream lines(back.layout);
    std::string first;
    std::getline(lines, first);
    const std::size_t caption = first.find("横書き"), next = first.find("次"), right = first.find("右");
    EXPECT_TRUE(caption < next && next < right) << back.layout;
}

// A drag in the box form carries the figure areas of the page image as
// pictures behind the text, at full resolution; a low one is placed 20
// pixels higher. LibreOffice reads the pictures back into a PDF and an ODT.
TEST(RtfDragTest, BoxFormCarriesTheFigureAreasAsPictures) {
    document::testing::ScratchFolder folder;
    ResultBuilder r;
    r.line("図の上", 100, 100, 30);
    r.areaEnd(1);
    // A red block on white, cut out as the figure area (its right and
    // bottom edges included).
    document::PackedDib image = document::testing::makeDib(kSmallWidth, kSmallHeight, 24, kSmallDpi);
    const int rowBytes = (kSmallWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kSmallHeight; ++y)
        for (int x = 0; x < kSmallWidth; ++x) {
            const bool red = x >= 100 && x < 300 && y >= 600 && y < 640;
            std::uint8_t* pixel = image.data() + sizeof(BITMAPINFOHEADER) +
                                  static_cast<std::ptrdiff_t>(kSmallHeight - 1 - y) * rowBytes + 3 * x;
            pixel[0] = red ? 0 : 255, pixel[1] = red ? 0 : 255, pixel[2] = 255;
        }
    const RtfPage page = smallPage(r);
    rtf::DragRtfRequest request;
    request.text = page.text;
    request.dpi = page.dpi;
    request.width = page.width;
    request.height = page.height;
    request.picture = &image;
    request.figures = {{100, 600, 300, 640}, {-50, 0, 0, 10}};  // the second lies off the page
    const struct {
        bool shapes;
        const char* pictures;  // pdfimages: width height colour
    } rows[] = {{true, "201 41 rgb\n"}, {false, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shapes ? "boxes" : "paragraphs");
        request.shapes = row.shapes;
        const std::string file = folder.file(row.shapes ? "boxes.rtf" : "paragraphs.rtf");
        std::ofstream(file, std::ios::binary) << rtf::MakeRtfData(request);
        int status = 0;
        std::string log = convertWithOffice({file}, "pdf", folder.path(), status);
        ASSERT_EQ(status, 0) << log;
        const std::string pdf = withExtension(file, folder.path(), ".pdf");
        EXPECT_EQ(pdfText(pdf), "図の上");
        EXPECT_EQ(run("pdfimages -list '" + pdf + "' | tail -n +3 | awk '{print $4, $5, $6}'", status), row.pictures);
        if (!row.shapes) continue;
        // The picture's frame is 60 pixels high at the page's 144 dpi, and
        // its pixels are red.
        log = convertWithOffice({file}, "odt", folder.path(), status);
        ASSERT_EQ(status, 0) << log;
        const std::string frame = run(
            "python3 -c 'import sys, zipfile, re\n"
            "x = zipfile.ZipFile(sys.argv[1]).read(\"content.xml\").decode()\n"
            "inch = {\"in\": 1, \"cm\": 1 / 2.54, \"mm\": 1 / 25.4, \"pt\": 1 / 72}\n"
            "print([round(float(v) * inch[u] * 144) for v, u in\n"
            "       re.findall(r\"<draw:frame[^>]*svg:height=.([0-9.]+)(in|cm|mm|pt)[^>]*><draw:image\", x)])' '" +
                withExtension(file, folder.path(), ".odt") + "'",
            status);
        EXPECT_EQ(frame, "[60]\n");
        run("pdfimages '" + pdf + "' '" + folder.file("picture") + "'", status);
        EXPECT_EQ(run("python3 -c 'import sys\n"
                      "import re\n"
                      "data = open(sys.argv[1], \"rb\").read()\n"
                      "header = re.match(rb\"P6\\s+(\\d+)\\s+(\\d+)\\s+\\d+\\s\", data)\n"
                      "at = header.end() + 3 * (20 * int(header.group(1)) + 100)\n"
                      "print(tuple(data[at:at + 3]))' '" +
                          folder.file("picture-000.ppm") + "'",
                      status),
                  "(255, 0, 0)\n");
    }
}

// A letter of a one-area page: its text (UTF-8), the code page it is stored
// in, and whether another engine read it (negative rectangle index).
struct StoredLetter {
    const char* text;
    const char* codePage;
    bool otherEngine;
};

// One line of letters 40 pixels apart as one area of a page of the set;
// the page refers to the records r keeps.
RtfPage oneAreaPage(ResultBuilder& r, const std::vector<StoredLetter>& letters, int pageCharset) {
    for (const StoredLetter& letter : letters) {
        const int left = 100 + 40 * static_cast<int>(r.records.size());
        r.letter(letter.text, {left, 100, left + 29, 129}, 0, letter.codePage);
        if (letter.otherEngine) r.records.back().rectIndex = static_cast<std::int16_t>(-r.records.back().rectIndex);
    }
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    RtfPage page = smallPage(r);
    page.text.charset = pageCharset;
    readAsStored(page.text);
    return page;
}

// Text that looks like RTF, control bytes and characters outside Shift-JIS
// come out of a reader as the text itself, and the rest of the file with it.
TEST(RtfEscapeTest, AwkwardCharactersCannotBreakTheFile) {
    struct Letter {
        const char* text;    // UTF-8
        bool otherEngine;    // read by another engine (negative rectangle index) in its code page
    };
    const struct {
        const char* name;
        std::vector<Letter> letters;
        int charset;
        const char* otherCodePage;  // of the other engine's letters
        const char* expected;       // UTF-8, control characters left out
    } rows[] = {
        {"braces", {{"{", false}, {"a", false}, {"}", false}}, 128, "CP1252", "{a}"},
        {"backslashes and a control word", {{"\\", false}, {"p", false}, {"a", false}, {"r", false}, {"\\", false}}, 128, "CP1252", "\\par\\"},
        {"a control byte", {{"a", false}, {"\x07", false}, {"b", false}}, 128, "CP1252", "ab"},
        {"a Western letter of another engine", {{"é", true}, {"t", true}, {"é", true}}, 128, "CP1252", "été"},
        {"Hangul of the Korean engine", {{"한", true}, {"글", true}}, 129, "CP949", "한글"},
        {"a kanji whose trail byte is a brace", {{"本", false}, {"表", false}}, 128, "CP1252", "本表"},
    };
    document::testing::ScratchFolder folder;
    std::vector<std::string> files;
    for (const auto& row : rows) {
        std::vector<StoredLetter> letters;
        for (const Letter& letter : row.letters)
            letters.push_back({letter.text, letter.otherEngine ? row.otherCodePage : "CP932", letter.otherEngine});
        ResultBuilder r;
        const RtfPage page = oneAreaPage(r, letters, row.charset);
        for (int mode = 0; mode < 2; ++mode) {
            const std::string path = folder.file(std::to_string(files.size()) + ".rtf");
            std::ofstream(path, std::ios::binary) << (mode == 0 ? flowingDocument(page) : layoutDocument(page));
            files.push_back(path);
        }
    }
    int status = 0;
    const std::string log = convertWithOffice(files, "txt:Text (encoded):UTF8", folder.path(), status);
    ASSERT_EQ(status, 0) << log;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(std::string(rows[i / 2].name) + (i % 2 == 0 ? ", flowing" : ", kept in place"));
        std::string text = readText(withExtension(files[i], folder.path(), ".txt"));
        std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        EXPECT_EQ(text, rows[i / 2].expected);
    }
}

// A character goes out in the code page of the font in effect where it has
// a code there, with "\uN" before a double-byte one, and as "\uN?" where it
// has none, so that readers with Unicode and readers without get it right.
TEST(RtfEscapeTest, CharactersTakeTheirFontsCodePageOrUnicode) {
    const struct {
        const char* name;
        std::u16string text;
        int fontCharset;
        const char* written;
    } rows[] = {
        {"ASCII and RTF syntax", u"a{\\", 128, "\\'61\\'7b\\'5c"},
        {"half-width katakana in the Japanese font", u"ｱ", 128, "\\'b1"},
        {"a kanji in the Japanese font", u"日", 128, "\\uc2\\u26085\\'93\\'fa"},
        {"an accented letter the Japanese font cannot hold", u"é", 128, "\\uc1\\u233?"},
        {"an accented letter in a Western font", u"é", 0, "\\'e9"},
        {"Hangul in the Japanese font", u"한", 128, "\\uc1\\u-10916?"},
        {"Hangul in a Korean font", u"한", 129, "\\uc2\\u-10916\\'c7\\'d1"},
        {"a simplified hanzi the Japanese font cannot hold", u"简", 128, "\\uc1\\u31616?"},
        {"a simplified hanzi in a Chinese font", u"简", 134, "\\uc2\\u31616\\'bc\\'f2"},
        {"a character outside the 16-bit plane", u"\U0001F600", 128, "\\uc1\\u-10179?\\uc1\\u-8704?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        rtf::appendUnicodeText(out, row.text, row.fontCharset);
        EXPECT_EQ(out, row.written);
    }
    EXPECT_EQ(rtf::escapeFontName("ＭＳ 明朝", 128), "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9");
    EXPECT_EQ(rtf::escapeFontName("Times {New}", 0), "Times \\'7bNew\\'7d");
    EXPECT_EQ(rtf::escapeFontName("바탕", 128), "\\uc1\\u-17388?\\uc1\\u-12075?");
}

// The writers switch fonts by the engine that read the text (the Asian
// engines' text takes the document's face); each run goes out in the code
// page of the font it switched to, and the face is named in its set's code
// page.
TEST(RtfEscapeTest, RunsTakeTheCodePageOfTheFontTheyAreIn) {
    const struct {
        const char* name;
        const char* text;      // UTF-8, one area
        const char* codePage;  // the letters are stored in
        bool otherEngine;
        int pageCharset, engineMode;
        bool flowing;  // the flowing writer, else the one keeping blocks in place
        std::string face;
        const char* fontTable;  // expected in the header
        const char* run;        // expected in the body
    } rows[] = {
        {"Chinese in the document's Chinese face", "简", "CP936", false, 134, kAsianEngineMode, true, "宋体",
         "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;", "\\f1 \\uc2\\u31616\\'bc\\'f2"},
        {"a Western engine's letter in the Western font", "é", "CP1252", true, 128, kJapaneseEngineMode, false, "",
         "\\f1\\froman\\fcharset0 Times New Roman;", "\\f1 \\'e9"},
        {"kanji in the Japanese font", "日", "CP932", false, 128, kJapaneseEngineMode, true, "",
         "\\f0\\froman\\fcharset128 ", "\\f0 \\uc2\\u26085\\'93\\'fa"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResultBuilder r;
        const RtfPage page = oneAreaPage(r, {{row.text, row.codePage, row.otherEngine}}, row.pageCharset);
        std::string out;
        if (row.flowing) {
            rtf::CRtfConvert2 writer;
            writer.engineMode = row.engineMode;
            writer.WriteHeader(out, row.face, row.pageCharset);
            writer.WritePageItems(out, page);
        } else {
            rtf::CRtfConvert writer;
            writer.engineMode = row.engineMode;
            writer.WriteHeader(out, row.face, row.pageCharset);
            writer.WritePositionedFields(out, page, false);
        }
        EXPECT_NE(out.find(row.fontTable), std::string::npos) << out;
        EXPECT_NE(out.find(row.run), std::string::npos) << out;
    }
}

// A page mixing Japanese, Chinese, Korean and accented French text saved by
// every RTF writer and read by LibreOffice (to PDF, read by pdftotext):
// every character comes back.
TEST_F(RtfSaveTest, EveryRtfWriterKeepsJapaneseChineseKoreanAndAccentedText) {
    const struct {
        const char* name;
        int mode;  // 0 flowing, 1 every block in place, 2 columns
        int kind;
    } rows[] = {
        {"flowing.rtf", 0, kKindRtf},
        {"in_place.rtf", 1, kKindRtf},
        {"columns.rtf", 2, kKindRtf},
        {"ichitaro.rtf", 0, kKindRtfTaro},
    };
    addMultilingualPage();
    std::vector<std::string> files;
    for (const auto& row : rows) files.push_back(saveFixture(row.name, row.mode, row.kind));
    const std::string converted = folder.file("converted");
    std::filesystem::create_directories(converted);
    int status = 0;
    // To PDF, as text export leaves text boxes out.
    const std::string log = convertWithOffice(files, "pdf", converted, status);
    ASSERT_EQ(status, 0) << log;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        std::u16string read = QString::fromStdString(pdfText(withExtension(files[i], converted, ".pdf"))).toStdU16String();
        std::erase_if(read, [](char16_t c) { return QChar(c).isSpace(); });
        for (std::u16string expected : kMultilingualTexts) {
            std::erase_if(expected, [](char16_t c) { return QChar(c).isSpace(); });
            EXPECT_NE(read.find(expected), std::u16string::npos)
                << QString::fromStdU16String(expected).toStdString() << " not in "
                << QString::fromStdU16String(read).toStdString();
        }
    }
}

TEST_F(RtfSaveTest, WordIsConvertedByLibreOfficeOrKeptAsRtfWithAMessage) {
    addFixturePage("scan.tif");
    const std::string doc = saveFixture("page.doc", 1, kKindWord);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(readText(doc).substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4)) << "a Word compound file";

    // Without LibreOffice on the path the RTF is kept under the name.
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    const std::string kept = saveFixture("kept.doc", 1, kKindWord);
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(readText(kept).starts_with("{\\rtf1"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("LibreOffice"), std::string::npos) << host.messages[0];
}

// The pages LibreOffice prints of a file, each page's text without blanks,
// parted by "|".
std::string officePages(const std::string& path, const std::string& folder) {
    int status = 0;
    const std::string log = convertWithOffice({path}, "pdf", folder, status);
    const std::string pdf = withExtension(path, folder, ".pdf");
    if (!std::filesystem::exists(pdf)) return "no PDF: " + log;
    return run("pdftotext '" + pdf + "' - | tr -d ' \\n' | sed 's/\\f$//' | tr '\\f' '|'", status);
}

// What LibreOffice makes of a file's body in its ODT: the column counts of
// its sections, the number of text boxes and the texts of the paragraphs
// outside the boxes.
std::string officeStructure(const std::string& path, const std::string& folder) {
    int status = 0;
    const std::string log = convertWithOffice({path}, "odt", folder, status);
    const std::string odt = withExtension(path, folder, ".odt");
    if (!std::filesystem::exists(odt)) return "no ODT: " + log;
    return run("/usr/bin/python3 - '" + odt + "' <<'EOF'\n" + std::string(kOdtColumns) +
               "D = '{urn:oasis:names:tc:opendocument:xmlns:drawing:1.0}'\n"
               "body = content.find(O + 'body').find(O + 'text')\n"
               "sections = [columns(s.get(T + 'style-name')) for s in body.iter(T + 'section')]\n"
               "boxes = [b for b in body.iter() if b.tag in (D + 'frame', D + 'custom-shape')\n"
               "         and ''.join(b.itertext()).strip()]\n"
               "inside = {id(p) for b in boxes for p in b.iter(T + 'p')}\n"
               "texts = [''.join(p.itertext()).strip() for p in body.iter(T + 'p') if id(p) not in inside]\n"
               "texts = [t for t in (''.join(x.split()) for x in texts) if t]\n"
               "print('sections', sections, 'boxes', len(boxes), 'paragraphs', '|'.join(texts))\n"
               "EOF",
               status);
}

// The three RTF modes of the save dialog's "再現性" on a page of two text
// columns, as LibreOffice reads them: text flowing in one-column sections,
// two text boxes in place (anchored in one paragraph), or one section of
// two columns.
TEST_F(RtfSaveTest, TheThreeModesGiveFlowingTextBoxesOrColumns) {
    addSpreadPage();
    const std::string folder = out("modes");
    std::filesystem::create_directories(folder);
    const struct {
        int mode;
        const char* structure;
    } cases[] = {
        {document::kRtfFlowing, "sections ['1', '1', '1'] boxes 0 paragraphs 左頁|右頁\n"},
        {document::kRtfLayoutPriority, "sections [] boxes 2 paragraphs 左頁右頁\n"},
        {document::kRtfColumnPriority, "sections ['2'] boxes 0 paragraphs 左頁|右頁\n"},
        // A mode of no meaning flows, as a file of its name must still be RTF.
        {7, "sections ['1', '1', '1'] boxes 0 paragraphs 左頁|右頁\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = saveFixture(("mode" + std::to_string(c.mode) + ".rtf").c_str(), c.mode);
        EXPECT_TRUE(readText(path).starts_with("{\\rtf1"));
        EXPECT_EQ(officeStructure(path, folder), c.structure);
    }
}

// Every text box's left edge (twips) in the order written.
std::vector<int> boxLefts(const std::string& rtfText) {
    std::vector<int> out;
    for (std::size_t at = rtfText.find("\\shpleft"); at != std::string::npos; at = rtfText.find("\\shpleft", at + 1))
        out.push_back(std::atoi(rtfText.c_str() + at + 8));
    return out;
}

// A two-page spread: in layout priority the split makes a page of each half
// in the order asked, each half's text placed from its own left edge; the
// columns keep the spread whole.
TEST_F(RtfSaveTest, LayoutPrioritySplitsASpreadIntoItsHalves) {
    addSpreadPage();
    const std::string folder = out("spread");
    std::filesystem::create_directories(folder);
    const struct {
        int mode, split;
        const char* pages;
        int breaks;  // section breaks between pages
    } cases[] = {
        {document::kRtfLayoutPriority, document::kSplitNone, "左頁右頁", 0},
        {document::kRtfLayoutPriority, document::kSplitLeftFirst, "左頁|右頁", 1},
        {document::kRtfLayoutPriority, document::kSplitRightFirst, "右頁|左頁", 1},
        {document::kRtfColumnPriority, document::kSplitLeftFirst, "左頁右頁", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " split " + std::to_string(c.split));
        host.options.spreadSplit = c.split;
        const std::string path = saveFixture(("spread" + std::to_string(++n) + ".rtf").c_str(), c.mode);
        EXPECT_EQ(officePages(path, folder), c.pages);
        const std::string text = readText(path);
        int breaks = 0;
        for (std::size_t at = text.find("\\sectd\\sbkpage\\sect\n"); at != std::string::npos;
             at = text.find("\\sectd\\sbkpage\\sect\n", at + 1))
            ++breaks;
        EXPECT_EQ(breaks, c.breaks);
        if (c.split != document::kSplitNone && c.mode == document::kRtfLayoutPriority) {
            const std::vector<int> lefts = boxLefts(text);
            ASSERT_EQ(lefts.size(), 2u) << text;
            EXPECT_EQ(lefts[0], lefts[1]) << "both halves' text 100 pixels into its half";
        }
    }
    host.options.spreadSplit = document::kSplitNone;
}

}  // namespace
}  // namespace varnel::writers::testing

