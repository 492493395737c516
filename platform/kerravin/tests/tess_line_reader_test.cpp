// The Tesseract line reader: the characters, words and boxes of a line in
// ink or in gray, at any size, and Tesseract's process-wide switches that it
// turns for its readings left as it found them for the program's other
// Tesseract readers.
#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "binary_page.h"        // for BinaryPage, renderText
#include "ink_image.h"          // for cropInk
#include "rendered_line_ink.h"  // for inkOf
#include "source_page.h"        // for GrayImage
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

// The ink as a scan's gray line: ink gray where it inks, ground gray elsewhere.
GrayImage grayOf(const InkImage& image, std::uint8_t ink, std::uint8_t ground) {
    GrayImage gray{image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) gray.pixels.push_back(image.ink(x, y) ? ink : ground);
    return gray;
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
    const InkImage image = inkOf(line, kDpi, 0);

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
        // The ink with a margin of a quarter of its height, as a page's line is cut.
        const QRect ink = line.textBox;
        const int margin = ink.height() / 4;
        const InkImage image = inkOf(line, kDpi, margin);

        const LineText text = reader->read(grayOf(image, kInkGray, kGroundGray), kDpi, 1.0);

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

// A heading in light print on a dark band, as a scan's gray line: Tesseract
// must still try the line with light and dark swapped, which it may skip only
// for dark print on a light ground. The lines come in turns to one reader, as
// a page's lines do: the swapped reading is turned off for the dark print and
// on again for the band.
TEST(TessLineReader, ReadsLightPrintOnADarkBand) {
    ensureGuiApplication();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    const RenderedText line = renderText("quiet brown fox", "DejaVu Sans", 12, kDpi, false);
    const InkImage image = inkOf(line, kDpi, line.textBox.height() / 4);
    struct Colours {
        const char* name;
        std::uint8_t ink;
        std::uint8_t ground;
    };
    const Colours turns[] = {{"dark print", 40, 220}, {"light print on a band", 235, 45}, {"dark print again", 40, 220},
                             {"light print on a band again", 235, 45}};
    for (const Colours& colours : turns) {
        SCOPED_TRACE(colours.name);
        const GrayImage gray = grayOf(image, colours.ink, colours.ground);

        const LineText text = reader->read(gray, kDpi, 1.0);

        EXPECT_EQ(text.characters, U"quietbrownfox");
    }
}

// A line of small print on a page the layout library enlarged threefold from
// its 100-dpi scan, indented on a white ground that uneven light darkens
// towards the line's end. It is read back at the scan's scale, where it is
// thinner than the line model's height, and its boxes come back in the
// enlarged page's pixels. The same cut read as a page of its own size (not
// enlarged) gives the same words.
TEST(TessLineReader, ReadsALineOfAnEnlargedPageAtItsScansScale) {
    ensureGuiApplication();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    constexpr int kScanDpi = 100;
    constexpr int kEnlargement = 3;
    const RenderedText line = renderText("quiet brown fox", "DejaVu Serif", 12, kScanDpi, false);
    const QImage ink = line.image.convertToFormat(QImage::Format_Grayscale8);
    // The scan: an indent as wide as the text before it, the ground going
    // from white to gray 165 along the line, letters of gray 60.
    const QRect text = line.textBox;
    const int margin = std::max(1, text.height() / 8);
    const QRect cut(text.left() - text.width() - margin, text.top() - margin, 2 * text.width() + 2 * margin,
                    text.height() + 2 * margin);
    QImage scan(cut.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x) {
            const QPoint at = cut.topLeft() + QPoint(x, y);
            const bool isInk = ink.rect().contains(at) && qGray(ink.pixel(at)) < 128;
            const int gray = isInk ? 60 : 250 - 85 * x / scan.width();
            scan.setPixel(x, y, qRgb(gray, gray, gray));
        }
    const QImage enlarged = scan.scaled(scan.size() * kEnlargement, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    GrayImage gray{enlarged.width(), enlarged.height(), {}};
    for (int y = 0; y < gray.height; ++y)
        for (int x = 0; x < gray.width; ++x) gray.pixels.push_back(static_cast<std::uint8_t>(qGray(enlarged.pixel(x, y))));
    // The text's ink in the enlarged cut.
    const int textLeft = kEnlargement * (text.width() + margin), textRight = kEnlargement * (2 * text.width() + margin) - 1;
    const int textTop = kEnlargement * margin, textBottom = kEnlargement * (margin + text.height()) - 1;
    auto holdsDarkPixels = [&](const BoxRect& box) {
        for (int y = std::max(box.top, 0); y <= std::min(box.bottom, gray.height - 1); ++y)
            for (int x = std::max(box.left, 0); x <= std::min(box.right, gray.width - 1); ++x)
                if (gray.at(x, y) < 128) return true;
        return false;
    };

    for (double enlargement : {double{kEnlargement}, 1.0}) {
        SCOPED_TRACE(enlargement);
        const LineText read = reader->read(gray, kScanDpi * kEnlargement, enlargement);

        EXPECT_EQ(read.characters, U"quietbrownfox");
        ASSERT_EQ(read.words.size(), 3u);
        for (const LineSymbol& symbol : read.symbols) EXPECT_TRUE(holdsDarkPixels(symbol.box));
        // The words span the text, to a third of its height (Tesseract's
        // word boxes take in some of the ground), and stand on its rows.
        const int slack = (textBottom - textTop + 1) / 3;
        EXPECT_NEAR(read.words.front().left, textLeft, slack);
        EXPECT_NEAR(read.words.back().right, textRight, slack);
        for (const BoxRect& word : read.words) {
            EXPECT_LE(word.top, textTop + slack);
            EXPECT_GE(word.bottom, textBottom - slack);
        }
    }
}

// A column of vertical writing, cut with more of the page on its left than
// on its right and ground at its ends, as a layout's column may be, in ink
// and in gray. Read as one line (turned a quarter), it gives its characters,
// and boxes in the column's coordinates: each on ink, across the column's ink
// (not its margins), down the column in reading order, each near its
// own character's cell (to about a cell: the line model places a character
// where it reads it), and words from the ink's top to its bottom.
TEST(TessLineReader, NamesTheCharactersOfItsModelOnly) {
    ASSERT_FALSE(findTessdata("jpn").empty()) << "Tesseract's jpn data is missing";
    auto reader = TessLineReader::open("jpn", false);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->names(U'気'));
    EXPECT_TRUE(reader->names(U'あ'));
    EXPECT_FALSE(reader->names(U'氣'));  // old forms its model lacks
    EXPECT_FALSE(reader->names(U'讀'));
}

TEST(TessLineReader, ReadsAColumnAsALineWithBoxesInTheColumnsCoordinates) {
    ensureGuiApplication();
    auto reader = TessLineReader::open("jpn_vert", true);
    ASSERT_TRUE(reader) << "Tesseract's jpn_vert data is missing";
    const std::u32string characters = U"春の朝に窓を開ける";
    const QString text = QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
    const RenderedText column = renderText(text, "IPAMincho", 12, kDpi, true);
    const QRect ink = column.textBox;
    const int leftMargin = ink.width(), rightMargin = ink.width() / 2, endMargin = ink.width();
    BinaryPage page(column.image, kDpi);
    const InkImage cut = cropInk(*page.image(), {ink.left() - leftMargin, ink.top() - endMargin,
                                                 ink.right() + rightMargin, ink.bottom() + endMargin});
    // The ink in the cut, and the pitch of its character cells.
    const int inkLeft = leftMargin, inkRight = leftMargin + ink.width() - 1;
    const int inkTop = endMargin, inkBottom = endMargin + ink.height() - 1;
    const double pitch = static_cast<double>(ink.height()) / static_cast<double>(characters.size());
    const int slack = ink.width() / 4;

    for (bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "gray" : "ink");

        const LineText read = gray ? reader->read(grayOf(cut, 40, 220), kDpi, 1.0, ColumnReading::AsLine)
                                   : reader->read(cut, kDpi, 1.0, ColumnReading::AsLine);

        EXPECT_EQ(read.characters, characters);
        ASSERT_EQ(read.symbols.size(), characters.size());
        for (std::size_t i = 0; i < read.symbols.size(); ++i) {
            SCOPED_TRACE(i);
            const BoxRect& box = read.symbols[i].box;
            EXPECT_TRUE(holdsInk(cut, box));
            EXPECT_NEAR(box.left, inkLeft, slack);
            EXPECT_NEAR(box.right, inkRight, slack);
            EXPECT_NEAR((box.top + box.bottom) / 2.0, inkTop + (static_cast<double>(i) + 0.5) * pitch, pitch);
            if (i > 0) EXPECT_GT(box.top, read.symbols[i - 1].box.bottom);
        }
        ASSERT_FALSE(read.words.empty());
        EXPECT_NEAR(read.words.front().top, inkTop, slack);
        EXPECT_NEAR(read.words.back().bottom, inkBottom, slack);
        for (const BoxRect& word : read.words) {
            EXPECT_NEAR(word.left, inkLeft, slack);
            EXPECT_NEAR(word.right, inkRight, slack);
        }
    }
}
