// Image files read into the picture document through the image library,
// files written by the same library in every format it reads.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "document/dib_pict.h"
#include "document/page_paths.h"
#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "document/tests/picture_fixture.h"
#include "idrava.h"
#include "input/image_reader.h"

namespace varnel::input {
namespace {

using namespace document;
using document::testing::writeImage;

// A TIFF of blank 1-bit pages 16 pixels high, one per width, at dpi (0: none).
bool writeMultiPageTiff(const std::string& path, std::initializer_list<int> widths, std::int16_t dpi = 0) {
    HMTIFF file = MTIFFOpen(path.c_str());
    for (const int width : widths) {
        // A new picture for each width, in scope only until its page has been appended.
        ScopedPict picture;
        picture.width = width, picture.height = 16, picture.bitsPerPixel = 1;
        picture.xDpi = picture.yDpi = dpi;
        // The call gets nothing but the picture, so size, depth and resolution have to be filled
        // in before it.
        CreateNewImageToCPictInfo(&picture);
        AppendToMultiPageTiffFileFromCPict(file, &picture);
    }
    return MTIFFClose(file) == kIdravaOk;
}

// The reader fills the fixture's document and page store, and the tests follow it through the
// host, which records registered pages, messages and duplicate questions and supplies the answers
// a user would give.
class ImageReaderTest : public document::testing::PictureFixture {
protected:
    // A member of the derived class, so it is constructed after the fixture's document and
    // destroyed before it.
    PageImageReader reader{document};
};

TEST_F(ImageReaderTest, UnequalResolutionsAreEvenedOut) {
    // The source lies in a subfolder so that the image path checked at the end differs from the
    // path opened.
    const std::string path = folder.file("in/wide.tif");
    std::filesystem::create_directories(folder.file("in"));
    // The lower vertical resolution is raised to the horizontal one: 200 rows at 200 dpi become
    // 200 * 300 / 200 = 300 rows at 300 dpi, while the width stays 300.
    writeImage(path, 300, 200, 1, 300, 200, kSaveTiff);
    ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(document.resolution(), 300);
    EXPECT_EQ(document.width(), 300);
    EXPECT_EQ(document.height(), 300);
    EXPECT_EQ(host.storedCurrentPage, 1);
    ASSERT_EQ(pages.entryCount(), 1);
    EXPECT_EQ(pages.entryAt(0).resolution, 300);
    EXPECT_EQ(std::string(pages.entryAt(0).imagePath), folder.file("wide.tif"));
}

// An image file the user opens joins the store as a page under its own
// path; the same file again goes to the duplicate question, and a skip
// leaves the store as it was.
TEST_F(ImageReaderTest, AnOpenedFileJoinsUnderItsNameAndADuplicateSkippedAddsNothing) {
    const std::string path = folder.file("page.bmp");
    writeImage(path, 64, 32, 8, 300, 300, kSaveBmp);
    ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    ASSERT_EQ(host.registered.size(), 1u);
    std::string source;
    ASSERT_EQ(pages.GetPageSourceName(host.registered[0], source), 1);
    EXPECT_EQ(source, path);
    EXPECT_TRUE(host.messages.empty());
    // The host is asked about the path on the first opening too, so one question stands here and
    // two after the second opening; it is the answer that decides whether a page is added.
    EXPECT_EQ(host.duplicateQuestions, std::vector<std::string>{path});

    host.duplicateAnswer = kDuplicateSkip;
    EXPECT_NE(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(host.duplicateQuestions.size(), 2u);
    EXPECT_EQ(pages.entryCount(), 1);
    EXPECT_EQ(host.registered.size(), 1u);
}

// Files that give no page are said once each and leave the store's pages.
TEST_F(ImageReaderTest, AFileWithoutAReadablePageIsSaidOnceAndTheStoreKeepsItsPages) {
    // A page that is in the store beforehand, so that a failed opening which removed or replaced
    // pages would show in the counts at the end.
    const std::string kept = folder.file("kept.bmp");
    writeImage(kept, 64, 32, 8, 300, 300, kSaveBmp);
    ASSERT_EQ(reader.OpenImageFile(kept, kSourceImageFile, nullptr), kOpenDone);
    // The length is given because the data contains zero bytes, where a plain C string would end.
    // The temporary QByteArray lives until the string has copied from it.
    const std::string png(reinterpret_cast<const char*>(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200").data()), 17);
    const std::pair<const char*, std::string> cases[] = {
        {"empty.tif", ""},
        {"text.tif", "This is a letter, not a scan.\n"},
        {"truncated.png", png},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Cleared for each file, so that the count of 1 below holds for this file alone.
        host.messages.clear();
        const std::string path = folder.file(name);
        document::testing::writeBytes(path, Bytes(content.begin(), content.end()));
        EXPECT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
        EXPECT_EQ(host.messages.size(), 1u);
    }
    // The one registration is that of kept.bmp; none of the three files added another.
    EXPECT_EQ(host.registered.size(), 1u);
    EXPECT_EQ(pages.entryCount(), 1);
}

TEST_F(ImageReaderTest, EveryFormatAndCompressionIsReadWithItsResolution) {
    struct Case {
        const char* name;
        int bits;
        CPictSaveType type;
        std::uint16_t compression;
        bool lossless;
    };
    // The compression column holds values of the TIFF Compression tag, such as 4 for Group 4 and
    // 32773 for PackBits; it is 0 for the formats other than TIFF.
    const Case cases[] = {
        {"bmp1.bmp", 1, kSaveBmp, 0, true},        {"bmp8.bmp", 8, kSaveBmp, 0, true},
        {"bmp24.bmp", 24, kSaveBmp, 0, true},      {"none.tif", 1, kSaveTiff, 1, true},
        {"huffman.tif", 1, kSaveTiff, 2, true},    {"g3.tif", 1, kSaveTiff, 3, true},
        {"g4.tif", 1, kSaveTiff, 4, true},         {"lzw.tif", 24, kSaveTiff, 5, true},
        {"deflate.tif", 8, kSaveTiff, 8, true},    {"packbits.tif", 8, kSaveTiff, 32773, true},
        {"gray.png", 8, kSavePng, 0, true},        {"colour.png", 24, kSavePng, 0, true},
        {"colour.jpg", 24, kSaveJpeg, 0, false},
    };
    std::filesystem::create_directories(folder.file("in"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string("in/") + c.name);
        writeImage(path, 48, 20, c.bits, 300, 300, c.type, c.compression);
        ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
        EXPECT_EQ(document.resolution(), 300);
        // The store keeps the pages of the earlier rows, so the page just read is the last entry.
        EXPECT_EQ(pages.entryAt(pages.entryCount() - 1).resolution, 300);
        EXPECT_EQ(document.colorDepth(), c.bits);
        // JPEG is checked for resolution and depth only; the other formats go on to a comparison
        // of every pixel with what the image library loads from the same file.
        if (!c.lossless) continue;
        ScopedPict original, read;
        // The picture takes a pointer to modifiable characters, hence a copy of the path that
        // stays alive during the load.
        std::string name = path;
        original.fileName = name.data();
        ASSERT_EQ(LoadImageFileProc(&original, 0, 0), kIdravaOk);
        // The characters belong to name, which is declared later and so destroyed before original;
        // clearing the pointer keeps original from holding it past that.
        original.fileName = nullptr;
        ASSERT_TRUE(ConvertDibToPict(document.image(), &read));
        // The comparison below runs over whole rows, padding included, so the row lengths have to
        // agree first.
        ASSERT_EQ(read.bytesPerRow, original.bytesPerRow);
        EXPECT_EQ(std::memcmp(read.bits, original.bits, static_cast<std::size_t>(read.bytesPerRow) * read.height), 0);
    }
}

TEST_F(ImageReaderTest, ResolutionOfCameraPicturesAndFilesWithout) {
    std::filesystem::create_directories(folder.file("in"));
    struct Case {
        const char* name;
        int width, height, dpi;
        bool camera;
        CPictSaveType type;
        int resolution;
    };
    // A camera picture at 72 dpi gets a resolution that depends on its size, 400 for 4000 x 3000
    // and 200 for 1600 x 1200, while one that says 300 keeps it. The bitmaps with 0 and with 1200
    // dpi both end at 400.
    const Case cases[] = {
        {"camera 4000 x 3000 at 72 dpi", 4000, 3000, 72, true, kSaveJpeg, 400},
        {"camera 1600 x 1200", 1600, 1200, 72, true, kSaveJpeg, 200},
        {"camera picture that says 300 dpi", 1600, 1200, 300, true, kSaveJpeg, 300},
        {"bitmap without resolution", 64, 32, 0, false, kSaveBmp, 400},
        {"file at 1200 dpi", 64, 32, 1200, false, kSaveBmp, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.camera = c.camera;
        // The entry count grows by one with each opening, which gives every row a name of its own:
        // c0.jpg, c1.jpg, c2.jpg, b3.bmp, b4.bmp.
        const std::string path = folder.file(std::string("in/") + (c.type == kSaveJpeg ? "c" : "b") +
                                             std::to_string(pages.entryCount()) + (c.type == kSaveJpeg ? ".jpg" : ".bmp"));
        writeImage(path, c.width, c.height, 8, c.dpi, c.dpi, c.type);
        ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
        EXPECT_EQ(document.resolution(), c.resolution);
    }
}

TEST_F(ImageReaderTest, ChosenPagesOfAMultiPageFileGetNamesOfTheirOwn) {
    const std::string path = folder.file("doc.tif");
    // Page n is 31 + n pixels wide, so a width tells which page was read: page 4 is the one of
    // width 35.
    ASSERT_TRUE(writeMultiPageTiff(path, {32, 33, 34, 35, 36}, 300));
    // Page numbers count from 1, and the same numbers appear in the names the pages get.
    host.pagesToRead = {2, 4};
    ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    ASSERT_EQ(pages.entryCount(), 2);
    EXPECT_EQ(fileStem(pages.entryAt(0).sourceName), "docpage2");
    EXPECT_EQ(std::string(pages.entryAt(1).imagePath), folder.file("docpage4.tif"));
    EXPECT_EQ(pages.entryAt(1).width, 35);
    EXPECT_EQ(document.width(), 35);  // the last registered page is shown
}

// The pages of doc.tiff and doc.dcx are kept as docpage1.tif, ...: each is
// checked under that name, so a second opening finds them. Every chosen
// page but the last may ask (so the rest can be ignored or the file
// stopped); the last one is only said.
TEST_F(ImageReaderTest, PagesOfAMultiPageFileAreCheckedUnderTheNamesTheyAreKeptBy) {
    // The source has the extension .tiff and lies in a subfolder, so its own path cannot be
    // mistaken for the names the pages are kept by.
    const std::string path = folder.file("in/doc.tiff");
    std::filesystem::create_directories(folder.file("in"));
    ASSERT_TRUE(writeMultiPageTiff(path, {32, 32, 32}));
    ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    ASSERT_EQ(pages.entryCount(), 3);
    const std::vector<std::string> kept{folder.file("docpage1.tif"), folder.file("docpage2.tif"),
                                        folder.file("docpage3.tif")};
    EXPECT_EQ(host.duplicateQuestions, kept);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(pages.entryAt(i).sourceName), kept[static_cast<std::size_t>(i)]);
    EXPECT_EQ(host.duplicateAsks, (std::vector<bool>{true, true, false}));

    // A single chosen page is also the last one, so its ask flag is false although it is page 3 of
    // the file.
    host.pagesToRead = {3};  // one page chosen: only said
    host.duplicateQuestions.clear();
    host.duplicateAsks.clear();
    host.duplicateAnswer = kDuplicateSkip;
    // The only chosen page is skipped, so nothing is registered and the opening counts as failed,
    // not as done.
    EXPECT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
    EXPECT_EQ(host.duplicateQuestions, std::vector<std::string>{kept[2]});
    EXPECT_EQ(host.duplicateAsks, std::vector<bool>{false});
    EXPECT_EQ(pages.entryCount(), 3);
}

TEST_F(ImageReaderTest, StoreFillingUpInsideAMultiPageFile) {
    const std::string path = folder.file("in.tif");
    ASSERT_TRUE(writeMultiPageTiff(path, {16, 16, 16, 16}));
    // With 498 entries there is room for two of the four pages: pages 1 and 2 bring the store to
    // 500, and page 3 is the first left out, which is the number the message has to name.
    fillStore(498);
    SilentProgress progress;
    // Called directly, not through OpenImageFile, so that the test holds the progress object and
    // can see it cancelled. The result is still kReadRegistered, because two pages did get in.
    EXPECT_EQ(reader.ReadImageFile(path, progress, kSourceImageFile, false), kReadRegistered);
    EXPECT_EQ(pages.entryCount(), 500);
    EXPECT_TRUE(progress.cancelled());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("の3ページ以降"), std::string::npos);

    host.messages.clear();
    EXPECT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenStopped);
    EXPECT_EQ(host.storedCurrentPage, 0);  // the full store never opened the file
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ImageReaderTest, TooWideImageIsRefused) {
    const std::string path = folder.file("wide.bmp");
    writeImage(path, 40000, 2, 1, 300, 300, kSaveBmp);
    EXPECT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
    EXPECT_EQ(pages.entryCount(), 0);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0], "読み込み可能最大サイズをオーバーしています。");
    // A quiet host changes only what is said, not the result. The messages are cleared because the
    // text from the first opening would still be there.
    host.quiet = true;
    host.messages.clear();
    EXPECT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
    EXPECT_TRUE(host.messages.empty());
}

// The side limit holds for the page after its axes are brought to one
// resolution: files small in pixels whose resolutions differ by a large
// factor would otherwise grow to gigabytes and store a wrapped width.
TEST_F(ImageReaderTest, PagesTooLargeAfterEvenedResolutionsAreRefused) {
    // At 300 x 600 dpi a width of 20,000 doubles to 40,000, so a check of the pixel size as stored
    // in the file would let it through.
    const char* files[] = {"image_aniso_expand_2x32000.tif", "image_aniso_width_20000x8_300x600dpi.tif"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        host.messages.clear();
        EXPECT_EQ(reader.OpenImageFile(document::testing::hostileFile(name), kSourceImageFile, nullptr), kOpenFailed);
        EXPECT_EQ(pages.entryCount(), 0);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages[0], "読み込み可能最大サイズをオーバーしています。");
    }
    // Just within the limit after evening out: 16,383 pixels at 300 x 600 dpi become 32,766.
    const std::string path = folder.file("edge.tif");
    writeImage(path, 16383, 4, 1, 300, 600, kSaveTiff);
    ASSERT_EQ(reader.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(document.width(), 32766);
    // The store entry has a width of its own, so it is checked as well as the document's.
    EXPECT_EQ(pages.entryAt(0).width, 32766);
}

TEST_F(ImageReaderTest, EveryPrefixOfAnImageFileIsRefusedOrRead) {
    const struct {
        const char* name;
        CPictSaveType type;
        std::uint16_t compression;
        int bits;
    } kinds[] = {{"p.bmp", kSaveBmp, 0, 8},   {"g4.tif", kSaveTiff, 4, 1}, {"lzw.tif", kSaveTiff, 5, 24},
                 {"p.png", kSavePng, 0, 24},  {"p.jpg", kSaveJpeg, 0, 24}};
    // Refused prefixes would otherwise each leave a message in the host.
    host.quiet = true;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = folder.file(kind.name);
        // The image is tiny because the loop below opens a file once for every byte of it.
        writeImage(path, 24, 12, kind.bits, 300, 300, kind.type, kind.compression);
        const Bytes valid = document::testing::readBytes(path);
        const std::string cut = folder.file(std::string("cut_") + kind.name);
        // The lengths run from 0, an empty file, to one byte short of the whole file.
        for (std::size_t n = 0; n < valid.size(); ++n) {
            document::testing::writeBytes(cut, Bytes(valid.begin(), valid.begin() + static_cast<long>(n)));
            const int result = reader.OpenImageFile(cut, kSourceImageFile, nullptr);
            // A cut file may give a page or fail, but may not end in any other result, such as
            // kOpenStopped; on failure the prefix length is printed.
            ASSERT_TRUE(result == kOpenDone || result == kOpenFailed) << n;
            // Prefixes that open would otherwise pile up as pages, and once the store held 500 the
            // next opening would return kOpenStopped and fail the check above. It also means that
            // the next prefix, written to the same path, meets an empty store.
            if (result == kOpenDone) pages.DeleteAllPageImages();
        }
    }
}

}  // namespace
}  // namespace varnel::input
