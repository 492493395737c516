// Rendered pages read through the library's exports: the records of a
// German page, the text of English, French, Chinese and Korean pages, large
// tables in batches, and the page image file's life.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "pemblor.h"  // for SetCharspecFilename, setRecogCharKind, the kind flags
#include "server_state.h"
#include "tessoran/tessoran.h"
#include "text_compare.h"  // for characterErrorRate
#include "txb_fixture.h"

namespace {

// Drives the library's exports on rendered and scanned pages. A recognition test hands a page's
// bits over with SetTXBImage, describes the areas in a FieldList, calls Recg_Fld_TXB and reads the
// records back through a Request. The Server fixture puts Init_TXB_SRV and Start_TXB_Doc before
// the test body and End_TXB_Doc after it, because the server state belongs to the process and
// outlives a test. Read text is judged by a character error rate after normalised() has levelled
// spacing and full-width forms, whereas areas, marks and engine passes are compared exactly.
constexpr int kDpi = 300;
// Margin around a rendered line's ink for its field (pixels).
constexpr int kFieldMargin = 12;

// Gives every test a document of its own in the scratch folder "work". A test that changes the
// work folder must put it back, since the state behind the exports is shared.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        // Init comes first: Start sets the engine up for the language kept here and removes the
        // "work.rdf" of the folder kept here.
        Init_TXB_SRV(nullptr, 0, nullptr, 0, 0, "", scratchFolder("work").c_str());
        Start_TXB_Doc(nullptr);
    }
    // Runs even when an ASSERT has left the test body early, so a failed test does not leave its
    // page image file behind.
    void TearDown() override { End_TXB_Doc(); }

    static int setImage(BinaryPage& page) {
        const CPICT_INFO& info = *page.image();
        // Passes the full row length in pixels, not the picture's own width, so that the row size
        // the export works out equals bytesPerRow. A row of 276 bytes gives 2208 pixels, and (2208
        // + 15) / 16 * 2 is 276 again. This holds only for an even bytesPerRow.
        return SetTXBImage(info.bits, info.bytesPerRow * 8, info.height, kDpi);
    }
};

// Whitespace runs as one space, line ends kept, full-width forms as ASCII:
// what the comparison with the rendered text ignores.
std::u32string normalised(const std::u32string& text, bool keepSpaces) {
    std::u32string out;
    for (char32_t c : text) {
        // The full-width forms keep the order of ASCII, so one shift serves the range: 0xFF21
        // becomes 0x41, the letter A.
        if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
        // Stands before the space test so that tabs and ideographic spaces collapse too; 0x3000
        // lies outside the range shifted above.
        if (c == U'\t' || c == 0x3000) c = U' ';
        // Drops a space at the start of the text, after another space or after a line end. Without
        // keepSpaces it drops them all.
        if (c == U' ' && (!keepSpaces || out.empty() || out.back() == U' ' || out.back() == U'\n')) continue;
        // A space before a line end is already in out and has to be taken back, and a line end
        // after nothing or after another is skipped. "a", space, two line ends, space, "b" thus
        // becomes "a", one line end, "b".
        if (c == U'\n') {
            while (!out.empty() && out.back() == U' ') out.pop_back();
            if (out.empty() || out.back() == U'\n') continue;
        }
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == U'\n' || out.back() == U' ')) out.pop_back();
    return out;
}

// Starts from the first rectangle, so rects must not be empty; callers first assert that the page
// rendered.
TextRect unionOf(const std::vector<TextRect>& rects) {
    TextRect all = rects.front();
    for (const TextRect& r : rects)
        all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
               std::max(all.bottom, r.bottom)};
    return all;
}

std::string utf8(const std::u32string& text) { return QString::fromStdU32String(text).toStdString(); }

int countCode(const Request& request, int count, std::uint8_t code) {
    int n = 0;
    // The lead byte must be 0 as well: a two-byte character may carry the same codeByte without
    // being the mark.
    for (int i = 0; i < count; ++i) n += request.records[i].leadByte == 0 && request.records[i].codeByte == code;
    return n;
}

}  // namespace

TEST_F(Server, AGermanPageGivesSpacesLinesAndAreasNumberedAfterTheCaller) {
    auto page = renderTextPage("german", "english", "noto-serif",
                           "Die Straße führt über den großen Platz zur alten Brücke.\n"
                           "Zwölf Boxkämpfer jagen Viktor quer über den Sylter Deich.\n",
                           "2200x400");
    ASSERT_TRUE(page->ok);
    // The area numbers, boundary count and row bytes expected below all rest on one field a line
    // and two lines.
    ASSERT_EQ(page->lines.size(), 2u);
    ASSERT_EQ(setImage(*page->page), 0);
    FieldList list;
    for (const TextRect& line : page->lines)
        list.addField(line.left - kFieldMargin, line.top - kFieldMargin, line.right + kFieldMargin,
                      line.bottom + kFieldMargin);
    Request request;
    std::int16_t areaCounter = 5;
    ASSERT_EQ(Recg_Fld_TXB(nullptr, list.first(), 2, request.handle(), &areaCounter, 1002, 0), 0);
    const int count = request.recordsWritten();
    ASSERT_GT(count, 0);
    EXPECT_EQ(areaCounter, 7) << "two areas after the caller's five";

    const TextRect text = unionOf(page->lines);
    std::vector<std::int16_t> areaNumbers;
    int letters = 0;
    // Sorts the records into area ends, line boundaries and those that point at a rectangle. A
    // record that is none of these passes unchecked here; the word spaces are counted separately
    // below.
    for (int i = 0; i < count; ++i) {
        const TextChar& r = request.records[i];
        if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) {
            areaNumbers.push_back(r.areaNo);
            // In an area end rectIndex names no rectangle. Its low byte is compared with the
            // number of ends seen so far, 1 and then 2.
            EXPECT_EQ(r.rectIndex & 0xFF, static_cast<int>(areaNumbers.size())) << "row byte";
        } else if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) {
            EXPECT_TRUE(r.areaNo == 6 || r.areaNo == 7) << r.areaNo;
        } else if (r.rectIndex < 0) {
            ++letters;
            EXPECT_EQ(r.userByte, 7);
            // A rectangle is referred to by its negated index: -3 means rects[3]. Index 0 cannot
            // be told from "none" this way, so the first one in use is 1.
            const TextRect& box = request.rects[-r.rectIndex];
            EXPECT_GE(box.left, text.left - kFieldMargin);
            EXPECT_LE(box.right, text.right + kFieldMargin + 1);
        }
    }
    EXPECT_EQ(areaNumbers, (std::vector<std::int16_t>{6, 7}));
    EXPECT_EQ(countCode(request, count, kTextLineBoundary), 2) << "one line boundary a line";
    // Ten words in the first line leave nine spaces and nine in the second leave eight. The line
    // end between them must not add another.
    EXPECT_EQ(countCode(request, count, kTextSpace), 17) << "the word spaces";
    // A lower bound only, since a rectangle may also belong to something other than a letter, such
    // as an indentation.
    EXPECT_GE(request.rectsWritten(), letters) << "every letter's rectangle is counted";

    const std::u32string read = normalised(recordText(request.records.data(), count, "CP1252"), true);
    const std::u32string truth = normalised(page->text, true);
    const double cer = characterErrorRate(truth, read);
    std::cout << "German character error rate " << cer << ": " << utf8(read) << "\n";
    EXPECT_LE(cer, 0.03);
}

namespace {

// One row of the language test: what to render, the language code to read it with, and how the
// result is decoded and judged.
struct LanguagePage {
    const char* name;
    std::int16_t code;
    const char* kind;
    const char* font;
    const char* text;
    // The code page the record bytes are decoded with. It has to suit the language, or correctly
    // read text would turn into other characters and count as errors.
    const char* charset;
    // False where the text is written without spaces, so that gaps the engine reports between
    // characters do not count as errors.
    bool keepSpaces;
    // A share of the characters, so on these short pages it allows only a few mistakes: the
    // Chinese text has 38 characters, and 0.08 of them is three.
    double maxErrorRate;
};

const LanguagePage kLanguagePages[] = {
    {"english", 1, "english", "noto-serif",
     "The quick brown fox jumps over the lazy dog near the riverbank.\n"
     "Recognition of printed text works best on clean pages at 300 dpi.\n",
     "CP1252", true, 0.03},
    {"french", 1003, "english", "noto-serif",
     "Où est la boîte à lettres ? Le garçon a reçu une lettre de sa sœur.\n"
     "L'été dernier, nous étions à Genève près du lac Léman.\n",
     "CP1252", true, 0.04},
    {"chinese", 2001, "horizontal", "noto-serif-sc",
     "文字识别系统可以读取多种语言的印刷文字。\n"
     "今天天气很好，我们一起去公园散步吧。\n",
     "GBK", false, 0.08},
    {"korean", 2003, "horizontal", "noto-serif-kr",
     "한국어 문서를 인식하는 시험입니다.\n"
     "오늘은 날씨가 좋아서 공원에 갑니다.\n",
     "CP949", true, 0.10},
};

// Found by gtest through the namespace of LanguagePage; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const LanguagePage& page, std::ostream* out) { *out << page.name; }

// Server already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LanguagePages : public Server, public ::testing::WithParamInterface<LanguagePage> {};

}  // namespace

TEST_P(LanguagePages, GiveTheirText) {
    const LanguagePage& language = GetParam();
    auto page = renderTextPage(language.name, language.kind, language.font, language.text, "2000x400");
    ASSERT_TRUE(page->ok);
    ASSERT_EQ(setImage(*page->page), 0);
    FieldList list;
    const TextRect all = unionOf(page->lines);
    // One area covers both lines, so the caller's counter moves on by one, unlike the German page
    // with a field for every line.
    list.addField(all.left - kFieldMargin, all.top - kFieldMargin, all.right + kFieldMargin,
                  all.bottom + kFieldMargin).attr.lineFeedMode = 1;
    Request request;
    std::int16_t areaCounter = 0;
    ASSERT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, language.code, 0), 0);
    const int count = request.recordsWritten();
    const std::u32string read =
        normalised(recordText(request.records.data(), count, language.charset), language.keepSpaces);
    const std::u32string truth = normalised(page->text, language.keepSpaces);
    const double cer = characterErrorRate(truth, read);
    std::cout << language.name << " character error rate " << cer << ": " << utf8(read) << "\n";
    EXPECT_LE(cer, language.maxErrorRate) << utf8(read);
    EXPECT_EQ(areaCounter, 1);
}

// The name becomes the suffix of the test's name, so it must be unique in the table and made of
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, LanguagePages, ::testing::ValuesIn(kLanguagePages),
                         [](const auto& info) { return std::string(info.param.name); });

// An area's character kinds limit what the engine reads there, through the
// filter the other engines use: a French date read with digits only gives
// its year and no letter; with letters only, its words (accented letters
// too) and no digit. A table that cannot be opened fails the area, and
// nothing is read.
TEST_F(Server, AnAreaReadsOnlyTheCharacterKindsItAllows) {
    auto page = renderTextPage("kinds", "english", "noto-serif", "Né le 12 février 1948 à Genève\n", "2200x400");
    ASSERT_TRUE(page->ok);
    ASSERT_EQ(setImage(*page->page), 0);
    // A user catalogue without table files beside it.
    ASSERT_EQ(SetCharspecFilename(scratchFolder("no-tables").append("/user.csp").c_str()), 1);
    constexpr std::int16_t kFrench = 1003;
    struct Case {
        const char* name;
        // Stored in charKinds[0] and charKinds[1] of the area; the table number is 0 in the rows
        // that do not ask for a table.
        std::int16_t kinds, table;
        int result;
        const char* mustContain;
        // A plain function pointer, so the lambdas in the rows must not capture anything.
        bool (*allowed)(QChar);  // every character read but spaces
    };
    // "le février" expects one space where the 12 stood, as the text is trimmed but not
    // normalised. In the last row every string contains "", so it is the predicate refusing every
    // character that proves nothing was read.
    const Case cases[] = {
        {"digits", kKindDigits, 0, 0, "1948", [](QChar c) { return c.isDigit(); }},
        {"letters", kKindLetters, 0, 0, "le février", [](QChar c) { return c.isLetter(); }},
        {"a missing table", kKindTable, 7, -1, "", [](QChar) { return false; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FieldList list;
        const TextRect& line = page->lines.front();
        Fld& area = list.addField(line.left - kFieldMargin, line.top - kFieldMargin, line.right + kFieldMargin,
                                  line.bottom + kFieldMargin);
        area.attr.charKinds[0] = row.kinds;
        area.attr.charKinds[1] = row.table;
        Request request;
        std::int16_t areaCounter = 0;
        // EXPECT, not ASSERT: a failing row must not keep the other rows or the reset after the
        // loop from running.
        EXPECT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, kFrench, 0), row.result);
        const int count = request.recordsWritten();
        const QString read = QString::fromStdU32String(recordText(request.records.data(), count, "CP1252")).trimmed();
        std::cout << row.name << ": " << read.toStdString() << "\n";
        EXPECT_TRUE(read.contains(QString::fromUtf8(row.mustContain))) << read.toStdString();
        const bool onlyAllowed = std::all_of(read.begin(), read.end(), [&](QChar c) { return c.isSpace() || row.allowed(c); });
        EXPECT_TRUE(onlyAllowed) << read.toStdString();
    }
    // Leaves the kinds at 0 and 0 for the tests that follow. TearDown only ends the document, so
    // this is done here.
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
}

TEST_F(Server, ARealEuropeanScanInSeveralLanguages) {
    // A scanned page of English, German and French, read as one area with
    // the European languages chosen by the flag word (1 English, 2 German,
    // 4 French).
    const std::string shared = std::getenv("VARNEL_SHARED_DIR");
    const std::string png = scratchFolder("pages") + "/eurotext.png";
    // Needs the convert command on the path; system() returns 0 only when the shell ran it and it
    // succeeded.
    ASSERT_EQ(std::system(("convert " + shared + "/data/pages/eurotext.tif " + png).c_str()), 0);
    ensureGuiApplication();
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    BinaryPage page(image.convertToFormat(QImage::Format_Grayscale8), kDpi);
    ASSERT_EQ(setImage(page), 0);
    FieldList list;
    list.addField(0, 0, image.width() - 1, image.height() - 1).attr.lineFeedMode = 1;
    Request request;
    std::int16_t areaCounter = 0;
    // The flag word is read because the code is 1100; 1 | 2 | 4 is 7, three languages in one pass
    // over a mixed page.
    ASSERT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, 1100, 1 | 2 | 4), 0);
    std::ifstream truthFile(shared + "/data/pages/eurotext.txt");
    const std::string truth((std::istreambuf_iterator<char>(truthFile)), std::istreambuf_iterator<char>());
    const std::u32string read =
        normalised(recordText(request.records.data(), request.recordsWritten(), "CP1252"), true);
    const double cer = characterErrorRate(normalised(QString::fromStdString(truth).toStdU32String(), true), read);
    std::cout << "eurotext character error rate " << cer << ":\n" << utf8(read) << "\n";
    EXPECT_LE(cer, 0.10);
}

namespace {

constexpr int kCellWidth = 90, kCellHeight = 50, kTableColumns = 20;
constexpr int kTableOrigin = 20;

// A page of a ruled-free grid of cells; every 50th cell holds its number.
std::unique_ptr<BinaryPage> tablePage(int cellCount) {
    ensureGuiApplication();
    // Rounds up so that a last, partly filled row has room: 400 cells give 20 rows, 401 give 21.
    const int rows = (cellCount + kTableColumns - 1) / kTableColumns;
    QImage image(kTableColumns * kCellWidth + 2 * kTableOrigin, rows * kCellHeight + 2 * kTableOrigin,
                 QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the paper has to be painted white first.
    image.fill(255);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    painter.setFont(font);
    // Cell 400 gets a number too, so in a table of 401 cells the single cell of the second batch
    // has something to read.
    for (int cell = 0; cell < cellCount; cell += 50) {
        // Cell 50 is in column 10 of row 2, counted from 0: x is 20 + 900 + 10 = 930, and the
        // baseline y is 20 + 100 + 38 = 158.
        const int x = kTableOrigin + cell % kTableColumns * kCellWidth + 10;
        const int y = kTableOrigin + cell / kTableColumns * kCellHeight + 38;
        painter.drawText(x, y, QString::number(cell));
    }
    // Ends the painting before BinaryPage reads the image.
    painter.end();
    return std::make_unique<BinaryPage>(image, kDpi);
}

}  // namespace

TEST_F(Server, LargeTablesAreReadInBatches) {
    struct Row {
        int cells;
        int freeRecords;
        int passes;
    };
    // The record counts sit around the limit of a third: 1200 / 3 is 400, which 401 cells exceed
    // by one, while 20002 / 3 is 6667 and leaves the batch size alone to decide.
    const Row rows[] = {
        {400, 20002, 1},  // one pass
        {401, 20002, 2},  // 400 cells to the end of row 20, then the last one
        {401, 1200, 0},   // more cells than a third of the free records: nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.cells << " cells, " << row.freeRecords << " free");
        // enginePasses counts within one document. Without a new start the second row would find 1
        // + 2 = 3 passes.
        Start_TXB_Doc(nullptr);
        auto page = tablePage(row.cells);
        ASSERT_EQ(setImage(*page), 0);
        FieldList list;
        list.addTable(kTableOrigin, kTableOrigin, row.cells, kTableColumns, kCellWidth, kCellHeight);
        Request request(row.freeRecords);
        std::int16_t areaCounter = 2;
        ASSERT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, 1, 0), 0);
        EXPECT_EQ(tessoran::server().enginePasses, row.passes);
        const int count = request.recordsWritten();
        if (row.passes == 0) {
            EXPECT_EQ(count, 0);
            continue;
        }
        EXPECT_EQ(areaCounter, 3) << "one area for the table";
        // Area ends are counted by cell although the table takes a single area number, so the
        // blank cells must have theirs as well.
        EXPECT_EQ(countCode(request, count, kTextAreaEnd), row.cells) << "every cell has its area end";
        const std::u32string text = recordText(request.records.data(), count, "CP1252");
        for (int cell = 0; cell < row.cells; cell += 50)
            EXPECT_NE(text.find(QString::number(cell).toStdU32String()), std::u32string::npos) << cell;
        // The short last row counts too: 400 cells give 20 line feeds, 401 give 21.
        EXPECT_EQ(std::count(text.begin(), text.end(), U'\n'), (row.cells + kTableColumns - 1) / kTableColumns)
            << "one line feed a row";
    }
}

TEST_F(Server, ThePageImageFileIsPrivateAndGoesWithTheDocument) {
    // The pixels are left unset, as only the file's name, place and permissions matter here.
    BinaryPage page(QImage(200, 100, QImage::Format_Grayscale8), kDpi);
    const std::string name = "temDib-" + std::to_string(::getpid()) + ".bmp";  // of this process alone
    const std::filesystem::path file = std::filesystem::path(scratchFolder("work")) / name;
    // Other programs' pages in the shared work folder (another process's,
    // and the one name an earlier version shared) are neither replaced nor
    // removed.
    const std::vector<std::filesystem::path> others = {std::filesystem::path(scratchFolder("work")) / "temDib-1.bmp",
                                                       std::filesystem::path(scratchFolder("work")) / "temDib.bmp"};
    // Written before the page is set, so that replacing or removing them would show. Each
    // temporary stream closes at the end of its statement, which puts the text on disk in time.
    for (const auto& other : others) std::ofstream(other, std::ios::binary) << "another program's page";
    ASSERT_EQ(setImage(page), 0);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // st_mode also holds the file type; the mask leaves the permission bits, here read and write
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // TearDown ends the document once more, so End_TXB_Doc has to bear being called twice.
    End_TXB_Doc();
    EXPECT_FALSE(std::filesystem::exists(file));
    for (const auto& other : others) {
        std::ifstream kept(other, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another program's page") << other;
    }

    // Without a work folder the file goes to the user's own cache folder.
    const std::string cache = scratchFolder("cache");
    // Set before the server next has to find a folder of its own, which the empty work folder
    // below makes it do.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    Init_TXB_SRV(nullptr, 0, nullptr, 0, 0, "", "");
    Start_TXB_Doc(nullptr);
    ASSERT_EQ(setImage(page), 0);
    const std::filesystem::path privateFile = std::filesystem::path(cache) / "varnel/tessoran" / name;
    EXPECT_TRUE(std::filesystem::exists(privateFile));
    ASSERT_EQ(::stat(privateFile.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    End_TXB_Doc();
    EXPECT_FALSE(std::filesystem::exists(privateFile));
    // Puts the fixture's folder back in the shared state before the remaining calls and TearDown.
    Init_TXB_SRV(nullptr, 0, nullptr, 0, 0, "", scratchFolder("work").c_str());

    EXPECT_EQ(SetTXBImage(nullptr, 100, 100, kDpi), -2);
    std::vector<std::uint8_t> bits(4, 0);
    // A row this wide would take (40000 + 15) / 16 * 2 = 5000 bytes and the buffer has 4, so the
    // size must be refused before the bits are read.
    EXPECT_EQ(SetTXBImage(bits.data(), 40000, 1, kDpi), -2) << "wider than the 16-bit page geometry";
}
