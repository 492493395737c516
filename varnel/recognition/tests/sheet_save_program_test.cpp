// The started program saving a recognised page with a ruled table as
// workbooks and as a presentation, as a user does it: the page recognised
// by its key, the save dialog opened with F8 and answered by keys, once for
// each type. openpyxl and xlrd read the workbooks back (read_workbook.py)
// and must see the same cells, a ruled grid and the table's numbers as
// numbers; LibreOffice turns the presentation into a PDF whose text
// pdftotext reads.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "base/settings_profile.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

// How long a loaded machine may take to show a dialog or write a file.
constexpr int kDialogWaitMs = 20000;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// A paragraph above a ruled 3 x 4 table of amounts with commas and yen
// signs, and a line below, rendered as an A5 page at 300 dpi.
std::string renderTablePage(const std::string& folder) {
    const std::string input = folder + "/table_page.in";
    std::ofstream(input) << "売上の表を次に示します。数量と金額は四半期ごとの集計です。\n"
                            "品目\t数量\t金額\n用紙\t1,234\t¥500\n封筒\t2,000\t¥1,250\n合計\t3,234\t¥1,750\n"
                            "以上が今期の結果です。\n";
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind columns-table --columns 1 --page a5 "
                                "--dpi 300 --size 12 --text " + input + " --out " + folder +
                                " --name table_page >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return folder + "/table_page.tif";
}

// A ruled table whose first column holds codes with leading zeros.
std::string renderCodesPage(const std::string& folder) {
    const std::string input = folder + "/codes.in";
    std::ofstream(input) << "商品の一覧を次に示します。\n番号\t品名\t数量\n001\t用紙\t12\n007\t封筒\t30\n以上です。\n";
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind columns-table --columns 1 --page a5 "
                                "--dpi 300 --size 12 --text " + input + " --out " + folder + " --name codes >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return folder + "/codes.tif";
}

// A ruled table set vertically: its columns run right to left, each
// cell's characters top to bottom.
std::string renderVerticalTable(const std::string& folder) {
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind vertical-table --out " + folder +
                                " --name vertical >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return folder + "/vertical.tif";
}

// The reader's lines without the sheet name: "r,c=kind:value", "merge ..." and "left ...".
std::set<std::string> readWorkbook(const std::string& path) {
    const std::string text = runCommand("/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                        "/varnel/output/tests/read_workbook.py '" + path + "' 2>&1");
    std::set<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.insert(std::regex_replace(line, std::regex("[^ !]*!"), ""));
    return out;
}

class ProgramSheetSave : public StartedProgram {
protected:
    bool saveWithF8(const std::string& path, const char* row) { return saveResultsByF8(*frame->widget(), path, row); }
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
};

TEST_F(ProgramSheetSave, BothWorkbooksHoldTheRecognisedTable) {
    const std::string page = renderTablePage(folder.path().toStdString());
    ASSERT_FALSE(page.empty());
    start({page}, false);
    frame->settings().textFolder = folder.path().toStdString();
    frame->settings().setIntValue("Settings", "Str2NumOnExcel", 1);
    frame->settings().ruledLineOutput = 1;
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6, Qt::ShiftModifier);
    const int id = pageId(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().GetPageStatus(id) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
        kRecognitionWaitMs));

    const std::string xlsx = file("table.xlsx"), xls = file("table.xls");
    ASSERT_TRUE(saveWithF8(xlsx, "Excel2007"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xlsx); }, kDialogWaitMs));
    ASSERT_TRUE(saveWithF8(xls, "Excel ("));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xls); }, kDialogWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/sheet_saved.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const std::set<std::string> fromXml = readWorkbook(xlsx), fromBinary = readWorkbook(xls);
    EXPECT_EQ(fromXml, fromBinary) << "both readers see the same cells, ranges and borders";
    std::string all;
    for (const std::string& line : fromXml) all += line + "\n";
    // The amounts with grouping commas became numbers; the table's cells have ruled sides.
    for (const char* number : {"=n:1234\n", "=n:3234\n"}) EXPECT_NE(all.find(number), std::string::npos) << number << all;
    int ruled = 0;
    for (const std::string& line : fromXml) ruled += line.rfind("left ", 0) == 0 ? 1 : 0;
    EXPECT_GE(ruled, 12) << "a left border on every table cell\n" << all;
    EXPECT_NE(all.find("品目"), std::string::npos) << all;
    EXPECT_NE(all.find("以上が今期の結果です"), std::string::npos) << "the text below the table\n" << all;

    const std::string ppt = file("slides.ppt");
    ASSERT_TRUE(saveWithF8(ppt, "PowerPoint(*"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ppt); }, kDialogWaitMs));
    const std::string office = file("office");
    const std::string log = runCommand("soffice -env:UserInstallation=file://" + office +
                                       "/profile --headless --convert-to pdf --outdir " + office + " " + ppt + " 2>&1");
    const std::string pdf = office + "/slides.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << log;
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        runCommand("pdftoppm -png -r 60 -singlefile " + pdf + " " + dir + "/sheet_slides");
    const std::string slideText = runCommand("pdftotext " + pdf + " - | tr -d ' \\n'");
    for (const char* word : {"品目", "数量", "1,234", "以上が今期の結果です"})
        EXPECT_NE(slideText.find(word), std::string::npos) << word << "\n" << slideText;
}

// Codes with leading zeros, recognised and saved as both workbooks with
// figures taken as numbers: the codes stay text with their zeros (in the
// width the page was read in), the quantities become numbers.
TEST_F(ProgramSheetSave, CodesWithLeadingZerosStayTextInBothWorkbooks) {
    const std::string page = renderCodesPage(folder.path().toStdString());
    ASSERT_FALSE(page.empty());
    start({page}, false);
    frame->settings().textFolder = folder.path().toStdString();
    frame->settings().setIntValue("Settings", "Str2NumOnExcel", 1);
    recogniseAllByKey();
    for (const char* name : {"codes.xlsx", "codes.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = file(name);
        ASSERT_TRUE(saveWithF8(path, std::string(name).ends_with("x") ? "Excel2007" : "Excel ("));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(path); }, kDialogWaitMs));
        std::string read;
        for (const std::string& line : readWorkbook(path)) read += line + "\n";
        // Full-width figures count as their plain forms.
        const std::string all = QString::fromStdString(read).normalized(QString::NormalizationForm_KC).toStdString();
        for (const char* code : {"001", "007"})
            EXPECT_NE(all.find(std::string("=s:") + code + "\n"), std::string::npos) << code << "\n" << all;
        EXPECT_NE(all.find("=n:12\n"), std::string::npos) << all;
    }
}

// The vertical table, recognised by F6 and saved as both workbooks and a
// Word document through F8: every cell that holds text is vertical text.
TEST_F(ProgramSheetSave, VerticalTableCellsAreVerticalTextInBothWorkbooks) {
    const std::string page = renderVerticalTable(folder.path().toStdString());
    ASSERT_FALSE(page.empty());
    start({page}, false);
    frame->settings().textFolder = folder.path().toStdString();
    frame->settings().ruledLineOutput = 1;
    ASSERT_TRUE(recogniseSelectedByKey());

    const std::string xlsx = file("vertical.xlsx"), xls = file("vertical.xls");
    ASSERT_TRUE(saveWithF8(xlsx, "Excel2007"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xlsx); }, kDialogWaitMs));
    ASSERT_TRUE(saveWithF8(xls, "Excel ("));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xls); }, kDialogWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::set<std::string> fromXml = readWorkbook(xlsx), fromBinary = readWorkbook(xls);
    EXPECT_EQ(fromXml, fromBinary) << "both readers see the same cells, ranges, borders and directions";
    std::string all;
    std::set<std::string> vertical, withText;
    for (const std::string& line : fromXml) {
        all += line + "\n";
        if (line.rfind("vertical ", 0) == 0) vertical.insert(line.substr(9));
        else if (line.find("=s:") != std::string::npos) withText.insert(line.substr(0, line.find('=')));
    }
    EXPECT_GE(withText.size(), 12u) << "the sixteen cells, a few perhaps misread\n" << all;
    EXPECT_EQ(vertical, withText) << all;
    EXPECT_NE(all.find("りんご"), std::string::npos) << all;

    // The Word document keeps the table, every cell set top to bottom.
    const std::string docx = file("vertical.docx");
    ASSERT_TRUE(saveWithF8(docx, "Word2007"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(docx); }, kDialogWaitMs));
    const std::string cells = runCommand("/usr/bin/python3 - '" + docx + "' <<'EOF'\n"
                                         "import sys, docx\n"
                                         "from docx.oxml.ns import qn\n"
                                         "t = docx.Document(sys.argv[1]).tables[0]\n"
                                         "ds = set()\n"
                                         "for tc in t._tbl.iter(qn('w:tc')):\n"
                                         "    d = tc.find(qn('w:tcPr') + '/' + qn('w:textDirection'))\n"
                                         "    ds.add(None if d is None else d.get(qn('w:val')))\n"
                                         "print(len(t.rows), len(t.columns), sorted(map(str, ds)))\n"
                                         "EOF");
    EXPECT_EQ(cells, "3 4 ['tbRl']\n") << "four page columns of three cells, all vertical";
}

}  // namespace
}  // namespace varnel
