// Page images saved in the image formats, read back by libtiff's,
// ImageMagick's, poppler's and qpdf's tools.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/dib_pict.h"
#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "document/tests/picture_fixture.h"
#include "idrava.h"
#include "output/image_saving.h"

namespace varnel::writers {
namespace {

using namespace document;
using document::testing::RecordingLayoutEngine;
using document::testing::runTool;
using document::testing::ScratchFolder;

class ImageSavingTest : public document::testing::PictureFixture {
protected:
    // Adds pages of 40 x 20 pixels at 300 dpi with the given depth. The file names take the
    // store's entry count instead of i, so they go on counting when a test calls this twice to mix
    // colour and 1-bit pages.
    void addPages(int count, int bits) {
        for (int i = 0; i < count; ++i) {
            pages.AddPage(document::testing::makeDib(40, 20, bits, 300), 40, 20, 300,
                          "page" + std::to_string(pages.entryCount()) + ".bmp", bits > 1, 2, 0);
        }
    }

    // Bound to the fixture's document, which as a base class member is built before the saver and
    // outlives it. The name does not clash with the namespace: before "::" the compiler looks for
    // namespaces and types only.
    PageImageSaver saver{document};
};

// Group 4 holds 1-bit images only, so a 24-bit page has to be reduced first and the host is asked.
// A refusal returns 0 and leaves no file; consent writes the file.
TEST_F(ImageSavingTest, ColourPageSavedAsGroup4AsksOnce) {
    document.setImage(document::testing::makeDib(40, 20, 24, 300), 40, 20, 300);
    host.reduceColours = false;
    const std::string path = folder.file("out.tif");
    EXPECT_EQ(saver.SaveCurrentImage(path, kFormatTiffG4), 0);
    EXPECT_EQ(host.colourQuestions, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    host.reduceColours = true;
    EXPECT_EQ(saver.SaveCurrentImage(path, kFormatTiffG4), 1);
    EXPECT_NE(runTool("tiffinfo " + path + " 2>&1").find("CCITT Group 4"), std::string::npos);
    EXPECT_EQ(saver.SaveCurrentImage(folder.file("keep.tif"), kFormatTiffLzw), 1);
    // One question came from the refused Group 4 save and one from the accepted one. LZW can hold
    // colour, so the last save adds none.
    EXPECT_EQ(host.colourQuestions, 2);
    EXPECT_NE(runTool("tiffinfo " + folder.file("keep.tif") + " 2>&1").find("Samples/Pixel: 3"), std::string::npos);
}

// Three pages go to scan001.jpg, scan002.jpg and scan003.jpg. Only the second name is taken, so
// there is one question, and answering no skips that file while the others are still written and
// the call returns 1.
TEST_F(ImageSavingTest, NumberedFilesAskBeforeOverwriting) {
    addPages(3, 24);
    document::testing::writeBytes(folder.file("scan002.jpg"), Bytes{'o', 'l', 'd'});
    host.overwriteAnswer = kOverwriteNo;
    SilentProgress progress;
    EXPECT_EQ(saver.SavePageImages(folder.file("scan.jpg"), kFormatJpeg, progress), 1);
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{"scan002.jpg"});
    EXPECT_EQ(document::testing::readBytes(folder.file("scan002.jpg")), (Bytes{'o', 'l', 'd'}));
    for (const char* name : {"scan001.jpg", "scan003.jpg"})
        EXPECT_NE(runTool("identify " + folder.file(name) + " 2>&1").find("JPEG 40x20"), std::string::npos) << name;
    // By now each of the three names exists, so the very first page raises the question;
    // cancelling it makes the whole call return 0.
    host.overwriteAnswer = kOverwriteCancel;
    EXPECT_EQ(saver.SavePageImages(folder.file("scan.jpg"), kFormatJpeg, progress), 0);
}

// Two colour pages and one 1-bit page share a file. LZW keeps the colour, while Group 4 brings the
// colour pages down to one bit so that the three pages fit the same compression.
TEST_F(ImageSavingTest, MultiPageFilesKeepOrReduceColour) {
    addPages(2, 24);
    addPages(1, 1);
    SilentProgress progress;
    const std::string colour = folder.file("all.tif");
    ASSERT_EQ(saver.SavePageImages(colour, kFormatMultiTiffLzw, progress), 1);
    const std::string info = runTool("tiffinfo " + colour + " 2>&1");
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos);
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos);
    const std::string mono = folder.file("mono.tif");
    ASSERT_EQ(saver.SavePageImages(mono, kFormatMultiTiffG4, progress), 1);
    const std::string monoInfo = runTool("tiffinfo " + mono + " 2>&1");
    // The tool prints a compression line for each image in the file, so a count of 3 shows that
    // each page became Group 4.
    EXPECT_EQ(runTool("tiffinfo " + mono + " 2>&1 | grep -c 'CCITT Group 4'"), "3\n");
    EXPECT_EQ(monoInfo.find("Samples/Pixel: 3"), std::string::npos);
}

// These saves never ask about a taken name: a number in brackets is added instead, so the second
// save of "name" becomes name(2).tif.
TEST_F(ImageSavingTest, WatchedFolderSavesGetUniqueNames) {
    addPages(2, 1);
    const std::int16_t ids[] = {1, 2};
    ASSERT_EQ(saver.SavePagesToImageFile(folder.path(), "name", kFormatMultiTiff, ids), 1);
    ASSERT_EQ(saver.SavePagesToImageFile(folder.path(), "name", kFormatMultiTiff, ids), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("name.tif")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("name(2).tif")));
    // A PNG file holds one image, so the two pages become two files, and the second gets its name
    // by the same numbering.
    ASSERT_EQ(saver.SavePagesToImageFile(folder.path(), "single", kFormatPng, ids), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("single.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("single(2).png")));
    // A folder name of 250 letters makes the save return 0.
    EXPECT_EQ(saver.SavePagesToImageFile(std::string(250, 'x'), "n", kFormatPng, ids), 0);
    // A PDF holds both pages, so a single n.pdf is written, unlike the PNG case.
    ASSERT_EQ(saver.SavePagesToImageFile(folder.path(), "n", kFormatPdf, ids), 1);
    EXPECT_NE(runTool("pdfinfo " + folder.file("n.pdf") + " 2>&1").find("Pages:           2"), std::string::npos);
}

// A region is saved as large as the rectangle, right and bottom outside it,
// shrunk by the divisor.
TEST_F(ImageSavingTest, RegionHasTheRectanglesSize) {
    document.setImage(document::testing::makeDib(40, 20, 24, 300), 40, 20, 300);
    // Sizes follow from the edges: {5, 4, 15, 9} is 15 - 5 = 10 wide and 9 - 4 = 5 high. A divisor
    // of 4 turns 40 x 20 into 10 x 5.
    const struct {
        RECT rect;
        int divisor;
        const char* size;
    } rows[] = {
        {{0, 0, 40, 20}, 1, "40x20"},  // the whole page
        {{5, 4, 15, 9}, 1, "10x5"},
        {{0, 0, 40, 20}, 2, "20x10"},
        {{0, 0, 40, 20}, 4, "10x5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        const std::string path = folder.file("region.png");
        // The rows share one file name; removing the file first keeps an earlier row's picture
        // from being measured in place of this one.
        std::filesystem::remove(path);
        ASSERT_EQ(saver.SaveImageRegion(path, kFormatPng, row.rect, row.divisor), 1);
        // The blank after the size matters: without it "10x5" would also match a picture 10x50.
        EXPECT_NE(runTool("identify " + path + " 2>&1").find(std::string("PNG ") + row.size + " "), std::string::npos);
    }
}

// Page images as PDF, read back by poppler's and qpdf's tools: 1-bit pages
// as Group 4 fax data, colour pages as JPEG, each page as large as its
// image at its resolution (40 x 20 pixels at 300 dpi: 9.6 x 4.8 points,
// raised to the smallest page of 72 points).
TEST_F(ImageSavingTest, PagesAsPdfAllOrCurrent) {
    // The 1-bit page goes in last on purpose: it is page 3 for the pixel comparison below and also
    // the current page for the single-page save.
    addPages(2, 24);
    addPages(1, 1);
    SilentProgress progress;
    const std::string all = folder.file("all.pdf");
    ASSERT_EQ(saver.SavePagesAsPdf(all, false, progress), 1);
    EXPECT_NE(runTool("pdfinfo " + all + " 2>&1").find("Pages:           3"), std::string::npos);
    EXPECT_NE(runTool("qpdf --check " + all + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
    const std::string images = runTool("pdfimages -list " + all + " 2>&1");
    EXPECT_EQ(runTool("pdfimages -list " + all + " | grep -c ' jpeg '"), "2\n") << images;
    EXPECT_EQ(runTool("pdfimages -list " + all + " | grep -c ' ccitt '"), "1\n") << images;
    // The columns read width, height, colour space, components, bits per component and encoding,
    // so this line shows a full-size colour page stored as JPEG.
    EXPECT_NE(images.find("40    20  rgb     3   8  jpeg"), std::string::npos) << images;
    // The fax data decodes to the page's own pixels.
    runTool("pdfimages -png -f 3 -l 3 " + all + " " + folder.file("back"));
    ASSERT_EQ(saver.SavePageImages(folder.file("page.png"), kFormatPng, progress), 1);
    // The tool writes the number of differing pixels to its error stream, hence the redirection; 0
    // means that the fax data and the PNG of the third page agree exactly.
    EXPECT_EQ(runTool("compare -metric AE " + folder.file("back-000.png") + " " + folder.file("page003.png") +
                      " null: 2>&1"),
              "0");

    // The last page added is the current one.
    const std::string current = folder.file("current.pdf");
    ASSERT_EQ(saver.SavePagesAsPdf(current, true, progress), 1);
    EXPECT_NE(runTool("pdfinfo " + current + " 2>&1").find("Pages:           1"), std::string::npos);
    // The current page is the 1-bit one, so its only image is fax data.
    EXPECT_EQ(runTool("pdfimages -list " + current + " | grep -c ' ccitt '"), "1\n");

    // Declining to overwrite keeps the old file; an unwritable folder is said.
    host.overwrite = false;
    const auto before = std::filesystem::file_size(all);
    EXPECT_EQ(saver.SavePagesAsPdf(all, false, progress), 0);
    EXPECT_EQ(std::filesystem::file_size(all), before);
    // The file does not exist, so the refusal to overwrite plays no part here: the save fails
    // because its folder is missing, and the last message has to name the path.
    EXPECT_EQ(saver.SavePagesAsPdf(folder.file("missing/x.pdf"), false, progress), 0);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("missing/x.pdf"), std::string::npos);
}

TEST(ImageSaving, LayoutImageAsGroup3) {
    ScratchFolder folder;
    class Engine : public RecordingLayoutEngine {
    public:
        // Hands out the engine's own picture, so the test can change its depth between saves and
        // look at what a save left in it.
        CPICT_INFO* layoutImage() override { return &page; }
        ScopedPict page;
    } engine;
    // Size, depth and resolution have to be set before the image is created, since the call below
    // gets nothing but this structure.
    engine.page.width = 64, engine.page.height = 32, engine.page.bitsPerPixel = 1;
    engine.page.xDpi = engine.page.yDpi = 300;
    CreateNewImageToCPictInfo(&engine.page);
    const std::string path = folder.file("layout.tif");
    ASSERT_EQ(SaveLayoutImage(engine, path, kFormatTiffG3), 1);
    EXPECT_NE(runTool("tiffinfo " + path + " 2>&1").find("CCITT Group 3"), std::string::npos);
    // The save must not leave its path behind in the engine's picture.
    EXPECT_EQ(engine.page.fileName, nullptr);
    // Only the stated depth changes, not the pixels. A picture of 8 bits is turned down with 0
    // instead of being reduced, and there is no host to ask.
    engine.page.bitsPerPixel = 8;
    EXPECT_EQ(SaveLayoutImage(engine, path, kFormatTiffG3), 0);
    // Puts the depth back, so that the structure describes its 1-bit image again before it goes
    // out of scope.
    engine.page.bitsPerPixel = 1;
}

}  // namespace
}  // namespace varnel::writers
