// The candidates of one character box: the ink bounds that tighten a box,
// and the texts made of the engine's codes in each engine mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpict_info.h"
#include "recognition/recognition_library.h"
#include "recognition/recognize.h"
#include "recognition/tests/recognition_fixture.h"

namespace varnel::recognition {
namespace {

// A 1-bit image of 32 x 16 pixels (rows of 4 bytes) with ink at the given
// pixels.
struct SmallPage {
    static constexpr int kWidth = 32, kHeight = 16, kBytesPerRow = 4;
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kBytesPerRow * kHeight, 0);
    void ink(int x, int y) { bits[static_cast<std::size_t>(y * kBytesPerRow + x / 8)] |= 0x80 >> (x % 8); }
};

TEST(ShrinkToInk, BoxShrinksToTheInkInsideIt) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> ink;
        RECT box;
        int result;
        RECT shrunk;
    };
    const Row rows[] = {
        {"one blot", {{10, 5}, {12, 7}}, {0, 0, 31, 15}, 1, {10, 5, 12, 7}},
        {"ink outside the box is left out", {{10, 5}, {20, 9}}, {0, 0, 15, 15}, 1, {10, 5, 10, 5}},
        {"no ink", {{20, 9}}, {0, 0, 15, 15}, 0, {0, 0, 15, 15}},
        // Rows are searched up to, not including, the right column; columns
        // include it once the rows are known.
        {"ink only in the right column of its row", {{15, 3}, {10, 6}}, {0, 0, 15, 15}, 1, {10, 6, 10, 6}},
        {"box beyond the image is clipped", {{31, 15}, {30, 14}}, {20, 10, 40, 20}, 1, {30, 14, 30, 14}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SmallPage page;
        for (const auto& [x, y] : row.ink) page.ink(x, y);
        RECT box = row.box;
        EXPECT_EQ(CRecognize::ShrinkToInk(page.bits.data(), SmallPage::kBytesPerRow, box, SmallPage::kWidth,
                                          SmallPage::kHeight),
                  row.result);
        EXPECT_EQ(box.left, row.shrunk.left);
        EXPECT_EQ(box.top, row.shrunk.top);
        EXPECT_EQ(box.right, row.shrunk.right);
        EXPECT_EQ(box.bottom, row.shrunk.bottom);
    }
}

// A library whose page is a small image and whose engine answers fixed codes.
class CodeLibrary : public testing::ScriptedLibrary {
public:
    CPICT_INFO* layoutPageImage() override { return &image; }
    int recognizeCharacterBits(const std::uint8_t*, int widthInBits, int, const RECT& box, std::uint16_t* out, int kinds,
                               int limit, bool asian) override {
        seenWidthInBits = widthInBits;
        seenBox = box;
        seenKinds = kinds;
        seenAsian = asian;
        const int n = std::min(static_cast<int>(codes.size()), limit);
        std::copy_n(codes.begin(), n, out);
        return n;
    }

    SmallPage page;
    CPICT_INFO image{};
    std::vector<std::uint16_t> codes;
    int seenWidthInBits = 0, seenKinds = -1;
    RECT seenBox{};
    bool seenAsian = false;
};

std::vector<std::string> textsOf(const CharacterRequest& request, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.emplace_back(request.candidates[i].text);
    return texts;
}

TEST(CharacterCandidates, CodesBecomeTextsByEngineMode) {
    struct Row {
        const char* name;
        int mode;
        std::vector<std::uint16_t> codes;
        std::vector<std::string> texts;
    };
    const Row rows[] = {
        // "Ａ" (0x8260) is offered as itself and as "A"; kana stay alone.
        {"full-width letter and its single byte", 0, {0x8260}, {"\x82\x60", "A"}},
        {"hiragana has no single-byte text", 0, {0x82A0}, {"\x82\xA0"}},
        {"kanji alone", 0, {0x93FA}, {"\x93\xFA"}},
        {"pseudo code gives its character", 0, {'a'}, {"a"}},
        {"Asian mode: the code's two bytes only", 2, {0x8260, 0xB0A1}, {"\x82\x60", "\xB0\xA1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CodeLibrary library;
        library.page.ink(4, 4);
        library.image.bits = library.page.bits.data();
        library.image.width = SmallPage::kWidth;
        library.image.height = SmallPage::kHeight;
        library.image.bytesPerRow = SmallPage::kBytesPerRow;
        library.image.bitsPerPixel = 1;
        library.codes = row.codes;
        CRecognize driver(library);
        CharacterRequest request;
        request.box = {0, 0, 15, 15};
        request.tightenBox = true;
        request.engineMode = row.mode;
        const int count = driver.RecognizeCharacter(request, 0);
        EXPECT_EQ(textsOf(request, count), row.texts);
        EXPECT_EQ(library.seenWidthInBits, 32) << "the row width in bits";
        EXPECT_EQ(library.seenBox.left, 4) << "the box was tightened to its ink";
        EXPECT_EQ(library.seenAsian, row.mode == 2);
    }
}

TEST(CharacterCandidates, ABoxWithoutInkGivesMinusOne) {
    CodeLibrary library;
    library.image = {nullptr, library.page.bits.data(), 32, 4, 16, 1};
    library.codes = {0x8260};
    CRecognize driver(library);
    CharacterRequest request;
    request.box = {0, 0, 15, 15};
    request.tightenBox = true;
    EXPECT_EQ(driver.RecognizeCharacter(request, 0), -1);
    request.tightenBox = false;
    EXPECT_EQ(driver.RecognizeCharacter(request, 0), 2) << "an untightened box is read as it is";
}

// A box turned before it is read is handed over in its turned size: a
// half turn keeps its width and height, a quarter swaps them.
TEST(CharacterCandidates, ATurnedBoxIsReadInItsTurnedSize) {
    struct Row {
        int angle;
        RECT turned;
    };
    const Row rows[] = {{90, {0, 0, 5, 11}}, {180, {0, 0, 11, 5}}, {270, {0, 0, 5, 11}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        CodeLibrary library;
        library.page.ink(4, 4);
        library.image = {nullptr, library.page.bits.data(), 32, 4, 16, 1};
        library.codes = {0x8260};
        CRecognize driver(library);
        CharacterRequest request;
        request.box = {2, 3, 13, 8};
        EXPECT_GT(driver.RecognizeCharacter(request, row.angle), 0);
        EXPECT_EQ(library.seenBox.left, row.turned.left);
        EXPECT_EQ(library.seenBox.top, row.turned.top);
        EXPECT_EQ(library.seenBox.right, row.turned.right);
        EXPECT_EQ(library.seenBox.bottom, row.turned.bottom);
    }
}

}  // namespace
}  // namespace varnel::recognition
