/*
 * Builds recognised pages for tests of saved output, without running recognition. ResultBuilder
 * produces the character records and rectangles, FieldBuilder the linked layout areas, and
 * SavedPagesTest puts both into a document through addPageWithResult. The two halves meet by
 * number: the area passed to areaEnd follows the order in which areas were added to the field
 * list. Small helpers convert text to code pages, read files back and run commands.
 */
#include "output/tests/save_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <iconv.h>

#include <QString>

#include "codepage.h"  // for win::utf8ToSjis
#include "document/page_results.h"  // for ReadStoredCharacters
#include "document/table_file.h"  // for LoadFltAreaRecords, SaveFltAreaRecords

namespace varnel::writers::testing {

namespace {

// Blank and painted images share this size, and the fixture areas use coordinates up to 900 across
// and 750 down, so a smaller page would cut them off.
constexpr int kPageWidth = 1000, kPageHeight = 800, kPageDpi = 200;

}  // namespace

std::string sjis(const std::string& utf8) { return win::utf8ToSjis(utf8); }

// Returns only the bytes iconv wrote: room counts down from the buffer size, so the difference is
// the output length. Text the code page cannot hold records a test failure, yet the part converted
// so far is still returned.
std::string inCodePage(const char* codePage, const std::string& utf8) {
    const iconv_t cd = iconv_open(codePage, "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    auto* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), room = out.size();
    char* at = out.data();
    const bool whole = iconv(cd, &in, &inLeft, &at, &room) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    EXPECT_TRUE(whole) << utf8 << " in " << codePage;
    out.resize(out.size() - room);
    return out;
}

// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string,
// not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Captures standard output only; the command must redirect standard error itself to have it
// included. A status of -1 means the pipe could not be opened or the command did not exit
// normally.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    // Output is drained to its end before pclose, so a command that writes a lot is not cut off.
    // Appending by count keeps zero bytes.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// Takes the bytes of one character: two become lead and code byte, otherwise only the first byte
// is used.
void ResultBuilder::character(const std::string& bytes, TextRect rect, std::int32_t color) {
    TextChar r{};
    if (bytes.size() == 2) {
        r.leadByte = static_cast<std::uint8_t>(bytes[0]);
        r.codeByte = static_cast<std::uint8_t>(bytes[1]);
    } else {
        r.codeByte = static_cast<std::uint8_t>(bytes[0]);
    }
    // Read before the push, so the index points at the rectangle about to be added: the first
    // character gets 0.
    r.rectIndex = static_cast<std::int16_t>(rects.size());
    r.letterColor = color;
    rects.push_back(rect);
    records.push_back(r);
}

void ResultBuilder::letter(const std::string& utf8, TextRect rect, std::int32_t color, const char* codePage) {
    character(inCodePage(codePage, utf8), rect, color);
}

void ResultBuilder::control(std::uint8_t code, std::int16_t rectIndex, std::int16_t area, std::uint8_t mark) {
    TextChar r{};
    r.codeByte = code;
    r.rectIndex = rectIndex;
    r.areaNo = area;
    r.markByte = mark;
    records.push_back(r);
}

// Lays characters out left to right, one cell of the given size each, whether one byte or two. At
// left 120 and size 30 the boxes span 120 to 148, then 150 to 178.
void ResultBuilder::line(const std::string& utf8, int left, int top, int size, std::int32_t color) {
    const std::string text = sjis(utf8);
    int x = left;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // These are the Shift-JIS lead byte ranges; the gap from 0xA0 to 0xDF holds single-byte
        // half-width katakana.
        const bool wide = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        character(text.substr(i, wide ? 2 : 1), {x, top, x + size - 2, top + size}, color);
        if (wide) ++i;
        x += size;
    }
    control(kTextLineBoundary);
}

// Converts one UTF-16 unit at a time, so a character outside the basic plane would be split into
// surrogates and fail to convert.
void ResultBuilder::lineIn(const char* codePage, const std::string& utf8, int left, int top, int size,
                           bool latinEngine) {
    int x = left;
    for (const QChar c : QString::fromStdString(utf8)) {
        const std::size_t first = records.size();
        character(inCodePage(codePage, QString(c).toStdString()), {x, top, x + size - 2, top + size});
        // A negative index marks the character as coming from the Latin engine. Index 0 has no
        // negative, so the first character of a page cannot carry the mark.
        if (latinEngine) records[first].rectIndex = static_cast<std::int16_t>(-records[first].rectIndex);
        x += size;
    }
    control(kTextLineBoundary);
}

// Packs the table position into the rectangle index, row in the low byte and column above it: row
// 1, column 2 gives 0x0201, or 513.
void ResultBuilder::areaEnd(int area, int row, int column, bool vertical) {
    control(kTextAreaEnd, static_cast<std::int16_t>(row | column << 8), static_cast<std::int16_t>(area),
            vertical ? 0x80 : 0);
}

// Replaces texts and fontHeights with what the stored-page reader derives from the records, rects
// and areas already in place, so those must be filled in first. Font slots 0 and 1 take the page's
// charset, slot 2 the Western one.
void readAsStored(rtf::RtfPageText& text) {
    document::TextPageHeader header{};
    header.fonts[0].charset = header.fonts[1].charset = text.charset;
    header.fonts[2].charset = document::kCharsetWestern;
    document::StoredCharacters characters = document::ReadStoredCharacters(header, text.records, text.rects, text.areas);
    text.texts = std::move(characters.texts);
    text.fontHeights = std::move(characters.fontHeights);
}

// An empty list is a head linked to itself, which lets add work without a special case. Pointers
// to entries are kept, so fields_ must not move its elements as it grows.
Fld* FieldBuilder::list() {
    Fld& head = fields_.emplace_back();
    head.prev = head.next = &head;
    return &head;
}

// Links the new area just before the head, which is the tail of the ring, so list order is call
// order. The old tail must be read from head->prev before that link is overwritten.
Fld& FieldBuilder::add(Fld* head, char classCode, int left, int top, int right, int bottom) {
    Fld& f = fields_.emplace_back();
    f.attr.classCode = static_cast<std::uint8_t>(classCode);
    f.left = left, f.top = top, f.right = right, f.bottom = bottom;
    f.prev = head->prev;
    f.next = head;
    head->prev->next = &f;
    head->prev = &f;
    return f;
}

// The first cell creates the table's own ring. The row goes into order, and right and bottom come
// from the size: left 500 with width 400 ends at 900.
Fld& FieldBuilder::cell(Fld& table, int row, int column, int left, int top, int width, int height) {
    if (!table.cells) table.cells = list();
    Fld& c = add(table.cells, 'g', left, top, left + width, top + height);
    c.order = row, c.column = column;
    c.cellLeft = left, c.cellTop = top, c.cellWidth = width, c.cellHeight = height;
    c.borderTop = c.borderRight = c.borderBottom = c.borderLeft = 1;
    return c;
}

SavedPagesTest::SavedPagesTest() {
    for (const char* sub : {"TEXT", "FLT", "FLA", "out"}) std::filesystem::create_directories(folder.file(sub));
    doc.AttachView(&view);
    doc.OnNewDocument();
}

// Without a colour image the page is blank. A supplied image must have the standard page size,
// since the constants are passed whatever it holds. The field list is handed to the engine before
// the insert, and a failed insert is reported but the page id is still returned.
int SavedPagesTest::addPageWithResult(const std::string& source, const ResultBuilder& result, Fld* fieldList,
                                      const document::PackedDib* colourImage) {
    const document::PackedDib dib =
        colourImage ? *colourImage : document::testing::makeDib(kPageWidth, kPageHeight, 24, kPageDpi);
    const int id = pages.AddPage(dib, kPageWidth, kPageHeight, kPageDpi, source, colourImage ? 1 : 0, kSourceImageFile, 0);
    engine.fields = fieldList;
    EXPECT_EQ(doc.InsertRecognitionResult(result.records, result.rects, id, {}, 0, kPageDpi, kInsertNewPage), 1);
    return id;
}

document::PackedDib SavedPagesTest::colourPage(std::initializer_list<PaintedRect> painted) {
    document::PackedDib dib = document::testing::makeDib(kPageWidth, kPageHeight, 24, kPageDpi);
    // Each row is padded to a multiple of four bytes; 1000 pixels take 3000 bytes and need no
    // padding.
    const int rowBytes = (kPageWidth * 3 + 3) / 4 * 4;
    std::uint8_t* rows = dib.data() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x) {
            std::uint32_t rgb = 0xFFFFFF;
            // Right and bottom edges are exclusive, and where rectangles overlap the last one
            // listed wins.
            for (const PaintedRect& p : painted)
                if (x >= p.rect.left && x < p.rect.right && y >= p.rect.top && y < p.rect.bottom) rgb = p.rgb;
            // Rows run bottom-up, pixels blue, green, red.
            std::uint8_t* pixel = rows + static_cast<std::ptrdiff_t>(kPageHeight - 1 - y) * rowBytes + 3 * x;
            pixel[0] = rgb & 0xFF, pixel[1] = rgb >> 8 & 0xFF, pixel[2] = rgb >> 16 & 0xFF;
        }
    return dib;
}

void SavedPagesTest::markFirstAreaAsHeading(int number) {
    std::string table;
    textPages.GetTableFilePath(table, number);
    std::vector<FltAreaRecord> marked;
    // Also protects front() below from an empty list. A failed assertion leaves only this
    // function, so the caller carries on.
    ASSERT_GT(LoadFltAreaRecords(marked, table), 0);
    marked.front().headingMark = 1;
    ASSERT_EQ(SaveFltAreaRecords(table, marked), kFltOk);
}

// A text area, a two-by-two table and a third area without text. The four 400 by 100 cells tile
// the table's box exactly, and the cell at row 2, column 2 is left without characters.
int SavedPagesTest::addFixturePage(const std::string& source) {
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 900, 200);
    Fld& table = fields.add(list, 'f', 100, 300, 900, 500);
    fields.cell(table, 1, 1, 100, 300, 400, 100);
    fields.cell(table, 1, 2, 500, 300, 400, 100);
    fields.cell(table, 2, 1, 100, 400, 400, 100);
    fields.cell(table, 2, 2, 500, 400, 400, 100);
    fields.add(list, 'e', 100, 600, 400, 750);

    ResultBuilder r;
    r.line("ABC,D", 120, 110, 30);
    // Goes in before the line boundary that line() has just appended, so the first line ends with
    // a line feed and then the boundary.
    r.records.insert(r.records.end() - 1, TextChar{0, kTextLineFeed, 0, 0, 0, 0, 0, 0, 0, 0});
    r.line("日本語", 120, 150, 30, 0x0000FF);
    r.areaEnd(1);
    r.line("x", 150, 330, 30);
    r.areaEnd(2, 1, 1);
    r.line("y\"z", 550, 330, 30);
    r.areaEnd(2, 1, 2);
    r.line("1,5", 150, 430, 30);
    r.areaEnd(2, 2, 1);
    return addPageWithResult(source, r, list);
}

// Two areas lie on either side of the page's middle at x = 500, each with one line of text.
void SavedPagesTest::addSpreadPage() {
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 400, 700);
    fields.add(list, 'd', 600, 100, 900, 700);
    ResultBuilder r;
    r.line("左頁", 110, 110, 30);
    r.areaEnd(1);
    r.line("右頁", 610, 110, 30);
    r.areaEnd(2);
    addPageWithResult("spread.tif", r, list);
}

// addMultilingualPage picks these by position, so each entry must stay encodable in the code page
// used there for its index.
const std::vector<std::u16string> SavedPagesTest::kMultilingualTexts = {u"日本語の文書", u"简体中文字", u"한국어 문장",
                                                                       u"Crème brûlée à l'été"};

void SavedPagesTest::addMultilingualPage() {
    constexpr std::int16_t kSimplifiedChinese = 2001, kKorean = 2003;
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 900, 160);
    fields.add(list, 'd', 100, 200, 900, 260).attr.language = kSimplifiedChinese;
    fields.add(list, 'd', 100, 300, 900, 360).attr.language = kKorean;
    fields.add(list, 'd', 100, 400, 900, 460);
    const auto utf8 = [](const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); };
    ResultBuilder r;
    r.lineIn("CP932", utf8(kMultilingualTexts[0]), 110, 110, 40);
    r.areaEnd(1);
    r.lineIn("CP936", utf8(kMultilingualTexts[1]), 110, 210, 40);
    r.areaEnd(2);
    r.lineIn("CP949", utf8(kMultilingualTexts[2]), 110, 310, 40);
    r.areaEnd(3);
    // The three lines before it hold 6, 5 and 6 characters, so this one starts at rectangle 17,
    // stored as -17. Coming last keeps its indexes clear of 0.
    r.lineIn("CP1252", utf8(kMultilingualTexts[3]), 110, 410, 30, true);
    r.areaEnd(4);
    addPageWithResult("multilingual.tif", r, list);
}

PageSelection SavedPagesTest::allPages() {
    PageSelection list;
    pages.GetResultPageNameList(list);
    // Iterates by reference so that the selection is set in the returned list itself.
    for (PageSelectItem& item : list) item.selected = 1;
    return list;
}

}  // namespace varnel::writers::testing
