// The Tesseract line reader: the characters, words and boxes of a line, and
// Tesseract's process-wide switches that it turns for its readings left as it
// found them for the program's other Tesseract readers.
#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include "binary_page.h"  // for BinaryPage, renderText
#include "ink_image.h"    // for cropInk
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

    const LineText text = reader->read(image, kDpi);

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
