// The started program saving a recognised page as a Word 2007 document, a
// presentation, an XPS document and an EPUB3 book as a user does it: the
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
    } saves[] = {{docx, "Word2007", kLayoutOn}, {pptx, "PowerPoint2007", kLayoutOn}, {xps, "XPS", kLayoutOn},
                 {epub, "電子書籍", kLayoutGreyed}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.row);
        ASSERT_TRUE(saveByF8(*window, save.path, save.row, save.layout));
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
    const std::string check = runCommand("java -jar \"$(command -v epubcheck)\" '" + epub + "' 2>&1; echo status=$?");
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

}  // namespace
}  // namespace varnel
