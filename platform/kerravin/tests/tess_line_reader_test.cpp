// The Tesseract line reader: the characters, words and boxes of a line in
// ink or in gray, at any size, and Tesseract's process-wide switches that it
// turns for its readings left as it found them for the program's other
// Tesseract readers.
#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdint>

#include "binary_page.h"  // for BinaryPage, renderText
#include "ink_image.h"    // for cropInk
#include "source_page.h"  // for GrayImage
#include "tess_line_reader.h"

using namespace engine;

namespace {

constexpr int kDpi = 300;

bool holdsInk(const InkImage& image, const BoxRect& box) {
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, image.height - 1); ++y)
        for (int x = std::max(box.left, 0); x <= std::min(box.right, image.width - 1); ++x)
            if (image.ink(x, y)) return true;
    return false;
}

}  // namespace

// A typewriter's fixed pitch: Tesseract's own row layout would cut its words
// by character cells, the line model finds them itself.
TEST(TessLineReader, ReadsTheWordsOfAFixedPitchLineWithBoxesOnTheirInk) {
    ensureGuiApplication();
    const std::string folder = findTessdata("eng");
    ASSERT_FALSE(folder.empty()) << "Tesseract's eng data is missing";
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader);
    const RenderedText line = renderText("fixed pitch words", "DejaVu Sans Mono", 10.5, kDpi, false);
    BinaryPage page(line.image, kDpi);
    const QRect ink = line.textBox;
    const InkImage image = cropInk(*page.image(), {ink.left(), ink.top(), ink.right(), ink.bottom()});

    const LineText text = reader->read(image, kDpi, 1.0);

    EXPECT_EQ(text.characters, U"fixedpitchwords");
    ASSERT_EQ(text.words.size(), 3u);
    ASSERT_EQ(text.symbols.size(), text.characters.size());
    for (const LineSymbol& symbol : text.symbols) {
        SCOPED_TRACE(static_cast<char>(symbol.character));
        EXPECT_TRUE(holdsInk(image, symbol.box));
    }
    for (std::size_t start : {0u, 5u, 10u}) EXPECT_TRUE(text.symbols[start].startsWord) << start;

    tesseract::TessBaseAPI other;
    ASSERT_EQ(other.Init(folder.c_str(), "eng", tesseract::OEM_LSTM_ONLY), 0);
    bool pitchTestOff = true;
    ASSERT_TRUE(other.GetBoolVariable("textord_disable_pitch_test", &pitchTestOff));
    EXPECT_FALSE(pitchTestOff);
    other.End();
}

// A scan's line in gray: letters of gray 90 on a ground of gray 200, as
// uneven light leaves them. Tesseract's single threshold for the whole image
// must split letters from ground, not the ground from the reader's border.
// Large print is read at the line model's scale, its boxes given back at
// the line's own.
TEST(TessLineReader, ReadsGrayLinesOnTheirGroundAtAnySize) {
    ensureGuiApplication();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    constexpr std::uint8_t kInkGray = 90, kGroundGray = 200;
    for (double points : {6.0, 10.5, 30.0}) {
        SCOPED_TRACE(points);
        const RenderedText line = renderText("quiet brown fox", "DejaVu Serif", points, kDpi, false);
        BinaryPage page(line.image, kDpi);
        // The ink with a margin of a quarter of its height, as a page's line is cut.
        const QRect ink = line.textBox;
        const int margin = ink.height() / 4;
        const InkImage image = cropInk(*page.image(), {ink.left() - margin, ink.top() - margin,
                                                       ink.right() + margin, ink.bottom() + margin});
        GrayImage gray{image.width, image.height, {}};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) gray.pixels.push_back(image.ink(x, y) ? kInkGray : kGroundGray);

        const LineText text = reader->read(gray, kDpi, 1.0);

        EXPECT_EQ(text.characters, U"quietbrownfox");
        ASSERT_EQ(text.words.size(), 3u);
        for (const LineSymbol& symbol : text.symbols) EXPECT_TRUE(holdsInk(image, symbol.box));
        // The words together span the ink, to a few pixels.
        const int slack = std::max(2, ink.height() / 10);
        EXPECT_NEAR(text.words.front().left, margin, slack);
        EXPECT_NEAR(text.words.back().right, margin + ink.width() - 1, slack);
        for (const BoxRect& word : text.words) {
            EXPECT_NEAR(word.top, margin, ink.height() / 2);
            EXPECT_LE(word.bottom, margin + ink.height() - 1 + slack);
        }
    }
}
