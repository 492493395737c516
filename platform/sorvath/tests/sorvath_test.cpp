// The GBK engine with its helper: languages, single boxes, fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "binary_page.h"  // for BinaryPage, renderGlyph, renderText
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "lumbrik.h"  // for GbkLanguage
#include "module.h"   // for LoadLibraryA, GetProcAddress
#include "morvash.h"  // for FREE
#include "recg.h"
#include "sorvath.h"

namespace {

constexpr int kDpi = 300;

// The helper through its ordinals, as the callers reach it.
class Sorvath : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        const char* bin = std::getenv("VARNEL_BIN_DIR");
        helper_ = LoadLibraryA((std::string(bin ? bin : ".") + "/lumbrik.dll").c_str());
        ASSERT_NE(helper_, nullptr);
        ASSERT_EQ(reinterpret_cast<int (*)(const char*)>(GetProcAddress(helper_, MAKEINTRESOURCE(4)))("GBKdic"), 1);
        ASSERT_EQ(Gbk_OpenEngine(), 1) << "Tesseract's chi_sim data is missing";
    }
    void TearDown() override {
        setLanguage(kGbkOff);
        FreeLibrary(helper_);
    }
    int setLanguage(int language) { return helper<int (*)(int)>(3)(language); }
    int setDirection(int direction) { return helper<int (*)(int)>(5)(direction); }
    int language() { return reinterpret_cast<int (*)()>(GetProcAddress(helper_, "Gbk_Language"))(); }
    template <typename Entry>
    Entry helper(int ordinal) {
        return reinterpret_cast<Entry>(GetProcAddress(helper_, MAKEINTRESOURCE(ordinal)));
    }

    HMODULE helper_ = nullptr;

    Recg readGlyph(const QString& character, const char* font) {
        const RenderedText glyph = renderGlyph(character, font, 10.5, kDpi);
        BinaryPage page(glyph.image, kDpi);
        Recg record{};
        record.left = glyph.textBox.left();
        record.top = glyph.textBox.top();
        record.right = glyph.textBox.right();
        record.bottom = glyph.textBox.bottom();
        EXPECT_EQ(Gbk_RecognizeBox(page.image(), &record, nullptr), 1);
        return record;
    }
};

}  // namespace

TEST_F(Sorvath, HelperAcceptsTheThreeLanguagesOnly) {
    struct Row {
        int language;
        int result;
    };
    for (const Row& row : {Row{0, 0}, Row{100, 1}, Row{200, 1}, Row{300, 1}, Row{50, -1}, Row{-100, -1}}) {
        SCOPED_TRACE(row.language);
        EXPECT_EQ(setLanguage(row.language), row.result);
    }
    EXPECT_EQ(language(), 300);  // refusals keep the language
    EXPECT_EQ(setDirection(1), 1);
    EXPECT_EQ(setDirection(2), -1);
    EXPECT_EQ(setDirection(0), 1);
}

TEST_F(Sorvath, AnswersInTheLanguagesCodePage) {
    struct Row {
        int language;
        const char* font;
        const char* character;
        std::uint16_t code;
    };
    const Row rows[] = {
        {100, "Noto Sans CJK SC", "国", 0xB9FA},
        {200, "Noto Serif CJK TC", "國", 0xB0EA},
        {300, "Noto Sans CJK KR", "한", 0xC7D1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        ASSERT_EQ(setLanguage(row.language), 1);
        const Recg record = readGlyph(QString::fromUtf8(row.character), row.font);
        EXPECT_EQ(record.codes[0], row.code);
        EXPECT_LT(record.scores[0], 1100);
    }
}

// Closing lets go of every language's model; the next reading opens its
// language's engine again and reads as before.
TEST_F(Sorvath, ReadsAgainAfterItWasClosed) {
    ASSERT_EQ(setLanguage(100), 1);
    EXPECT_EQ(readGlyph(QStringLiteral("国"), "Noto Sans CJK SC").codes[0], 0xB9FA);
    EXPECT_EQ(Gbk_CloseEngine(), 1);
    EXPECT_EQ(readGlyph(QStringLiteral("国"), "Noto Sans CJK SC").codes[0], 0xB9FA);
    EXPECT_EQ(Gbk_CloseEngine(), 1);  // closing again is harmless
}

// Small print the layout took for ruby beside a line of Chinese is read in
// Chinese: only Japanese ruby is kana.
TEST_F(Sorvath, ReadsSmallPrintMarkedAsRubyInItsScript) {
    ASSERT_EQ(setLanguage(kGbkSimplified), 1);
    const char* const kText = "中华人民共和国";
    const RenderedText line = renderText(QString::fromUtf8(kText), "Noto Serif CJK SC", 10.5 / 2, kDpi, false);
    BinaryPage page(line.image, kDpi);
    RenderedLineField one(line);
    one.line.flag = kRubyLine;
    ASSERT_EQ(Gbk_RecognizeField(page.image(), &one.field), 1);
    std::string read;  // GBK bytes
    for (Recg* r = one.line.chars->next; r != one.line.chars;) {
        read.push_back(static_cast<char>(r->codes[0] >> 8));
        read.push_back(static_cast<char>(r->codes[0] & 0xFF));
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(one.line.chars, sizeof(Recg));
    EXPECT_EQ(read, "\xD6\xD0\xBB\xAA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA");
}

TEST_F(Sorvath, ReadsAField) {
    ASSERT_EQ(setLanguage(kGbkSimplified), 1);
    const QString text = QString::fromUtf8("中华人民共和国成立于一九四九年十月一日");
    const RenderedText line = renderText(text, "Noto Serif CJK SC", 10.5, kDpi, false);
    BinaryPage page(line.image, kDpi);
    RenderedLineField one(line);
    Fld& field = one.field;
    FldLine& fieldLine = one.line;
    ASSERT_EQ(Gbk_RecognizeField(page.image(), &field), 1);
    int count = 0;
    for (Recg* r = fieldLine.chars->next; r != fieldLine.chars;) {
        if (count < static_cast<int>(text.size())) {
            EXPECT_EQ(r->codes[0], 0xD6D0) << "first character";
            break;
        }
        r = r->next;
    }
    for (Recg* r = fieldLine.chars->next; r != fieldLine.chars;) {
        ++count;
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(fieldLine.chars, sizeof(Recg));
    EXPECT_EQ(count, text.size());
    EXPECT_EQ(Gbk_RecognizeField(nullptr, &field), 0);
}

// The segmentation can leave the last vowel stroke of a Hangul syllable as
// a box of its own, a letter that reads well alone (ㅇ and ㅣ of 이): the two
// are also read together, and the syllable wins.
TEST_F(Sorvath, ASyllableLeftInLetterBoxesIsReadWhole) {
    ASSERT_EQ(setLanguage(kGbkKorean), 1);
    const RenderedText line = renderText(QString::fromUtf8("오이"), "Noto Serif CJK KR", 12, kDpi, false);
    BinaryPage page(line.image, kDpi);
    // One box a run of inked columns: 오, then the ㅇ and the ㅣ of 이.
    std::vector<Recg> boxes;
    bool inRun = false;
    for (int x = line.textBox.left(); x <= line.textBox.right() + 1; ++x) {
        bool ink = false;
        for (int y = line.textBox.top(); y <= line.textBox.bottom() && !ink; ++y)
            ink = x <= line.textBox.right() && qGray(line.image.pixel(x, y)) < 128;
        if (ink && !inRun) boxes.push_back(Recg{});
        if (ink) {
            Recg& box = boxes.back();
            box.left = inRun ? box.left : x;
            box.right = x;
            box.top = line.textBox.top();
            box.bottom = line.textBox.bottom();
            box.segMark = -1;
        }
        inRun = ink;
    }
    ASSERT_EQ(boxes.size(), 3u);
    Recg head{};
    head.prev = head.next = &head;
    for (Recg& box : boxes) {
        box.prev = head.prev;
        box.next = &head;
        head.prev->next = &box;
        head.prev = &box;
    }
    RenderedLineField one(line);
    one.line.text = &head;
    ASSERT_EQ(Gbk_RecognizeField(page.image(), &one.field), 1);
    std::vector<std::uint16_t> read;
    for (Recg* r = one.line.chars->next; r != one.line.chars;) {
        read.push_back(r->codes[0]);
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(one.line.chars, sizeof(Recg));
    EXPECT_EQ(read, (std::vector<std::uint16_t>{0xBFC0, 0xC0CC}));  // 오이 in CP949
}
