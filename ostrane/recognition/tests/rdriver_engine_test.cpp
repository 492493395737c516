// The recognition driver with the real Japanese engine and line segmentation
// on a rendered paragraph: the lines' boxes are the characters' ink, as
// layout leaves them.
#include <gtest/gtest.h>

#include <string>

#include "binary_page.h"    // for BinaryPage, renderPage, ensureGuiApplication
#include "codepage.h"       // for win::sjisToUtf8
#include "records/ruled_line.h"  // for RuledLineSet
#include "fld.h"
#include "fld_line.h"
#include "kerravin.h"
#include "layout/layout_thresholds.h"  // for writeLayoutThresholdDefaults
#include "layout/vert_pass_params.h"   // for initLayPassParams
#include "layout/vert_seg_params.h"    // for initVertSegParams
#include "pemblor.h"
#include "recg.h"
#include "recognition/horz_seg_params.h"  // for initHorzSegParams
#include "recognition/rdriver.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

constexpr int kDpi = 300;

// The characters of every line (spaces left out) as UTF-8.
std::string textOf(const Fld& field) {
    std::string sjis;
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        if (line->chars == nullptr) continue;
        for (const Recg* r = line->chars->next; r != line->chars; r = r->next) {
            if (r->codes[0] == 0x8140) continue;
            sjis += static_cast<char>(r->codes[0] >> 8);
            sjis += static_cast<char>(r->codes[0] & 0xFF);
        }
    }
    return win::sjisToUtf8(sjis);
}

}  // namespace

TEST(DriverWithEngine, AHorizontalParagraphComesBackAsItsText) {
    ensureGuiApplication();
    ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    const std::string text = "日本語の文字認識は難しい。今日は晴れです。";
    const RenderedPage page = renderPage(QString::fromStdString(text), "IPAMincho", 10.5, kDpi, 10);
    BinaryPage image(page.image, kDpi);

    FieldList fields;
    const QRect united = page.lines.front().united(page.lines.back());
    Fld* field =
        addField(&fields.head, {united.left(), united.top(), united.right(), united.bottom()}, kClassText, kAreaText);
    const int size = page.lines.front().height();
    field->charWidth = field->charHeight = static_cast<std::int16_t>(size);
    field->charGap = 1;
    field->lineHeight = static_cast<std::int16_t>(size);
    std::size_t next = 0;
    for (const QRect& cells : page.lines) {
        FldLine* line = addLine(field, {cells.left(), cells.top(), cells.right(), cells.bottom()});
        for (; next < page.characters.size() && cells.intersects(page.characters[next]); ++next) {
            const QRect& ink = page.characters[next];
            addBox(&line->text, {ink.left(), ink.top(), ink.right(), ink.bottom()});
        }
    }

    ASSERT_EQ(recognizeFldTree(fields.head, image.image(), nullptr, 0, nullptr), 1);
    EXPECT_EQ(textOf(*field), text);
    EXPECT_EQ(field->lines->prev->lastLine, 1);
    EXPECT_GT(field->meanScore, 0);
    Rcg_CloseEngine();
}

TEST(DriverWithEngine, TheFirstSentenceOfALaidOutPage) {
    ensureGuiApplication();
    ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    // The parameters the library's initialisation sets before any layout.
    writeLayoutThresholdDefaults();
    initLayPassParams();
    initHorzSegParams();
    initVertSegParams();
    const std::string text = "日本語の文字認識は難しい。";
    const RenderedPage page = renderPage(QString::fromStdString(text), "IPAMincho", 10.5, kDpi, 20);
    BinaryPage image(page.image, kDpi);
    BinaryPage lineFree(page.image, kDpi);
    image.image()->effectiveDpi = lineFree.image()->effectiveDpi = kDpi;
    const RuledLineSet noRules{};
    std::vector<std::uint8_t> sentence;
    int length = 0;
    // A horizontal text area: the page's text is one line of a portrait page.
    FldAttr horizontalText{};
    horizontalText.areaType = kAreaText;
    horizontalText.classCode = kClassText;
    ASSERT_EQ(recognizeFirstSentence(sentence, length, 5, &horizontalText, image.image(), lineFree.image(), &noRules,
                                     nullptr),
              1);
    ASSERT_EQ(length, static_cast<int>(sentence.size()));
    ASSERT_EQ(sentence.back(), 0);
    std::string sjis(sentence.begin(), sentence.end() - 1);
    const std::string read = win::sjisToUtf8(sjis);
    // The line as the page's layout and segmentation cut it: the engine may
    // read a stray mark between characters, so the test holds its ends.
    EXPECT_EQ(read.rfind("日本語の文字認識", 0), 0u) << read;
    EXPECT_EQ(read.substr(read.size() - std::string("い。").size()), "い。") << read;
    Rcg_CloseEngine();
}

TEST(DriverWithEngine, NoImageDataFindsNothingAtOnce) {
    std::vector<std::uint8_t> sentence;
    int length = 0;
    CPICT_INFO empty{};
    EXPECT_EQ(recognizeFirstSentence(sentence, length, 5, nullptr, &empty, &empty, nullptr, nullptr), 1);
    EXPECT_TRUE(sentence.empty());
}

TEST(DriverWithEngine, AVerticalColumnComesBackAsItsText) {
    ensureGuiApplication();
    ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    const std::string text = "日本語の文字認識";
    const RenderedText rendered = renderText(QString::fromStdString(text), "IPAMincho", 14, kDpi, true);
    BinaryPage image(rendered.image, kDpi);
    FieldList fields;
    const QRect box = rendered.textBox.adjusted(-6, -6, 6, 6);
    Fld* field = addField(&fields.head, {box.left(), box.top(), box.right(), box.bottom()}, kClassText, kAreaText);
    field->attr.direction = 1;
    const int size = rendered.textBox.width();
    field->charWidth = field->charHeight = static_cast<std::int16_t>(size);
    field->charGap = 2;
    field->lineHeight = static_cast<std::int16_t>(size);
    addLine(field, {box.left(), box.top(), box.right(), box.bottom()});
    ASSERT_EQ(recognizeFldTree(fields.head, image.image(), nullptr, 0, nullptr), 1);
    EXPECT_EQ(textOf(*field), text);
    Rcg_CloseEngine();
}
