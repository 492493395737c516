// The PDF printer driver: a job's file in the folder its registry settings
// name, read back by pdftotext, pdfinfo and qpdf; the folder left as it was
// when the job cannot be written or is abandoned.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "pdfprinter.h"
#include "registry.h"

namespace {

namespace fs = std::filesystem;

// The exit status is dropped: a tool that cannot be run yields no standard output, and the
// caller's search for expected text then fails. Appending by length keeps any null bytes in the
// output.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A missing file reads as empty text, so a comparison with the expected content also catches a
// deleted file.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The value of one field of pdfinfo's listing ("Pages", "Title").
std::string infoField(const std::string& info, const std::string& name) {
    // Takes the first place where the name is followed by a colon, skips the padding blanks and
    // stops at the line's end: "Pages:   2" gives "2".
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const std::size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

// ASSERT_EQ needs a function returning void and leaves only this helper, so after a failure the
// calling test still runs on. The stored length counts the terminator, as REG_SZ data should.
void setString(const char* keyPath, const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// Gives each test an empty folder tree of its own, with "config" for settings and "out" for the
// PDF files, and removes it afterwards.
class PdfPrinter : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // QGuiApplication keeps references to argc and argv, so they have to outlive this
        // function. The application itself is made once and shared, since Qt permits one instance
        // per process and drawing text needs it.
        static int argc = 1;
        static char name[] = "pdfprinter_test";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr) app_ = new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        // The process id keeps parallel runs apart; leftovers of an earlier run with the same id
        // are removed first.
        root_ = fs::temp_directory_path() / ("pdfprinter_test_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "out");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }

    // One page of A6 paper with a line of text.
    static bool printOnePage(pdfprinter::PdfPrintJob& job, const char* text) {
        QPainter* painter = job.newPage(QSizeF(105, 148));
        if (painter == nullptr) return false;
        QFont font = painter->font();
        font.setPointSize(12);
        painter->setFont(font);
        // Positions are device pixels and give the left end of the baseline. At 300 dots per inch,
        // y = 200 lies about 17 mm below the top of the drawing area, enough room for 12-point
        // text, which is 50 pixels high.
        painter->drawText(QPointF(100, 200), QString::fromUtf8(text));
        return true;
    }

    static inline QGuiApplication* app_ = nullptr;
    fs::path root_;
};

TEST_F(PdfPrinter, IsAnInstalledPrinterWhateverTheLetterCase) {
    EXPECT_TRUE(pdfprinter::IsPrinterInstalled("pdfFactory"));
    EXPECT_TRUE(pdfprinter::IsPrinterInstalled("PDFFACTORY"));
    // The whole name is compared, so a name that merely begins like the printer's does not match.
    EXPECT_FALSE(pdfprinter::IsPrinterInstalled("pdfFactory2"));
}

// The folder comes from "AutoSaveDir", the name from the job, the title
// from "Title"; a second page of another size turns to landscape.
TEST_F(PdfPrinter, WritesTheJobIntoTheFolderOfItsSettings) {
    // Both settings have to be in the registry before the job is constructed, because its
    // constructor reads them.
    setString(pdfprinter::kBaseKey, "AutoSaveDir", (root_ / "out").string());
    setString(pdfprinter::kPrinterKey, "Title", "Report");
    pdfprinter::PdfPrintJob job("scan 01");
    EXPECT_EQ(job.path(), (root_ / "out" / "scan 01.pdf").string());
    ASSERT_TRUE(printOnePage(job, "First page"));
    QPainter* painter = job.newPage(QSizeF(297, 210));
    ASSERT_NE(painter, nullptr);
    EXPECT_GT(job.pageSize().width(), job.pageSize().height()) << "landscape for a wide page";
    painter->drawText(QPointF(100, 200), QStringLiteral("Second page"));
    EXPECT_FALSE(fs::exists(job.path())) << "the file takes its name only when complete";
    ASSERT_TRUE(job.end());
    // The job name contains a space, so the shell needs the path in quotes.
    const std::string quoted = "'" + job.path() + "'";
    // Equal -f and -l limit the output to one page, so text drawn on the wrong page fails the
    // test; the final "-" sends it to standard output.
    EXPECT_NE(run("pdftotext -f 1 -l 1 " + quoted + " -").find("First page"), std::string::npos);
    EXPECT_NE(run("pdftotext -f 2 -l 2 " + quoted + " -").find("Second page"), std::string::npos);
    const std::string info = run("pdfinfo " + quoted);
    EXPECT_EQ(infoField(info, "Pages"), "2");
    EXPECT_EQ(infoField(info, "Title"), "Report");
    // Merging the two output streams finds the message whichever one qpdf prints it to.
    EXPECT_NE(run("qpdf --check " + quoted + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
}

TEST_F(PdfPrinter, LeavesTheFolderAsItWasWhenTheJobFails) {
    struct Row {
        const char* name;
        const char* folder;  // "AutoSaveDir" under the test's folder; null: empty
        bool ended;          // false: the job is abandoned
    } const rows[] = {
        {"no folder in the settings", nullptr, true},
        // A file where the folder should be: not writable, even for root.
        {"a folder that cannot be written", "out/page.pdf", true},
        {"a job abandoned before its end", "out", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = root_ / "out";
        // The job is also called "page", so this older file is exactly what a job writing to "out"
        // would replace. In the second row it serves as the folder, making the target
        // out/page.pdf/page.pdf, which cannot be opened.
        const fs::path old = folder / "page.pdf";
        std::ofstream(old) << "the older file";
        setString(pdfprinter::kBaseKey, "AutoSaveDir", row.folder ? (root_ / row.folder).string() : "");
        {
            // The inner block destroys the job before the folder is checked, so the destructor's
            // cleanup is tested too.
            pdfprinter::PdfPrintJob job("page");
            const bool printed = printOnePage(job, "text");
            if (row.ended) {
                // The failure may show at the first page or only at the end; either satisfies the
                // row.
                EXPECT_FALSE(printed && job.end());
            } else {
                EXPECT_TRUE(printed);
            }
        }
        EXPECT_EQ(contentOf(old), "the older file");
        // The older file is the single entry expected; a temporary file left by the job would make
        // it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no file left behind";
    }
}

}  // namespace
