// The writers over damaged or planted page files and over hostile text and
// names: every save stays bounded and every document stays readable by an
// independent reader (xmllint, Python's csv and html parsers).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/save_formats.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

namespace fs = std::filesystem;

// The bytes of every cell of a CSV file as Python's csv module reads them
// (Latin-1 keeps each byte as one character), one cell per line, escaped.
std::vector<std::string> csvCells(const std::string& path) {
    int status = 0;
    const std::string printed = run(
        "python3 -c \"import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1], encoding='latin-1', newline='')):\n"
        "    for cell in row: print(cell.encode('latin-1').hex())\" " + path,
        status);
    EXPECT_EQ(status, 0) << printed;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string cell;
        for (std::size_t i = start; i + 1 < end; i += 2)
            cell.push_back(static_cast<char>(std::stoi(printed.substr(i, 2), nullptr, 16)));
        cells.push_back(cell);
    }
    return cells;
}

// Whether a cell begins with the text (a block's next line may follow in the same cell).
bool anyCellStartsWith(const std::vector<std::string>& cells, const std::string& text) {
    return std::any_of(cells.begin(), cells.end(), [&](const std::string& c) { return c.rfind(text, 0) == 0; });
}

class HostileWritersTest : public SavedPagesTest {
protected:
    // A new page whose stored files are replaced by those of a hostile set.
    void addHostilePage(const std::string& set) {
        addFixturePage(set + ".tif");
        const int number = textPages.GetTextPageCount();
        std::string text, table, area;
        ASSERT_TRUE(textPages.GetTextFilePath(text, number) && textPages.GetTableFilePath(table, number) &&
                    textPages.GetAreaFilePath(area, number));
        const std::string from = document::testing::hostileFile(set);
        const auto replace = [](const std::string& source, const std::string& target) {
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        };
        replace(from + "/TEXT/TEXT.0001", text);
        replace(from + "/FLT/TEXT.0001.flt", table);
        replace(from + "/FLA/TEXT.0001.fla", area);
    }
};

// Text of a Western page (a comma or quote after an accented letter) and
// text holding control bytes, a lead byte standing before a comma and a
// formula: each CSV cell reads back whole, formulas stay text.
TEST_F(HostileWritersTest, CsvCellsReadBackWhole) {
    const struct {
        const char* set;
        std::vector<std::string> cells;
    } rows[] = {
        {"csv_western_comma", {"Caf\xe9, Bar", "Zoll: 5\xe9\"x", "Prix \xe0, \xe9t\xe9"}},
        {"xhtml_control_and_lead_bytes", {"\x81,\x81\"b,c", "'=HYPERLINK(\"http://x.example/\",\"click\")"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        addHostilePage(row.set);
        for (const int kind : {kKindCsvByBlock, kKindCsvByPage}) {
            SCOPED_TRACE(kind);
            PageSelection list = allPages();
            const std::string path = out(std::string(row.set) + std::to_string(kind) + ".csv");
            ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
            const std::vector<std::string> cells = csvCells(path);
            for (const std::string& cell : row.cells) EXPECT_TRUE(anyCellStartsWith(cells, cell)) << cell;
        }
    }
}

TEST_F(HostileWritersTest, MarkupStaysWellFormed) {
    for (const char* set : {"csv_western_comma", "xhtml_control_and_lead_bytes", "visitor_thin_char_box"}) {
        SCOPED_TRACE(set);
        addHostilePage(set);
        for (const int layout : {0, 1}) {
            host.options.rtfLayout = layout;
            for (const auto& [kind, check] : {std::pair{kKindXhtml, "xmllint --noout"},
                                              std::pair{kKindHtml, "xmllint --html --noout"}}) {
                PageSelection list = allPages();
                const std::string path = out(std::string(set) + std::to_string(kind) + std::to_string(layout) + ".htm");
                ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
                int status = 0;
                const std::string complaints = run(std::string(check) + " " + path + " 2>&1", status);
                EXPECT_EQ(status, 0) << path << "\n" << complaints;
                EXPECT_EQ(complaints, "") << path;
            }
        }
    }
}

// An area file claiming a cell at row and column 3000: the page is refused
// as damaged instead of nine million cells written.
TEST_F(HostileWritersTest, AnAreaFileBeyondAnyTableIsRefused) {
    addHostilePage("visitor_fla_grid_3000");
    for (const int kind : {kKindCsvByBlock, kKindHtml, kKindXhtml}) {
        SCOPED_TRACE(kind);
        host.messages.clear();
        PageSelection list = allPages();
        const std::string path = out("grid" + std::to_string(kind));
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 0);
        EXPECT_EQ(host.messages.size(), 1u);
        EXPECT_FALSE(fs::exists(path)) << "nothing half-written is left";
    }
}

// A picture named after a saved file whose name holds quotes: the names go
// into src and alt escaped, so no attribute gets in.
TEST_F(HostileWritersTest, PictureNamesCannotAddAttributes) {
    addFixturePage("scan.tif");
    host.options.imageOutput = 1;  // figure zones as pictures
    for (const int kind : {kKindHtml, kKindXhtml}) {
        SCOPED_TRACE(kind);
        PageSelection list = allPages();
        const std::string path = out("scan\" onerror=\"alert(1)\" x=\"" + std::to_string(kind) + ".htm");
        ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
        int status = 0;
        const std::string attributes = run(
            "python3 -c \"import html.parser,sys\n"
            "class P(html.parser.HTMLParser):\n"
            "    def handle_starttag(self, tag, attrs):\n"
            "        if tag == 'img': print(' '.join(sorted(a for a, v in attrs)))\n"
            "P().feed(open(sys.argv[1], encoding='cp932').read())\" '" + path + "'",
            status);
        EXPECT_EQ(status, 0) << attributes;
        EXPECT_EQ(attributes, "alt height src width\n");
    }
}

}  // namespace
}  // namespace varnel::writers::testing
