#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "bitmap.h"
#include "document/dib_pict.h"
#include "document/page_paths.h"
#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "document/tests/document_fixture.h"
#include "document/tests/scripted_picture_host.h"
#include "idrava.h"

namespace varnel::document {
namespace {

using testing::RecordingLayoutEngine;
using testing::ScratchFolder;
using testing::ScriptedHost;

// Writes an image file of the given kind through the image library.
void writeImage(const std::string& path, int width, int height, int bits, int xDpi, int yDpi, CPictSaveType type,
                std::uint16_t compression = 0) {
    ScopedPict picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = static_cast<std::int16_t>(bits);
    ASSERT_EQ(CreateNewImageToCPictInfo(&picture), kIdravaOk);
    for (int y = 0; y < height; y += 3) std::memset(picture.bits + y * picture.bytesPerRow, 0x5A, picture.bytesPerRow);
    picture.xDpi = static_cast<std::int16_t>(xDpi);
    picture.yDpi = static_cast<std::int16_t>(yDpi);
    std::string name = path;
    picture.fileName = name.data();
    picture.saveType = type;
    picture.compression = compression;
    ASSERT_EQ(SaveImageFileProc(&picture), kIdravaOk) << path;
    picture.fileName = nullptr;
}

std::string runTool(const std::string& command) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { host.settings.rotation = host.settings.straightening = 0; }
    // Fills the store with pages that have no image, up to count entries.
    void fillStore(int count) {
        while (pages.entryCount() < count)
            pages.AddPage({}, 1, 1, 0, "filler" + std::to_string(pages.entryCount()) + ".bmp", 0,
                          kSourceImageFile, 0);
    }

    ScratchFolder folder;
    RecordingLayoutEngine engine;
    CDrawListDlg pages{folder.path(), engine};
    ScriptedHost host;
    COcrDwDoc document{pages, engine, host};
};

TEST_F(PictureTest, ScannedResolutionsRoundToTheStandardOnes) {
    struct Case {
        long pixelsPerMetre;
        int resolution;
    };
    const Case cases[] = {{11811, 300}, {15748, 400}, {0, 400}, {7874, 200}, {23622, 600}, {10000, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerMetre);
        PackedDib dib = testing::makeDib(16, 4, 1, 300);
        reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biXPelsPerMeter = static_cast<LONG>(c.pixelsPerMetre);
        ASSERT_EQ(document.AddScannedImage("scan" + std::to_string(c.pixelsPerMetre) + ".tif", dib), 1);
        EXPECT_EQ(document.resolution(), c.resolution);
        EXPECT_EQ(pages.entryAt(pages.entryCount() - 1).sourceKind, kSourceScanner);
    }
}

TEST_F(PictureTest, ScannedOneBitPageGetsPureWhiteAndBlackAndItsRowsTurned) {
    PackedDib dib = testing::makeDib(8, 3, 1, 300);
    std::uint8_t* p = dib.data();
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
    table[0] = {255, 255, 255, 0};
    table[1] = {254, 254, 254, 0};
    std::uint8_t* rows = p + sizeof(BITMAPINFOHEADER) + 8;
    rows[0] = 0x01, rows[4] = 0x02, rows[8] = 0x03;
    ASSERT_EQ(document.AddScannedImage("s.tif", dib), 1);
    const std::uint8_t* shown = document.image().data();
    const auto* shownTable = reinterpret_cast<const RGBQUAD*>(shown + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(shownTable[0].rgbRed, 255);
    EXPECT_EQ(shownTable[1].rgbRed, 0);
    const std::uint8_t* shownRows = shown + sizeof(BITMAPINFOHEADER) + 8;
    EXPECT_EQ((std::array<int, 3>{shownRows[0], shownRows[4], shownRows[8]}), (std::array<int, 3>{3, 2, 1}));
    EXPECT_EQ(document.AddScannedImage("null.tif", PackedDib{}), 0);
    // Damaged bitmaps from a scanner driver are refused and registered nowhere.
    const int before = pages.entryCount();
    EXPECT_EQ(document.AddScannedImage("tiny.tif", PackedDib(std::vector<std::uint8_t>(8))), 0);
    PackedDib tall = testing::makeDib(8, 3, 1, 300);
    reinterpret_cast<BITMAPINFOHEADER*>(tall.data())->biHeight = 3000;  // more rows than the bytes hold
    EXPECT_EQ(document.AddScannedImage("tall.tif", tall), 0);
    EXPECT_EQ(pages.entryCount(), before);
}

TEST_F(PictureTest, ShowingAPageHandsItToTheLayoutEngineAgain) {
    ASSERT_EQ(pages.AddPage(testing::makeDib(40, 20, 8, 300), 40, 20, 300, "/in/shown.png", 1, kSourceImageFile, 90),
              1);
    pages.SetPageBinarizeMode(1, kBinarizeCamera);
    char name[kPathBytes] = {};
    PageRecord record;
    record.name = name;
    ASSERT_EQ(pages.SelectPage(1, record), 1);
    ASSERT_EQ(document.ShowPageImage(record, 0), 1);
    EXPECT_EQ(document.image(), record.dib);
    EXPECT_EQ(document.colorDepth(), 8);
    EXPECT_EQ(document.rotation(), 90);
    EXPECT_EQ(document.pathName(), "shown");
    ASSERT_EQ(engine.handOvers.size(), 1u);
    EXPECT_EQ(engine.handOvers[0].operation, 4);
    EXPECT_EQ(engine.handOvers[0].binarizeMode, kBinarizeCamera);
    EXPECT_EQ(host.shown, 1);
}

TEST_F(PictureTest, RotationAddsInSixteenBits) {
    document.setImage(testing::makeDib(8, 8, 1, 300), 8, 8, 300);
    document.AddRotation(180);
    document.AddRotation(270);
    EXPECT_EQ(document.rotation(), 90);
    document.AddRotation(-180);
    EXPECT_EQ(document.rotation(), -90);
}

TEST_F(PictureTest, ConversionsOfDepthAndCutOuts) {
    ScopedPict picture;
    picture.width = 8, picture.height = 2, picture.bitsPerPixel = 1;
    CreateNewImageToCPictInfo(&picture);
    picture.bits[0] = 0xF0;
    EXPECT_EQ(ConvertPictToBinary(&picture), 1);
    EXPECT_EQ(picture.bits[0], 0xF0);
    picture.bitsPerPixel = 16;
    EXPECT_EQ(ConvertPictToBinary(&picture), 0);
    EXPECT_EQ(ConvertPictColorMode(&picture, 5), 0);
    picture.bitsPerPixel = 1;

    const PackedDib dib = testing::makeDib(40, 30, 24, 300);
    for (double factor : {0.0, 1.0, 0.5}) {
        SCOPED_TRACE(factor);
        const PackedDib cut = CropAndShrinkDib(dib, RECT{5, 5, 24, 14}, factor);
        ScopedPict out;
        ASSERT_TRUE(ConvertDibToPict(cut, &out));
        EXPECT_EQ(out.width, factor == 0.5 ? 10 : 20);
        EXPECT_EQ(out.height, factor == 0.5 ? 5 : 10);
    }
}

TEST_F(PictureTest, UnequalResolutionsAreEvenedOut) {
    const std::string path = folder.file("in/wide.tif");
    std::filesystem::create_directories(folder.file("in"));
    writeImage(path, 300, 200, 1, 300, 200, kSaveTiff);
    ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(document.resolution(), 300);
    EXPECT_EQ(document.width(), 300);
    EXPECT_EQ(document.height(), 300);
    EXPECT_EQ(host.storedCurrentPage, 1);
    ASSERT_EQ(pages.entryCount(), 1);
    EXPECT_EQ(pages.entryAt(0).resolution, 300);
    EXPECT_EQ(std::string(pages.entryAt(0).imagePath), folder.file("wide.tif"));
}

TEST_F(PictureTest, EveryFormatAndCompressionIsReadWithItsResolution) {
    struct Case {
        const char* name;
        int bits;
        CPictSaveType type;
        std::uint16_t compression;
        bool lossless;
    };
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
        ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
        EXPECT_EQ(document.resolution(), 300);
        EXPECT_EQ(pages.entryAt(pages.entryCount() - 1).resolution, 300);
        EXPECT_EQ(document.colorDepth(), c.bits);
        if (!c.lossless) continue;
        ScopedPict original, read;
        std::string name = path;
        original.fileName = name.data();
        ASSERT_EQ(LoadImageFileProc(&original, 0, 0), kIdravaOk);
        original.fileName = nullptr;
        ASSERT_TRUE(ConvertDibToPict(document.image(), &read));
        ASSERT_EQ(read.bytesPerRow, original.bytesPerRow);
        EXPECT_EQ(std::memcmp(read.bits, original.bits, static_cast<std::size_t>(read.bytesPerRow) * read.height), 0);
    }
}

TEST_F(PictureTest, ResolutionOfCameraPicturesAndFilesWithout) {
    std::filesystem::create_directories(folder.file("in"));
    struct Case {
        const char* name;
        int width, height, dpi;
        bool camera;
        CPictSaveType type;
        int resolution;
    };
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
        const std::string path = folder.file(std::string("in/") + (c.type == kSaveJpeg ? "c" : "b") +
                                             std::to_string(pages.entryCount()) + (c.type == kSaveJpeg ? ".jpg" : ".bmp"));
        writeImage(path, c.width, c.height, 8, c.dpi, c.dpi, c.type);
        ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
        EXPECT_EQ(document.resolution(), c.resolution);
    }
}

// An image file the user opens joins the store as a page under its own
// path; the same file again goes to the duplicate question, and a skip
// leaves the store as it was.
TEST_F(PictureTest, AnOpenedFileJoinsUnderItsNameAndADuplicateSkippedAddsNothing) {
    const std::string path = folder.file("page.bmp");
    writeImage(path, 64, 32, 8, 300, 300, kSaveBmp);
    ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    ASSERT_EQ(host.registered.size(), 1u);
    std::string source;
    ASSERT_EQ(pages.GetPageSourceName(host.registered[0], source), 1);
    EXPECT_EQ(source, path);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.duplicateQuestions, std::vector<std::string>{path});

    host.duplicateAnswer = kDuplicateSkip;
    EXPECT_NE(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(host.duplicateQuestions.size(), 2u);
    EXPECT_EQ(pages.entryCount(), 1);
    EXPECT_EQ(host.registered.size(), 1u);
}

// Files that give no page are said once each and leave the store's pages.
TEST_F(PictureTest, AFileWithoutAReadablePageIsSaidOnceAndTheStoreKeepsItsPages) {
    const std::string kept = folder.file("kept.bmp");
    writeImage(kept, 64, 32, 8, 300, 300, kSaveBmp);
    ASSERT_EQ(document.OpenImageFile(kept, kSourceImageFile, nullptr), kOpenDone);
    const std::string png(reinterpret_cast<const char*>(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200").data()), 17);
    const std::pair<const char*, std::string> cases[] = {
        {"empty.tif", ""},
        {"text.tif", "This is a letter, not a scan.\n"},
        {"truncated.png", png},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        host.messages.clear();
        const std::string path = folder.file(name);
        testing::writeBytes(path, Bytes(content.begin(), content.end()));
        EXPECT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
        EXPECT_EQ(host.messages.size(), 1u);
    }
    EXPECT_EQ(host.registered.size(), 1u);
    EXPECT_EQ(pages.entryCount(), 1);
}

TEST_F(PictureTest, ChosenPagesOfAMultiPageFileGetNamesOfTheirOwn) {
    const std::string path = folder.file("doc.tif");
    HMTIFF file = MTIFFOpen(path.c_str());
    for (int page = 0; page < 5; ++page) {
        ScopedPict picture;
        picture.width = 32 + page, picture.height = 16, picture.bitsPerPixel = 1;
        picture.xDpi = picture.yDpi = 300;
        CreateNewImageToCPictInfo(&picture);
        AppendToMultiPageTiffFileFromCPict(file, &picture);
    }
    ASSERT_EQ(MTIFFClose(file), kIdravaOk);
    host.pagesToRead = {2, 4};
    ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    ASSERT_EQ(pages.entryCount(), 2);
    EXPECT_EQ(fileStem(pages.entryAt(0).sourceName), "docpage2");
    EXPECT_EQ(std::string(pages.entryAt(1).imagePath), folder.file("docpage4.tif"));
    EXPECT_EQ(pages.entryAt(1).width, 35);
    EXPECT_EQ(document.width(), 35);  // the last registered page is shown
}

TEST_F(PictureTest, StoreFillingUpInsideAMultiPageFile) {
    const std::string path = folder.file("in.tif");
    HMTIFF file = MTIFFOpen(path.c_str());
    for (int page = 0; page < 4; ++page) {
        ScopedPict picture;
        picture.width = 16, picture.height = 16, picture.bitsPerPixel = 1;
        CreateNewImageToCPictInfo(&picture);
        AppendToMultiPageTiffFileFromCPict(file, &picture);
    }
    ASSERT_EQ(MTIFFClose(file), kIdravaOk);
    fillStore(498);
    SilentProgress progress;
    EXPECT_EQ(document.ReadImageFile(path, progress, kSourceImageFile, false), kReadRegistered);
    EXPECT_EQ(pages.entryCount(), 500);
    EXPECT_TRUE(progress.cancelled());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("の3ページ以降"), std::string::npos);

    host.messages.clear();
    EXPECT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenStopped);
    EXPECT_EQ(host.storedCurrentPage, 0);  // the full store never opened the file
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(PictureTest, TooWideImageIsRefused) {
    const std::string path = folder.file("wide.bmp");
    writeImage(path, 40000, 2, 1, 300, 300, kSaveBmp);
    EXPECT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
    EXPECT_EQ(pages.entryCount(), 0);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages[0], "読み込み可能最大サイズをオーバーしています。");
    host.quiet = true;
    host.messages.clear();
    EXPECT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenFailed);
    EXPECT_TRUE(host.messages.empty());
}

// The side limit holds for the page after its axes are brought to one
// resolution: files small in pixels whose resolutions differ by a large
// factor would otherwise grow to gigabytes and store a wrapped width.
TEST_F(PictureTest, PagesTooLargeAfterEvenedResolutionsAreRefused) {
    const char* files[] = {"image_aniso_expand_2x32000.tif", "image_aniso_width_20000x8_300x600dpi.tif"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        host.messages.clear();
        EXPECT_EQ(document.OpenImageFile(testing::hostileFile(name), kSourceImageFile, nullptr), kOpenFailed);
        EXPECT_EQ(pages.entryCount(), 0);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages[0], "読み込み可能最大サイズをオーバーしています。");
    }
    // Just within the limit after evening out: 16,383 pixels at 300 x 600 dpi become 32,766.
    const std::string path = folder.file("edge.tif");
    writeImage(path, 16383, 4, 1, 300, 600, kSaveTiff);
    ASSERT_EQ(document.OpenImageFile(path, kSourceImageFile, nullptr), kOpenDone);
    EXPECT_EQ(document.width(), 32766);
    EXPECT_EQ(pages.entryAt(0).width, 32766);
}

TEST_F(PictureTest, EveryPrefixOfAnImageFileIsRefusedOrRead) {
    const struct {
        const char* name;
        CPictSaveType type;
        std::uint16_t compression;
        int bits;
    } kinds[] = {{"p.bmp", kSaveBmp, 0, 8},   {"g4.tif", kSaveTiff, 4, 1}, {"lzw.tif", kSaveTiff, 5, 24},
                 {"p.png", kSavePng, 0, 24},  {"p.jpg", kSaveJpeg, 0, 24}};
    host.quiet = true;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = folder.file(kind.name);
        writeImage(path, 24, 12, kind.bits, 300, 300, kind.type, kind.compression);
        const Bytes valid = testing::readBytes(path);
        const std::string cut = folder.file(std::string("cut_") + kind.name);
        for (std::size_t n = 0; n < valid.size(); ++n) {
            testing::writeBytes(cut, Bytes(valid.begin(), valid.begin() + static_cast<long>(n)));
            const int result = document.OpenImageFile(cut, kSourceImageFile, nullptr);
            ASSERT_TRUE(result == kOpenDone || result == kOpenFailed) << n;
            if (result == kOpenDone) pages.DeleteAllPageImages();
        }
    }
}

TEST_F(PictureTest, PreparationOfCameraPictures) {
    struct Case {
        const char* name;
        int answer;
        bool extended;
        int distortion;
        bool cropped;
    };
    const Case cases[] = {
        {"corrected here", 250, false, 2, true},
        {"left to the engine", 150, false, 1, false},
        {"left to the engine, extended hand-over", 150, true, 1, false},
        {"nothing found", 20, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.distortionAnswer = c.answer;
        host.settings.extendedHandOver = c.extended;
        engine.handOvers.clear();
        document.setImage(testing::makeDib(60, 40, 24, 300), 60, 40, 300);
        ASSERT_EQ(document.PreparePageImage("camera.jpg", kSourceCamera, nullptr), 1);
        ASSERT_EQ(engine.handOvers.size(), 1u);
        EXPECT_EQ(engine.handOvers[0].distortion, c.distortion);
        EXPECT_EQ(engine.handOvers[0].extended, c.extended);
        EXPECT_EQ(document.width(), c.cropped ? 40 : 60);
        EXPECT_EQ(pages.GetPageBinarizeMode(pages.GetCurrentPageId()), kBinarizeCamera);
    }
}

TEST_F(PictureTest, PreparationSteps) {
    // Noise removal only for 1-bit images, with the size of the strength.
    host.settings.noiseRemoval = 3;
    document.setImage(testing::makeDib(32, 32, 1, 300), 32, 32, 300);
    ASSERT_EQ(document.PreparePageImage("a.tif", kSourceImageFile, nullptr), 1);
    document.setImage(testing::makeDib(32, 32, 24, 300), 32, 32, 300);
    ASSERT_EQ(document.PreparePageImage("b.tif", kSourceImageFile, nullptr), 1);
    EXPECT_EQ(host.noiseStrengths, std::vector<int>{25});
    EXPECT_EQ(pages.GetPageBinarizeMode(pages.GetCurrentPageId()), kBinarizeOrdinary);

    // Automatic orientation: upright stays, 90 degrees turns by 270.
    host.settings.rotation = 1;
    host.orientation = 0;
    document.setImage(testing::makeDib(32, 32, 1, 300), 32, 32, 300);
    document.PreparePageImage("c.tif", kSourceImageFile, nullptr);
    EXPECT_EQ(document.rotation(), 0);
    EXPECT_TRUE(host.operations.empty());
    host.orientation = 90;
    document.setImage(testing::makeDib(32, 32, 1, 300), 32, 32, 300);
    document.PreparePageImage("d.tif", kSourceImageFile, nullptr);
    EXPECT_EQ(host.operations, std::vector<int>{2});
    EXPECT_EQ(document.rotation(), 270);
    EXPECT_EQ(pages.entryAt(pages.entryCount() - 1).rotation, 270);

    // Scanned colour pages are enhanced with mode 4 when asked; 1-bit pages never.
    host.settings.rotation = 0;
    host.settings.enhanceScannedColour = true;
    document.setImage(testing::makeDib(32, 32, 24, 300), 32, 32, 300);
    document.PreparePageImage("e.tif", kSourceScanner, nullptr);
    document.setImage(testing::makeDib(32, 32, 1, 300), 32, 32, 300);
    document.PreparePageImage("f.tif", kSourceScanner, nullptr);
    EXPECT_EQ(host.enhanceModes, std::vector<int>{4});

    // Without a name the image is prepared and shown, not registered.
    const int before = pages.entryCount();
    document.setImage(testing::makeDib(32, 32, 1, 300), 32, 32, 300);
    EXPECT_EQ(document.PreparePageImage("", kSourceImageFile, nullptr), 0);
    EXPECT_EQ(pages.entryCount(), before);
    EXPECT_EQ(engine.savedFieldFiles.size(), static_cast<std::size_t>(before));
}

TEST_F(PictureTest, FullStoreRegistersNothingAndKeepsTheImage) {
    fillStore(kMaxPages);
    const PackedDib dib = testing::makeDib(32, 32, 1, 300);
    document.setImage(dib, 32, 32, 300);
    EXPECT_EQ(document.PreparePageImage("late.tif", kSourceImageFile, nullptr), 0);
    EXPECT_EQ(document.image(), dib);
    EXPECT_FALSE(std::filesystem::exists(folder.file("late.tif")));
}

class ImageSavingTest : public PictureTest {
protected:
    void addPages(int count, int bits) {
        for (int i = 0; i < count; ++i) {
            pages.AddPage(testing::makeDib(40, 20, bits, 300), 40, 20, 300,
                          "page" + std::to_string(pages.entryCount()) + ".bmp", bits > 1, 2, 0);
        }
    }
};

TEST_F(ImageSavingTest, ColourPageSavedAsGroup4AsksOnce) {
    document.setImage(testing::makeDib(40, 20, 24, 300), 40, 20, 300);
    host.reduceColours = false;
    const std::string path = folder.file("out.tif");
    EXPECT_EQ(document.SaveCurrentImage(path, kFormatTiffG4), 0);
    EXPECT_EQ(host.colourQuestions, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    host.reduceColours = true;
    EXPECT_EQ(document.SaveCurrentImage(path, kFormatTiffG4), 1);
    EXPECT_NE(runTool("tiffinfo " + path + " 2>&1").find("CCITT Group 4"), std::string::npos);
    EXPECT_EQ(document.SaveCurrentImage(folder.file("keep.tif"), kFormatTiffLzw), 1);
    EXPECT_EQ(host.colourQuestions, 2);
    EXPECT_NE(runTool("tiffinfo " + folder.file("keep.tif") + " 2>&1").find("Samples/Pixel: 3"), std::string::npos);
}

TEST_F(ImageSavingTest, NumberedFilesAskBeforeOverwriting) {
    addPages(3, 24);
    testing::writeBytes(folder.file("scan002.jpg"), Bytes{'o', 'l', 'd'});
    host.overwriteAnswer = kOverwriteNo;
    SilentProgress progress;
    EXPECT_EQ(document.SavePageImages(folder.file("scan.jpg"), kFormatJpeg, progress), 1);
    EXPECT_EQ(host.overwriteQuestions, std::vector<std::string>{"scan002.jpg"});
    EXPECT_EQ(testing::readBytes(folder.file("scan002.jpg")), (Bytes{'o', 'l', 'd'}));
    for (const char* name : {"scan001.jpg", "scan003.jpg"})
        EXPECT_NE(runTool("identify " + folder.file(name) + " 2>&1").find("JPEG 40x20"), std::string::npos) << name;
    host.overwriteAnswer = kOverwriteCancel;
    EXPECT_EQ(document.SavePageImages(folder.file("scan.jpg"), kFormatJpeg, progress), 0);
}

TEST_F(ImageSavingTest, MultiPageFilesKeepOrReduceColour) {
    addPages(2, 24);
    addPages(1, 1);
    SilentProgress progress;
    const std::string colour = folder.file("all.tif");
    ASSERT_EQ(document.SavePageImages(colour, kFormatMultiTiffLzw, progress), 1);
    const std::string info = runTool("tiffinfo " + colour + " 2>&1");
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos);
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos);
    const std::string mono = folder.file("mono.tif");
    ASSERT_EQ(document.SavePageImages(mono, kFormatMultiTiffG4, progress), 1);
    const std::string monoInfo = runTool("tiffinfo " + mono + " 2>&1");
    EXPECT_EQ(runTool("tiffinfo " + mono + " 2>&1 | grep -c 'CCITT Group 4'"), "3\n");
    EXPECT_EQ(monoInfo.find("Samples/Pixel: 3"), std::string::npos);
}

TEST_F(ImageSavingTest, WatchedFolderSavesGetUniqueNames) {
    addPages(2, 1);
    const std::int16_t ids[] = {1, 2};
    ASSERT_EQ(document.SavePagesToImageFile(folder.path(), "name", kFormatMultiTiff, ids), 1);
    ASSERT_EQ(document.SavePagesToImageFile(folder.path(), "name", kFormatMultiTiff, ids), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("name.tif")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("name(2).tif")));
    ASSERT_EQ(document.SavePagesToImageFile(folder.path(), "single", kFormatPng, ids), 1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("single.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("single(2).png")));
    EXPECT_EQ(document.SavePagesToImageFile(std::string(250, 'x'), "n", kFormatPng, ids), 0);
    ASSERT_EQ(document.SavePagesToImageFile(folder.path(), "n", kFormatPdf, ids), 1);
    EXPECT_NE(runTool("pdfinfo " + folder.file("n.pdf") + " 2>&1").find("Pages:           2"), std::string::npos);
}

// A region is saved as large as the rectangle, right and bottom outside it,
// shrunk by the divisor.
TEST_F(ImageSavingTest, RegionHasTheRectanglesSize) {
    document.setImage(testing::makeDib(40, 20, 24, 300), 40, 20, 300);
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
        std::filesystem::remove(path);
        ASSERT_EQ(document.SaveImageRegion(path, kFormatPng, row.rect, row.divisor), 1);
        EXPECT_NE(runTool("identify " + path + " 2>&1").find(std::string("PNG ") + row.size + " "), std::string::npos);
    }
}

// Page images as PDF, read back by poppler's and qpdf's tools: 1-bit pages
// as Group 4 fax data, colour pages as JPEG, each page as large as its
// image at its resolution (40 x 20 pixels at 300 dpi: 9.6 x 4.8 points,
// raised to the smallest page of 72 points).
TEST_F(ImageSavingTest, PagesAsPdfAllOrCurrent) {
    addPages(2, 24);
    addPages(1, 1);
    SilentProgress progress;
    const std::string all = folder.file("all.pdf");
    ASSERT_EQ(document.SavePagesAsPdf(all, false, progress), 1);
    EXPECT_NE(runTool("pdfinfo " + all + " 2>&1").find("Pages:           3"), std::string::npos);
    EXPECT_NE(runTool("qpdf --check " + all + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
    const std::string images = runTool("pdfimages -list " + all + " 2>&1");
    EXPECT_EQ(runTool("pdfimages -list " + all + " | grep -c ' jpeg '"), "2\n") << images;
    EXPECT_EQ(runTool("pdfimages -list " + all + " | grep -c ' ccitt '"), "1\n") << images;
    EXPECT_NE(images.find("40    20  rgb     3   8  jpeg"), std::string::npos) << images;
    // The fax data decodes to the page's own pixels.
    runTool("pdfimages -png -f 3 -l 3 " + all + " " + folder.file("back"));
    ASSERT_EQ(document.SavePageImages(folder.file("page.png"), kFormatPng, progress), 1);
    EXPECT_EQ(runTool("compare -metric AE " + folder.file("back-000.png") + " " + folder.file("page003.png") +
                      " null: 2>&1"),
              "0");

    // The last page added is the current one.
    const std::string current = folder.file("current.pdf");
    ASSERT_EQ(document.SavePagesAsPdf(current, true, progress), 1);
    EXPECT_NE(runTool("pdfinfo " + current + " 2>&1").find("Pages:           1"), std::string::npos);
    EXPECT_EQ(runTool("pdfimages -list " + current + " | grep -c ' ccitt '"), "1\n");

    // Declining to overwrite keeps the old file; an unwritable folder is said.
    host.overwrite = false;
    const auto before = std::filesystem::file_size(all);
    EXPECT_EQ(document.SavePagesAsPdf(all, false, progress), 0);
    EXPECT_EQ(std::filesystem::file_size(all), before);
    EXPECT_EQ(document.SavePagesAsPdf(folder.file("missing/x.pdf"), false, progress), 0);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("missing/x.pdf"), std::string::npos);
}

TEST(ImageSaving, LayoutImageAsGroup3) {
    ScratchFolder folder;
    class Engine : public RecordingLayoutEngine {
    public:
        CPICT_INFO* layoutImage() override { return &page; }
        ScopedPict page;
    } engine;
    engine.page.width = 64, engine.page.height = 32, engine.page.bitsPerPixel = 1;
    engine.page.xDpi = engine.page.yDpi = 300;
    CreateNewImageToCPictInfo(&engine.page);
    const std::string path = folder.file("layout.tif");
    ASSERT_EQ(SaveLayoutImage(engine, path, kFormatTiffG3), 1);
    EXPECT_NE(runTool("tiffinfo " + path + " 2>&1").find("CCITT Group 3"), std::string::npos);
    EXPECT_EQ(engine.page.fileName, nullptr);
    engine.page.bitsPerPixel = 8;
    EXPECT_EQ(SaveLayoutImage(engine, path, kFormatTiffG3), 0);
    engine.page.bitsPerPixel = 1;
}

}  // namespace
}  // namespace varnel::document
