/*
 * Exercises the picture document between a scripted host and a recording layout engine. A test
 * puts an image into the document, directly or from a stored page, runs an operation, and then
 * compares the document, the page store and what host and engine remembered. The fixture switches
 * automatic rotation and straightening off, so a test that needs rotation turns it on itself. Host
 * settings stay in force until the test changes them, and the recorders keep adding up, which is
 * why the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "document/dib_pict.h"
#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "document/tests/picture_fixture.h"
#include "idrava.h"

namespace varnel::document {
namespace {

using PictureTest = testing::PictureFixture;

// A page shown again goes to the layout engine as the same page, with its
// binarisation and extraction settings, so that a layout made now finds
// what its first layout found; an edit keeps its resolution and turn.
TEST_F(PictureTest, ShowingAPageHandsItToTheLayoutEngineAgain) {
    ASSERT_EQ(pages.AddPage(testing::makeDib(40, 20, 8, 300), 40, 20, 300, "/in/shown.png", 1, kSourceImageFile, 90),
              1);
    pages.SetPageBinarizeMode(1, kBinarizeCamera);
    pages.SetPageExtractInverted(1, 1);
    // The record's name points at this buffer, which must outlive every use of the record.
    char name[kPathBytes] = {};
    PageRecord record;
    record.name = name;
    ASSERT_EQ(pages.SelectPage(1, record), 1);
    ASSERT_EQ(document.ShowPageImage(record, kAsianEngineMode), 1);
    EXPECT_EQ(document.image(), record.dib);
    EXPECT_EQ(document.colorDepth(), 8);
    EXPECT_EQ(document.rotation(), 90);
    EXPECT_EQ(document.pathName(), "shown");
    ASSERT_EQ(engine.handOvers.size(), 1u);
    EXPECT_EQ(engine.handOvers[0].operation, 2);
    EXPECT_EQ(engine.handOvers[0].binarizeMode, kBinarizeCamera);
    EXPECT_EQ(engine.handOvers[0].extractInverted, 1);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.multilingualImages, 1);

    // The new image swaps the sides of the 40 by 20 original, so the size checks cannot pass on
    // leftover values.
    document.ReplaceDib(testing::makeDib(20, 40, 8, 300));
    EXPECT_EQ(document.width(), 20);
    EXPECT_EQ(document.height(), 40);
    ASSERT_EQ(document.SaveImageToCurrentPage(), 1);
    const PageEntry& kept = pages.entryAt(0);
    EXPECT_EQ(kept.width, 20);
    EXPECT_EQ(kept.rotation, 90) << "an edit keeps the page's turn";
}

// The sum is reduced by full turns, 180 + 270 = 450 giving 90, but a negative result keeps its
// sign: 90 - 180 stays -90 and does not become 270.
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
    // Just the depth field changes here, not the pixels. Both conversions must refuse 16 bits by
    // returning 0, and the field is set back afterwards to the depth the pixels were allocated
    // for.
    picture.bitsPerPixel = 16;
    EXPECT_EQ(ConvertPictToBinary(&picture), 0);
    EXPECT_EQ(ConvertPictColorMode(&picture, 5), 0);
    picture.bitsPerPixel = 1;

    const PackedDib dib = testing::makeDib(40, 30, 24, 300);
    for (double factor : {0.0, 1.0, 0.5}) {
        SCOPED_TRACE(factor);
        // The rectangle includes its right and bottom edges: 24 - 5 + 1 = 20 wide and 14 - 5 + 1 =
        // 10 high. Factors 0.0 and 1.0 both keep that size, while 0.5 halves it to 10 by 5.
        const PackedDib cut = CropAndShrinkDib(dib, RECT{5, 5, 24, 14}, factor);
        ScopedPict out;
        ASSERT_TRUE(ConvertDibToPict(cut, &out));
        EXPECT_EQ(out.width, factor == 0.5 ? 10 : 20);
        EXPECT_EQ(out.height, factor == 0.5 ? 5 : 10);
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
    // From an answer of 200 on, the scripted host delivers a picture cut by 10 pixels on each
    // side, so a width of 60 becomes 40. With 150 the picture stays whole and the engine is told
    // 1; with 20 it also stays whole, but the engine is told 2.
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
        // The engine's list grows with each hand-over, so it is emptied to let every case expect
        // exactly one.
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
    // Two images were prepared but one strength was recorded, so the 24-bit image was passed over.
    // The setting 3 reaches the host as 25.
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
    // Operation 2 is the one for which the scripted host reports a turn of 270, and that answer is
    // what both the document and the page entry must carry.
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
    // The engine saved one field file per registered page, so a count equal to the old number of
    // pages shows that the unnamed image left none behind.
    EXPECT_EQ(engine.savedFieldFiles.size(), static_cast<std::size_t>(before));
}

TEST_F(PictureTest, FullStoreRegistersNothingAndKeepsTheImage) {
    // With the store at kMaxPages, preparation can add no entry and returns 0; the caller must
    // still find its image in the document.
    fillStore(kMaxPages);
    const PackedDib dib = testing::makeDib(32, 32, 1, 300);
    document.setImage(dib, 32, 32, 300);
    EXPECT_EQ(document.PreparePageImage("late.tif", kSourceImageFile, nullptr), 0);
    EXPECT_EQ(document.image(), dib);
    EXPECT_FALSE(std::filesystem::exists(folder.file("late.tif")));
}

}  // namespace
}  // namespace varnel::document
