// The whole page road with the real engines on rendered fields: grouping,
// engine calls and the records written.
#include <gtest/gtest.h>

#include <string>

#include "binary_page.h"  // for BinaryPage, renderText, ensureGuiApplication
#include "codepage.h"     // for win::sjisToUtf8
#include "fandrel.h"
#include "kerravin.h"
#include "layout_result.h"
#include "pemblor.h"
#include "recognition/engine_choice.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

constexpr int kDpi = 300;

class EngineChoice : public ::testing::Test {
protected:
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
        const QRect box = rendered.textBox.adjusted(-6, -6, 6, 6);
        Fld* field = addField(&fields.head, {box.left(), box.top(), box.right(), box.bottom()}, kClassText, kAreaText,
                              language);
        addLine(field, {box.left(), box.top(), box.right(), box.bottom()});
        return field;
    }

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
    for (int i = 0; i < end; ++i) EXPECT_EQ(out.records[static_cast<std::size_t>(i)].rectIndex, -(i + 1)) << i;
    EXPECT_EQ(out.rectCount(), end);
    EXPECT_EQ(out.transcript().substr(static_cast<std::size_t>(end)), "<10><1><2>");
    const TextChar& areaEnd = out.records[static_cast<std::size_t>(out.recordCount() - 1)];
    EXPECT_EQ(areaEnd.areaNo, 1);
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
    EXPECT_EQ(out.transcript().substr(out.transcript().size() - 10), "<10><1><2>");
}

// Japanese, English, Japanese: three groups, and the area number runs on.
TEST_F(EngineChoice, GroupsByLanguageWithOneAreaCounter) {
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

TEST_F(EngineChoice, NullListDoesNothing) {
    OutputBuffers out(100);
    EXPECT_EQ(recognizeFldList(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out.recordCount(), 0);
}
