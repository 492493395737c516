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

TEST_F(SavedPagesTest, EveryFormatKeepsChineseKoreanAndAccentedText) {
    const struct {
        int kind;
        const char* file;
    } rows[] = {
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
    addMultilingualPage();
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        PageSelection list = allPages();
        paths.push_back(out(row.file));
        ASSERT_EQ(commands.SaveByFormat(paths.back(), row.kind, list, false, 0), 1) << row.file;
    }
    const std::map<std::string, std::u16string> texts = readBack(folder.file("out"), paths);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const auto text = texts.find(row.file);
        const std::u16string read = text == texts.end() ? std::u16string() : squeezed(text->second);
        for (const std::u16string& expected : kMultilingualTexts) {
            const bool kept = read.find(squeezed(expected)) != std::u16string::npos;
            EXPECT_TRUE(kept) << QString::fromStdU16String(expected).toStdString() << " not in\n"
                              << QString::fromStdU16String(read).toStdString();
        }
    }
}

}  // namespace
}  // namespace varnel::writers::testing
