// Layout-guided binarisation: text lines of an unevenly lit rendered page come
// out like the page's clean 1-bit original; the failure paths leave the
// caller's page image as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layout/binarise/binarise.h"
#include "layout/image/bitimage.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo, Convert8BitImageTo24BitImage
#include "layout_page.h"    // for probe_layout::initLayoutParameters
#include "test_images.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    int left, top, right, bottom;
};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// A rendered page: the gray image with its lighting, the clean 1-bit
// original and the ink box of every character.
struct RenderedPage {
    OwnedImage gray;
    OwnedImage truth;
    std::vector<Box> chars;
};

// Renders a horizontal Japanese page with render_pages.py; false on failure.
bool render(RenderedPage& page, const std::string& name, const std::string& options) {
    const fs::path dir = fs::path(env("VARNEL_BIN_DIR")) / "layout_binarise_guided_pages";
    fs::create_directories(dir);
    const std::string command = "/usr/bin/python3 " + env("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind horizontal --out " + dir.string() +
                                " --name " + name + " " + options + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    if (!loadGrayImage(page.gray, (dir / (name + ".png")).string())) return false;
    std::string tiff = (dir / (name + ".tif")).string();
    page.truth->fileName = tiff.data();
    const int loaded = LoadImageFileProc(page.truth.get(), 0, 0);
    page.truth->fileName = nullptr;
    if (loaded != 1 || page.truth->bitsPerPixel != 1) return false;
    std::ifstream boxes(dir / (name + ".boxes.tsv"));
    std::string row;
    std::getline(boxes, row);  // header
    while (std::getline(boxes, row)) {
        std::istringstream fields(row);
        std::string character;
        Box b{};
        fields >> character >> b.left >> b.top >> b.right >> b.bottom;
        page.chars.push_back(b);
    }
    return !page.chars.empty();
}

struct Agreement {
    long truthInk = 0;  // black pixels of the original inside character boxes
    long keptInk = 0;   // of those, black in the result
    long strayInk = 0;  // black pixels of the result outside every character box
    long addedInk = 0;  // black pixels of the result inside character boxes, white in the original
};

Agreement compare(const RenderedPage& page, const CPICT_INFO& result) {
    std::vector<bool> inBox(static_cast<std::size_t>(result.width) * result.height, false);
    for (const Box& b : page.chars)
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) inBox[static_cast<std::size_t>(y) * result.width + x] = true;
    Agreement a;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const bool black = pixelOf(result, x, y);
            if (!inBox[static_cast<std::size_t>(y) * result.width + x]) {
                a.strayInk += black;
            } else if (pixelOf(page.truth.info, x, y)) {
                ++a.truthInk;
                a.keptInk += black;
            } else {
                a.addedInk += black;
            }
        }
    }
    return a;
}

class LayoutGuidedBinarisation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

// At a lighting strength of 0.85 one threshold for the whole page blackens
// most of the dark corner; each line's own threshold does not.
TEST_F(LayoutGuidedBinarisation, unevenlyLitPageGivesCleanTextLines) {
    for (const char* lighting : {"0.5", "0.85"}) {
        SCOPED_TRACE(std::string("lighting ") + lighting);
        RenderedPage page;
        ASSERT_TRUE(render(page, std::string("lit") + lighting,
                           std::string("--page 1200x1400 --margin 60px --lighting ") + lighting));
        ASSERT_EQ(page.gray->width, page.truth->width);

        OwnedImage binary;
        ASSERT_EQ(ostrane::binarizeByLayoutBlocks(nullptr, page.gray.get(), binary.get(), 0), 1);
        ASSERT_EQ(binary->bitsPerPixel, 1);
        ASSERT_EQ(binary->width, page.gray->width);
        ASSERT_EQ(binary->height, page.gray->height);

        const Agreement a = compare(page, binary.info);
        const double kept = static_cast<double>(a.keptInk) / a.truthInk;
        const double added = static_cast<double>(a.addedInk) / a.truthInk;
        const double stray = static_cast<double>(a.strayInk) / a.truthInk;
        EXPECT_GE(kept, 0.97) << a.keptInk << " of " << a.truthInk << " ink pixels";
        // The edge image alone outlines every stroke on both sides: more added
        // ink than the characters have.
        EXPECT_LE(added, 0.10) << a.addedInk << " black pixels in the counters and gaps of characters";
        EXPECT_LE(stray, 0.01) << a.strayInk << " black pixels outside the character boxes";
    }
}

// Rows of characters (dark frames with a bar, 24 pixels) on a light gray page
// 203 pixels wide, the first row on the top edge, the rows running from the
// left edge to the right one.
void drawEdgeToEdgeText(OwnedImage& gray) {
    makeGray(gray, 203, 120, 200, 300);
    const auto box = [&](int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) grayAt(gray.info, x, y) = 30;
    };
    for (const int top : {0, 40, 80}) {
        for (const int left : {0, 30, 60, 90, 120, 150, 179}) {
            box(left, top, left + 23, top + 2);
            box(left, top + 21, left + 23, top + 23);
            box(left, top, left + 2, top + 23);
            box(left + 21, top, left + 23, top + 23);
            box(left + 6, top + 11, left + 17, top + 12);
        }
    }
}

// From the gray page, and from the colour page when it is asked for.
TEST_F(LayoutGuidedBinarisation, linesTouchingThePageEdgesAreBinarisedUpToTheEdges) {
    OwnedImage gray, colour;
    drawEdgeToEdgeText(gray);
    ASSERT_EQ(Convert8BitImageTo24BitImage(gray.get(), colour.get()), 1);
    for (const int useColour : {0, 1}) {
        SCOPED_TRACE(useColour ? "from the colour page" : "from the gray page");
        OwnedImage binary;
        ASSERT_EQ(ostrane::binarizeByLayoutBlocks(colour.get(), gray.get(), binary.get(), useColour), 1);
        const struct {
            const char* name;
            int x, y;
            bool black;
        } rows[] = {
            // The edge image is white on its outermost rows and columns; the
            // lines binarised again restore the strokes there.
            {"left stroke on the left edge", 0, 50, true},
            {"top stroke on the top edge", 10, 0, true},
            {"right stroke on the last column", 202, 50, true},
            {"inside a character", 12, 50, false},
            {"padding beyond the width stays white", 203, 50, false},
            {"last padding pixel", 8 * binary->bytesPerRow - 1, 50, false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(pixelOf(binary.info, row.x, row.y), row.black);
        }
    }
}

// Nothing to lay out or nothing to analyse: 0, the page image unchanged.
TEST_F(LayoutGuidedBinarisation, failuresLeaveThePageImageAsItWas) {
    OwnedImage blank, notGray, noBits;
    makeGray(blank, 120, 80, 200);
    makeBinary(notGray, 16, 80);
    makeGray(noBits, 120, 80, 200);
    ClearCPictInfo(noBits.get());
    const struct {
        const char* name;
        CPICT_INFO* gray;
    } rows[] = {
        {"a blank page gives no field", blank.get()},
        {"a 1-bit image is no gray page", notGray.get()},
        {"a gray page without bits", noBits.get()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedImage page;
        makeBinary(page, 16, 80);
        ostrane::fillImageRect(page.get(), {5, 5, 9, 9});
        const std::uint8_t* before = page->bits;
        EXPECT_EQ(ostrane::binarizeByLayoutBlocks(nullptr, row.gray, page.get(), 0), 0);
        EXPECT_EQ(page->bits, before);
        EXPECT_EQ(blackPixelCount(page.info), 25);
    }
}

}  // namespace
