// The whole page road with the real engines on rendered fields: grouping,
// engine calls and the records written.
#include <gtest/gtest.h>

#include <iconv.h>

#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "binary_page.h"  // for BinaryPage, renderText, ensureGuiApplication
#include "codepage.h"     // for win::sjisToUtf8
#include "fandrel.h"
#include "kerravin.h"
#include "layout_result.h"
#include "pemblor.h"
#include "lumbrik.h"  // for kGbkSimplified, kGbkKorean
#include "sorvath.h"  // for Gbk_OpenEngine
#include "recognition/engine_choice.h"
#include "recognition/gbk_language.h"  // for SetGBKLang
#include "recognition/multilingual_server.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

// Rendering and page must use the same resolution, so both take it from here.
constexpr int kDpi = 300;

// Loading the engines' dictionaries is done once for the whole suite, and the tests share the
// opened engines. What a test changes beyond its own page and fields, such as a bound server or
// the GBK language, it has to undo itself.
class EngineChoice : public ::testing::Test {
protected:
    // The application object comes first, since Qt needs one before it can draw text with fonts.
    // Each failed step names the data that the engine could not find.
    static void SetUpTestSuite() {
        ensureGuiApplication();
        ASSERT_EQ(openEnglishRecogDic("dictionary", nullptr, 0, nullptr), 1) << "Tesseract's eng data is missing";
        ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
        ASSERT_EQ(setRecogCharKind(0, 0), 1);
    }
    static void TearDownTestSuite() {
        closeEnglishRecogDic();
        Rcg_CloseEngine();
    }

    // One text field of one line around the rendered text.
    Fld* renderedField(FieldList& fields, const RenderedText& rendered, std::int16_t language) {
        // Six pixels of margin go around the ink on each side. QRect's right() and bottom() are
        // the last column and row inside the rectangle, which fits the inclusive edges of fields
        // and lines.
        const QRect box = rendered.textBox.adjusted(-6, -6, 6, 6);
        Fld* field = addField(&fields.head, {box.left(), box.top(), box.right(), box.bottom()}, kClassText, kAreaText,
                              language);
        addLine(field, {box.left(), box.top(), box.right(), box.bottom()});
        return field;
    }

    // The records do not come back through the arguments: they land in the OutputBuffers object
    // that a test has created, so that object must exist before this call. The width passed is
    // that of a whole stored row in pixels, eight to the byte, including any padding.
    int recognise(FieldList& fields, BinaryPage& page) {
        LayoutResult result{};
        const CPICT_INFO* image = page.image();
        return recognizeFldList(fields.head, image->bytesPerRow * 8, image->height, &result, nullptr, image, nullptr);
    }

    // The characters of the records up to the first control record, as UTF-8.
    static std::string textOf(const OutputBuffers& out, int& end) {
        std::string sjis;
        for (end = 0; end < out.recordCount(); ++end) {
            const TextChar& r = out.records[static_cast<std::size_t>(end)];
            if (r.leadByte == 0 && r.codeByte < 0x20) break;
            if (r.leadByte != 0) sjis += static_cast<char>(r.leadByte);
            sjis += static_cast<char>(r.codeByte);
        }
        return win::sjisToUtf8(sjis);
    }
};

}  // namespace

TEST_F(EngineChoice, EnglishFieldComesBackAsItsText) {
    const RenderedText rendered = renderText("HELLO WORLD 123", "DejaVu Sans", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 1);
    OutputBuffers out(20000);
    ASSERT_EQ(recognise(fields, page), 0);
    int end = 0;
    // The English engine reports the word spaces itself; each spans its gap
    // and so has a rectangle like the letters.
    EXPECT_EQ(textOf(out, end), "HELLO WORLD 123");
    // Characters from the English engine count their rectangles downwards from -1, so the fifteen
    // characters, spaces included, have indexes -1 to -15.
    for (int i = 0; i < end; ++i) EXPECT_EQ(out.records[static_cast<std::size_t>(i)].rectIndex, -(i + 1)) << i;
    EXPECT_EQ(out.rectCount(), end);
    EXPECT_EQ(out.transcript().substr(static_cast<std::size_t>(end)), "<10><1><2>");
    const TextChar& areaEnd = out.records[static_cast<std::size_t>(out.recordCount() - 1)];
    EXPECT_EQ(areaEnd.areaNo, 1);
    // The field holds the row in its low byte and the column in its high byte: 0xFF01 is row 1
    // and, read as a signed byte, column -1.
    EXPECT_EQ(areaEnd.rectIndex, static_cast<std::int16_t>(1 | 0xFF << 8)) << "row 1, column -1";
}

TEST_F(EngineChoice, JapaneseFieldComesBackAsItsText) {
    const std::string text = "日本語の文字認識";
    const RenderedText rendered = renderText(QString::fromStdString(text), "IPAMincho", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 0);
    OutputBuffers out(20000);
    ASSERT_EQ(recognise(fields, page), 0);
    int end = 0;
    EXPECT_EQ(textOf(out, end), text);
    EXPECT_GT(out.records[0].rectIndex, 0) << "Japanese-engine characters have positive indexes";
    // The closing marks take ten characters of the transcript, so only its tail is compared.
    EXPECT_EQ(out.transcript().substr(out.transcript().size() - 10), "<10><1><2>");
}

// Japanese, English, Japanese: three groups, and the area number runs on.
TEST_F(EngineChoice, GroupsByLanguageWithOneAreaCounter) {
    // The three fields share one rectangle and one picture, so nothing but the language separates
    // them. The text that each engine reads does not matter here, only the area ends.
    const RenderedText rendered = renderText("ABC", "DejaVu Sans", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 0);
    renderedField(fields, rendered, 1);
    renderedField(fields, rendered, 0);
    OutputBuffers out(20000);
    ASSERT_EQ(recognise(fields, page), 0);
    std::vector<int> areaNumbers;
    for (int i = 0; i < out.recordCount(); ++i)
        if (out.records[static_cast<std::size_t>(i)].codeByte == kTextAreaEnd && out.records[static_cast<std::size_t>(i)].leadByte == 0)
            areaNumbers.push_back(out.records[static_cast<std::size_t>(i)].areaNo);
    EXPECT_EQ(areaNumbers, (std::vector<int>{1, 2, 3}));
}

// Capacity 6 leaves room for four records: the run stops with -1 and the
// counts agree with what was written.
TEST_F(EngineChoice, SmallCapacityStopsTheRun) {
    // The text has fifteen characters, far more than fit. The fourth record holds index -4 and the
    // rectangle count is also 4, so the run stops between whole characters and leaves no record
    // without its rectangle.
    const RenderedText rendered = renderText("HELLO WORLD 123", "DejaVu Sans", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 1);
    OutputBuffers out(6);
    EXPECT_EQ(recognise(fields, page), kBufferFull);
    EXPECT_EQ(out.recordCount(), 4);
    EXPECT_EQ(out.rectCount(), 4);
    EXPECT_EQ(out.records[3].rectIndex, -4);
}

// An empty list is success, and the image and result may then be null as well.
TEST_F(EngineChoice, NullListDoesNothing) {
    OutputBuffers out(100);
    EXPECT_EQ(recognizeFldList(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out.recordCount(), 0);
}

namespace {

// The variable must name the folder with the server libraries that the binding tests load.
std::filesystem::path binFolder() { return std::getenv("VARNEL_BIN_DIR"); }

// Characters of records in a character set (iconv name), control records
// left out.
std::string decoded(const OutputBuffers& out, int from, int to, const char* charset) {
    std::string bytes;
    for (int i = from; i < to; ++i) {
        const TextChar& r = out.records[static_cast<std::size_t>(i)];
        if (r.leadByte == 0 && r.codeByte < 0x20) continue;
        if (r.leadByte != 0) bytes += static_cast<char>(r.leadByte);
        bytes += static_cast<char>(r.codeByte);
    }
    iconv_t converter = iconv_open("UTF-8", charset);
    // A character takes at least one byte in the source and at most four in UTF-8, so four times
    // the input is enough.
    std::string utf8(bytes.size() * 4 + 4, '\0');
    char* in = bytes.data();
    char* outPointer = utf8.data();
    std::size_t inLeft = bytes.size(), outLeft = utf8.size();
    iconv(converter, &in, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // After the conversion outLeft counts the bytes that were not used, and cutting them off
    // leaves just the text.
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

// Rendered lines stacked on one page, each with its field's box.
struct StackedPage {
    QImage image;
    std::vector<QRect> boxes;
};

// The page is as wide as the widest line and as high as all lines together. Each text box is moved
// down by the same amount as its picture, so the boxes still surround their ink.
StackedPage stack(const std::vector<RenderedText>& lines) {
    int width = 0, height = 0;
    for (const RenderedText& line : lines) {
        width = std::max(width, line.image.width());
        height += line.image.height();
    }
    StackedPage page{QImage(width, height, QImage::Format_Grayscale8), {}};
    // A new QImage has undefined pixels, and a line narrower than the page covers only part of its
    // strip, so the page is made white first.
    page.image.fill(255);
    QPainter painter(&page.image);
    int top = 0;
    for (const RenderedText& line : lines) {
        painter.drawImage(0, top, line.image);
        page.boxes.push_back(line.textBox.translated(0, top).adjusted(-6, -6, 6, 6));
        top += line.image.height();
    }
    return page;
}

}  // namespace

// Language 1002 asks for the server, but with none bound the field is read by the English engine
// and the run still succeeds. This relies on other tests letting go of their server at their end.
TEST_F(EngineChoice, MultilingualFieldsGoToTheEnglishEngineWithoutTheServer) {
    // No server beside the test program: the binding stays empty.
    const RenderedText rendered = renderText("GUTEN TAG 2024", "DejaVu Sans", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 1002);
    OutputBuffers out(20000);
    ASSERT_EQ(recognise(fields, page), 0);
    EXPECT_EQ(multilingualServerModule(), nullptr);
    int end = 0;
    EXPECT_EQ(textOf(out, end), "GUTEN TAG 2024");
}

// Each row puts a European line above a Chinese or Korean one on the same page, so a single run
// has to pass from the server to the GBK engine.
TEST_F(EngineChoice, EuropeanFieldsGoToTheServerAndChineseAndKoreanToTheGbkEngine) {
    ASSERT_EQ(bindMultilingualServerFile((binFolder() / "libtessoran.so").c_str()), 1);
    ASSERT_EQ(Gbk_OpenEngine(), 1);
    struct Row {
        int gbkLanguage;
        const char* family;
        const char* text;
        const char* charset;
    };
    const Row rows[] = {
        {kGbkSimplified, "Noto Serif CJK SC", "文字识别系统", "GBK"},
        {kGbkKorean, "Noto Serif CJK KR", "한국어 문서", "CP949"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.charset);
        // The GBK engine reads one language at a time, so it is switched before the page is
        // recognised and has to agree with the field's language below.
        ASSERT_EQ(SetGBKLang(row.gbkLanguage), 1);
        const StackedPage stacked = stack({renderText("Grüße aus München", "DejaVu Serif", 14, kDpi, false),
                                           renderText(row.text, row.family, 14, kDpi, false)});
        BinaryPage page(stacked.image, kDpi);
        FieldList fields;
        // The hundreds of the constant select the field language: a value of 100 would give 2001
        // and 200 would give 2002.
        const std::int16_t languages[] = {1002, static_cast<std::int16_t>(2001 + row.gbkLanguage / 100 - 1)};
        for (std::size_t i = 0; i < 2; ++i) {
            const QRect& box = stacked.boxes[i];
            Fld* field = addField(&fields.head, {box.left(), box.top(), box.right(), box.bottom()}, kClassText,
                                  kAreaText, languages[i]);
            // The order puts the European field first, which the checks below rely on when they
            // take the first area for the server's text.
            field->order = static_cast<int>(i) + 1;
            addLine(field, {box.left(), box.top(), box.right(), box.bottom()});
        }
        OutputBuffers out(20000);
        ASSERT_EQ(recognise(fields, page), 0);
        // Two groups, one area each, numbered on across both engines.
        std::vector<int> areaEnds;
        for (int i = 0; i < out.recordCount(); ++i) {
            const TextChar& r = out.records[static_cast<std::size_t>(i)];
            if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) {
                areaEnds.push_back(i);
                EXPECT_EQ(r.areaNo, static_cast<std::int16_t>(areaEnds.size()));
            }
        }
        // This has to stop the test on failure, because the lines below use both entries.
        ASSERT_EQ(areaEnds.size(), 2u) << out.transcript();
        EXPECT_EQ(decoded(out, 0, areaEnds[0], "CP1252"), "Grüße aus München") << "read by the server";
        // The second text starts right behind the first area end. Control records that follow it
        // there are skipped by decoded().
        std::string cjk = decoded(out, areaEnds[0] + 1, areaEnds[1], row.charset);
        // Spaces are removed from both strings, so the characters are compared but not the word
        // spacing that the engine reports.
        std::erase(cjk, ' ');
        std::string expected = row.text;
        std::erase(expected, ' ');
        EXPECT_EQ(cjk, expected) << "read by the GBK engine";
    }
    // The language and the binding outlive the test, so both are cleared for the tests that run
    // after it.
    SetGBKLang(kGbkOff);
    unbindMultilingualServer();
}

// Binding reports 0 but keeps the module. Because a server is held, the page does not fall back to
// the English engine as it does without one: the run returns -1 and writes no record.
TEST_F(EngineChoice, AServerWithoutItsPageImageEntryFailsThePage) {
    EXPECT_EQ(bindMultilingualServerFile((binFolder() / "libtxb_partial_server.so").c_str()), 0);
    EXPECT_NE(multilingualServerModule(), nullptr) << "the server stays held";
    const RenderedText rendered = renderText("GUTEN TAG", "DejaVu Sans", 14, kDpi, false);
    BinaryPage page(rendered.image, kDpi);
    FieldList fields;
    renderedField(fields, rendered, 1002);
    OutputBuffers out(20000);
    EXPECT_EQ(recognise(fields, page), -1);
    EXPECT_EQ(out.recordCount(), 0);
    // Needed although the binding reported failure, since the module is still held and later tests
    // would find it.
    unbindMultilingualServer();
}
