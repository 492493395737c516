// The recognition core without Tesseract: image cut-outs, codes, the score
// scale, the choice of a line's characters and the spacing of European text.
#include <QChar>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "code_table.h"
#include "cpict_info.h"
#include "ink_statistics.h"  // for inkComponents, measureInk
#include "letter_sizes.h"
#include "line_gaps.h"
#include "line_reader.h"
#include "recg_io.h"  // for imageOverBits
#include "score_scale.h"
#include "source_page.h"
#include "word_spaces.h"

using namespace engine;

TEST(InkImage, CropReadsMostSignificantBitAsLeftmostPixel) {
    // Two rows of 16 pixels: pixel 0 and pixel 9 black in row 0, pixel 15 in row 1.
    const std::uint8_t bits[] = {0x80, 0x40, 0x00, 0x01};
    const CPICT_INFO image = imageOverBits(bits, 16, 2);
    BoxRect clipped;
    const InkImage ink = cropInk(image, {-3, 0, 20, 5}, &clipped);
    EXPECT_EQ(clipped, (BoxRect{0, 0, 15, 1}));
    ASSERT_EQ(ink.width, 16);
    EXPECT_TRUE(ink.ink(0, 0));
    EXPECT_TRUE(ink.ink(9, 0));
    EXPECT_TRUE(ink.ink(15, 1));
    EXPECT_FALSE(ink.ink(1, 0));
    EXPECT_EQ(inkBounds(ink), (BoxRect{0, 0, 15, 1}));
    EXPECT_TRUE(cropInk(image, {20, 0, 30, 1}).pixels.empty());
}

TEST(InkImage, CutsAndBoundsAtEveryBitOffsetUpToTheRowsLastByte) {
    // Rows of 6 bytes, pixels of a known pattern; boxes starting at every
    // bit of a byte and ending anywhere up to the row's last pixel.
    constexpr int kBytes = 6, kWidth = kBytes * 8, kHeight = 3;
    std::mt19937 random(21);
    std::vector<std::uint8_t> bits(kBytes * kHeight);
    for (std::uint8_t& byte : bits) byte = static_cast<std::uint8_t>(random());
    const CPICT_INFO image = imageOverBits(bits.data(), kWidth, kHeight);
    const auto pixel = [&](int x, int y) { return (bits[y * kBytes + x / 8] >> (7 - x % 8)) & 1; };
    for (int left = 0; left < 16; ++left) {
        for (const int right : {left, left + 7, left + 8, left + 17, kWidth - 9, kWidth - 2, kWidth - 1}) {
            if (right < left) continue;
            SCOPED_TRACE(testing::Message() << "pixels " << left << " to " << right);
            const InkImage ink = cropInk(image, {left, 0, right, kHeight - 1});
            ASSERT_EQ(ink.width, right - left + 1);
            BoxRect bounds;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < ink.width; ++x) {
                    ASSERT_EQ(ink.ink(x, y), pixel(left + x, y) == 1) << x << "," << y;
                    if (ink.ink(x, y)) bounds = bounds.united({x, y, x, y});
                }
            EXPECT_EQ(inkBounds(ink), bounds);
            // Ink bounds of an inner area see only its pixels.
            const BoxRect inner{1, 1, ink.width - 2, 1};
            BoxRect innerBounds;
            for (int x = inner.left; x <= inner.right; ++x)
                if (ink.ink(x, 1)) innerBounds = innerBounds.united({x, 1, x, 1});
            EXPECT_EQ(inkBounds(ink, inner), innerBounds);
        }
    }
}

TEST(InkImage, RefusesImagesThatAreNotOneBit) {
    std::uint8_t bits[4] = {};
    CPICT_INFO image{};
    image.bits = bits;
    image.bytesPerRow = 4;
    image.height = 1;
    image.bitsPerPixel = 8;
    EXPECT_FALSE(isReadableBinaryImage(&image));
    EXPECT_FALSE(isReadableBinaryImage(nullptr));
}

namespace {

InkImage inkOfRows(const std::vector<std::string>& rows) {
    InkImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (rows[y][x] == 'x') image.setInk(x, y);
    return image;
}

}  // namespace

// The measures that tell a character from dust and solid areas: pieces join
// across diagonals and through rows read later, the runs of both directions
// give the stroke width, and ink outside the area measured does not count.
TEST(InkStatistics, PiecesSpecksAndStrokeWidth) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        BoxRect area;  // empty: the whole image
        int components, tiny;
        float medianRun;
    };
    constexpr float kEm = 44;  // specks of up to 4 pixels
    const Case cases[] = {
        {"solid block", {"xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx"}, {}, 1, 0, 4},
        {"diagonal", {"x...", ".x..", "..x.", "...x"}, {}, 1, 1, 1},
        {"joined by a later row", {"x...x", "x...x", "xxxxx"}, {}, 1, 0, 1},
        {"ring", {"xxxxx", "x...x", "x...x", "x...x", "xxxxx"}, {}, 1, 0, 1},
        {"dust", {"x.x.x.x", ".......", "x.x.x.."}, {}, 7, 7, 1},
        {"thick bars", {"xxx.xxx", "xxx.xxx", "xxx.xxx", "xxx.xxx"}, {}, 2, 0, 3},
        {"area leaves out ink", {"x......", "..xxx..", "..xxx..", "......x"}, {2, 1, 4, 2}, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InkImage image = inkOfRows(c.rows);
        const BoxRect area = c.area.isEmpty() ? BoxRect{0, 0, image.width - 1, image.height - 1} : c.area;
        const InkStatistics statistics = measureInk(image, area, kEm);
        EXPECT_EQ(statistics.components, c.components);
        EXPECT_EQ(statistics.tinyComponents, c.tiny);
        EXPECT_EQ(statistics.medianRun, c.medianRun);
        EXPECT_EQ(static_cast<int>(inkComponents(image, area).size()), c.components);
    }
    // Pieces come in the order of their first pixel, with their bounds and areas.
    // The first two runs join only through the row below them.
    const InkImage pieces = inkOfRows({"..x.x", "x..x.", "x...."});
    const std::vector<InkComponent> found = inkComponents(pieces, {0, 0, 4, 2});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].box, (BoxRect{2, 0, 4, 1}));
    EXPECT_EQ(found[0].area, 3);
    EXPECT_EQ(found[1].box, (BoxRect{0, 1, 0, 2}));
    EXPECT_EQ(found[1].area, 2);
    EXPECT_TRUE(isNotACharacter(measureInk(inkOfRows(cases[4].rows), {0, 0, 6, 2}, kEm), kEm));
    EXPECT_FALSE(isNotACharacter(measureInk(inkOfRows(cases[3].rows), {0, 0, 4, 4}, kEm), kEm));
}

// The gray cut of a line comes the way round the 1-bit page has it: where
// the layout turned a white-on-black band black-on-white, the reading sees
// dark letters on light ground too. Ink barely off its ground is no print.
// Pieces by flooding pixel by pixel, 8-connected, in the order of their
// first pixel row by row: what the run-based pieces must equal.
std::vector<InkComponent> floodedComponents(const InkImage& image, const BoxRect& area) {
    std::vector<InkComponent> components;
    std::vector<bool> seen(image.pixels.size(), false);
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) {
            if (!image.ink(x, y) || seen[y * image.width + x]) continue;
            InkComponent component{{x, y, x, y}, 0};
            std::vector<std::pair<int, int>> open{{x, y}};
            seen[y * image.width + x] = true;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                ++component.area;
                component.box = component.box.united({px, py, px, py});
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < area.left || nx > area.right || ny < area.top || ny > area.bottom) continue;
                        if (!image.ink(nx, ny) || seen[ny * image.width + nx]) continue;
                        seen[ny * image.width + nx] = true;
                        open.emplace_back(nx, ny);
                    }
            }
            components.push_back(component);
        }
    return components;
}

TEST(InkStatistics, PiecesAndRunsAreThoseCountedPixelByPixel) {
    std::mt19937 random(17);
    struct Case {
        const char* what;
        int width, height;
        unsigned inkPerThousand;
        BoxRect area;
    };
    const Case cases[] = {
        {"sparse specks", 40, 30, 150, {0, 0, 39, 29}},
        {"dense ink", 40, 30, 600, {0, 0, 39, 29}},
        {"an area inside the image", 50, 40, 400, {7, 5, 31, 33}},
        {"one row", 60, 1, 500, {0, 0, 59, 0}},
        {"one column", 1, 60, 500, {0, 0, 0, 59}},
        {"blank", 20, 20, 0, {0, 0, 19, 19}},
        // Long blank stretches in a row and the row above, broken by specks.
        {"scattered specks", 70, 30, 30, {3, 2, 66, 27}},
    };
    for (const Case& c : cases) {
        for (int sample = 0; sample < 20; ++sample) {
            SCOPED_TRACE(testing::Message() << c.what << ", sample " << sample);
            InkImage image(c.width, c.height);
            for (auto& pixel : image.pixels) pixel = random() % 1000 < c.inkPerThousand ? 1 : 0;
            const auto expected = floodedComponents(image, c.area);
            const auto actual = inkComponents(image, c.area);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i) {
                EXPECT_EQ(actual[i].box, expected[i].box) << i;
                EXPECT_EQ(actual[i].area, expected[i].area) << i;
            }
            // Runs along rows and columns, counted pixel by pixel.
            std::vector<int> runs;
            for (int y = c.area.top; y <= c.area.bottom; ++y)
                for (int x = c.area.left, run = 0; x <= c.area.right + 1; ++x) {
                    if (x <= c.area.right && image.ink(x, y)) ++run;
                    else if (run > 0) runs.push_back(std::exchange(run, 0));
                }
            for (int x = c.area.left; x <= c.area.right; ++x)
                for (int y = c.area.top, run = 0; y <= c.area.bottom + 1; ++y) {
                    if (y <= c.area.bottom && image.ink(x, y)) ++run;
                    else if (run > 0) runs.push_back(std::exchange(run, 0));
                }
            std::sort(runs.begin(), runs.end());
            const InkStatistics statistics = measureInk(image, c.area, 44);
            EXPECT_EQ(statistics.components, static_cast<int>(expected.size()));
            EXPECT_EQ(statistics.medianRun, runs.empty() ? 0.0f : static_cast<float>(runs[runs.size() / 2]));
        }
    }
}

TEST(SourcePage, GrayCutFollowsTheOneBitPageRoundAndFaintInkIsNoPrint) {
    // 16 x 2 pixels; the 1-bit page has ink at pixels 0..3 of both rows.
    const std::uint8_t bits[] = {0xF0, 0x00, 0xF0, 0x00};
    const CPICT_INFO binary = imageOverBits(bits, 16, 2);
    struct Row {
        const char* name;
        std::uint8_t inkGray, groundGray;  // gray under the ink and around it
        std::uint8_t expectedInk, expectedGround;
        bool faint;
    };
    const Row rows[] = {
        {"dark letters on light paper stay", 20, 230, 20, 230, false},
        {"light letters on a dark band are inverted", 240, 40, 15, 215, false},
        {"noise barely darker than its ground is faint", 170, 200, 170, 200, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint8_t grayBits[32];
        for (int i = 0; i < 32; ++i) grayBits[i] = i % 16 < 4 ? row.inkGray : row.groundGray;
        CPICT_INFO gray{};
        gray.bits = grayBits;
        gray.width = 16;
        gray.bytesPerRow = 16;
        gray.height = 2;
        gray.bitsPerPixel = 8;
        setSourcePage(&gray, 1.0);
        const GrayImage cut = cropSource(binary, {0, 0, 15, 1}, nullptr);
        EXPECT_EQ(isFaintInk(binary, {0, 0, 15, 1}), row.faint);
        setSourcePage(nullptr, 1.0);
        EXPECT_FALSE(isFaintInk(binary, {0, 0, 15, 1})) << "without a gray page nothing is faint";
        ASSERT_EQ(cut.width, 16);
        EXPECT_EQ(cut.at(1, 1), row.expectedInk);
        EXPECT_EQ(cut.at(10, 0), row.expectedGround);
    }
}

namespace {

// A page of ground gray 230 in two forms, 1-bit and gray, that the tests ink
// pixel by pixel (gray 30), and cut in gray with the 1-bit page as the guide.
class InkedPage {
public:
    InkedPage(int width, int height)
        : width_(width), height_(height), bits_(static_cast<std::size_t>(width / 8) * height, 0),
          grays_(static_cast<std::size_t>(width) * height, 230), binary_(imageOverBits(bits_.data(), width, height)) {}
    void ink(int x, int y) {
        bits_[static_cast<std::size_t>(y) * (width_ / 8) + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        grays_[static_cast<std::size_t>(y) * width_ + x] = 30;
    }
    const CPICT_INFO& binary() const { return binary_; }
    GrayImage grayCut(const BoxRect& area, BoxRect* cutBox) {
        CPICT_INFO gray{};
        gray.bits = grays_.data();
        gray.width = gray.bytesPerRow = width_;
        gray.height = height_;
        gray.bitsPerPixel = 8;
        setSourcePage(&gray, 1.0);
        GrayImage cut = cropSource(binary_, area, cutBox);
        setSourcePage(nullptr, 1.0);
        return cut;
    }

private:
    int width_, height_;
    std::vector<std::uint8_t> bits_, grays_;
    CPICT_INFO binary_;
};

}  // namespace

// A column of vertical writing 8 pixels wide (x 8..15) down a 32 x 40 page,
// cut with 8 pixels of margin either side: a side line down the margin is
// painted out in the ground's gray, with what lies beyond it; a character's
// stroke between the column and the rule, marks that do not run the
// column's length, and a line beside a column of three characters or less
// (a page number in its frame) stay.
TEST(SourcePage, SideRulesOfAColumnArePaintedOutOfItsGrayCut) {
    constexpr int kWidth = 32, kHeight = 40;
    struct Row {
        const char* name;
        int columnLength;                 // pixels down from the top
        std::vector<int> inkColumns;      // pixel columns inked the column's length
        std::vector<int> shortColumns;    // pixel columns inked over a quarter of it
        std::vector<int> paintedColumns;  // of the cut, expected in the ground's gray
    };
    const Row rows[] = {
        {"no rule: the cut stays", kHeight, {}, {}, {}},
        {"a rule clear of the right side goes with what lies beyond it", kHeight, {19, 20}, {}, {19, 20, 21, 22, 23}},
        {"a rule against the left side goes, the column stays", kHeight, {6, 7}, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"strokes down the margin shorter than the column stay", kHeight, {}, {4, 18}, {}},
        {"a line beside a column three characters long stays", 24, {19, 20}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BoxRect column{8, 0, 15, row.columnLength - 1};
        InkedPage page(kWidth, kHeight);
        for (int y = 0; y < row.columnLength; ++y) {
            page.ink(10, y);  // the column's own stroke
            for (int x : row.inkColumns) page.ink(x, y);
            if (y < row.columnLength / 4)
                for (int x : row.shortColumns) page.ink(x, y);
        }
        BoxRect cutBox;
        GrayImage cut = page.grayCut({0, 0, 23, row.columnLength - 1}, &cutBox);
        const GrayImage before = cut;
        paintOutSideRules(cut, cutBox, page.binary(), column, true);
        ASSERT_EQ(cut.width, 24);
        for (int x = 0; x < cut.width; ++x) {
            SCOPED_TRACE(x);
            const bool painted = std::find(row.paintedColumns.begin(), row.paintedColumns.end(), x) !=
                                 row.paintedColumns.end();
            for (int y = 0; y < cut.height; ++y)
                ASSERT_EQ(cut.at(x, y), painted ? 230 : before.at(x, y)) << "at row " << y;
        }
    }
}

// A horizontal line of text 8 pixels thick (y 12..19) across a 48 x 32 page,
// cut with 8 pixels of margin above and below: an underline in the margin is
// painted out in the ground's gray, with what lies beyond it, also under a
// word of one or two characters; a rule over the line goes the same way.
// Marks in the margin that do not run most of the line's length stay, and so
// does everything between the line and the rule.
TEST(SourcePage, UnderlinesOfALineArePaintedOutOfItsGrayCut) {
    constexpr int kWidth = 48, kHeight = 32;
    constexpr int kLineTop = 12, kLineBottom = 19, kCutTop = 4, kCutBottom = 27;
    struct Row {
        const char* name;
        int lineLength;                // pixels from x 4
        std::vector<int> inkRows;      // page rows inked along the line's length
        std::vector<int> shortRows;    // page rows inked along half of it
        std::vector<int> paintedRows;  // of the cut, expected in the ground's gray
    };
    const Row rows[] = {
        {"no rule: the cut stays", 40, {}, {}, {}},
        {"an underline clear of the line goes with what lies below it", 40, {22, 23}, {}, {18, 19, 20, 21, 22, 23}},
        {"a rule against the top goes, the line stays", 40, {10, 11}, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"the underline of a word of one character goes", 8, {21}, {}, {17, 18, 19, 20, 21, 22, 23}},
        {"strokes along the margin shorter than the line stay", 40, {}, {6, 22}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BoxRect line{4, kLineTop, 4 + row.lineLength - 1, kLineBottom};
        InkedPage page(kWidth, kHeight);
        for (int x = line.left; x <= line.right; ++x) {
            page.ink(x, 16);  // the line's own stroke
            for (int y : row.inkRows) page.ink(x, y);
            if (x < line.left + row.lineLength / 2)
                for (int y : row.shortRows) page.ink(x, y);
        }
        BoxRect cutBox;
        GrayImage cut = page.grayCut({0, kCutTop, kWidth - 1, kCutBottom}, &cutBox);
        const GrayImage before = cut;
        paintOutSideRules(cut, cutBox, page.binary(), line, false);
        ASSERT_EQ(cut.height, kCutBottom - kCutTop + 1);
        for (int y = 0; y < cut.height; ++y) {
            SCOPED_TRACE(y);
            const bool painted =
                std::find(row.paintedRows.begin(), row.paintedRows.end(), y) != row.paintedRows.end();
            for (int x = 0; x < cut.width; ++x)
                ASSERT_EQ(cut.at(x, y), painted ? 230 : before.at(x, y)) << "at column " << x;
        }
    }
}

// The enlargement registered with the page is the factor the lines are read
// back by; one that is no enlargement (or no number) reads lines as they are,
// with a gray page or without, and forgetting the page forgets it.
TEST(SourcePage, EnlargementOfThePageIsAFactorAboveOneOrNone) {
    const std::uint8_t bits[] = {0xF0, 0x00};
    const CPICT_INFO binary = imageOverBits(bits, 16, 1);
    struct Row {
        double registered;
        double expected;
    };
    const Row rows[] = {{3.2, 3.2}, {1.0, 1.0}, {0.5, 1.0}, {0.0, 1.0}, {-2.0, 1.0},
                        {std::numeric_limits<double>::quiet_NaN(), 1.0}, {std::numeric_limits<double>::infinity(), 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.registered);
        setSourcePage(&binary, row.registered);  // a 1-bit page is no gray source
        EXPECT_EQ(sourceEnlargement(), row.expected);
        setSourcePage(nullptr, 1.0);
        EXPECT_EQ(sourceEnlargement(), 1.0);
    }
}

namespace {

// A 1-bit page of 64 x 24 pixels (rows of 8 bytes) with a solid block of
// ink for each symbol: 8 pixels wide, its height standing on the baseline
// at row 20.
class SymbolPage {
public:
    SymbolPage() : image_(imageOverBits(bits_, 64, 24)) {}
    void add(char32_t character, int height, bool startsWord) {
        const int column = static_cast<int>(symbols_.size());
        for (int y = 20 - height; y < 20; ++y) bits_[y * 8 + column] = 0xFE;
        LineSymbol symbol;
        symbol.character = character;
        symbol.box = {column * 8, 20 - height, column * 8 + 6, 19};
        symbol.startsWord = startsWord;
        symbols_.push_back(symbol);
    }
    std::u32string settled() {
        settleLetterSizes(image_, {0, 0, 63, 23}, symbols_);
        std::u32string text;
        for (const LineSymbol& symbol : symbols_) text += symbol.character;
        return text;
    }

private:
    std::uint8_t bits_[8 * 24] = {};
    CPICT_INFO image_;
    std::vector<LineSymbol> symbols_;
};

}  // namespace

// A line model cannot see a one-letter word's size; the line's x-height
// (10 pixels here, capitals 14) can.
TEST(LetterSizes, OneLetterWordsTakeTheCaseTheirHeightShows) {
    struct Row {
        const char* name;
        char32_t read;
        int height;
        char32_t expected;
    };
    const Row rows[] = {
        {"a small zero is the letter o", U'0', 10, U'o'},
        {"a small capital O is the letter o", U'O', 10, U'o'},
        {"a tall zero stays a digit", U'0', 14, U'0'},
        {"a small X is x", U'X', 10, U'x'},
        {"a tall s is S", U's', 14, U'S'},
        {"a letter of two forms stays", U'a', 14, U'a'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SymbolPage page;
        for (char32_t c : std::u32string(U"anen")) page.add(c, 10, c == U'a');
        page.add(row.read, row.height, true);
        page.add(U'm', 10, true);
        EXPECT_EQ(page.settled(), std::u32string(U"anen") + row.expected + U"m");
    }
    SymbolPage fewSmallLetters;
    fewSmallLetters.add(U'a', 10, true);
    fewSmallLetters.add(U'n', 10, false);
    fewSmallLetters.add(U'0', 10, true);
    EXPECT_EQ(fewSmallLetters.settled(), U"an0") << "two small letters measure no x-height";
}

TEST(CodeTable, ConvertsEachScriptBothWays) {
    struct Row {
        const char* name;
        Script script;
        char32_t character;
        std::uint16_t code;
    };
    const Row rows[] = {
        {"kanji", Script::Japanese, U'猫', 0x944C},
        {"ASCII letter answered full width", Script::Japanese, U'A', 0x8260},
        {"full-width digit", Script::Japanese, U'１', 0x8250},
        {"English letter", Script::English, U'q', 'q'},
        {"English accented letter", Script::English, U'ü', 0xFC},
        {"English right quote", Script::English, U'”', 0x94},
        {"English guillemet", Script::English, U'«', 0xAB},
        {"English hyphen Windows-1252 lacks", Script::English, U'‐', '-'},
        {"English letter with a mark Windows-1252 lacks", Script::English, U'ő', 'o'},
        {"English barred letter", Script::English, U'ł', 'l'},
        {"English full-width letter", Script::English, U'Ａ', 'A'},
        {"GBK hanzi", Script::SimplifiedChinese, U'中', 0xD6D0},
        {"Big5 hanzi", Script::TraditionalChinese, U'中', 0xA4A4},
        {"Hangul syllable", Script::Korean, U'가', 0xB0A1},
        // The language model's ASCII signs and digits meet the shapes' full-width codes.
        {"Korean full stop answered full width", Script::Korean, U'.', 0xA3AE},
        {"GBK digit answered full width", Script::SimplifiedChinese, U'1', 0xA3B1},
        {"Big5 comma answered full width", Script::TraditionalChinese, U',', 0xA141},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(encodeCharacter(row.character, row.script), row.code);
    }
    EXPECT_EQ(decodeCode(0x944C, Script::Japanese), U'猫');
    EXPECT_EQ(decodeCode(0xD6D0, Script::SimplifiedChinese), U'中');
    EXPECT_FALSE(encodeCharacter(U'中', Script::English).has_value());
    EXPECT_FALSE(encodeCharacter(U'\u00A0', Script::English).has_value()) << "a no-break space is no character";
    EXPECT_EQ(decodeCode(0x80, Script::English), U'€');
    EXPECT_EQ(decodeCode(0x7F, Script::English), U'\uFFFD');
}

// Every letter with a mark that Windows-1252 lacks is answered as its base
// letter, by Qt's copy of the Unicode database: the code of its canonical
// decomposition's first character, or none where that has none.
TEST(CodeTable, LettersWithMarksTheCodePageLacksFallBackToTheirBase) {
    int folded = 0;
    for (char32_t c = 0xA1; c < 0x30000; ++c) {
        if (QChar::decompositionTag(c) != QChar::Canonical) continue;
        const auto code = encodeCharacter(c, Script::English);
        if (code && decodeCode(*code, Script::English) == c) continue;  // the code page has it
        const char32_t base = QChar::decomposition(c).toStdU32String().front();
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(code, encodeCharacter(base, Script::English));
        folded += code.has_value();
    }
    EXPECT_GT(folded, 400) << "Latin Extended letters and Vietnamese letters fall back";
}

TEST(CodeTable, JapaneseSetHoldsBothKanjiLevelsAndNoSpace) {
    const auto set = characterSet(Script::Japanese);
    auto has = [&](std::uint16_t code) {
        return std::any_of(set.begin(), set.end(), [&](const CodedCharacter& c) { return c.code == code; });
    };
    EXPECT_TRUE(has(0x889F));   // 亜, first level-1 kanji
    EXPECT_TRUE(has(0x9872));   // last level-1 kanji
    EXPECT_TRUE(has(0xEAA4));   // last level-2 kanji
    EXPECT_TRUE(has(0x82A0));   // あ
    EXPECT_FALSE(has(0x8140));  // the full-width space is never an answer
    EXPECT_GT(set.size(), 6800u);
}

TEST(CodeTable, OldFormsOfCommonKanjiHaveTheirNewForms) {
    const std::pair<char32_t, char32_t> rows[] = {
        {U'氣', U'気'}, {U'當', U'当'}, {U'讀', U'読'}, {U'驛', U'駅'}, {U'學', U'学'}, {U'飮', U'飲'},
        {U'気', 0},     {U'迩', 0},     {U'邇', 0},     {U'あ', 0},     {U'A', 0},
    };
    for (const auto& [old, current] : rows) EXPECT_EQ(newFormOf(old), current) << static_cast<std::uint32_t>(old);
}

TEST(ScoreScale, KeepsTheCallersLimits) {
    EXPECT_EQ(scoreOfDistance(0), kScoreAtZero);
    EXPECT_EQ(scoreOfDistance(kDistanceAtRecognisedLimit), kRecognisedLimit);
    EXPECT_LT(scoreOfDistance(0.05f), scoreOfDistance(0.06f));
    EXPECT_EQ(scoreOfDistance(100), kWorstScore);
    EXPECT_GT(kNoInkScore, kUnreadableLimit);
}

TEST(LineReader, PiecesFollowEmptyColumns) {
    InkImage line(12, 4);
    for (int y = 0; y < 4; ++y) {
        line.setInk(1, y);
        line.setInk(2, y);
        line.setInk(7, y);
    }
    line.setInk(9, 3);
    const auto pieces = inkPieces(line, Writing::Horizontal);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (BoxRect{1, 0, 2, 3}));
    EXPECT_EQ(pieces[2], (BoxRect{9, 3, 9, 3}));
    EXPECT_EQ(inkPieces(line, Writing::Vertical).size(), 1u);
}

TEST(LineGaps, LongBlankStretchesShrinkToAQuarterOfTheLinesThicknessAndBoxesMapBack) {
    struct Case {
        const char* name;
        Writing writing;
    };
    for (const Case c : {Case{"vertical", Writing::Vertical}, Case{"horizontal", Writing::Horizontal}}) {
        SCOPED_TRACE(c.name);
        const bool vertical = c.writing == Writing::Vertical;
        // A line 8 pixels thick, 40 long: ink at 2..5, 8..9 (a gap of 2, kept),
        // 20..23 (a gap of 10, cut to 2) and 30..31 (a gap of 6, cut to 2);
        // the blank ends are the crop's border and stay.
        constexpr int kLength = 40, kThickness = 8;
        InkImage line(vertical ? kThickness : kLength, vertical ? kLength : kThickness);
        for (const auto& [first, last] : {std::pair{2, 5}, {8, 9}, {20, 23}, {30, 31}})
            for (int at = first; at <= last; ++at) vertical ? line.setInk(1, at) : line.setInk(at, 2);
        const std::vector<Cut> cuts = longGapCuts(line, c.writing);
        ASSERT_EQ(cuts.size(), 2u);
        EXPECT_EQ(cuts[0].first, 11);
        EXPECT_EQ(cuts[0].last, 18);
        EXPECT_EQ(cuts[1].first, 25);
        EXPECT_EQ(cuts[1].last, 28);

        // The same cuts in an image with a border of 3 pixels around the line.
        constexpr int kBorder = 3;
        InkImage framed(line.width + 2 * kBorder, line.height + 2 * kBorder);
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x)
                if (line.ink(x, y)) framed.setInk(x + kBorder, y + kBorder);
        const InkImage closed = withoutCuts(framed, cuts, kBorder, c.writing);
        const int closedLength = vertical ? closed.height : closed.width;
        ASSERT_EQ(closedLength, kLength + 2 * kBorder - 12);
        EXPECT_EQ(vertical ? closed.width : closed.height, kThickness + 2 * kBorder);
        std::vector<int> inkAt;
        for (int at = 0; at < closedLength; ++at)
            if (vertical ? closed.ink(1 + kBorder, at) : closed.ink(at, 2 + kBorder)) inkAt.push_back(at);
        const std::vector<int> expected{5, 6, 7, 8, 11, 12, 15, 16, 17, 18, 21, 22};
        EXPECT_EQ(inkAt, expected);

        // The third run's box in the closed image lies where it was.
        const BoxRect run = vertical ? BoxRect{0, 15, 9, 18} : BoxRect{15, 0, 18, 9};
        const BoxRect back = beforeCuts(run, cuts, kBorder, c.writing);
        EXPECT_EQ(back, vertical ? (BoxRect{0, 23, 9, 26}) : (BoxRect{23, 0, 26, 9}));
    }
}

namespace {

Segment segment(int from, int to, std::vector<Candidate> candidates, float share) {
    Segment s;
    s.from = from;
    s.to = to;
    s.reading.ink = s.reading.box = {from * 10, 0, to * 10 - 1, 9};
    s.reading.candidates = std::move(candidates);
    s.share = share;
    return s;
}

}  // namespace

TEST(LineReader, ChoosesSegmentationAndPromotesTheLanguageModelsAnswer) {
    // Two pieces that read poorly alone but well together as い (0x82A2);
    // then one box whose shapes say ロ (katakana) before 口 (kanji), where
    // the line's text says 口.
    SegmentGraph graph;
    graph.nodeCount = 4;
    graph.segments = {
        segment(0, 1, {{0x8162, 1300}}, 0.4f),
        segment(1, 2, {{0x8162, 1400}}, 0.6f),
        segment(0, 2, {{0x82A2, 700}, {0x82E8, 900}}, 1.0f),
        segment(2, 3, {{0x838D, 600}, {0x8CFB, 610}}, 1.0f),
    };
    const auto path = choosePath(graph, U"い口", Script::Japanese);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].candidates[0].code, 0x82A2);
    EXPECT_EQ(path[1].candidates[0].code, 0x8CFB);
    EXPECT_EQ(path[1].candidates[0].score, 600);  // the best shape score stays first
    EXPECT_EQ(path[1].candidates[1].code, 0x838D);

    // Without the line's text the shapes decide alone.
    const auto alone = choosePath(graph, U"", Script::Japanese);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[1].candidates[0].code, 0x838D);
    EXPECT_TRUE(choosePath(SegmentGraph{}, U"x", Script::Japanese).empty());
}

TEST(LineReader, ARingLowInTheLineIsAFullStop) {
    // A line of 猫 (ink rows 0 to 29) and a ring of one shape read first as
    // the raised mark ゜ or the degree sign °: where the ring lies decides.
    const auto code = [](char32_t c) { return *encodeCharacter(c, Script::Japanese); };
    struct Row {
        const char* name;
        char32_t first;
        BoxRect ring;
        bool fullStopOffered;
        Writing writing;
        char32_t expected;
    };
    const BoxRect low{32, 20, 38, 29};
    const BoxRect high{32, 0, 38, 9};
    const Row rows[] = {
        {"low ゜, 。 among the candidates", U'゜', low, true, Writing::Horizontal, U'。'},
        {"low °, 。 not offered", U'°', low, false, Writing::Horizontal, U'。'},
        {"raised ゜ stays", U'゜', high, true, Writing::Horizontal, U'゜'},
        {"raised ° stays", U'°', high, true, Writing::Horizontal, U'°'},
        {"a vertical line is left alone", U'゜', low, true, Writing::Vertical, U'゜'},
        {"another first candidate is left alone", U'○', low, true, Writing::Horizontal, U'○'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CharReading cat;
        cat.ink = cat.box = {0, 0, 29, 29};
        cat.candidates = {{code(U'猫'), 500}};
        CharReading ring;
        ring.ink = ring.box = row.ring;
        ring.candidates = {{code(row.first), 1000}, {code(U'○'), 1200}};
        if (row.fullStopOffered) ring.candidates.push_back({code(U'。'), 1800});
        std::vector<CharReading> path{cat, ring};
        settleLowRings(path, row.writing, Script::Japanese);
        EXPECT_EQ(path[0].candidates.front().code, code(U'猫'));
        EXPECT_EQ(decodeCode(path[1].candidates.front().code, Script::Japanese), row.expected);
        EXPECT_EQ(path[1].candidates.front().score, 1000) << "the ring keeps its shapes' best score";
        if (row.expected != row.first) {
            EXPECT_EQ(path[1].candidates[1].code, code(row.first));
        }
    }
}

TEST(LineReader, PoorShapesGiveWayToTheLanguageModelButStayDoubtful) {
    SegmentGraph graph;
    graph.nodeCount = 2;
    graph.segments = {segment(0, 1, {{0x82A0, 1300}, {0x82A8, 1350}}, 1.0f)};
    const auto poor = choosePath(graph, U"猫", Script::Japanese);
    ASSERT_EQ(poor.size(), 1u);
    EXPECT_EQ(poor[0].candidates[0].code, 0x944C);
    EXPECT_EQ(poor[0].candidates[0].score, 1300);
    EXPECT_EQ(poor[0].candidates[1].code, 0x82A0);

    // An answer the language model is as unsure of leaves them first.
    EXPECT_EQ(choosePath(graph, U"猫", Script::Japanese, {20})[0].candidates[0].code, 0x82A0);
    EXPECT_EQ(choosePath(graph, U"猫", Script::Japanese, {60})[0].candidates[0].code, 0x944C);

    graph.segments[0].reading.candidates[0].score = 700;  // clear shapes keep their answer
    EXPECT_EQ(choosePath(graph, U"猫", Script::Japanese)[0].candidates[0].code, 0x82A0);
}

TEST(LineReader, AnUnreadableWideBoxTakesTheAnswersOfTheCharactersItJoins) {
    // Characters that touch (spread ink, a blurred coarse scan) come as one
    // box; the language model reads 日本語 (日 0x93FA, 本 0x967B, 語 0x8CEA).
    struct Row {
        const char* name;
        float share;
        int shapeScore;
        const char32_t* text;
        std::vector<std::uint16_t> read;
    };
    const Row rows[] = {
        {"two characters' length, unreadable: both answers", 2.0f, 1300, U"日本", {0x93FA, 0x967B}},
        {"three characters' length: three answers", 3.0f, 1300, U"日本語", {0x93FA, 0x967B, 0x8CEA}},
        {"four characters' length: three answers at most", 4.0f, 1300, U"日本語", {0x93FA, 0x967B, 0x8CEA}},
        {"read as one character: the shapes' one", 2.0f, 700, U"日本", {0x8B8C}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SegmentGraph graph;
        graph.nodeCount = 2;
        graph.segments = {segment(0, 1, {{0x8B8C, row.shapeScore}}, row.share)};
        graph.segments[0].reading.box = graph.segments[0].reading.ink = {100, 0, 159, 19};
        const auto path = choosePath(graph, row.text, Script::Japanese);
        ASSERT_EQ(path.size(), row.read.size());
        int left = 100;
        for (std::size_t k = 0; k < path.size(); ++k) {
            EXPECT_EQ(path[k].candidates[0].code, row.read[k]);
            EXPECT_EQ(path[k].candidates[0].score, row.shapeScore);  // doubtful as the shapes found it
            // The box is shared out along the line without gaps or overlaps.
            EXPECT_EQ(path[k].box.left, left);
            EXPECT_EQ(path[k].box.top, 0);
            EXPECT_EQ(path[k].box.bottom, 19);
            EXPECT_EQ(path[k].ink, path[k].box);
            left = path[k].box.right + 1;
        }
        EXPECT_EQ(left, 160);
    }

    // A box of one character's length holds one, whichever answer it takes.
    SegmentGraph single;
    single.nodeCount = 2;
    single.segments = {segment(0, 1, {{0x8B8C, 1300}}, 1.2f)};
    EXPECT_EQ(choosePath(single, U"日本", Script::Japanese).size(), 1u);

    // A column: the box is shared out downwards.
    SegmentGraph column;
    column.nodeCount = 2;
    column.segments = {segment(0, 1, {{0x8B8C, 1300}}, 2.0f)};
    column.segments[0].reading.box = column.segments[0].reading.ink = {0, 40, 19, 79};
    const auto path = choosePath(column, U"日本", Script::Japanese);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].box, (BoxRect{0, 40, 19, 59}));
    EXPECT_EQ(path[1].box, (BoxRect{0, 60, 19, 79}));
}

TEST(LineReader, ConfidentAnswersOverruleFairShapesOnly) {
    // One box whose shapes say 旬 (0x8F7B) where the language model says 句.
    struct Row {
        const char* name;
        int shapeScore;
        std::vector<float> confidences;
        std::uint16_t first;
    };
    const Row rows[] = {
        {"confident answer, fair shapes: the answer", 900, {95}, 0x8BE5},
        {"unsure answer, fair shapes: the shapes", 900, {60}, 0x8F7B},
        {"confidence unknown, fair shapes: the shapes", 900, {}, 0x8F7B},
        {"confident answer, clear shapes: the shapes", 650, {95}, 0x8F7B},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SegmentGraph graph;
        graph.nodeCount = 2;
        graph.segments = {segment(0, 1, {{0x8F7B, row.shapeScore}, {0x93FA, row.shapeScore + 40}}, 1.0f)};
        const auto path = choosePath(graph, U"句", Script::Japanese, row.confidences);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].candidates[0].code, row.first);
        EXPECT_EQ(path[0].candidates[0].score, row.shapeScore);  // the shapes' score stays
    }

    // A mark of few strokes keeps its shape reading: 。 read by the
    // language model as the letter ｏ, which the shapes do not offer.
    SegmentGraph period;
    period.nodeCount = 2;
    period.segments = {segment(0, 1, {{0x8142, 900}, {0x8145, 950}}, 1.0f)};
    EXPECT_EQ(choosePath(period, U"ｏ", Script::Japanese, {99})[0].candidates[0].code, 0x8142);
}

TEST(LineReader, KatakanaProseLeavesKatakanaAndKanjiOfTheSameStrokesToTheShapes) {
    // A line read clearly box by box, but for one box (at the text's
    // position `at`) whose shapes rank `shapes` in order, close together;
    // the language model reads `text`.
    struct Row {
        const char* name;
        const char32_t* text;
        std::size_t at;
        std::u32string shapes;
        char32_t first;
    };
    const Row rows[] = {
        {"katakana prose, the particle read as a number: the shapes' katakana", U"國ノ富ハ三業二由リテ成ル", 6, U"ニ二", U'ニ'},
        {"katakana prose, the number read as a particle: the shapes' kanji", U"國ノ富ハ三業ニ由リテ成ル", 6, U"二ニ", U'二'},
        {"katakana prose, ハ and 八 alike", U"凡ソ國ノ富八農工商ノ三業ニ由ル", 5, U"ハ八", U'ハ'},
        {"modern prose (hiragana): the language model's answer", U"毎月第二日曜日には朝市が開かれる", 3, U"ニ二", U'二'},
        {"no kana to tell: the language model's answer", U"明治二十年", 2, U"ニ二", U'二'},
        {"one stray hiragana in katakana prose: still prose", U"此ノ書ハ明治ノ初年二刊行セラレタるモノ", 9, U"ニ二", U'ニ'},
        {"katakana prose, a pair of one size: the language model's answer", U"國ノ富ハ三業ニ由リテ成ルト云フ", 12, U"卜ト", U'ト'},
    };
    auto code = [](char32_t c) { return *encodeCharacter(c, Script::Japanese); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u32string text = row.text;
        SegmentGraph graph;
        graph.nodeCount = static_cast<int>(text.size()) + 1;
        for (std::size_t k = 0; k < text.size(); ++k) {
            std::vector<Candidate> candidates{{code(text[k]), 700}};
            if (k == row.at) candidates = {{code(row.shapes[0]), 800}, {code(row.shapes[1]), 830}};
            graph.segments.push_back(segment(static_cast<int>(k), static_cast<int>(k) + 1, candidates, 1.0f));
        }
        const auto path = choosePath(graph, text, Script::Japanese);
        ASSERT_EQ(path.size(), text.size());
        EXPECT_EQ(path[row.at].candidates[0].code, code(row.first));
        EXPECT_EQ(path[row.at].candidates[0].score, 800);  // the best shape score stays first
        ASSERT_EQ(path[row.at].candidates.size(), 2u);     // the other stays a candidate
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (k == row.at) continue;
            EXPECT_EQ(path[k].candidates[0].code, code(text[k]));
        }
    }
}

TEST(LineReader, KatakanaProseKeepsTheShapesKatakanaWhereTheyDoNotOfferTheKanji) {
    // The shapes read ニ poorly and offer no 二; the language model reads 二.
    auto code = [](char32_t c) { return *encodeCharacter(c, Script::Japanese); };
    const std::u32string text = U"國ノ富ハ三業二由ル";
    SegmentGraph graph;
    graph.nodeCount = static_cast<int>(text.size()) + 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        std::vector<Candidate> candidates{{code(text[k]), 700}};
        if (k == 6) candidates = {{code(U'ニ'), 1300}, {code(U'〓'), 1400}};
        graph.segments.push_back(segment(static_cast<int>(k), static_cast<int>(k) + 1, candidates, 1.0f));
    }
    const auto path = choosePath(graph, text, Script::Japanese, std::vector<float>(text.size(), 97));
    ASSERT_EQ(path.size(), text.size());
    EXPECT_EQ(path[6].candidates[0].code, code(U'ニ'));
    EXPECT_EQ(path[6].candidates[0].score, 1300);
}

TEST(LineReader, OldFormsTheLanguageModelCannotNameStandInKatakanaProse) {
    // A line read clearly box by box but for one (at the text's position
    // `at`) whose shapes rank `shapes` with the scores `scores`; the language
    // model reads `text` with `confidence` there, and names every character
    // but those of `unnamed`.
    struct Row {
        const char* name;
        const char32_t* text;
        std::size_t at;
        std::u32string shapes;
        std::vector<int> scores;
        float confidence;
        const char32_t* unnamed;
        char32_t first;
    };
    const Row rows[] = {
        {"the new form read, the old form first: the old form", U"其ノ氣ヲ養フベシ", 2, U"氣気", {950, 1146}, 99, U"氣", U'氣'},
        {"the new form read, the old form first by little: the old form", U"其ノ飲ヲ愼ムベシ", 2, U"飮飲", {886, 952}, 98, U"飮愼", U'飮'},
        {"the new form first: the new form", U"其ノ気ヲ養フベシ", 2, U"気氣", {950, 1146}, 99, U"氣", U'気'},
        {"an unsure look-alike, not offered: the old form", U"之ヲ営然トス", 2, U"當富", {1157, 1198}, 93, U"當", U'當'},
        {"a sure look-alike, not offered: the language model", U"之ヲ営然トス", 2, U"當富", {1157, 1198}, 98, U"當", U'営'},
        {"the old form read too poorly: the language model", U"其ノ気ヲ養フベシ", 2, U"氣冩", {1600, 1650}, 99, U"氣", U'気'},
        {"the language model names the old form: its answer", U"其ノ気ヲ養フベシ", 2, U"氣気", {950, 1146}, 99, U"", U'気'},
        {"modern prose: the language model", U"その気を養うべし", 2, U"氣気", {950, 1146}, 99, U"氣", U'気'},
        {"an old form no kanji's: the language model", U"其ノ迩ヲ見ルベシ", 2, U"邇迩", {1150, 1190}, 80, U"邇", U'迩'},
        {"the new form read, the old form close after it: the old form", U"國ノ衛生ヲ重ンズ", 2, U"衛衞", {1061, 1139}, 98, U"衞", U'衞'},
        {"the new form read, the old form far after it: the new form", U"國ノ衛生ヲ重ンズ", 2, U"衛衞", {900, 1139}, 98, U"衞", U'衛'},
        {"a look-alike read, the old form after it: the look-alike", U"國ノ衡生ヲ重ンズ", 2, U"衡衞", {969, 994}, 80, U"衞", U'衡'},
    };
    auto code = [](char32_t c) { return *encodeCharacter(c, Script::Japanese); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u32string text = row.text, unnamed = row.unnamed;
        SegmentGraph graph;
        graph.nodeCount = static_cast<int>(text.size()) + 1;
        for (std::size_t k = 0; k < text.size(); ++k) {
            std::vector<Candidate> candidates{{code(text[k]), 700}};
            if (k == row.at) candidates = {{code(row.shapes[0]), row.scores[0]}, {code(row.shapes[1]), row.scores[1]}};
            graph.segments.push_back(segment(static_cast<int>(k), static_cast<int>(k) + 1, candidates, 1.0f));
        }
        std::vector<float> confidences(text.size(), 99);
        confidences[row.at] = row.confidence;
        const NamedByModel named = [&](char32_t c) { return unnamed.find(c) == std::u32string::npos; };
        const auto path = choosePath(graph, text, Script::Japanese, confidences, named);
        ASSERT_EQ(path.size(), text.size());
        EXPECT_EQ(path[row.at].candidates[0].code, code(row.first));
        EXPECT_EQ(path[row.at].candidates[0].score, row.scores[0]);  // the best shape score stays first
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (k == row.at) continue;
            EXPECT_EQ(path[k].candidates[0].code, code(text[k]));
        }
    }
}

TEST(LineReader, ShapesDecideOnlyWhereNoTextCouldChangeTheChoice) {
    // 日本 read clearly (日 0x93FA, 本 0x967B) as two boxes, the second
    // candidates far off; a merged box of both reads poorly.
    const SegmentGraph clear{3,
                             {segment(0, 1, {{0x93FA, 600}, {0x96DA, 950}}, 1.0f),
                              segment(1, 2, {{0x967B, 620}, {0x96D8, 960}}, 1.0f),
                              segment(0, 2, {{0x8B8C, 1500}}, 2.0f)}};
    struct Row {
        const char* name;
        SegmentGraph graph;
        bool decide;
    };
    auto changed = [&](auto change) {
        SegmentGraph graph = clear;
        change(graph);
        return graph;
    };
    const Row rows[] = {
        {"clear boxes, poor merged box", clear, true},
        {"a box read only fairly: a confident answer may overrule it",
         changed([](SegmentGraph& g) { g.segments[1].reading.candidates[0].score = 850; }), false},
        {"a close second candidate: the text may promote it",
         changed([](SegmentGraph& g) { g.segments[1].reading.candidates[1].score = 700; }), false},
        {"a merged box that reads well: the text may choose it",
         changed([](SegmentGraph& g) { g.segments[2].reading.candidates[0].score = 650; }), false},
        {"a merged box without ink", changed([](SegmentGraph& g) { g.segments[2].reading.candidates.clear(); }), true},
        {"a box not read at all", changed([](SegmentGraph& g) { g.segments.erase(g.segments.begin() + 1); }), false},
        {"no boxes", SegmentGraph{}, false},
    };
    // Texts that agree, disagree, confirm a second candidate or the merged
    // box, or are longer than the line.
    const std::u32string texts[] = {U"日本", U"", U"曰木", U"旧", U"日本語", U"猫"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shapesDecide(row.graph), row.decide);
        if (!row.decide) continue;
        const auto alone = choosePath(row.graph, U"", Script::Japanese);
        for (const std::u32string& text : texts) {
            const auto voted = choosePath(row.graph, text, Script::Japanese, std::vector<float>(text.size(), 99));
            ASSERT_EQ(voted.size(), alone.size());
            for (std::size_t i = 0; i < voted.size(); ++i) {
                EXPECT_EQ(voted[i].box, alone[i].box);
                EXPECT_EQ(voted[i].candidates[0].code, alone[i].candidates[0].code);
            }
        }
    }
    // Where the shapes do not decide, the vote still changes the reading:
    // the close second candidate 本 of the first box comes first.
    const SegmentGraph close = changed([](SegmentGraph& g) { g.segments[0].reading.candidates[1] = {0x967B, 640}; });
    EXPECT_EQ(choosePath(close, U"本本", Script::Japanese)[0].candidates[0].code, 0x967B);
}

TEST(LineReader, NothingReadsWhereEveryPossibleCharacterIsUnreadable) {
    SegmentGraph speckle{3, {segment(0, 1, {{0x8162, 1500}}, 0.3f), segment(1, 2, {{0x8145, 1800}}, 0.3f),
                             segment(0, 2, {}, 0.6f)}};
    EXPECT_TRUE(readsNoCharacter(speckle));
    speckle.segments[2].reading.candidates = {{0x82A2, 1000}};  // the two pieces together read as い
    EXPECT_FALSE(readsNoCharacter(speckle));
}

TEST(LineReader, InkStrewnThinlyAlongALineIsNoText) {
    // Finest segments with their ink along the line, from..to in pixels.
    auto line = [](std::vector<std::pair<int, int>> inks, Writing writing) {
        SegmentGraph graph;
        graph.nodeCount = static_cast<int>(inks.size()) + 1;
        for (int i = 0; i < static_cast<int>(inks.size()); ++i) {
            Segment s = segment(i, i + 1, {}, 1.0f);
            const auto [from, to] = inks[static_cast<std::size_t>(i)];
            s.reading.ink = writing == Writing::Horizontal ? BoxRect{from, 0, to, 9} : BoxRect{0, from, 9, to};
            graph.segments.push_back(s);
        }
        return graph;
    };
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> inks;
        bool strewn;
    };
    const Row rows[] = {
        {"no ink", {}, false},
        {"text set solid", {{0, 35}, {40, 75}, {80, 115}}, false},
        {"ruby stretched over a long word", {{0, 15}, {60, 75}, {120, 135}}, false},
        {"one piece: a rule or underlined text", {{0, 700}}, false},
        {"two specks far apart", {{0, 8}, {770, 778}}, true},
        {"three specks far apart", {{0, 8}, {300, 308}, {770, 778}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isStrewnInk(line(row.inks, Writing::Horizontal), Writing::Horizontal), row.strewn);
        EXPECT_EQ(isStrewnInk(line(row.inks, Writing::Vertical), Writing::Vertical), row.strewn);
    }
    // Wider segments span the same ink: they do not count again.
    SegmentGraph specks = line({{0, 8}, {770, 778}}, Writing::Horizontal);
    specks.segments.push_back(segment(0, 2, {}, 2.0f));
    specks.segments.back().reading.ink = {0, 0, 778, 9};
    EXPECT_TRUE(isStrewnInk(specks, Writing::Horizontal));
}

TEST(LineReader, NoiseLinesAreThoseNeitherReaderFindsText) {
    auto pathOf = [](std::vector<int> scores) {
        std::vector<CharReading> path;
        for (int score : scores) path.push_back(segment(0, 1, {{0x8162, score}}, 1.0f).reading);
        return path;
    };
    struct Row {
        const char* name;
        std::vector<int> scores;
        std::size_t languageModelCharacters;
        bool noise;
    };
    const Row rows[] = {
        {"speckle: all unreadable, few symbols read", {1500, 1999, 1600, 1700}, 2, true},
        {"all unreadable, nothing read", {1999, 1999}, 0, true},
        {"unknown face the language model reads whole", {1500, 1999, 1600, 1700}, 4, false},
        {"one readable character", {1500, 900, 1600, 1700}, 1, false},
        {"no characters", {}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isNoiseLine(pathOf(row.scores), row.languageModelCharacters), row.noise);
    }
}

// Characters of "ab cd" read as boxes 10 pixels wide; Tesseract's words decide where words begin.
TEST(LineReader, InkHoldsCharactersOfAtLeastHalfItsThicknessEach) {
    // Three boxes 20 pixels across the line, 18, 10 and 12 long: 40 pixels of
    // ink, four characters of half the thickness at most.
    SegmentGraph graph;
    graph.nodeCount = 4;
    int along = 0;
    for (const int length : {18, 10, 12}) {
        Segment s;
        s.from = static_cast<int>(graph.segments.size());
        s.to = s.from + 1;
        s.reading.ink = s.reading.box = {0, along, 19, along + length - 1};
        graph.segments.push_back(s);
        along += length + 30;  // blanks between do not count
    }
    // A wider box over the first two counts only through its parts.
    Segment joined;
    joined.from = 0;
    joined.to = 2;
    joined.reading.ink = joined.reading.box = {0, 0, 19, 57};
    graph.segments.push_back(joined);
    struct Row {
        std::size_t characters;
        bool held;
    };
    for (const Row row : {Row{1, true}, Row{3, true}, Row{4, true}, Row{5, false}}) {
        SCOPED_TRACE(row.characters);
        EXPECT_EQ(holdsCharacters(graph, Writing::Vertical, row.characters), row.held);
    }
}

TEST(LineReader, RubyIsKanaWithItsMarks) {
    struct Row {
        char32_t character;
        bool ruby;
    };
    const Row rows[] = {
        {U'ぁ', true},  {U'ゖ', true},  {U'ゝ', true},  {U'ゞ', true},  {U'ァ', true},  {U'ヺ', true},
        {U'ー', true},  {U'ヽ', true},  {U'ヾ', true},  {U'〱', true},  {U'〳', true},  {U'〵', true},
        // The voicing marks alone, the double hyphen, the middle dot and ゟ are
        // not read as ruby; nor are ideographs, their repetition mark, digits,
        // letters and punctuation.
        {U'\u3099', false}, {U'゛', false}, {U'゠', false}, {U'・', false}, {U'ゟ', false}, {U'漢', false},
        {U'々', false}, {U'〆', false}, {U'２', false}, {U'2', false},  {U'ｅ', false}, {U'。', false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isRubyCharacter(row.character), row.ruby) << static_cast<std::uint32_t>(row.character);
}

TEST(WordSpaces, CharactersStartTheWordThatHoldsTheirCentre) {
    const std::vector<BoxRect> characters = {{0, 0, 9, 20}, {12, 0, 21, 20}, {40, 0, 49, 20}, {52, 0, 61, 20}};
    struct Row {
        const char* name;
        std::vector<BoxRect> words;
        std::vector<std::size_t> starts;
    };
    const Row rows[] = {
        {"two words", {{0, 0, 21, 20}, {40, 0, 61, 20}}, {2}},
        {"word boxes a little off: the nearest word", {{2, 0, 14, 20}, {46, 0, 58, 20}}, {2}},
        {"one word: no space", {{0, 0, 61, 20}}, {}},
        {"no words read: no space", {}, {}},
        {"a word per character", {{0, 0, 9, 20}, {12, 0, 21, 20}, {40, 0, 49, 20}, {52, 0, 61, 20}}, {1, 2, 3}},
        {"three words, the middle one missed by the segmentation", {{0, 0, 21, 20}, {30, 0, 34, 20}, {40, 0, 61, 20}}, {2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wordStarts(characters, row.words), row.starts);
    }
}

// A text block from x = 0 to 1000 with lines 40 pixels high.
TEST(WordSpaces, ParagraphEndsWhereTheNextWordWouldHaveFitted) {
    auto line = [](int left, int right, int firstWordRight) {
        return LineShape{{left, 0, left + 20, 39}, {right - 20, 0, right, 39}, {left, 0, firstWordRight, 39}, 40};
    };
    struct Row {
        const char* name;
        LineShape line, next;
        bool ends;
    };
    const Row rows[] = {
        {"full line", line(0, 1000, 300), line(0, 900, 200), false},
        {"short line, next word too long for the room", line(0, 800, 300), line(0, 900, 190), false},
        {"short line, next word fits with a word space", line(0, 800, 300), line(0, 900, 180), true},
        {"next line indented by more than half its height", line(0, 1000, 300), line(21, 900, 200), true},
        {"next line starting a little in", line(0, 1000, 300), line(20, 900, 200), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(endsParagraph(row.line, row.next, 0, 1000), row.ends);
    }
}

TEST(WordSpaces, HyphensThatBreakAWord) {
    for (std::uint16_t code : {0x2D, 0x817C, 0x815C, 0x815D}) EXPECT_TRUE(isWordBreakHyphen(code)) << code;
    for (std::uint16_t code : {0x2E, 0x817B, 0x8140, 0}) EXPECT_FALSE(isWordBreakHyphen(code)) << code;
}
