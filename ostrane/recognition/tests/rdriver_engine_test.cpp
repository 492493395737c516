// The recognition driver with the real Japanese engine and line segmentation
// on a rendered paragraph: the lines' boxes are the characters' ink, as
// layout leaves them.
#include <gtest/gtest.h>

#include <string>

#include <QPainter>

#include "binary_page.h"    // for BinaryPage, renderPage, ensureGuiApplication
#include "codepage.h"       // for win::sjisToUtf8
#include "records/ruled_line.h"  // for RuledLineSet
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "kerravin.h"
#include "layout/layout_thresholds.h"  // for writeLayoutThresholdDefaults
#include "layout/vert_pass_params.h"   // for initLayPassParams
#include "layout/vert_seg_params.h"    // for initVertSegParams
#include "pemblor.h"
#include "recg.h"
#include "recognition/horz_seg_params.h"  // for initHorzSegParams
#include "recognition/rdriver.h"
#include "recognition/rdriver_field.h"     // for recognizeFieldLines
#include "recognition/rdriver_settings.h"  // for SetRubyCharKind
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

constexpr int kDpi = 300;

// The characters of a line (spaces left out) as UTF-8.
std::string lineText(const FldLine& line) {
    std::string sjis;
    if (line.chars == nullptr) return sjis;
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next) {
        if (r->codes[0] == 0x8140) continue;
        sjis += static_cast<char>(r->codes[0] >> 8);
        sjis += static_cast<char>(r->codes[0] & 0xFF);
    }
    return win::sjisToUtf8(sjis);
}

// The characters of every line.
std::string textOf(const Fld& field) {
    std::string text;
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) text += lineText(*line);
    return text;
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

// Ruby beside its base line, read with each choice of ruby kana, in both
// writings, in a field of kanji and hiragana: the ruby comes back in the
// chosen kana only (katakana too), whichever kana it was set in, and as
// written where it was set in them; the base line keeps the field's kinds
// and reads as written.
TEST(DriverWithEngine, RubyComesBackInTheChosenKanaOnly) {
    ensureGuiApplication();
    ASSERT_EQ(Rcg_OpenRuntime(nullptr), 1) << "Tesseract's jpn data is missing";
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    constexpr double kBasePoints = 14, kRubyPoints = kBasePoints / 2;
    const std::string base = "日本語の文字認識";
    // へりこ and ヘリコ differ in little more than their kind.
    const struct {
        const char* name;
        const char* ruby;
        int chosen;
        bool asWritten;
    } rows[] = {
        {"hiragana, katakana chosen", "へりこ", kKindKatakana, false},
        {"katakana, hiragana chosen", "ヘリコ", kKindHiragana, false},
        {"hiragana, hiragana chosen", "へりこ", kKindHiragana, true},
        {"katakana, katakana chosen", "ヘリコ", kKindKatakana, true},
    };
    for (const bool vertical : {true, false})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (vertical ? ", vertical" : ", horizontal"));
            const RenderedText baseText = renderText(QString::fromStdString(base), "IPAMincho", kBasePoints, kDpi, vertical);
            const RenderedText rubyText = renderText(QString::fromUtf8(row.ruby), "IPAMincho", kRubyPoints, kDpi, vertical);
            // The ruby at the right of a column, above a line, beside the
            // first characters of its base.
            const QPoint rubyAt = vertical ? QPoint(baseText.image.width(), baseText.textBox.top() - rubyText.textBox.top())
                                           : QPoint(baseText.textBox.left() - rubyText.textBox.left(), 0);
            const QPoint baseAt = vertical ? QPoint(0, 0) : QPoint(0, rubyText.image.height());
            QImage page(vertical ? baseText.image.width() + rubyText.image.width() : baseText.image.width(),
                        vertical ? baseText.image.height() : rubyText.image.height() + baseText.image.height(),
                        QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.drawImage(baseAt, baseText.image);
            painter.drawImage(rubyAt, rubyText.image);
            painter.end();
            BinaryPage image(page, kDpi);
            const QRect baseBox = baseText.textBox.translated(baseAt).adjusted(-4, -4, 4, 4);
            const QRect rubyBox = rubyText.textBox.translated(rubyAt).adjusted(-2, -2, 2, 2);

            FieldList fields;
            const QRect united = baseBox.united(rubyBox);
            Fld* field = addField(&fields.head, {united.left(), united.top(), united.right(), united.bottom()},
                                  kClassText, kAreaText);
            field->attr.direction = vertical ? 1 : 0;
            field->attr.charKinds[0] = kKindKanji | kKindHiragana;
            const int size = vertical ? baseText.textBox.width() : baseText.textBox.height();
            field->charWidth = field->charHeight = static_cast<std::int16_t>(size);
            field->charGap = 2;
            field->lineHeight = static_cast<std::int16_t>(size);
            // The ruby first in reading order, marked as the layout marks it.
            FldLine* rubyLine = addLine(field, {rubyBox.left(), rubyBox.top(), rubyBox.right(), rubyBox.bottom()});
            rubyLine->flag = kRubyLine;
            FldLine* baseLine = addLine(field, {baseBox.left(), baseBox.top(), baseBox.right(), baseBox.bottom()});
            baseLine->flag = kOrdinaryLine;

            ASSERT_EQ(SetRubyCharKind(row.chosen), row.chosen);
            ASSERT_EQ(recognizeFieldLines(field, image.image()), 1);
            const std::string read = lineText(*rubyLine);
            EXPECT_EQ(QString::fromStdString(read).size(), QString::fromUtf8(row.ruby).size()) << read;
            for (const Recg* r = rubyLine->chars->next; r != rubyLine->chars; r = r->next)
                EXPECT_EQ(pemblorKindOfCode(r->codes[0]), row.chosen) << read;
            if (row.asWritten) {
                EXPECT_EQ(read, row.ruby);
            }
            EXPECT_EQ(lineText(*baseLine), base);
        }
    SetRubyCharKind(kKindHiragana | kKindKatakana);
    setRecogCharKind(0, 0);
    Rcg_CloseEngine();
}
