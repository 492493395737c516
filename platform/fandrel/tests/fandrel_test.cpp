// The English engine: single letters and a field of a rendered line.
#include <gtest/gtest.h>

#include "binary_page.h"  // for BinaryPage, renderGlyph, renderText
#include "fandrel.h"
#include "fld.h"
#include "fld_line.h"
#include "morvash.h"  // for FREE
#include "recg.h"
#include "text_compare.h"  // for characterErrorRate

namespace {

constexpr int kDpi = 300;

class Fandrel : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        ASSERT_EQ(openEnglishRecogDic("dictionary", nullptr, 0, nullptr), 1) << "Tesseract's eng data is missing";
    }
    void TearDown() override { closeEnglishRecogDic(); }
};

}  // namespace

TEST_F(Fandrel, ReadsLettersAndDigitsAsAscii) {
    const char* fonts[] = {"DejaVu Serif", "DejaVu Sans"};
    const QString characters = "AbcdEFGHkmNpQRstwxYz2345689";
    int first = 0, total = 0;
    for (const char* font : fonts) {
        for (QChar character : characters) {
            const RenderedText glyph = renderGlyph(character, font, 10.5, kDpi);
            BinaryPage page(glyph.image, kDpi);
            Recg record{};
            record.left = glyph.textBox.left();
            record.top = glyph.textBox.top();
            record.right = glyph.textBox.right();
            record.bottom = glyph.textBox.bottom();
            ASSERT_EQ(recognizeEnglishChar(page.image(), &record, 0), 1);
            ++total;
            first += record.codes[0] == character.unicode();
            EXPECT_EQ(record.candBytes[0], 1);
            EXPECT_LT(record.scores[0], 1100) << character.toLatin1();
        }
    }
    EXPECT_GE(first, total * 95 / 100);
    Recg record{};
    EXPECT_EQ(recognizeEnglishChar(nullptr, &record, 0), 0);
}

TEST_F(Fandrel, ReadsAFieldGroup) {
    const QString text = "The quick brown fox jumps over the lazy dog 1234567890";
    const RenderedText line = renderText(text, "DejaVu Serif", 10.5, kDpi, false);
    BinaryPage page(line.image, kDpi);
    RenderedLineField one(line);
    Fld& field = one.field;
    FldLine& fieldLine = one.line;
    field.attr.classCode = kClassText;
    ASSERT_EQ(recognizeEnglishAllForWin(&field, 1, page.image(), nullptr), 1);
    QString read;
    for (Recg* r = fieldLine.chars->next; r != fieldLine.chars;) {
        read += QChar(r->codes[0]);
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(fieldLine.chars, sizeof(Recg));
    QString expected = text;
    expected.remove(' ');  // spaces are the text assembly's business
    EXPECT_LE(characterErrorRate(expected.toStdU32String(), read.toStdU32String()), 0.05) << read.toStdString();
}
