// The started program saving a recognised page as RTF and as a Word
// document as a user does it: the page recognised by its key, the save
// dialog opened with F8 and answered by keys (type, "レイアウト優先",
// pictures), and the files read back by unrtf, LibreOffice, pdftotext,
// pdfimages and Python's HTML parser. The page has a vertical body, a
// horizontal paragraph beside a picture, a caption and a ruled table whose
// last row's first cell spans three columns.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <unistd.h>

#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

constexpr int kDialogWaitMs = 20000;
// A Word save runs LibreOffice inside the program; it starts slowly.
constexpr int kConversionWaitMs = 300000;

// Rows of the table holding `cell` as LibreOffice writes it to HTML: the
// number of cells each row has.
std::string tableRows(const std::string& html, const char* cell) {
    return runCommand("python3 - '" + html + "' '" + cell + "' <<'EOF'\n"
                      "import sys\n"
                      "from html.parser import HTMLParser\n"
                      "class P(HTMLParser):\n"
                      "    def __init__(self):\n"
                      "        super().__init__(); self.tables = []; self.stack = []\n"
                      "    def handle_starttag(self, tag, attrs):\n"
                      "        if tag == 'table': self.stack.append({'rows': [], 'text': ''})\n"
                      "        elif tag == 'tr' and self.stack: self.stack[-1]['rows'].append(0)\n"
                      "        elif tag == 'td' and self.stack and self.stack[-1]['rows']: self.stack[-1]['rows'][-1] += 1\n"
                      "    def handle_endtag(self, tag):\n"
                      "        if tag == 'table' and self.stack: self.tables.append(self.stack.pop())\n"
                      "    def handle_data(self, data):\n"
                      "        for t in self.stack: t['text'] += data\n"
                      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read())\n"
                      "for t in p.tables:\n"
                      "    if sys.argv[2] in t['text']: print(' '.join(str(n) for n in t['rows'])); break\n"
                      "EOF");
}

class ProgramRtfSave : public LayoutPageProgram {
protected:
    bool saveWithF8(const std::string& path, const char* row, bool layout) {
        return saveByF8(*frame->widget(), path, row, layout ? kLayoutOn : kLayoutOff);
    }
};

TEST_F(ProgramRtfSave, BothRtfModesAndWordKeepTextTablePictureAndOrder) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();

    const std::string flowing = file("flowing.rtf"), layout = file("layout.rtf"), word = file("layout.doc");
    ASSERT_TRUE(saveWithF8(flowing, "RTF (", false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(flowing); }, kDialogWaitMs));
    ASSERT_TRUE(saveWithF8(layout, "RTF (", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(layout); }, kDialogWaitMs));
    ASSERT_TRUE(saveWithF8(word, "Word(", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(word); }, kConversionWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/rtf_saved.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The Word document is a converted compound file, not RTF renamed.
    std::ifstream doc(word, std::ios::binary);
    char magic[4] = {};
    doc.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), std::string("\xD0\xCF\x11\xE0", 4));

    const std::string office = file("office");
    fs::create_directories(office);
    const std::string convert = "soffice -env:UserInstallation=file://" + office + "/profile --headless --convert-to ";
    const std::string files = " --outdir " + office + " " + flowing + " " + layout + " 2>&1";
    const std::string log = runCommand(convert + "pdf" + files) +
                            runCommand(convert + "'html:XHTML Writer File:UTF8'" + files);
    ASSERT_TRUE(fs::exists(office + "/layout.pdf") && fs::exists(office + "/flowing.html")) << log;
    for (const char* name : {"flowing", "layout"}) {
        SCOPED_TRACE(name);
        const std::string rtf = file(name) + std::string(".rtf");
        const std::string read = runCommand("unrtf --html " + rtf +
                                            " 2>/dev/null | python3 -c 'import html, re, sys\n"
                                            "print(html.unescape(re.sub(\"<[^>]*>\", \"\", sys.stdin.read())))'");
        // unrtf skips one fallback byte only: a few stray characters, none lost.
        EXPECT_EQ(missing(letters(read), recognised), 0) << read;

        const std::string pdf = office + "/" + name + ".pdf";
        const std::u32string printed = letters(runCommand("pdftotext -layout " + pdf + " -"));
        EXPECT_EQ(missing(printed, recognised), 0) << runCommand("pdftotext -layout " + pdf + " -");
        if (std::string(name) == "flowing")
            EXPECT_EQ(printed, recognised) << "the flowing text reads in the recognised order";

        const std::string images = runCommand("pdfimages -list " + pdf + " | tail -n +3 | wc -l");
        EXPECT_GE(std::stoi(images), 1) << "the picture";

        const std::string rows = tableRows(office + "/" + name + ".html", "りんご");
        EXPECT_EQ(rows.substr(0, 8), "4 4 4 4 ") << rows;
    }
    // The merged first cell of the last row spans three columns in the kept layout.
    EXPECT_EQ(tableRows(office + "/layout.html", "りんご"), "4 4 4 4 2\n");
}

// The sections of an ODT's body as LibreOffice wrote them: one column count
// per section, in order.
std::string odtSections(const std::string& odt) {
    return runCommand("python3 - '" + odt + "' <<'EOF'\n"
                      "import sys, zipfile, xml.etree.ElementTree as ET\n"
                      "S = '{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'\n"
                      "T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
                      "F = '{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}'\n"
                      "c = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))\n"
                      "styles = {s.get(S + 'name'): s for s in c.iter(S + 'style')}\n"
                      "def columns(name):\n"
                      "    k = styles.get(name)\n"
                      "    k = None if k is None else k.find('.//' + S + 'columns')\n"
                      "    return '1' if k is None else k.get(F + 'column-count')\n"
                      "print(' '.join(columns(s.get(T + 'style-name')) for s in c.iter(T + 'section')))\n"
                      "EOF");
}

// "段組み優先" chosen by keys in the save dialog's "再現性": the RTF lays the
// body out in sections of columns where "レイアウト優先" places boxes,
// both keep every recognised character, and the next save dialog shows the
// choice again with the spread split greyed.
TEST_F(ProgramRtfSave, ColumnPriorityChosenByKeysGivesSectionsAndIsKept) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    const std::string columns = file("columns.rtf"), layout = file("layout.rtf");
    ASSERT_TRUE(saveByF8(*window, columns, "RTF (", kLayoutColumns));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(columns); }, kDialogWaitMs));
    EXPECT_EQ(frame->settings().intValue("Settings", "RTFlayoutForm"), 2) << "column priority kept in the profile";

    bool seen = false;
    whenModalUp([&seen](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        seen = true;
        auto* reproduction = dialog->findChild<QComboBox*>(QStringLiteral("1756"));
        auto* split = dialog->findChild<QComboBox*>(QStringLiteral("1755"));
        EXPECT_TRUE(reproduction->isVisible());
        EXPECT_EQ(reproduction->currentText(), QStringLiteral("段組み優先"));
        EXPECT_FALSE(split->isEnabled()) << "no split of a spread in columns";
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; }, kDialogWaitMs));

    ASSERT_TRUE(saveByF8(*window, layout, "RTF (", kLayoutOn));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(layout); }, kDialogWaitMs));
    EXPECT_EQ(frame->settings().intValue("Settings", "RTFlayoutForm"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const std::string office = file("office");
    fs::create_directories(office);
    const std::string convert = "soffice -env:UserInstallation=file://" + office + "/profile --headless --convert-to ";
    const std::string files = " --outdir " + office + " " + columns + " " + layout + " 2>&1";
    const std::string log = runCommand(convert + "odt" + files) + runCommand(convert + "pdf" + files);
    ASSERT_TRUE(fs::exists(office + "/columns.odt") && fs::exists(office + "/layout.pdf")) << log;
    // The column form writes sections with columns (this page's single tier
    // LibreOffice keeps as plain body text); the kept layout places boxes only.
    std::ifstream columnsFile(columns, std::ios::binary), layoutFile(layout, std::ios::binary);
    const std::string columnsText{std::istreambuf_iterator<char>(columnsFile), {}};
    const std::string layoutText{std::istreambuf_iterator<char>(layoutFile), {}};
    EXPECT_NE(columnsText.find("\\cols"), std::string::npos);
    EXPECT_EQ(layoutText.find("\\cols"), std::string::npos);
    EXPECT_EQ(odtSections(office + "/layout.odt"), "\n") << "the kept layout places boxes, no sections";
    for (const char* name : {"columns", "layout"}) {
        SCOPED_TRACE(name);
        const std::string pdf = office + "/" + name + ".pdf";
        EXPECT_EQ(missing(letters(runCommand("pdftotext -layout " + pdf + " -")), recognised), 0)
            << runCommand("pdftotext -layout " + pdf + " -");
    }
}

}  // namespace
}  // namespace varnel
