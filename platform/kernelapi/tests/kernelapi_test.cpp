// The multilingual engine: pages from image files, zones, languages, code
// pages, the letters of a rendered page with their line, paragraph and
// zone ends, and the marks of letters that stand over a zone's edge.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>  // for getpid

#include "binary_page.h"  // for ensureGuiApplication
#include "kernelapi.h"

namespace {

// A folder of this process's own: ctest runs the cases side by side, and a
// case must never read a page another case is still writing.
std::filesystem::path scratch(const std::string& name) {
    const char* bin = std::getenv("VARNEL_BIN_DIR");
    const std::filesystem::path base = bin != nullptr ? std::filesystem::path(bin) : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("kernelapi_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Two lines of text, the second a paragraph of its own, as a 1-bit PNG.
std::string writeTextPage() {
    ensureGuiApplication();
    RenderedText first = renderText("Quick brown fox", "DejaVu Serif", 14, 300, false);
    RenderedText second = renderText("Lazy dog", "DejaVu Serif", 14, 300, false);
    QImage page(first.image.width() + 40, first.image.height() * 3 + 40, QImage::Format_Grayscale8);
    page.fill(255);
    {
        QPainter painter(&page);
        painter.drawImage(20, 20, first.image);
        painter.drawImage(20, 20 + first.image.height() * 2, second.image);
    }
    const std::string path = scratch("two_lines.png").string();
    page.convertToFormat(QImage::Format_Mono).save(QString::fromStdString(path));
    return path;
}

HPAGE loadPage(const std::string& path) {
    HIMGFILE file = nullptr;
    EXPECT_EQ(kRecOpenImgFile(path.c_str(), &file, 0, 39), REC_OK);
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImg(0, file, &page, -1), REC_OK);
    kRecCloseImgFile(file);
    return page;
}

ZONE zone(int left, int top, int right, int bottom);

// The two-line page in English with one zone over all of it.
HPAGE englishPageWithOneZone() {
    HPAGE page = loadPage(writeTextPage());
    if (page == nullptr) return nullptr;
    std::int32_t flags[kKernelLanguageCount] = {};
    flags[0] = 1;
    EXPECT_EQ(kRecSetLanguages(0, flags), REC_OK);
    ZONE whole = zone(0, 0, 100000, 100000);
    EXPECT_EQ(kRecInsertZone(page, 1, &whole, 0), REC_OK);
    return page;
}

ZONE zone(int left, int top, int right, int bottom) {
    ZONE z{};
    z.left = left;
    z.top = top;
    z.right = right;
    z.bottom = bottom;
    return z;
}

}  // namespace

TEST(KernelApi, MissingFilesAndLanguagesFailCleanly) {
    HIMGFILE file = nullptr;
    EXPECT_EQ(kRecOpenImgFile(scratch("none.bmp").c_str(), &file, 0, 39), REC_FILE_OPEN_ERR);
    const std::string text = scratch("not_an_image.bmp").string();
    std::FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("not an image", f);
    std::fclose(f);
    ASSERT_EQ(kRecOpenImgFile(text.c_str(), &file, 0, 39), REC_OK);
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImg(0, file, &page, -1), REC_IMAGE_FORMAT_ERR);
    EXPECT_EQ(page, nullptr);
    kRecCloseImgFile(file);

    std::int32_t flags[kKernelLanguageCount] = {};
    EXPECT_EQ(kRecSetLanguages(0, flags), REC_LANGUAGE_ERR) << "no language chosen";
    flags[40] = 1;  // Aymara: no model exists
    EXPECT_EQ(kRecSetLanguages(0, flags), REC_LANGUAGE_ERR);
    flags[40] = 0;
    flags[1] = 1;  // German
    EXPECT_EQ(kRecSetLanguages(0, flags), REC_OK);
}

TEST(KernelApi, ZonesAreClippedToThePage) {
    HPAGE page = loadPage(writeTextPage());
    ASSERT_NE(page, nullptr);
    ZONE z = zone(-10, -10, 100000, 30);
    EXPECT_EQ(kRecInsertZone(page, 1, &z, 0), REC_OK);
    z = zone(100000, 0, 100010, 10);
    EXPECT_EQ(kRecInsertZone(page, 1, &z, 1), REC_ZONE_ERR) << "wholly off the page";
    z = zone(5, 5, 4, 9);
    EXPECT_EQ(kRecInsertZone(page, 1, &z, 1), REC_ZONE_ERR) << "upside down";
    int count = 0;
    EXPECT_EQ(kRecGetZoneCount(page, &count), REC_OK);
    EXPECT_EQ(count, 1);
    ZONE read{};
    ASSERT_EQ(kRecGetZoneInfo(page, 1, &read, 0), REC_OK);
    EXPECT_EQ(read.left, 0);
    EXPECT_EQ(read.top, 0);
    EXPECT_LT(read.right, 100000);
    EXPECT_EQ(kRecGetZoneInfo(page, 1, &read, 1), REC_PARAMETER_ERR);
    kRecFreeImg(page);
}

TEST(KernelApi, CodePagesAreFoundByNameOrAlias) {
    char name[32];
    ASSERT_EQ(kRecSelectCodePage(0, "windows greek"), REC_OK);
    ASSERT_EQ(kRecGetCurrentCodePage(name, sizeof name), REC_OK);
    EXPECT_STREQ(name, "Windows Greek");
    int names = 0;
    while (kRecGetNextCodePage(name, sizeof name) == REC_OK) ++names;
    EXPECT_EQ(kRecGetNextCodePage(name, sizeof name), REC_CODEPAGE_END_WARN);
    EXPECT_EQ(names, 6) << "the enumeration covers the current page too";
    char bytes[4];
    int length = sizeof bytes;
    ASSERT_EQ(kRecConvertUnicode2CodePage(0, 0x03A9, bytes, &length), REC_OK);  // Ω
    EXPECT_EQ(length, 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD9);
    ASSERT_EQ(kRecSelectCodePage(0, "Windows ANSI"), REC_OK) << "by alias";
    length = sizeof bytes;
    EXPECT_EQ(kRecConvertUnicode2CodePage(0, 0x03A9, bytes, &length), REC_UNENCODABLE_ERR);
    length = sizeof bytes;
    ASSERT_EQ(kRecConvertUnicode2CodePage(0, 0x00E4, bytes, &length), REC_OK);  // ä
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xE4);
    EXPECT_EQ(kRecSelectCodePage(0, "Code Page 9999"), REC_CODEPAGE_ERR);
}

TEST(KernelApi, LettersCarryTheirLineParagraphAndZoneEnds) {
    HPAGE page = englishPageWithOneZone();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(kRecRecognize(0, page, ""), REC_OK);
    LETTER* letters = nullptr;
    int count = 0;
    ASSERT_EQ(kRecGetLetters(page, 1, &letters, &count), REC_OK);
    std::u16string text;
    int lineEnds = 0, spaces = 0;
    for (int i = 0; i < count; ++i) {
        if (letters[i].spacesBefore > 0) text += u' ';
        text += static_cast<char16_t>(letters[i].code);
        spaces += letters[i].spacesBefore;
        if (letters[i].flags & LETTER_LINE_END) {
            ++lineEnds;
            text += u'\n';
        }
        EXPECT_GT(letters[i].width, 0);
        EXPECT_EQ(letters[i].zone, 0);
    }
    EXPECT_EQ(text, u"Quick brown fox\nLazy dog\n");
    EXPECT_EQ(lineEnds, 2);
    EXPECT_EQ(spaces, 3);
    ASSERT_GT(count, 0);
    EXPECT_TRUE(letters[count - 1].flags & LETTER_ZONE_END);
    EXPECT_TRUE(letters[count - 1].flags & LETTER_PARAGRAPH_END);
    kRecFree(letters);
    EXPECT_EQ(kRecFreeRecognitionData(page), REC_OK);
    ASSERT_EQ(kRecGetLetters(page, 1, &letters, &count), REC_OK);
    EXPECT_EQ(count, 0);
    kRecFree(letters);
    kRecFreeImg(page);
}

namespace {

// Rows [first, last] of a 1-bit image holding ink, in order, as runs.
std::vector<std::pair<int, int>> inkRowRuns(const QImage& image) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// The text of a page's letters, a line feed after each line.
std::u16string textOf(HPAGE page) {
    LETTER* letters = nullptr;
    int count = 0;
    EXPECT_EQ(kRecGetLetters(page, 1, &letters, &count), REC_OK);
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        if (letters[i].spacesBefore > 0) text += u' ';
        text += static_cast<char16_t>(letters[i].code);
        if (letters[i].flags & LETTER_LINE_END) text += u'\n';
    }
    kRecFree(letters);
    return text;
}

}  // namespace

// The layout fits a zone to its letters' bodies: the dots over the capitals
// of a zone's first line then lie outside it, and its letters touch its
// edges. The engine reads them with their marks all the same, and a
// neighbouring line that reaches close under the zone stays out of it.
TEST(KernelApi, MarksOverAZoneEdgeAreReadWithTheirLetters) {
    ensureGuiApplication();
    constexpr int kDpi = 300;
    constexpr int kGapToNeighbour = 4;  // pixels: well inside the band read round a zone
    RenderedText line = renderText(QString::fromUtf8("ÜBER ÄRZTE UND ÖFEN"), "DejaVu Serif", 14, kDpi, false);
    RenderedText neighbour = renderText("Hafen Kante", "DejaVu Serif", 14, kDpi, false);
    QImage page(line.image.width() + 80, line.image.height() * 3 + 80, QImage::Format_Grayscale8);
    page.fill(255);
    const int lineTop = 40 - line.textBox.top();
    const int neighbourTop = 40 + line.textBox.height() + kGapToNeighbour - neighbour.textBox.top();
    {
        QPainter painter(&page);
        // The rendered lines' white margins overlap: only their ink is laid down.
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        painter.drawImage(40, lineTop, line.image);
        painter.drawImage(40, neighbourTop, neighbour.image);
    }
    QImage mono = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    mono.setDotsPerMeterX(qRound(kDpi / 0.0254));
    mono.setDotsPerMeterY(qRound(kDpi / 0.0254));
    const std::string path = scratch("umlauts.png").string();
    ASSERT_TRUE(mono.save(QString::fromStdString(path)));

    // The dots over the capitals, a white gap, the line's body, then the neighbour.
    const std::vector<std::pair<int, int>> runs = inkRowRuns(mono);
    ASSERT_GE(runs.size(), 3u);
    const int dotsTop = runs[0].first, bodyTop = runs[1].first, bodyBottom = runs[1].second;
    ASSERT_LT(runs[2].first - bodyBottom, 8) << "the neighbour must reach into the band under the zone";
    const int left = 40 + line.textBox.left(), right = 40 + line.textBox.right();

    const struct {
        const char* name;
        int top;
    } cases[] = {
        {"zone from the top of the dots", dotsTop},
        {"zone from the top of the letters' bodies, the dots outside", bodyTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HPAGE loaded = loadPage(path);
        ASSERT_NE(loaded, nullptr);
        std::int32_t flags[kKernelLanguageCount] = {};
        flags[1] = 1;  // German
        ASSERT_EQ(kRecSetLanguages(0, flags), REC_OK);
        ZONE tight = zone(left, c.top, right, bodyBottom);
        ASSERT_EQ(kRecInsertZone(loaded, 1, &tight, 0), REC_OK);
        ASSERT_EQ(kRecRecognize(0, loaded, ""), REC_OK);
        EXPECT_EQ(textOf(loaded), u"ÜBER ÄRZTE UND ÖFEN\n");
        kRecFreeImg(loaded);
    }
}

TEST(KernelApi, TheProgressCallbackStopsRecognition) {
    HPAGE page = englishPageWithOneZone();
    ASSERT_NE(page, nullptr);
    static int calls;
    calls = 0;
    kRecSetCBProgMon(0, [](int, int) -> RECERR { return ++calls >= 2 ? REC_STOPPED_ERR : REC_OK; }, nullptr);
    EXPECT_EQ(kRecRecognize(0, page, ""), REC_STOPPED_ERR);
    kRecSetCBProgMon(0, nullptr, nullptr);
    LETTER* letters = nullptr;
    int count = -1;
    ASSERT_EQ(kRecGetLetters(page, 1, &letters, &count), REC_OK);
    EXPECT_EQ(count, 0) << "a stopped page has no letters";
    kRecFree(letters);
    kRecFreeImg(page);
}
