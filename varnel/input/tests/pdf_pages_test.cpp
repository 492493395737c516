// PDF pages rendered into page files: compared with poppler-utils' own
// renderer, read back through ImageMagick, never through our image reader.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/tests/document_fixture.h"
#include "input/pdf_pages.h"
#include "msgbox.h"  // for MB_ICONERROR

namespace varnel::input {
namespace {

using document::testing::ScratchFolder;

// Debian's interpreter, which has PIL (a pyenv interpreter may not).
constexpr char kPython[] = "/usr/bin/python3";

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The number of pixels whose colours differ (images of one size).
int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}

class PdfPagesTest : public ::testing::Test {
protected:
    PdfPagesTest() {
        std::filesystem::create_directories(pdfWork);
        std::filesystem::create_directories(kept);
        intake.workFolder = pdfWork;
        intake.dpi = 150;
        intake.tell = [this](const std::string& text, unsigned icon) { said.emplace_back(text, icon); };
        // Each page file is kept before the import empties the work folder.
        intake.addPage = [this](const std::string& file, bool several) {
            const std::string copy = kept + "/" + std::filesystem::path(file).filename().string();
            std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
            added.push_back(copy);
            severalFlags.push_back(several);
            return PdfPageAnswer::kAdded;
        };
    }

    std::string makePdf(const std::string& name, int pages, const std::string& options = "") {
        const std::string path = work.file(name);
        EXPECT_TRUE(run(std::string(kPython) + " " VARNEL_INPUT_TESTS_DIR "/make_test_pdf.py " + path + " " +
                        std::to_string(pages) + " " + options));
        return path;
    }
    std::string encrypt(const std::string& path, const std::string& password) {
        const std::filesystem::path plain(path);
        const std::string out = (plain.parent_path() / ("locked-" + plain.filename().string())).string();
        EXPECT_TRUE(run("qpdf --encrypt " + password + " owner-" + password + " 256 -- " + path + " " + out));
        return out;
    }
    // A page file read by ImageMagick, independent of the program.
    QImage readWithImageMagick(const std::string& tiff) {
        const std::string png = tiff + ".png";
        EXPECT_TRUE(run("convert " + tiff + " -depth 8 PNG24:" + png));
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB888);
    }
    bool workFolderEmpty() const { return std::filesystem::is_empty(pdfWork); }

    ScratchFolder work;
    const std::string pdfWork = work.file("PDFWORK");
    const std::string kept = work.file("kept");
    PdfIntake intake;
    std::vector<std::pair<std::string, unsigned>> said;
    std::vector<std::string> added;
    std::vector<bool> severalFlags;
};

TEST_F(PdfPagesTest, EveryPageEqualsTheReferenceRendering) {
    const std::string pdf = makePdf("report.pdf", 3);
    ASSERT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kDone);
    ASSERT_EQ(added.size(), 3U);
    EXPECT_EQ(severalFlags, (std::vector<bool>{true, true, true}));
    ASSERT_TRUE(run("pdftoppm -r 150 -png " + pdf + " " + work.file("reference")));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(std::filesystem::path(added[page - 1]).filename(), "report" + std::to_string(page) + ".tif");
        const QImage ours = readWithImageMagick(added[page - 1]);
        const QImage reference =
            QImage(QString::fromStdString(work.file("reference-" + std::to_string(page) + ".png")))
                .convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(ours.size(), reference.size());
        EXPECT_EQ(differingPixels(ours, reference), 0);
    }
    EXPECT_TRUE(workFolderEmpty());
    EXPECT_TRUE(said.empty());
}

TEST_F(PdfPagesTest, OnlyTheChosenPagesComeAndACancelledChoiceStops) {
    const std::string pdf = makePdf("report.pdf", 3);
    intake.choosePages = [](int count, std::vector<int>& pages) {
        EXPECT_EQ(count, 3);
        pages = {1, 3};
        return true;
    };
    ASSERT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kDone);
    ASSERT_EQ(added.size(), 2U);
    EXPECT_EQ(std::filesystem::path(added[1]).filename(), "report3.tif");
    intake.choosePages = [](int, std::vector<int>&) { return false; };
    added.clear();
    EXPECT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kStopped);
    EXPECT_TRUE(added.empty());
}

TEST_F(PdfPagesTest, APasswordIsAskedAndOnlyTheRightOneOpens) {
    const std::string pdf = encrypt(makePdf("secret.pdf", 2), "right");
    struct Case {
        const char* name;
        bool answers;
        const char* password;
        PdfImportResult expected;
        std::size_t pages;
        bool saysCannotOpen;
    };
    const Case cases[] = {
        {"the right password", true, "right", PdfImportResult::kDone, 2, false},
        {"a wrong password", true, "wrong", PdfImportResult::kFailed, 0, true},
        {"the question cancelled", false, "", PdfImportResult::kFailed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        added.clear();
        said.clear();
        int asked = 0;
        intake.askPassword = [&](std::string& password) {
            ++asked;
            password = c.password;
            return c.answers;
        };
        EXPECT_EQ(ImportPdfPages(pdf, intake), c.expected);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(added.size(), c.pages);
        EXPECT_EQ(!said.empty() && said.front().first == "このファイルは開けません", c.saysCannotOpen);
    }
    // With messages suppressed nothing is asked or said.
    intake.askPassword = nullptr;
    said.clear();
    EXPECT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kFailed);
    EXPECT_TRUE(said.empty());
}

TEST_F(PdfPagesTest, ALongDocumentIsReopenedWithItsPasswordBetweenBatches) {
    // More than one batch; the re-open needs the password that was typed.
    const std::string pdf = encrypt(makePdf("long.pdf", kPdfPagesPerOpen + 2), "pw");
    intake.dpi = 10;
    int asked = 0;
    intake.askPassword = [&asked](std::string& password) {
        ++asked;
        password = "pw";
        return true;
    };
    EXPECT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kDone);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(added.size(), static_cast<std::size_t>(kPdfPagesPerOpen + 2));
    EXPECT_EQ(std::filesystem::path(added.back()).filename(), "locked-long52.tif");
    EXPECT_TRUE(said.empty());
}

TEST_F(PdfPagesTest, DamagedAndHugeDocumentsAreRefusedWithAClearMessage) {
    const std::string good = makePdf("good.pdf", 2);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string truncated = work.file("truncated.pdf");
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 400);
    const std::string notPdf = work.file("text.pdf");
    std::ofstream(notPdf, std::ios::binary) << "this is not a PDF file\n";
    int asked = 0;
    intake.askPassword = [&asked](std::string&) {
        ++asked;
        return false;
    };
    for (const std::string& pdf : {truncated, notPdf, work.file("missing.pdf")}) {
        SCOPED_TRACE(pdf);
        said.clear();
        EXPECT_EQ(ImportPdfPages(pdf, intake), PdfImportResult::kFailed);
        ASSERT_EQ(said.size(), 1U);
        EXPECT_NE(said[0].first.find("壊れている"), std::string::npos) << said[0].first;
        EXPECT_NE(said[0].first.find(pdf), std::string::npos);
    }
    EXPECT_EQ(asked, 0);
    // A page of 20,000 x 20,000 points is refused before it is rendered.
    said.clear();
    const std::string huge = makePdf("huge.pdf", 1, "--points 20000");
    intake.dpi = 400;
    EXPECT_EQ(ImportPdfPages(huge, intake), PdfImportResult::kFailed);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_EQ(said[0].first.rfind("変換に失敗しました", 0), 0U);
    EXPECT_NE(said[0].first.find("大きすぎる"), std::string::npos);
    EXPECT_EQ(said[0].second, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(workFolderEmpty());
}

// Pages that broke the import: a page 1 x 2,159,999 points (6 x 12 million
// pixels at 400 dpi, under the pixel limit) is refused on its box by the
// side limit of every image, before anything is rendered; a page of forms
// drawing forms eight levels deep, whose drawing does not end, is stopped
// when its time budget is over, and a render can be cancelled while it runs.
TEST_F(PdfPagesTest, PagesPastTheLimitsOrTheirTimeBudgetAreRefused) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    ASSERT_NE(shared, nullptr);
    const std::string folder = std::string(shared) + "/data/hostile/readers-2/";
    intake.dpi = 400;
    EXPECT_EQ(ImportPdfPages(folder + "pdf_thin_tall_1x2159999pt.pdf", intake), PdfImportResult::kFailed);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_NE(said[0].first.find("大きすぎる"), std::string::npos) << said[0].first;

    said.clear();
    intake.renderSeconds = 1.0;
    EXPECT_EQ(ImportPdfPages(folder + "pdf_nested_forms_16pow8.pdf", intake), PdfImportResult::kFailed);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_NE(said[0].first.find("時間内に終わらない"), std::string::npos) << said[0].first;

    said.clear();
    intake.renderSeconds = kPdfPageRenderSeconds;
    int waits = 0;
    intake.renderWait = [&waits](double) { return ++waits >= 3; };
    EXPECT_EQ(ImportPdfPages(folder + "pdf_nested_forms_16pow8.pdf", intake), PdfImportResult::kStopped);
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(workFolderEmpty());
}

// A page of one square inch whose JBIG2 image declares a canvas of 524,280
// x 32,767 pixels, all black: the renderer would fill 2 GB for it. The
// render is stopped once it takes more memory than its page may and refused
// with that reason; the time budget is out of reach, so only the memory
// limit can stop it.
TEST_F(PdfPagesTest, ARenderTakingMoreMemoryThanItsPageIsStoppedAndRefused) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    ASSERT_NE(shared, nullptr);
    intake.dpi = 400;
    intake.renderSeconds = 3600.0;
    EXPECT_EQ(ImportPdfPages(std::string(shared) + "/data/hostile/readers-3/pdf_jbig2_page_2gb.pdf", intake),
              PdfImportResult::kFailed);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_EQ(said[0].first.rfind("変換に失敗しました", 0), 0U) << said[0].first;
    EXPECT_NE(said[0].first.find("メモリーが多すぎる"), std::string::npos) << said[0].first;
    EXPECT_EQ(said[0].second, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(workFolderEmpty());
}

TEST_F(PdfPagesTest, APageFileNameTooLongStopsThere) {
    const std::string stem(kPdfPagePathLimit - pdfWork.size(), 'n');
    const std::string pdf = makePdf("x.pdf", 1);
    const std::string longPdf = work.file(stem + ".pdf");
    std::filesystem::copy_file(pdf, longPdf);
    EXPECT_EQ(ImportPdfPages(longPdf, intake), PdfImportResult::kFailed);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_EQ(said[0].first.rfind("ファイル名が長すぎるため登録できません。\n", 0), 0U);
    intake.reportLongNames = false;
    said.clear();
    EXPECT_EQ(ImportPdfPages(longPdf, intake), PdfImportResult::kFailed);
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(added.empty());
}

}  // namespace
}  // namespace varnel::input
