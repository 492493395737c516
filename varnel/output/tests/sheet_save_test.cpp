// Workbook saves of recognised pages, read back by independent readers:
// openpyxl for the XML workbook, xlrd for the binary one (cells, number
// cells, merged ranges, borders; see read_workbook.py) and LibreOffice's
// CSV conversion of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/save_formats.h"
#include "output/ppt_writer.h"   // for WritePresentation
#include "output/saved_pages.h"  // for kFigurePictures
#include "output/xls_writer.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {



// What a reader script of this folder prints about a file; it must succeed.
std::string readWith(const char* script, const std::string& path) {
    int status = 0;
    // Debian's interpreter, which has the readers installed.
    const std::string text = run("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                                     "/varnel/output/tests/" + script + " '" + path + "' 2>&1",
                                 status);
    EXPECT_EQ(status, 0) << text;
    return text;
}

class SheetSaveTest : public SavedPagesTest {
protected:
    std::string readBack(const std::string& path) { return readWith("read_workbook.py", path); }
    // The fixture page, then a page with two figures, saved with figures
    // as pictures at half the pages' resolution.
    void addTwoPagesOfFigures() {
        addFixturePage("first.tif");
        Fld* list = fields.list();
        fields.add(list, 'e', 100, 100, 300, 300);
        fields.add(list, 'e', 100, 500, 500, 600);
        ResultBuilder r;
        r.line("x", 600, 110, 30);
        r.areaEnd(1);
        addPageWithResult("second.tif", r, list);
        host.options.imageOutput = kFigurePictures;
        host.settings.pictureDpi = 100;
    }
    // Lines of the reader's output that start with prefix.
    std::vector<std::string> lines(const std::string& text, const std::string& prefix) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
            start = end + 1;
        }
        return out;
    }
    // The cell entry "sheet!r,c=..." that holds value, or "".
    std::string cellWith(const std::string& text, const std::string& value) {
        for (const std::string& l : lines(text, ""))
            if (l.size() > value.size() && l.compare(l.size() - value.size(), value.size(), value) == 0 &&
                l.find('=') != std::string::npos && l.rfind("left", 0) != 0)
                return l;
        return "";
    }

    // A page with a heading line above a ruled 6 x 4 table: row 1 holds
    // headings, column 1 of rows 2-3 is one merged cell, the other cells
    // hold numbers with commas, a yen sign, a minus and a vertical word.
    int addTablePage(const std::string& source, const document::PackedDib* colourImage = nullptr) {
        Fld* list = fields.list();
        fields.add(list, 'd', 100, 60, 700, 100);
        Fld& table = fields.add(list, 'f', 100, 150, 900, 510);
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 4; ++c) {
                Fld& cell = fields.cell(table, r, c, 100 + (c - 1) * 200, 150 + (r - 1) * 60, 200, 60);
                if (c == 1 && (r == 2 || r == 3)) {
                    cell.mergeGroup = 1;
                    if (r == 2) cell.cellHeight = 120;
                }
            }
        ResultBuilder r;
        r.line("売上表", 120, 65, 30);
        r.areaEnd(1);
        const char* texts[6][4] = {{"品目", "数量", "金額", "備考"},
                                   {"合併", "1,234", "\\500", "縦書"},
                                   {nullptr, "12", "-12.5", "x"},
                                   {"本", "1,23", "1,234,567,890,123", "y"},
                                   {"紙", "7", "8", "z"},
                                   {"計", "2,000,000", "0.5", "w"}};
        for (int row = 1; row <= 6; ++row)
            for (int column = 1; column <= 4; ++column) {
                const char* t = texts[row - 1][column - 1];
                if (!t) continue;
                r.line(t, 110 + (column - 1) * 200, 165 + (row - 1) * 60, 24);
                r.areaEnd(2, row, column);
            }
        return addPageWithResult(source, r, list, colourImage);
    }

    std::string save(int kind, const char* name, bool numbers) {
        host.options.ruledLines = 1;
        host.options.numbersFromText = numbers ? 1 : 0;
        PageSelection list = allPages();
        const std::string path = out(name);
        // The picture mode goes with the call, as the save commands pass their stored one.
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, host.options.imageOutput), 1)
            << (host.messages.empty() ? "" : host.messages[0]);
        return path;
    }
};

struct Expected {
    const char* value;
    bool number;  // with numbers from text on
};

TEST_F(SheetSaveTest, TablePageReadsBackWithNumbersMergesAndBorders) {
    addTablePage("sales.tif");
    // With the option on, valid groupings, the yen sign, minus and decimals
    // become numbers; broken groupings stay text.
    const Expected cells[] = {{"品目", false}, {"合併", false}, {"1234", true},  {"500", true},
                              {"-12.5", true}, {"1,23", false}, {"1,234,567,890,123", false},
                              {"2000000", true}, {"0.5", true}, {"縦書", false}, {"売上表", false}};
    for (int kind : {kKindExcelXml, kKindExcel}) {
        for (bool numbers : {true, false}) {
            SCOPED_TRACE(std::to_string(kind) + (numbers ? " numbers" : " text"));
            const std::string name = std::string(numbers ? "n" : "t") + (kind == kKindExcel ? ".xls" : ".xlsx");
            const std::string text = readBack(save(kind, name.c_str(), numbers));
            for (const Expected& e : cells) {
                const bool asNumber = numbers && e.number;
                std::string value = e.value;
                if (!asNumber) {
                    if (value == "1234") value = "1,234";
                    if (value == "500") value = "\\500";
                    if (value == "2000000") value = "2,000,000";
                }
                const std::string found = cellWith(text, value);
                ASSERT_FALSE(found.empty()) << value << "\n" << text;
                EXPECT_NE(found.find(asNumber ? "=n:" : "=s:"), std::string::npos) << found;
            }
            // The merged cell covers two rows of one column; the heading row
            // above it and the table's cells carry thin left borders.
            const auto merges = lines(text, "merge ");
            ASSERT_EQ(merges.size(), 1u) << text;
            const std::string merged = cellWith(text, "合併");
            const std::string sheet = merged.substr(0, merged.find('!'));
            const int row = std::stoi(merged.substr(merged.find('!') + 1));
            const int column = std::stoi(merged.substr(merged.find(',') + 1));
            EXPECT_EQ(merges[0], "merge " + sheet + "!" + std::to_string(row) + "-" + std::to_string(row + 1) + "," +
                                     std::to_string(column) + "-" + std::to_string(column));
            EXPECT_EQ(sheet, "sales");
            const std::string heading = cellWith(text, "品目");
            EXPECT_NE(text.find("left " + heading.substr(0, heading.find('=')) + "=thin"), std::string::npos) << text;
            const std::string title = cellWith(text, "売上表");
            EXPECT_EQ(text.find("left " + title.substr(0, title.find('='))), std::string::npos) << "no border on text";
        }
    }
}

// On a colour page the tinted cells of the table become filled cells in
// the nearest palette colour; white cells stay unfilled; without the option
// or on a page without a colour image nothing is filled.
TEST_F(SheetSaveTest, TintedCellsBecomeFilledCells) {
    // The cells "数量" (row 1, column 2) and "w" (row 6, column 4).
    const document::PackedDib image = colourPage({{{300, 150, 500, 210}, 0xFFFF99}, {{700, 450, 900, 510}, 0xCCFFFF}});
    addTablePage("tinted.tif", &image);
    addTablePage("binary.tif");
    struct Case {
        int kind;
        bool option;
    };
    for (const Case& c : {Case{kKindExcelXml, true}, Case{kKindExcel, true}, Case{kKindExcelXml, false},
                          Case{kKindExcel, false}}) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.option ? " on" : " off"));
        host.settings.cellBackgrounds = c.option;
        const std::string text = readBack(save(c.kind, c.kind == kKindExcel ? "fill.xls" : "fill.xlsx", false));
        const auto fills = lines(text, "fill ");
        if (!c.option) {
            EXPECT_TRUE(fills.empty()) << text;
            continue;
        }
        // Both pages have the same layout: the cell's place on either sheet.
        const auto at = [&](const char* value) {
            const std::string cell = cellWith(text, value);
            return cell.substr(cell.find('!'), cell.find('=') - cell.find('!'));
        };
        std::vector<std::string> expected{"fill tinted" + at("数量") + "=FFFF99", "fill tinted" + at("w") + "=CCFFFF"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(fills, expected) << text;
        if (c.kind != kKindExcel) continue;
        // LibreOffice reads the same fills from the binary workbook (turned into an XML one).
        const std::string folderPath = out("");
        int status = 0;
        const std::string log = run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
                                        "/profile --headless --convert-to xlsx --outdir office fill.xls 2>&1",
                                    status);
        ASSERT_EQ(status, 0) << log;
        EXPECT_EQ(lines(readBack(folderPath + "/office/fill.xlsx"), "fill "), expected);
    }
}

// The page's figure goes into both workbooks as a picture over the cells
// below the table: openpyxl reads the XML one, the picture store and sheet
// drawing of the binary one are read by olefile and decoded by PIL, and
// LibreOffice carries the binary one's picture over into its own package.
TEST_F(SheetSaveTest, FiguresBecomePicturesOfTheSheet) {
    addFixturePage("figure.tif");
    host.options.imageOutput = kFigurePictures;
    host.settings.pictureDpi = 100;  // half the page's resolution
    std::vector<std::string> placed;
    for (const auto& [kind, name] : {std::pair{kKindExcelXml, "figure.xlsx"}, std::pair{kKindExcel, "figure.xls"}}) {
        SCOPED_TRACE(name);
        const std::string text = readBack(save(kind, name, false));
        const auto images = lines(text, "image ");
        ASSERT_EQ(images.size(), 1u) << text;
        // The figure (100,600)-(400,750), both corners inside, at 100 dpi: 151 x 76 pixels.
        EXPECT_NE(images[0].find("=jpeg 151x76"), std::string::npos) << images[0];
        const std::string below = cellWith(text, "1,5");
        const int tableRow = std::stoi(below.substr(below.find('!') + 1));
        EXPECT_GT(std::stoi(images[0].substr(images[0].find('!') + 1)), tableRow) << text;
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        placed.push_back(images[0].substr(images[0].find('!')));
    }
    EXPECT_EQ(placed[0], placed[1]) << "the same cell in both workbooks";

    const std::string folderPath = out("");
    int status = 0;
    const std::string log = run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
                                    "/profile --headless --convert-to xlsx --outdir converted figure.xls 2>&1",
                                status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(lines(readBack(folderPath + "/converted/figure.xlsx"), "image ").size(), 1u) << log;
}

// The picture mode handed to the save decides, not the stored output
// option: the transfers and the filing export pass their own.
TEST_F(SheetSaveTest, PictureModeOfTheCallDecidesWhetherFiguresGoIn) {
    addFixturePage("figure.tif");
    host.settings.pictureDpi = 100;
    host.options.ruledLines = 1;
    struct Row {
        int stored, handed;
        std::size_t pictures;
    };
    for (const Row row : {Row{kFigurePictures, kNoPictures, 0}, Row{kNoPictures, kFigurePictures, 1}}) {
        for (const auto& [kind, name] : {std::pair{kKindExcelXml, "mode.xlsx"}, std::pair{kKindExcel, "mode.xls"}}) {
            SCOPED_TRACE(std::string(name) + " stored " + std::to_string(row.stored));
            host.options.imageOutput = row.stored;
            PageSelection list = allPages();
            const std::string path = out(name);
            ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, row.handed), 1);
            EXPECT_EQ(lines(readBack(path), "image ").size(), row.pictures);
        }
    }
}

// Two pages, the second with two figures: the picture store holds all three
// in page order and every sheet's drawing names its own.
TEST_F(SheetSaveTest, PicturesOfSeveralSheetsKeepTheirOwnImages) {
    addTwoPagesOfFigures();
    const std::string path = save(kKindExcel, "pages.xls", false);
    const auto images = lines(readBack(path), "image ");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images[0].find("first!"), std::string::npos) << images[0];
    EXPECT_NE(images[0].find("151x76"), std::string::npos) << images[0];
    EXPECT_NE(images[1].find("second!"), std::string::npos) << images[1];
    EXPECT_NE(images[2].find("second!"), std::string::npos) << images[2];
    std::vector<std::string> sizes;
    for (const std::string& line : images) sizes.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(sizes, (std::vector<std::string>{"151x76", "101x101", "201x51"}));
}

// The same pages as slides: the picture store names each picture by its
// place in the "Pictures" stream, where LibreOffice finds all three.
TEST_F(SheetSaveTest, PicturesOfSeveralSlidesKeepTheirOwnImages) {
    addTwoPagesOfFigures();
    PageSelection list = allPages();
    const std::string path = out("pictures.ppt");
    ASSERT_EQ(commands.SaveByFormat(path, kKindPowerPoint, list, false, 0), 1);
    const std::string reader = "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                               "/varnel/output/tests/read_pictures.py ";
    int status = 0;
    EXPECT_EQ(run(reader + "'" + path + "' 2>&1", status),
              "picture jpeg 151x76\npicture jpeg 101x101\npicture jpeg 201x51\n");
    const std::string folderPath = out("");
    const std::string log = run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
                                    "/profile --headless --convert-to pptx --outdir pptx '" + path + "' 2>&1",
                                status);
    std::string media = run(reader + "'" + folderPath + "/pptx/pictures.pptx' 2>&1 | sort", status);
    EXPECT_EQ(media, "picture jpeg 101x101\npicture jpeg 151x76\npicture jpeg 201x51\n") << log;
}

TEST_F(SheetSaveTest, UnwritableDestinationFailsWithAMessage) {
    addFixturePage("scan.tif");
    const std::string path = out("no such folder/kept.xlsx");
    PageSelection list = allPages();
    EXPECT_EQ(commands.SaveByFormat(path, kKindExcelXml, list, false, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(path + "$"));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find(path), std::string::npos);
}

TEST_F(SheetSaveTest, OfficeReadsTheSameCellsFromBothWorkbooks) {
    addTablePage("sales.tif");
    const std::string xlsx = save(kKindExcelXml, "office.xlsx", true);
    const std::string xls = save(kKindExcel, "binary.xls", true);
    const std::string folderPath = out("");
    int status = 0;
    const std::string log = run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
                                    "/profile --headless --convert-to csv:'Text - txt - csv (StarCalc)':44,34,76 "
                                    "--outdir csv '" + xlsx + "' '" + xls + "' 2>&1",
                                status);
    ASSERT_EQ(status, 0) << log;
    const std::string csv = readText(folderPath + "/csv/office.csv");
    for (const char* expected : {"売上表", "品目", "合併", "1,234", "500", "-12.5", "1,23", "縦書"})
        EXPECT_NE(csv.find(expected), std::string::npos) << expected << "\n" << csv;
    EXPECT_EQ(readText(folderPath + "/csv/binary.csv"), csv);
}

// Merged ranges past the 950 of one record go into further records, each
// with its count, and every range reaches the reader; an empty sheet pads
// the workbook stream to the size the format expects.
TEST_F(SheetSaveTest, ManyMergedRangesAndAnEmptySheetReadBack) {
    constexpr int kRows = 500, kColumns = 4;  // two ranges a row: 1000 ranges
    WorkbookSheet sheet;
    sheet.name = "merged";
    for (int c = 0; c <= kColumns; ++c) sheet.grid.columnEdges.push_back(c * 100);
    for (int r = 0; r <= kRows; ++r) sheet.grid.rowEdges.push_back(r * 40);
    sheet.grid.text = u"x";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            SheetCell cell;
            cell.row = cell.tableRow = static_cast<std::int16_t>(r);
            cell.column = static_cast<std::int16_t>(c);
            cell.mergeId = static_cast<std::int16_t>(r * 2 + c / 2 + 1);
            if (c % 2 == 0) cell.textLength = 1;
            sheet.grid.cells.push_back(cell);
        }
    SheetStyles styles(3500, 500);
    styles.SetGridCellStyles(sheet.grid, {});
    const std::string path = out("merged.xls");
    ASSERT_EQ(WriteXlsWorkbook(path, std::span(&sheet, 1), styles, false), WorkbookResult::kOk);
    const std::string text = readBack(path);
    EXPECT_EQ(lines(text, "merge ").size(), 1000u);
    EXPECT_NE(text.find("merge merged!499-499,2-3"), std::string::npos);

    WorkbookSheet empty;
    empty.grid.columnEdges = {0, 0};
    empty.grid.rowEdges = {0, 0};
    empty.grid.cells.resize(1);
    const document::Bytes book = BuildXlsBookStream(std::span(&empty, 1), styles, false);
    EXPECT_EQ(book.size(), 4096u);
}

// The page's text reaches LibreOffice's PDF of the presentation; its figure
// is a picture of the "Pictures" stream that PIL decodes and that
// LibreOffice carries over into its own package.
TEST_F(SheetSaveTest, PresentationHoldsThePageTextForOffice) {
    addFixturePage("scan.tif");
    host.options.imageOutput = kFigurePictures;
    host.settings.pictureDpi = 100;
    PageSelection list = allPages();
    const std::string path = out("slides.ppt");
    ASSERT_EQ(commands.SaveByFormat(path, kKindPowerPoint, list, false, 0), 1) << (host.messages.empty() ? "" : host.messages[0]);
    int status = 0;
    const std::string streams = run("gsf list '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << streams;
    for (const char* name : {"PowerPoint Document", "Current User"}) EXPECT_NE(streams.find(name), std::string::npos) << streams;
    const std::string folderPath = out("");
    const std::string log = run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
                                    "/profile --headless --convert-to pdf --outdir pdf '" + path + "' 2>&1",
                                status);
    ASSERT_EQ(status, 0) << log;
    const std::string text = run("pdftotext '" + folderPath + "/pdf/slides.pdf' - 2>&1", status);
    for (const char* expected : {"ABC,D", "日本語", "x", "y\"z", "1,5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text << log;
    // The master's placeholder texts stay on the master.
    EXPECT_EQ(text.find("マスター"), std::string::npos) << text;

    const std::string reader = "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                               "/varnel/output/tests/read_pictures.py ";
    EXPECT_EQ(run(reader + "'" + path + "' 2>&1", status), "picture jpeg 151x76\n");
    run("cd '" + folderPath + "' && soffice -env:UserInstallation=file://" + folderPath +
            "/profile --headless --convert-to pptx --outdir pptx '" + path + "' 2>&1",
        status);
    EXPECT_EQ(run(reader + "'" + folderPath + "/pptx/slides.pptx' 2>&1", status), "picture jpeg 151x76\n");
}

// Without the picture option the presentation has no "Pictures" stream.
TEST_F(SheetSaveTest, PresentationWithoutPicturesHasNoPictureStream) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    const std::string path = out("plain.ppt");
    ASSERT_EQ(commands.SaveByFormat(path, kKindPowerPoint, list, false, 0), 1);
    int status = 0;
    const std::string streams = run("gsf list '" + path + "' 2>&1", status);
    EXPECT_NE(streams.find("PowerPoint Document"), std::string::npos) << streams;
    EXPECT_EQ(streams.find(" Pictures\n"), std::string::npos) << streams;
}

// The record walker's facts about a presentation (see read_ppt_records.py).
std::string pptRecords(const std::string& path) {
    const std::string text = readWith("read_ppt_records.py", path);
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    return text;
}

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Two slides, two fonts, two pictures: the Document container and the main
// master hold every record in its order, every container ends where its
// children end, and the counts follow the pictures and slides.
TEST_F(SheetSaveTest, PresentationRecordsAreCompleteAndInOrder) {
    Presentation p;
    p.width = 5760, p.height = 4320;
    p.fonts = {{u"明朝", 128}, {u"Sans", 0}};
    const std::string jpeg1 = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(96, 'a');
    const std::string jpeg2 = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'b');
    p.pictures = {jpeg1, jpeg2};
    SlideContent first;
    first.boxes.push_back({{100, 100, 900, 300}, u"一行目", false, false, 0, true, 12, 0});
    first.pictures.push_back({{100, 400, 500, 800}, 1});
    SlideContent second;
    second.pictures.push_back({{100, 400, 500, 800}, 2});
    p.slides = {first, second};
    const std::string path = out("records.ppt");
    std::filesystem::create_directories(out(""));
    ASSERT_TRUE(WritePresentation(path, p));
    const std::string text = pptRecords(path);

    const auto schemes = [](const char* instance) {
        std::string list;
        for (int i = 0; i < 7; ++i) list += std::string(" 2032/") + instance;
        return list;
    };
    for (const std::string& line : {
             std::string("container 1000/0: 1001/0 1010/0 1035/0 4080/1 2000/0 4057/3 4080/0 1002/0"),
             std::string("container 1010/0: 4040/2 2005/0 4009/0 4003/4"),
             std::string("container 4040/2: 4050/3"),
             std::string("atom 4050/3 01000000"),
             std::string("container 2005/0: 4023/0 4023/1"),
             std::string("font 0 明朝 128"),
             std::string("font 1 Sans 0"),
             std::string("atom 4009/0 07000000020011040904"),
             std::string("container 61440/0: 61446/0 61441/2 61451/6 61722/3 61726/4"),
             std::string("fdgg 3075 4 10 3 [(1, 7), (2, 3), (3, 3)]"),
             "fbse 5 " + std::to_string(25 + jpeg1.size()) + " 0",
             "fbse 5 " + std::to_string(25 + jpeg2.size()) + " " + std::to_string(25 + jpeg1.size()),
             std::string("atom 61722/3 ff00000000ff00000000ff00"),
             std::string("atom 61726/4 040000080100000802000008f7000010"),
             std::string("container 2000/0: 1018/0"),
             std::string("container 1018/0: 1022/0 1021/0 1019/0 1019/0"),
             std::string("atom 1022/0 000100"),
             std::string("atom 1019/0 0000000070080000"),
             std::string("atom 1019/0 01000000400b0000"),
             std::string("container 4057/3: 4058/0"),
             std::string("atom 4058/0 00002500"),
             std::string("container 4080/1: 1011/0"),
             std::string("slide 2 80000000"),
             std::string("container 4080/0: 1011/0 1011/0"),
             std::string("slide 3 100"),
             std::string("slide 4 101"),
             std::string("persist 1 1000"),
             std::string("persist 2 1016"),
             std::string("persist 3 1006"),
             std::string("persist 4 1006"),
             "container 1016/0: 1007/0" + schemes("6") +
                 " 4003/0 4003/1 4003/2 4003/5 4003/6 4003/7 4003/8 1036/0 2032/1",
             std::string("atom 1007/0 010000000102070908000000000000000000000000000000"),
             std::string("scheme 6 FFFFFF,000000,808080,000000,00CC99,3333CC,CCCCFF,B2B2B2"),
             std::string("scheme 6 0000FF,FFFFFF,000000,FFFF00,FF9900,00FFFF,FF0000,969696"),
             std::string("scheme 6 FFFFCC,000000,666633,808000,339933,800000,0033CC,FFCC66"),
             std::string("scheme 6 FFFFFF,000000,333333,000000,DDDDDD,808080,4D4D4D,EAEAEA"),
             std::string("scheme 6 FFFFFF,000000,808080,000000,FFCC66,0000FF,CC00CC,C0C0C0"),
             std::string("scheme 6 FFFFFF,000000,808080,000000,C0C0C0,0066FF,FF0000,009900"),
             std::string("scheme 6 FFFFFF,000000,808080,000000,3399FF,99FFCC,CC00CC,B2B2B2"),
             std::string("scheme 1 FFFFFF,000000,808080,000000,00CC99,3333CC,CCCCFF,B2B2B2"),
             // The master's drawing: 6 shapes up to id 1030; the group and five placeholders, then the background.
             std::string("container 61442/0: 61448/1 61443/0 61444/0"),
             std::string("atom 61448/1 0600000006040000"),
             std::string("container 61443/0: 61444/0 61444/0 61444/0 61444/0 61444/0 61444/0"),
             std::string("placeholder 0 1 0"),
             std::string("placeholder 1 2 0"),
             std::string("placeholder 2 7 1"),
             std::string("placeholder 3 9 2"),
             std::string("placeholder 4 8 2"),
             std::string("text 'マスター タイトルの書式設定'"),
             std::string("text 'マスター テキストの書式設定\\r第 2 レベル\\r第 3 レベル\\r第 4 レベル\\r第 5 レベル'"),
             std::string("atom 4002/0 0f0000000000"),
             std::string("atom 4002/0 0f0000000000080000000100080000000200080000000300080000000400"),
             std::string("atom 4010/0 0f000000010000000000"),
             std::string("atom 4010/0 2f000000010000000000"),
             std::string("atom 4088/0 00000000"),
             std::string("atom 4090/0 00000000"),
             std::string("atom 4056/0 00000000"),
         })
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    EXPECT_EQ(lines(text, "text '*'").size(), 3u) << text;
}

// The master text styles: every level's settings decode completely, and
// the values the slides inherit are the ones the master promises.
TEST_F(SheetSaveTest, PresentationMasterTextStylesDecode) {
    Presentation p;
    p.width = 5760, p.height = 4320;
    p.slides.resize(1);
    const std::string path = out("styles.ppt");
    std::filesystem::create_directories(out(""));
    ASSERT_TRUE(WritePresentation(path, p));
    const std::string text = pptRecords(path);
    const auto style = [&](const std::string& head) {
        const auto found = lines(text, head);
        return found.empty() ? std::string() : found[0];
    };
    // Without pictures: the smallest drawing counts and no picture store.
    EXPECT_TRUE(hasLine(text, "container 61440/0: 61446/0 61451/6 61722/3 61726/4")) << text;
    EXPECT_TRUE(hasLine(text, "fdgg 2051 2 6 1 [(1, 7)]")) << text;
    const std::string all = "bulletFlags=0 bulletChar=2022 bulletFont=0 bulletSize=64 bulletColour=1000000 ";
    struct Case {
        const char* head;
        std::vector<std::string> parts;  // pieces the line holds
    };
    for (const Case& c : std::initializer_list<Case>{
             {"style 0 1:",
              {"[003FFDFF 00EF02B7 " + all + "align=1 lineSpacing=64 spaceBefore=0 spaceAfter=0 margin=0 indent=0 "
               "tab=240 tabStops=0 fontAlign=0 wrap=7 direction=0 style=80 font=0 asianFont=1 ansiFont=0 "
               "symbolFont=FFFF size=2C colour=3000000 position=0]"}},
             {"style 1 5:",
              {"[003FFDFF 00EF02B7 bulletFlags=1 ", "align=0 lineSpacing=64 spaceBefore=14 spaceAfter=0 margin=D8 "
               "indent=0 ", "size=20 colour=1000000",
               "[00000580 00020000 bulletChar=2013 margin=1D4 indent=120 size=1C]",
               "[00000580 00020000 bulletChar=2022 margin=2D0 indent=240 size=18]",
               "[00000580 00020000 bulletChar=2013 margin=3F0 indent=360 size=14]",
               "[00000580 00000000 bulletChar=BB margin=510 indent=480]"}},
             {"style 2 5:", {"align=0 lineSpacing=64 spaceBefore=1E ", "asianFont=2 ", "size=C colour=1000000",
                             "[00000500 00000000 margin=120 indent=120]", "[00000500 00000000 margin=480 indent=480]"}},
             {"style 4 5:", {"spaceBefore=0 ", "asianFont=1 ", "size=18 "}},
             {"style 5 5:", {"[L0 0000090F 00000000 bulletFlags=0 align=1 margin=0]",
                             "[L4 0000090F 00000000 bulletFlags=0 align=1 margin=480]"}},
             {"style 6 1:", {"[L0 00000000 00000000 ]"}},
             {"style 7 5:", {"[L0 00000000 00020000 size=1C]", "[L4 00000000 00020000 size=12]"}},
             {"style 8 5:", {"[L0 00000000 00020000 size=18]", "[L3 00000000 00020000 size=10]"}},
         }) {
        const std::string line = style(c.head);
        ASSERT_FALSE(line.empty()) << c.head << "\n" << text;
        for (const std::string& part : c.parts) EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
    }
}

TEST_F(SheetSaveTest, PresentationRefusesTablesPastTwentyFiveRows) {
    for (int rows : {25, 26}) {
        SCOPED_TRACE(rows);
        Fld* list = fields.list();
        Fld& table = fields.add(list, 'f', 100, 20, 300, 20 + rows * 28);
        ResultBuilder r;
        for (int row = 1; row <= rows; ++row) {
            fields.cell(table, row, 1, 100, 20 + (row - 1) * 28, 200, 28);
            r.line(std::to_string(row), 110, 22 + (row - 1) * 28, 20);
            r.areaEnd(1, row, 1);
        }
        addPageWithResult("rows" + std::to_string(rows) + ".tif", r, list);
    }
    PageSelection list = allPages();
    ASSERT_EQ(commands.SaveByFormat(out("rows.ppt"), kKindPowerPoint, list, false, 0), 1);
    ASSERT_EQ(host.messages.size(), 1u) << "only the 26-row table is refused";
    EXPECT_EQ(host.messages[0], "表のセル数がPowerPointの制限より多いため出力できません。");
}

}  // namespace
}  // namespace varnel::writers::testing
