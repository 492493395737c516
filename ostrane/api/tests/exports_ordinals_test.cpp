// The library driven through its exported interface as the program drives
// it: loaded from the program folder, bound by ordinal, a 24-bit page handed
// over in a global memory block, laid out, recognised, and the TextChar
// records read back as Shift-JIS text.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "fld.h"
#include "globalmem.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "module.h"
#include "page_client.h"
#include "testing/page_image_fixture.h"
#include "textchar.h"

namespace {

// Share of the expected characters (blanks aside) found in the text, each
// counted as often as it occurs in both.
double characterRecall(const std::u32string& expected, const std::u32string& found) {
    std::map<char32_t, int> available;
    for (char32_t c : found) ++available[c];
    int total = 0, hits = 0;
    for (char32_t c : expected) {
        if (c == U' ' || c == U'\n' || c == U'\u3000') continue;
        ++total;
        if (available[c]-- > 0) ++hits;
    }
    return total == 0 ? 0 : static_cast<double>(hits) / total;
}

std::u32string utf32(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The rendered English page of these tests.
page_fixture::RenderedPage renderedEnglishPage() {
    return page_fixture::renderPage("harness_english", "--kind english --page a5 --dpi 300");
}

// Lays out and reads page through the exports, English fields by the English engine.
void readEnglishPage(const page_fixture::RenderedPage& page, std::string& text) {
    ASSERT_FALSE(page.tif.empty());
    CPICT_INFO image = page_fixture::loadImage(page.tif);
    ASSERT_NE(image.bits, nullptr);
    probe_page::OstraneClient client;
    ASSERT_TRUE(client.open(page_fixture::env("VARNEL_BIN_DIR"))) << client.error();
    ASSERT_EQ(client.setPage(image), 0);
    ClearCPictInfo(&image);
    ASSERT_EQ(client.layout(1), 1);
    ASSERT_EQ(client.recognise(text), 0);
}

TEST(ExportsHarnessTest, GrayPageIsLaidOutAndRecognisedThroughTheOrdinals) {
    const page_fixture::RenderedPage page = page_fixture::renderPage("harness", "--kind horizontal --page a5 --dpi 300");
    ASSERT_FALSE(page.png.empty());
    CPICT_INFO image = page_fixture::loadImage(page.png);
    ASSERT_NE(image.bits, nullptr);
    probe_page::OstraneClient client;
    ASSERT_TRUE(client.open(page_fixture::env("VARNEL_BIN_DIR"))) << client.error();
    ASSERT_EQ(client.setPage(image), 0) << "a 24-bit bitmap in a global block";
    ClearCPictInfo(&image);
    ASSERT_EQ(client.layout(0), 1);
    int areas = 0;
    for (const Fld* a = client.areas()->next; a != client.areas(); a = a->next, ++areas)
        EXPECT_EQ(a->laidOut, 1);
    EXPECT_GE(areas, 1);
    EXPECT_GE(client.lineBoxes().size(), 5u);
    std::string text;
    ASSERT_EQ(client.recognise(text), 0);
    const double recall = characterRecall(utf32(page.text), utf32(text));
    std::printf("character recall %.3f\n", recall);
    EXPECT_GT(recall, 0.9) << text;
}

// English fields go to the English engine, whose results carry the spaces
// between words and between the lines of a block: read without them the page
// would come back as a few long strings with no word of it whole.
TEST(ExportsHarnessTest, EnglishPageComesBackWithItsWordSpacesAndLineEnds) {
    const page_fixture::RenderedPage page = renderedEnglishPage();
    std::string text;
    readEnglishPage(page, text);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> expected = wordsOf(page.text);
    const std::vector<std::string> found = wordsOf(text);
    // A line end without a space would glue two words into one: about one
    // word in eight on this page.
    EXPECT_NEAR(static_cast<double>(found.size()), static_cast<double>(expected.size()), expected.size() * 0.05) << text;
    std::map<std::string, int> available;
    for (const std::string& word : found) ++available[word];
    int whole = 0;
    for (const std::string& word : expected) whole += available[word]-- > 0;
    EXPECT_GT(whole, static_cast<int>(expected.size()) / 2) << text;
}

// A process without windows reads pages without loading the window framework:
// the libraries' boxes and marks load with Qt Widgets only where it already is.
TEST(ExportsHarnessTest, ReadingAPageLoadsNoWindowFramework) {
    std::string text;
    readEnglishPage(renderedEnglishPage(), text);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(text.empty());
    for (const char* library : {"libQt6Widgets.so.6", "libQt6Gui.so.6", "libplatform_afx.so", "libostrane_screen.so",
                                "libtessoran_screen.so"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(dlopen(library, RTLD_LAZY | RTLD_NOLOAD), nullptr);
    }
}

// A colour page: the ink of a rendered page, red on the upper half of its
// text and blue on the lower half; its characters come back with those
// colours (the library enlarges the page for layout when its characters are
// small: the boxes are mapped back to the caller's page).
TEST(ExportsHarnessTest, RedAndBlueLettersComeBackWithTheirColours) {
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("harness_colour", "--kind horizontal --page a5 --dpi 300 --size 9");
    ASSERT_FALSE(page.tif.empty());
    CPICT_INFO binary = page_fixture::loadImage(page.tif);
    ASSERT_NE(binary.bits, nullptr);
    CPICT_INFO colour{};
    colour.width = binary.width;
    colour.height = binary.height;
    colour.bitsPerPixel = 24;
    colour.xDpi = binary.xDpi, colour.yDpi = binary.yDpi, colour.effectiveDpi = binary.effectiveDpi;
    ASSERT_EQ(CreateNewImageToCPictInfo(&colour), 1);
    constexpr std::uint8_t kRed[3] = {20, 10, 200}, kBlue[3] = {180, 30, 20};  // blue, green, red bytes
    const auto isInk = [&](int x, int y) { return (binary.bits[y * binary.bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0; };
    int inkTop = colour.height, inkBottom = 0;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x)
            if (isInk(x, y)) inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    const int middle = (inkTop + inkBottom) / 2;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            const std::uint8_t* bgr = y < middle ? kRed : kBlue;
            for (int c = 0; c < 3; ++c) colour.bits[y * colour.bytesPerRow + 3 * x + c] = isInk(x, y) ? bgr[c] : 255;
        }
    ClearCPictInfo(&binary);
    probe_page::OstraneClient client;
    ASSERT_TRUE(client.open(page_fixture::env("VARNEL_BIN_DIR"))) << client.error();
    ASSERT_EQ(client.setPage(colour), 0);
    ASSERT_EQ(client.layout(0), 1);
    std::vector<probe_page::OstraneClient::ColouredChar> chars;
    ASSERT_EQ(client.recogniseColours(colour, chars), 0);
    ClearCPictInfo(&colour);
    ASSERT_GT(chars.size(), 50u);
    const auto isRed = [](std::int32_t c) { return (c & 0xFF) > 150 && (c >> 8 & 0xFF) < 100 && (c >> 16 & 0xFF) < 100; };
    const auto isBlue = [](std::int32_t c) { return (c & 0xFF) < 100 && (c >> 8 & 0xFF) < 100 && (c >> 16 & 0xFF) > 150; };
    int red = 0, blue = 0;
    for (const auto& c : chars) red += isRed(c.letterColor), blue += isBlue(c.letterColor);
    EXPECT_TRUE(isRed(chars.front().letterColor)) << std::hex << chars.front().letterColor;
    EXPECT_TRUE(isBlue(chars.back().letterColor)) << std::hex << chars.back().letterColor;
    EXPECT_GE(red + blue, static_cast<int>(chars.size()) * 9 / 10) << "characters of neither colour";
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
}

TEST(ExportsHarnessTest, InstantRecognitionLeavesTheCallersImageAndLimitsTheBuffers) {
    const page_fixture::RenderedPage page = page_fixture::renderPage("harness_instant", "--kind horizontal --page a5 --dpi 200");
    ASSERT_FALSE(page.tif.empty());
    probe_page::OstraneClient client;  // opens the engines
    ASSERT_TRUE(client.open(page_fixture::env("VARNEL_BIN_DIR"))) << client.error();
    HMODULE module = LoadLibraryA((page_fixture::env("VARNEL_BIN_DIR") + "/ostrane.dll").c_str());
    ASSERT_NE(module, nullptr);
    using Instant = int (*)(CPICT_INFO*, const void*, int, HGLOBAL, int*, HGLOBAL, int*);
    const auto instant = reinterpret_cast<Instant>(GetProcAddress(module, MAKEINTRESOURCE(73)));
    ASSERT_NE(instant, nullptr);
    CPICT_INFO image = page_fixture::loadImage(page.tif);
    const std::vector<std::uint8_t> before(image.bits, image.bits + image.bytesPerRow * image.height);
    std::uint8_t* const bits = image.bits;
    // The caller announces more records than its block holds.
    HGLOBAL textBlock = GlobalAlloc(GHND, sizeof(TextChar) * 64);
    HGLOBAL rectBlock = GlobalAlloc(GHND, sizeof(TextRect) * 64);
    int textCount = 100000, rectCount = 100000;
    const int result = instant(&image, nullptr, 0, textBlock, &textCount, rectBlock, &rectCount);
    EXPECT_TRUE(result == 0 || result == -1) << result;  // -1: the small buffers filled up
    EXPECT_GT(textCount, 0);
    EXPECT_LE(textCount, 64);
    EXPECT_LE(rectCount, 64);
    EXPECT_EQ(image.bits, bits) << "the caller's image is not taken over";
    EXPECT_EQ(std::memcmp(before.data(), image.bits, before.size()), 0);
    EXPECT_EQ(GlobalFlags(textBlock) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(textBlock);
    GlobalFree(rectBlock);
    ClearCPictInfo(&image);
    FreeLibrary(module);
}

// Every row of the loaded library's table answers its ordinal with the
// function exported under its name.
TEST(ExportsHarnessTest, EveryOrdinalOfTheTableResolvesToItsExport) {
    HMODULE module = LoadLibraryA((page_fixture::env("VARNEL_BIN_DIR") + "/ostrane.dll").c_str());
    ASSERT_NE(module, nullptr);
    using Table = const OrdinalExport* (*)();
    const auto table = reinterpret_cast<Table>(GetProcAddress(module, VARNEL_ORDINAL_TABLE_SYMBOL));
    ASSERT_NE(table, nullptr);
    for (const OrdinalExport* row = table(); row->name != nullptr; ++row) {
        SCOPED_TRACE(row->name);
        const FARPROC byName = GetProcAddress(module, row->name);
        EXPECT_NE(byName, nullptr);
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(row->ordinal)), byName);
    }
    FreeLibrary(module);
}

}  // namespace
