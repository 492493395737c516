// Colour enhancement of pages drawn here: paper with a cast or in dim light,
// ink of a known level, as 24-bit, 8-bit gray and 8-bit paletted pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "idrava_image.h"
#include "phrelton.h"

namespace {

struct Picture {
    CPICT_INFO info{};
    Picture() { InitCPictInfo(&info); }
    Picture(int width, int height, int depth) : Picture() {
        info.width = width;
        info.height = height;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        info.xDpi = info.yDpi = 300;
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
    }
    ~Picture() { ClearCPictInfo(&info); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    std::uint8_t* at(int x, int y) const {
        return info.bits + static_cast<std::size_t>(y) * info.bytesPerRow + x * (info.bitsPerPixel / 8);
    }
};

constexpr int kSide = 100;
// A page: paper everywhere but a band of ink lines over a tenth of its rows.
bool isInk(int x, int y) { return y % 10 == 0 && x > 10 && x < 90; }

// A 24-bit page of paper and ink levels (blue, green, red).
void paint(Picture& page, const std::uint8_t paper[3], const std::uint8_t ink[3]) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) page.at(x, y)[c] = isInk(x, y) ? ink[c] : paper[c];
}

struct ColourCase {
    const char* name;
    int mode;
    std::uint8_t paper[3];
    std::uint8_t ink[3];
    int leastPaper;  // every channel of the enhanced paper at least
    int mostInk;     // every channel of the enhanced ink at most
};

class ColourPages : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourPages, PaperComesOutWhiteAndInkDark) {
    const ColourCase& c = GetParam();
    Picture page(kSide, kSide, 24);
    paint(page, c.paper, c.ink);
    Picture enhanced;
    ASSERT_EQ(CameraImageEnhancementWithCB(&page.info, &enhanced.info, nullptr, c.mode), kPhreltonOk);
    ASSERT_EQ(enhanced.info.width, kSide);
    ASSERT_EQ(enhanced.info.height, kSide);
    ASSERT_EQ(enhanced.info.bitsPerPixel, 24);
    EXPECT_EQ(enhanced.info.xDpi, 300);
    EXPECT_NE(enhanced.info.bits, page.info.bits);
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_GE(enhanced.at(50, 55)[channel], c.leastPaper);
        EXPECT_LE(enhanced.at(50, 50)[channel], c.mostInk);
    }
    // The input is left as it was.
    EXPECT_EQ(page.at(50, 55)[0], c.paper[0]);
}

const ColourCase kColourCases[] = {
    // A photograph under warm light: yellowish, dim paper, grey ink.
    {"camera_warm_dim_paper", kPhreltonCamera, {150, 190, 205}, {60, 70, 80}, 250, 5},
    // A calibrated scan stays as it is, within a few levels.
    {"scanner_clean_scan", kPhreltonScanner, {250, 250, 250}, {10, 10, 10}, 250, 10},
    // A grey scan with a bluish cast.
    {"scanner_bluish_grey_scan", kPhreltonScanner, {230, 210, 200}, {50, 40, 40}, 250, 5},
};

INSTANTIATE_TEST_SUITE_P(Enhancement, ColourPages, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourEnhancement, GrayLevelsAndPaletteEntriesAreStretched) {
    Picture gray(kSide, kSide, 8);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) *gray.at(x, y) = isInk(x, y) ? 60 : 200;
    Picture grayOut;
    ASSERT_EQ(CameraImageEnhancementWithCB(&gray.info, &grayOut.info, nullptr, kPhreltonCamera), kPhreltonOk);
    EXPECT_EQ(*grayOut.at(50, 55), 255);
    EXPECT_EQ(*grayOut.at(50, 50), 0);

    // Two palette entries: the indices stay, the entries are enhanced.
    Picture paletted(kSide, kSide, 8);
    paletted.info.paletteCount = 2;
    paletted.info.palette = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 6));
    const std::uint16_t entries[6] = {200 * 257, 190 * 257, 150 * 257, 70 * 257, 60 * 257, 50 * 257};
    for (int i = 0; i < 6; ++i) paletted.info.palette[i] = entries[i];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) *paletted.at(x, y) = isInk(x, y) ? 1 : 0;
    Picture palettedOut;
    ASSERT_EQ(CameraImageEnhancementWithCB(&paletted.info, &palettedOut.info, nullptr, kPhreltonCamera), kPhreltonOk);
    ASSERT_EQ(palettedOut.info.paletteCount, 2);
    ASSERT_NE(palettedOut.info.palette, paletted.info.palette);
    EXPECT_EQ(*palettedOut.at(50, 50), 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(palettedOut.info.palette[c], 255 * 257) << c;
        EXPECT_EQ(palettedOut.info.palette[3 + c], 0) << c;
    }
}

// A photographed page lit from one side: the paper falls from 230 to 110
// across it, the ink is a third of the paper where it lies. Enhanced as a
// camera page, the paper is white and the ink dark everywhere.
TEST(ColourEnhancement, LightFallingOffAcrossAPhotographIsEvenedOut) {
    constexpr int kWide = 400;
    Picture page(kWide, kSide, 24);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kWide; ++x) {
            const int paper = 230 - 120 * x / (kWide - 1);
            for (int c = 0; c < 3; ++c) page.at(x, y)[c] = static_cast<std::uint8_t>(isInk(x % 100, y) ? paper / 3 : paper);
        }
    Picture out;
    ASSERT_EQ(CameraImageEnhancementWithCB(&page.info, &out.info, nullptr, kPhreltonCamera), kPhreltonOk);
    for (const int x : {20, 150, 250, 380}) {
        SCOPED_TRACE("x " + std::to_string(x));
        EXPECT_GE(out.at(x, 55)[1], 245);
        EXPECT_LE(out.at(x, 50)[1], 40);
    }
}

// A scan that is all one level holds no ink and no paper to tell apart.
TEST(ColourEnhancement, APlainScanIsCopiedUnchanged) {
    Picture plain(kSide, kSide, 24);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) plain.at(x, y)[c] = static_cast<std::uint8_t>(120 + (x % 3));
    Picture out;
    ASSERT_EQ(CameraImageEnhancementWithCB(&plain.info, &out.info, nullptr, kPhreltonScanner), kPhreltonOk);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.at(x, 7)[1], 120 + x);
}

int stopAtHalf(int percent) { return percent >= 50 ? 1 : 0; }

TEST(ColourEnhancement, WhatCannotBeEnhancedLeavesTheOutputUntouched) {
    Picture colour(kSide, kSide, 24);
    Picture bilevel(kSide, kSide, 1);
    struct Refusal {
        const char* what;
        const CPICT_INFO* in;
        int mode;
        PhreltonProgress progress;
        int expected;
    } const refusals[] = {
        {"no picture", nullptr, kPhreltonCamera, nullptr, kPhreltonBadArgument},
        {"a 1-bit page", &bilevel.info, kPhreltonCamera, nullptr, kPhreltonBadArgument},
        {"an unknown mode", &colour.info, 2, nullptr, kPhreltonBadArgument},
        {"stopped halfway", &colour.info, kPhreltonScanner, stopAtHalf, kPhreltonStopped},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        Picture out;
        EXPECT_EQ(CameraImageEnhancementWithCB(r.in, &out.info, r.progress, r.mode), r.expected);
        EXPECT_EQ(out.info.bits, nullptr);
        EXPECT_EQ(out.info.width, 0);
    }
}

}  // namespace
