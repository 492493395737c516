// Orientation, straightening and free rotation through the exported
// interface, as the program calls them: the library loaded from the program
// folder and bound by ordinal, with its engines open.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>  // for getpid

#include "globalmem.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "module.h"
#include "ostrane/ostrane.h"
#include "page_client.h"
#include "testing/page_image_fixture.h"

namespace {

constexpr int kRotateImage = 60;
constexpr int kGetLayoutImage = 61;
constexpr int kAutoRotateEx = 98;
constexpr int kAutoRotatePaper = 99;

class PageGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.open(page_fixture::env("VARNEL_BIN_DIR"))) << client_.error();
        module_ = LoadLibraryA((page_fixture::env("VARNEL_BIN_DIR") + "/ostrane.dll").c_str());
        ASSERT_NE(module_, nullptr);
        rotateImage_ = bind<decltype(RotateImage)>(kRotateImage);
        layoutImage_ = bind<decltype(GetLayoutImage)>(kGetLayoutImage);
        autoRotateEx_ = bind<decltype(AutoRotateEx)>(kAutoRotateEx);
        autoRotatePaper_ = bind<decltype(AutoRotatePaper)>(kAutoRotatePaper);
        ASSERT_TRUE(rotateImage_ && layoutImage_ && autoRotateEx_ && autoRotatePaper_);
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    template <class F>
    F* bind(int ordinal) {
        return reinterpret_cast<F*>(GetProcAddress(module_, MAKEINTRESOURCE(static_cast<WORD>(ordinal))));
    }
    // Sets the rendered page's 1-bit image as the library's page.
    void setPage(const std::string& tif) {
        CPICT_INFO image = page_fixture::loadImage(tif);
        ASSERT_EQ(client_.setPage(image), 0);
        ClearCPictInfo(&image);
    }
    // Skew of the library's page in degrees, through AutoRotateEx on a copy of its bits.
    double pageSkew(int* result) {
        const CPICT_INFO page = *layoutImage_();
        const int rowBytes = (page.width + 15) / 16 * 2;
        HGLOBAL bits = GlobalAlloc(GHND, static_cast<SIZE_T>(rowBytes) * page.height);
        auto* rows = static_cast<std::uint8_t*>(GlobalLock(bits));
        for (int y = 0; y < page.height; ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * rowBytes,
                        page.bits + static_cast<std::size_t>(y) * page.bytesPerRow, rowBytes);
        GlobalUnlock(bits);
        int tenths = 0, cx = 0, cy = 0;
        *result = autoRotateEx_(bits, page.width, page.height, nullptr, 0, nullptr, &tenths, &cx, &cy);
        EXPECT_EQ(cx, page.width / 2);
        EXPECT_EQ(cy, page.height / 2);
        GlobalFree(bits);
        return tenths / 10.0;
    }

    probe_page::OstraneClient client_;
    HMODULE module_ = nullptr;
    decltype(&RotateImage) rotateImage_ = nullptr;
    decltype(&GetLayoutImage) layoutImage_ = nullptr;
    decltype(&AutoRotateEx) autoRotateEx_ = nullptr;
    decltype(&AutoRotatePaper) autoRotatePaper_ = nullptr;
};

// The page turned counter-clockwise by `turn` is made upright by turning it
// counter-clockwise by the rest of the full turn.
TEST_F(PageGeometryTest, OrientationOfTurnedPages) {
    struct Row {
        const char* kind;
        int turn;
    };
    for (const Row& row : {Row{"horizontal", 0}, Row{"horizontal", 90}, Row{"horizontal", 180},
                           Row{"vertical", 270}, Row{"english", 90}, Row{"english", 180}}) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.turn));
        const std::string name = std::string("turned_") + row.kind + std::to_string(row.turn);
        const page_fixture::RenderedPage page = page_fixture::renderPage(
            name, std::string("--kind ") + row.kind + " --page a5 --title --turn " + std::to_string(row.turn));
        ASSERT_FALSE(page.tif.empty());
        setPage(page.tif);
        EXPECT_EQ(autoRotatePaper_(), (360 - row.turn) % 360);
    }
}

// A form with a few English words: letters such as u and n, d and p, o and
// s read about as well by the Japanese shapes upside down as upright, so
// their readings split between the two and the page is not turned.
TEST_F(PageGeometryTest, UprightFormOfAFewEnglishWordsIsNotTurned) {
    const std::string folder = page_fixture::env("VARNEL_BIN_DIR") + "/pageio_pages";
    std::filesystem::create_directories(folder);
    const std::string tif = folder + "/upright_form_" + std::to_string(::getpid()) + ".tif";
    for (const int filling : {0, 1}) {
        SCOPED_TRACE("filling " + std::to_string(filling));
        const std::string command = "/usr/bin/python3 " + page_fixture::env("VARNEL_SOURCE_DIR") +
                                    "/ostrane/testing/form_page.py " + tif + " 0 " + std::to_string(filling) + " 0 0";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        setPage(tif);
        // Upright (0) or undecided (-1): either leaves the page as it is.
        EXPECT_LE(autoRotatePaper_(), 0);
    }
    std::remove(tif.c_str());
    std::remove((tif + ".tsv").c_str());
}

TEST_F(PageGeometryTest, PageIsStraightenedRotatedAndLeftAloneWhenTooSteep) {
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("skewed_page", "--kind horizontal --page a5 --title --rotate 4");
    ASSERT_FALSE(page.tif.empty());
    setPage(page.tif);
    int result = 0;
    EXPECT_NEAR(pageSkew(&result), -4.0, 0.2);
    EXPECT_EQ(result, 2);

    setPage(page.tif);
    int angle = 0;
    ASSERT_EQ(rotateImage_(0, 5, nullptr, nullptr, nullptr, 0, &angle), 0);
    EXPECT_EQ(angle, -4);
    EXPECT_NEAR(pageSkew(&result), 0.0, 0.2);
    EXPECT_EQ(result, 1) << "straightened: within the tolerance";

    // Rotation by a given angle: the canvas grows to hold the rotated page.
    const int widthBefore = layoutImage_()->width;
    angle = 10;
    ASSERT_EQ(rotateImage_(0, 8, nullptr, nullptr, nullptr, 0, &angle), 0);
    EXPECT_GT(layoutImage_()->width, widthBefore);
    EXPECT_NEAR(pageSkew(&result), -10.0, 0.2) << "turned counter-clockwise, the lines rise to the right";

    // A page turned by 25 degrees is reported and left as it is.
    const page_fixture::RenderedPage steep =
        page_fixture::renderPage("steep_page", "--kind horizontal --title --rotate 25");
    ASSERT_FALSE(steep.tif.empty());
    setPage(steep.tif);
    const int widthSteep = layoutImage_()->width;
    EXPECT_EQ(rotateImage_(0, 5, nullptr, nullptr, nullptr, 0, &angle), -1);
    EXPECT_EQ(angle, -25);
    EXPECT_EQ(layoutImage_()->width, widthSteep);

    EXPECT_EQ(rotateImage_(0, 10, nullptr, nullptr, nullptr, 0, &angle), -1) << "an unknown kind";
}

TEST_F(PageGeometryTest, AutoRotateExChecksTheBitsItIsGiven) {
    const int width = 100;  // rows of (100 + 15) / 16 x 2 = 14 bytes
    const int height = 40;
    HGLOBAL tooSmall = GlobalAlloc(GHND, 14 * height - 1);
    int tenths = 7, cx = 0, cy = 0;
    EXPECT_EQ(autoRotateEx_(tooSmall, width, height, nullptr, 0, nullptr, &tenths, &cx, &cy), -1);
    EXPECT_EQ(tenths, 7) << "nothing written for bits the block cannot hold";
    GlobalFree(tooSmall);
    HGLOBAL blank = GlobalAlloc(GHND, 14 * height);
    EXPECT_EQ(autoRotateEx_(blank, width, height, nullptr, 0, nullptr, &tenths, &cx, &cy), 1);
    EXPECT_EQ(tenths, 0);
    EXPECT_EQ(layoutImage_()->width, width);
    EXPECT_EQ(autoRotateEx_(nullptr, width, height, nullptr, 0, nullptr, &tenths, &cx, &cy), 3);
    GlobalFree(blank);
}

}  // namespace
