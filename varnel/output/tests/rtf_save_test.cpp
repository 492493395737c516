// RTF and Word saves of recognised pages, read back by independent readers:
// unrtf for the text, LibreOffice (to PDF, HTML and plain text) for the
// layout, tables, pictures and awkward characters, and hand-written golden
// files for the exact bytes of small pages.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>

#include "base/save_formats.h"
#include "document/table_file.h"
#include "document/stored_bytes.h"
#include "output/rtf_flowing.h"
#include "output/rtf_layout.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

using rtf::RtfPage;

std::string golden(const std::string& name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/output/tests/golden/" + name;
}

// One soffice run converting all files into folder (a private profile, so a
// running office does not take the job); its output.
std::string convertWithOffice(const std::vector<std::string>& files, const std::string& filter,
                              const std::string& folder, int& status) {
    std::string command = "soffice -env:UserInstallation=file://" + folder + "/profile --headless --convert-to '" +
                          filter + "' --outdir " + folder;
    for (const std::string& f : files) command += " '" + f + "'";
    return run(command + " 2>&1", status);
}

std::string withExtension(const std::string& path, const std::string& folder, const char* extension) {
    return folder + "/" + std::filesystem::path(path).stem().string() + extension;
}

// Text of a PDF in reading order, without its layout spaces.
std::string pdfText(const std::string& pdf) {
    int status = 0;
    std::string text = run("pdftotext -layout '" + pdf + "' - | tr -d ' \\n\\f'", status);
    return text;
}

// The text unrtf reads from an RTF file (its HTML output, which keeps
// every character, with the markup taken out).
std::string unrtfText(const std::string& path) {
    int status = 0;
    return run("unrtf --html '" + path + "' 2>/dev/null | python3 -c 'import html, re, sys\n"
               "print(html.unescape(re.sub(\"<[^>]*>\", \"\", sys.stdin.read())))'",
               status);
}

// Whether the characters of expected (UTF-8) appear in text in their order;
// unrtf leaves a stray character after a Japanese one whose Shift-JIS
// fallback byte is a brace, as it skips one fallback byte only.
bool inOrder(const std::string& text, const std::string& expected) {
    const std::u32string t = QString::fromStdString(text).toStdU32String();
    std::size_t at = 0;
    for (char32_t c : QString::fromStdString(expected).toStdU32String()) {
        at = t.find(c, at);
        if (at == std::u32string::npos) return false;
        ++at;
    }
    return true;
}

class RtfSaveTest : public SavedPagesTest {
protected:
    std::string saveFixture(const char* name, int mode, int kind = kKindRtf) {
        host.options.rtfMode = mode;
        host.options.imageOutput = 1;
        host.options.ruledLines = 1;
        PageSelection list = allPages();
        const std::string path = out(name);
        EXPECT_EQ(saves.SaveByFormat(path, kind, list, false, 0), 1);
        return path;
    }
};

TEST_F(RtfSaveTest, BothModesCarryTheTextTableAndPicture) {
    addFixturePage("scan.tif");
    const std::string flowing = saveFixture("flowing.rtf", 0);
    const std::string layout = saveFixture("layout.rtf", 1);
    std::filesystem::create_directories("/tmp/rtfdbg");  // DEBUG
    std::filesystem::copy_file(flowing, "/tmp/rtfdbg/flowing.rtf", std::filesystem::copy_options::overwrite_existing);  // DEBUG
    std::filesystem::copy_file(layout, "/tmp/rtfdbg/layout.rtf", std::filesystem::copy_options::overwrite_existing);  // DEBUG
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    for (const std::string& path : {flowing, layout}) {
        SCOPED_TRACE(path);
        const std::string text = unrtfText(path);
        for (const char* expected : {"ABC,D", "x", "y\"z", "1,5"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        EXPECT_TRUE(inOrder(text, "ABC,D日本語xy\"z1,5")) << text;
    }
    const std::string folder = out("office");
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::string log = convertWithOffice({flowing, layout}, "pdf", folder, status);
    ASSERT_EQ(status, 0) << log;
    for (const std::string& path : {flowing, layout}) {
        SCOPED_TRACE(path);
        const std::string pdf = withExtension(path, folder, ".pdf");
        EXPECT_EQ(pdfText(pdf), "ABC,D日本語xy\"z1,5");
        const std::string images = run("pdfimages -list '" + pdf + "' | tail -n +3 | wc -l", status);
        EXPECT_EQ(std::stoi(images), 1) << "the figure area as a picture";
    }
}

}  // namespace
}  // namespace varnel::writers::testing
