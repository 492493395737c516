// The started program saving a recognised page as a Word 2007 document, a
// presentation, an XPS document, an EPUB3 book and a workbook as a user does it: the
// page recognised by its key, the save dialog opened with F8 and answered
// by keys, and the files read back by python-docx, LibreOffice, pdftotext,
// mutool and epubcheck. The page has a vertical body, a paragraph beside a
// picture, a caption and a ruled table whose last row's first cell spans
// three columns.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

constexpr int kSaveWaitMs = 60000;

class ProgramOfficeSave : public LayoutPageProgram {
protected:
    // The text LibreOffice prints of the file, through PDF.
    std::string officeText(const std::string& path) const {
        const std::string office = file("office");
        runCommand("soffice -env:UserInstallation=file://" + office + "/profile --headless --convert-to pdf --outdir " +
                   office + " '" + path + "' 2>&1");
        return runCommand("pdftotext -layout '" + office + "/" + fs::path(path).stem().string() + ".pdf' -");
    }
};

TEST_F(ProgramOfficeSave, EveryPackageKeepsTheRecognisedTextTableAndPicture) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();

    const std::string docx = file("page.docx"), pptx = file("page.pptx"), xps = file("page.xps"), epub = file("page.epub");
    const struct {
        const std::string& path;
        const char* row;
        LayoutCheck layout;
        PictureChoice pictures;
    } saves[] = {{docx, "Word2007", kLayoutOn, kPicturesOffered},
                 // The presentation always takes the figures: its list is greyed.
                 {pptx, "PowerPoint2007", kLayoutGreyed, kPicturesGreyed},
                 {xps, "XPS", kLayoutGreyed, kPicturesOffered},
                 {epub, "電子書籍", kLayoutGreyed, kPicturesOffered}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.row);
        ASSERT_TRUE(saveByF8(*window, save.path, save.row, save.layout, save.pictures));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(save.path); }, kSaveWaitMs));
    }
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/office_saved.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // Word: every recognised character printed; the table with its merged cell.
    EXPECT_EQ(missing(letters(officeText(docx)), recognised), 0) << officeText(docx);
    const std::string table = runCommand("/usr/bin/python3 - '" + docx + "' <<'EOF'\n"
                                         "import sys, docx\n"
                                         "t = docx.Document(sys.argv[1]).tables[0]\n"
                                         "print(len(t.rows), len(t.columns), len(set(id(c._tc) for c in t.rows[-1].cells)))\n"
                                         "EOF");
    EXPECT_EQ(table, "5 4 2\n") << "five rows of four columns, the last row's first cell over three";
    EXPECT_EQ(missing(letters(officeText(pptx)), recognised), 0) << officeText(pptx);
    const std::string xpsText = runCommand("mutool draw -q -F txt -o - '" + xps + "' 2>/dev/null");
    EXPECT_EQ(missing(letters(xpsText), recognised), 0) << xpsText;
    const std::string check = epubcheckReport(epub);
    EXPECT_NE(check.find("status=0"), std::string::npos) << check;
    const std::string bookText = runCommand("/usr/bin/python3 - '" + epub + "' <<'EOF'\n"
                                            "import sys, zipfile, xml.etree.ElementTree as E\n"
                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                            "for n in sorted(x for x in z.namelist() if x.startswith('OEBPS/section')):\n"
                                            "    print(''.join(E.fromstring(z.read(n)).itertext()))\n"
                                            "EOF");
    EXPECT_EQ(letters(bookText).size() >= recognised.size() && missing(letters(bookText), recognised) == 0, true)
        << bookText;
}

// The workbook of the same page: the first cell of the table's last row,
// which spans three table columns, is one merged range of its row up to the
// amount's column (the grid may split a table column), and the picture sits
// on the sheet.
TEST_F(ProgramOfficeSave, TheWorkbookKeepsTheSpanningCellMergedAndThePicture) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    const std::string xlsx = file("page.xlsx");
    ASSERT_TRUE(saveByF8(*window, xlsx, "Excel2007", kLayoutGreyed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xlsx); }, kSaveWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/workbook_saved.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string read = runCommand("/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                        "/varnel/output/tests/read_workbook.py '" + xlsx + "' 2>&1");
    // The row's first cell "合計" is merged up to the column left of its amount "5.40".
    const auto place = [&read](const char* text) {
        std::smatch m;
        if (!std::regex_search(read, m, std::regex(std::string(R"(!(\d+),(\d+)=[sn]:)") + text + "\n")))
            return std::pair{-1, -1};
        return std::pair{std::stoi(m[1]), std::stoi(m[2])};
    };
    const auto [row, first] = place("合計");
    const auto [amountRow, amount] = place("5\\.40?");
    ASSERT_GE(row, 0) << read;
    EXPECT_EQ(amountRow, row) << read;
    const std::string range = "merge layout!" + std::to_string(row) + "-" + std::to_string(row) + "," +
                              std::to_string(first) + "-" + std::to_string(amount - 1) + "\n";
    EXPECT_NE(read.find(range), std::string::npos) << range << read;
    EXPECT_NE(read.find("=jpeg "), std::string::npos) << "the picture on the sheet\n" << read;
}

// The binary workbook and presentation of the same page, saved through F8
// one after the other: the presentation keeps the workbook save's picture
// choice (greyed in its dialog). olefile and PIL read the picture out of
// both files, xlrd places it on the sheet, and LibreOffice carries it over
// into its own packages.
TEST_F(ProgramOfficeSave, TheBinaryWorkbookAndPresentationKeepThePicture) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    const std::string xls = file("page.xls"), ppt = file("page.ppt");
    ASSERT_TRUE(saveByF8(*window, xls, "Excel (", kLayoutGreyed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xls); }, kSaveWaitMs));
    ASSERT_TRUE(saveByF8(*window, ppt, "PowerPoint(*", kLayoutGreyed, kPicturesGreyed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ppt); }, kSaveWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/binary_saved.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const std::string tests = environment("VARNEL_SOURCE_DIR") + "/varnel/output/tests/";
    const std::string sheet = runCommand("/usr/bin/python3 " + tests + "read_workbook.py '" + xls + "' 2>&1");
    EXPECT_NE(sheet.find("image layout!"), std::string::npos) << sheet;
    const auto pictures = [&tests](const std::string& path) {
        return runCommand("/usr/bin/python3 " + tests + "read_pictures.py '" + path + "' 2>&1");
    };
    const std::string inWorkbook = pictures(xls), inSlides = pictures(ppt);
    EXPECT_TRUE(std::regex_match(inWorkbook, std::regex("picture jpeg \\d+x\\d+\n"))) << inWorkbook;
    EXPECT_EQ(inSlides, inWorkbook) << "the same figure at the same resolution";

    const std::string office = file("office");
    for (const auto& [path, type] : {std::pair{xls, "xlsx"}, std::pair{ppt, "pptx"}}) {
        const std::string log = runCommand("soffice -env:UserInstallation=file://" + office +
                                           "/profile --headless --convert-to " + type + " --outdir " + office + " '" +
                                           path + "' 2>&1");
        EXPECT_EQ(pictures(office + "/page." + type), inWorkbook) << log;
    }
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        runCommand("soffice -env:UserInstallation=file://" + office + "/profile --headless --convert-to pdf --outdir " +
                   office + " '" + ppt + "' 2>&1");
        runCommand("pdftoppm -png -r 60 -singlefile '" + office + "/page.pdf' " + dir + "/binary_slide");
    }
}

}  // namespace
}  // namespace varnel
