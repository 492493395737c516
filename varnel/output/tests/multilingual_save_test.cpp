// A page holding Japanese, Chinese, Korean and accented French text saved
// to every built format and read back by each format's own reader
// (read_text_back.py: pdftotext, Python's csv and HTML parsers, minidom,
// xlrd, openpyxl, LibreOffice): every character must come back.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <map>

#include "base/save_formats.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

using namespace varnel::document;

// Text without white space, so that a reader's line and word breaks do not count.
std::u16string squeezed(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
        if (!QChar(c).isSpace()) out.push_back(c);
    return out;
}

// The reader's text of each file, by file name.
std::map<std::string, std::u16string> readBack(const std::string& folder, const std::vector<std::string>& paths) {
    std::string command = "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                          "/varnel/output/tests/read_text_back.py '" + folder + "'";
    for (const std::string& path : paths) command += " '" + path + "'";
    int status = 0;
    const QString printed = QString::fromStdString(run(command + " 2>&1", status));
    EXPECT_EQ(status, 0) << printed.toStdString();
    std::map<std::string, std::u16string> texts;
    std::string name;
    for (const QString& line : printed.split(u'\n')) {
        if (line.startsWith(u"=== ")) name = line.mid(4).toStdString();
        else if (!name.empty()) texts[name] += line.toStdU16String();
    }
    return texts;
}

// Every built format with a file name of its own.
const struct FormatRow {
    int kind;
    const char* file;
} kFormatRows[] = {
    {kKindPdf, "text.pdf"},
    {kKindImagePdf, "image.pdf"},
    {kKindCompressedImagePdf, "compressed.pdf"},
    {kKindHtml, "page.htm"},
    {kKindXhtml, "page_x.htm"},
    {kKindCsvByBlock, "blocks.csv"},
    {kKindCsvByPage, "pages.csv"},
    {kKindDelimited, "delimited.txt"},
    {kKindExcel, "book.xls"},
    {kKindExcelXml, "book.xlsx"},
    {kKindText, "plain.txt"},
    {kKindUnicodeText, "unicode.txt"},
    {kKindRtf, "page.rtf"},
    {kKindWord, "page.doc"},
    {kKindWordXml, "page.docx"},
    {kKindPowerPoint, "slides.ppt"},
    {kKindPowerPointXml, "slides.pptx"},
    {kKindXps, "page.xps"},
    {kKindEpub, "book.epub"},
};

// The pages saved to every format and read back by each format's reader.
class EveryFormatTest : public SavedPagesTest {
protected:
    // Each expected text, without white space, is in every format's text.
    void expectEveryFormatHolds(const std::vector<std::u16string>& expected) {
        std::vector<std::string> paths;
        for (const FormatRow& row : kFormatRows) {
            PageSelection list = allPages();
            paths.push_back(out(row.file));
            ASSERT_EQ(commands.SaveByFormat(paths.back(), row.kind, list, false, 0), 1) << row.file;
        }
        const std::map<std::string, std::u16string> texts = readBack(folder.file("out"), paths);
        for (const FormatRow& row : kFormatRows) {
            SCOPED_TRACE(row.file);
            const auto text = texts.find(row.file);
            const std::u16string read = text == texts.end() ? std::u16string() : squeezed(text->second);
            for (const std::u16string& wanted : expected)
                EXPECT_NE(read.find(squeezed(wanted)), std::u16string::npos)
                    << QString::fromStdU16String(wanted).toStdString() << " not in\n"
                    << QString::fromStdU16String(read).toStdString();
        }
    }
};

TEST_F(EveryFormatTest, EveryFormatKeepsChineseKoreanAndAccentedText) {
    addMultilingualPage();
    expectEveryFormatHolds(kMultilingualTexts);
}

// A table whose cells hold figures with leading zeros: a leading zero is
// part of the text (a code, not a quantity), so every format keeps it, and
// the workbooks keep such cells as text even when figures become numbers.
TEST_F(EveryFormatTest, EveryFormatKeepsTheLeadingZerosOfACell) {
    Fld* list = fields.list();
    Fld& table = fields.add(list, 'f', 100, 150, 700, 330);
    // Figures between words, so that a reader running cells together
    // still shows where each figure begins and ends.
    const char* cells[3][2] = {{"番号", "品名"}, {"001", "紙"}, {"0.5", "本"}};
    ResultBuilder r;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 2; ++column) {
            fields.cell(table, row, column, 100 + (column - 1) * 300, 150 + (row - 1) * 60, 300, 60);
            r.line(cells[row - 1][column - 1], 110 + (column - 1) * 300, 165 + (row - 1) * 60, 24);
            r.areaEnd(1, row, column);
        }
    addPageWithResult("codes.tif", r, list);
    host.options.ruledLines = 1;
    host.options.numbersFromText = 1;
    expectEveryFormatHolds({u"001", u"0.5"});
    // The workbooks' own readers: "001" a text cell, "0.5" still a number.
    for (const char* book : {"book.xls", "book.xlsx"}) {
        SCOPED_TRACE(book);
        int status = 0;
        const std::string read = run("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                                          "/varnel/output/tests/read_workbook.py '" + out(book) + "' 2>&1",
                                      status);
        ASSERT_EQ(status, 0) << read;
        EXPECT_NE(read.find("=s:001\n"), std::string::npos) << read;
        EXPECT_NE(read.find("=n:0.5\n"), std::string::npos) << read;
    }
}

}  // namespace
}  // namespace varnel::writers::testing
