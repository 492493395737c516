// Typeface classes of rendered Mincho and Gothic text.
#include <gtest/gtest.h>

#include <vector>

#include "binary_page.h"  // for BinaryPage, renderPage
#include "fld.h"
#include "fld_line.h"
#include "quenzel.h"
#include "recg.h"

namespace {

constexpr int kDpi = 300;

// One text field with one line whose result list holds the page's characters.
struct OneLineField {
    // Each list is a ring whose head carries no data, which is how classifyField walks them: from
    // head.next until it meets the head again.
    Fld head{}, field{};
    FldLine lines{}, line{};
    Recg list{};
    std::vector<Recg> records;

    // The records get their full number before any address is taken, since growing the vector
    // later would leave the links dangling. The rings point into the object itself, so it must not
    // be copied or moved.
    explicit OneLineField(const std::vector<QRect>& characters) : records(characters.size()) {
        head.prev = head.next = &field;
        field.prev = field.next = &head;
        field.attr.classCode = kClassText;
        field.lines = &lines;
        lines.prev = lines.next = &line;
        line.prev = line.next = &lines;
        line.chars = &list;
        list.prev = list.next = &list;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            Recg& r = records[i];
            r.left = characters[i].left();
            r.top = characters[i].top();
            // QRect's right() and bottom() name the last pixel inside, as measureStrokes expects.
            r.right = characters[i].right();
            r.bottom = characters[i].bottom();
            // classifyField skips records with fewer than one candidate.
            r.candCount = 1;
            r.prev = list.prev;
            r.next = &list;
            list.prev->next = &r;
            list.prev = &r;
        }
    }
};

}  // namespace

TEST(Quenzel, TellsMinchoFromGothic) {
    ensureGuiApplication();
    ASSERT_EQ(OpenKwFDic(), 1);
    const QString text = QString::fromUtf8("国境の長いトンネルを抜けると雪国であった。夜の底が白くなった。信号所に汽車が止まった。");
    struct Row {
        const char* font;
        std::uint8_t typeface;
    };
    for (const Row& row : {Row{"IPAMincho", kTypefaceMincho}, Row{"IPAGothic", kTypefaceGothic}}) {
        SCOPED_TRACE(row.font);
        const RenderedPage page = renderPage(text, row.font, 10.5, kDpi, 40);
        BinaryPage image(page.image, kDpi);
        OneLineField field(page.characters);
        // The count includes characters classed as unknown, so it must equal the number of
        // records.
        ASSERT_EQ(FontClassificationALL(*image.image(), &field.head, 1), static_cast<int>(page.characters.size()));
        int right = 0, measured = 0;
        for (const Recg& r : field.records) {
            right += r.charClass == row.typeface;
            measured += r.charClass != kTypefaceUnknown;
            EXPECT_EQ(r.lineClass, row.typeface);
            EXPECT_EQ(r.areaClass, row.typeface);
        }
        // Correct answers are judged against the measured characters only; the next check keeps
        // that group from becoming too small.
        EXPECT_GE(right, measured * 80 / 100);
        EXPECT_GE(measured, static_cast<int>(field.records.size()) * 80 / 100);  // small punctuation is unknown
    }
}

TEST(Quenzel, RefusesWhatItCannotRead) {
    CPICT_INFO gray{};
    Fld head{};
    head.prev = head.next = &head;
    // The picture has neither pixels nor a depth of 1, and either is enough for a refusal.
    EXPECT_EQ(FontClassificationALL(gray, &head, 1), -1);
    EXPECT_EQ(FontClassificationALL(gray, nullptr, 1), -1);
}
