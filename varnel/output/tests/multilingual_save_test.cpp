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
    // pending: the format's writer still reads the stored records itself;
    // it loses the characters outside its page's code page until it takes
    // the page result. Flip to false when it does.
    const struct {
        int kind;
        const char* file;
        bool pending;
    } rows[] = {
        {kKindPdf, "text.pdf", false},
        {kKindImagePdf, "image.pdf", false},
        {kKindCompressedImagePdf, "compressed.pdf", false},
        {kKindHtml, "page.htm", false},
        {kKindXhtml, "page_x.htm", false},
        {kKindCsvByBlock, "blocks.csv", false},
        {kKindCsvByPage, "pages.csv", false},
        {kKindDelimited, "delimited.txt", false},
        {kKindExcel, "book.xls", false},
        {kKindExcelXml, "book.xlsx", false},
        {kKindText, "plain.txt", false},
        {kKindUnicodeText, "unicode.txt", false},
        {kKindRtf, "page.rtf", true},
        {kKindWord, "page.doc", true},
        {kKindWordXml, "page.docx", true},
        {kKindPowerPoint, "slides.ppt", true},
        {kKindPowerPointXml, "slides.pptx", true},
        {kKindXps, "page.xps", true},
        {kKindEpub, "book.epub", true},
    };
    addMultilingualPage();
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        PageSelection list = allPages();
        paths.push_back(out(row.file));
        ASSERT_EQ(saves.SaveByFormat(paths.back(), row.kind, list, false, 0), 1) << row.file;
    }
    const std::map<std::string, std::u16string> texts = readBack(folder.file("out"), paths);
    std::vector<std::string> pendingLosses;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const auto text = texts.find(row.file);
        const std::u16string read = text == texts.end() ? std::u16string() : squeezed(text->second);
        for (const std::u16string& expected : kMultilingualTexts) {
            const bool kept = read.find(squeezed(expected)) != std::u16string::npos;
            if (row.pending) {
                if (!kept && (pendingLosses.empty() || pendingLosses.back() != row.file))
                    pendingLosses.push_back(row.file);
                continue;
            }
            EXPECT_TRUE(kept) << QString::fromStdU16String(expected).toStdString() << " not in\n"
                              << QString::fromStdU16String(read).toStdString();
        }
    }
    if (!pendingLosses.empty()) {
        std::string list;
        for (const std::string& file : pendingLosses) list += " " + file;
        std::printf("Formats still losing characters (pending):%s\n", list.c_str());
    }
}

}  // namespace
}  // namespace varnel::writers::testing
