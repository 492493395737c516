// The image PDF writer read back by qpdf and poppler's tools: the file
// structure, page sizes, the pictures and the document information.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "idrava.h"
#include "output/pdf_file.h"
#include "tests/command_output.h"  // for runCommand

namespace varnel::pdf {
namespace {

using varnel::testing::runCommand;

// A JPEG quality at which 1-bit pages keep their resolution.
constexpr int kKeptQuality = 50;

// A white page image with a black bar, bitsPerPixel 1 or 24.
struct Page : CPICT_INFO {
    Page(int w, int h, int bits) : CPICT_INFO{} {
        InitCPictInfo(this);
        width = w, height = h, bitsPerPixel = static_cast<std::int16_t>(bits), xDpi = yDpi = 300;
        CreateNewImageToCPictInfo(this);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < bytesPerRow; ++x)
                bits_at(y)[x] = bits == 1 ? (y < h / 4 ? 0xFF : 0x00) : (y < h / 4 ? 0x00 : 0xFF);
    }
    ~Page() { ClearCPictInfo(this); }
    std::uint8_t* bits_at(int y) { return bits + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }
};

class PdfFileTest : public ::testing::Test {
protected:
    std::string file(const char* name) const { return scratch.path().toStdString() + "/" + name; }
    QTemporaryDir scratch;
};

TEST_F(PdfFileTest, PagesArePicturesOfTheirImagesAtTheirResolution) {
    CPDFfile document;
    // Rows: page pixels and resolution, the media box pdfinfo reports.
    const struct {
        int width, height, bits, dpi;
        const char* size;
    } rows[] = {
        {2480, 3508, 1, 300, "595 x 842 pts (A4)"},  // an A4 scan
        {1200, 600, 24, 300, "288 x 144 pts"},
        {60, 60, 24, 300, "72 x 72 pts"},            // raised to the smallest page
        {30000, 300, 1, 200, "3240 x 108 pts"},      // cut to the largest page
    };
    for (const auto& row : rows) {
        Page image(row.width, row.height, row.bits);
        CPDFdata page(row.width, row.height, row.dpi);
        const RECT whole{0, 0, row.width, row.height};
        ASSERT_EQ(page.AddImageAreas(image, std::span(&whole, 1), row.dpi, kKeptQuality), 1);
        EXPECT_EQ(document.AddPage(page), static_cast<int>(&row - rows) + 1);
    }
    document.SetCreator("Varnel v.15.0");
    document.SetTitle("日本語");
    const std::string path = file("pages.pdf");
    ASSERT_EQ(document.Save(path), 1);
    EXPECT_NE(runCommand("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].size);
        const std::string n = std::to_string(i + 1);
        const std::string info = runCommand("pdfinfo -f " + n + " -l " + n + " " + path + " 2>&1");
        EXPECT_NE(info.find(std::string(" size:  ") + rows[i].size), std::string::npos) << info;
    }
    const std::string info = runCommand("pdfinfo " + path);
    // Nothing but the text itself: no mark shown before it.
    EXPECT_NE(info.find("Title:           日本語\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Varnel v.15.0"), std::string::npos) << info;
    const std::string images = runCommand("pdfimages -list " + path);
    EXPECT_NE(images.find("2480  3508  gray    1   1  ccitt"), std::string::npos) << images;
    EXPECT_NE(images.find("1200   600  rgb     3   8  jpeg"), std::string::npos) << images;
    // The black bar stays at the top of the page.
    runCommand("pdftoppm -gray -r 20 -f 2 -l 2 -singlefile " + path + " " + file("second"));
    const std::string corner = runCommand("convert " + file("second.pgm") + " -crop 1x1+2+2 -format '%[fx:int(255*p)]' info:");
    const std::string bottom = runCommand("convert " + file("second.pgm") + " -gravity south -crop 1x1+0+1 -format '%[fx:int(255*p)]' info:");
    // JPEG keeps the levels within a few steps.
    EXPECT_LT(std::stoi(corner), 16) << corner;
    EXPECT_GT(std::stoi(bottom), 239) << bottom;
}

TEST_F(PdfFileTest, NothingIsWrittenWithoutPagesOrWhereTheFolderIsMissing) {
    const std::string path = file("keep.pdf");
    std::ofstream(path) << "old";
    CPDFfile empty;
    EXPECT_EQ(empty.Save(path), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 3u) << "an existing file stays as it was";

    CPDFfile document;
    Page image(16, 16, 1);
    CPDFdata page(16, 16, 300);
    const RECT whole{0, 0, 16, 16};
    ASSERT_EQ(page.AddImageAreas(image, std::span(&whole, 1), 300, kKeptQuality), 1);
    document.AddPage(page);
    EXPECT_EQ(document.Save(file("missing/out.pdf")), 0);
    EXPECT_FALSE(document.errorText().empty());
    EXPECT_FALSE(std::filesystem::exists(file("missing")));
}

}  // namespace
}  // namespace varnel::pdf
