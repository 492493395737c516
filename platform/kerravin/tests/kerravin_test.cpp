// The Japanese engine through its ordinals: opening, single boxes (accuracy
// on a sample of the glyph sets, scores of boxes that hold no character),
// character kinds and field reading of rendered lines. The full glyph sets are
// measured by tools/probe_engine's engine_accuracy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QPainter>

#include "binary_page.h"  // for BinaryPage, renderGlyph, renderText
#include "codepage.h"     // for win::sjisToUtf8
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "glyph_sets.h"  // for japaneseGlyphSets, drawNonTextBoxes
#include "module.h"      // for LoadLibraryA, GetProcAddress
#include "morvash.h"     // for FREE
#include "pemblor.h"     // for setRecogCharKind, SetCharspecFilename, pemblorKindOfCode
#include "recg.h"
#include "text_compare.h"  // for characterErrorRate

namespace {

constexpr int kDpi = 300;
constexpr double kPoints = 10.5;

using OpenEngine = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char* const*, const char* const*, int, const char*,
                           const char*, const char*, const char*, int);
using NoArguments = int (*)();
using OpenRuntime = int (*)(const char*);
using RecognizeBox = int (*)(const CPICT_INFO*, Recg*, const FldLine*, int);
using RecognizeField = int (*)(const CPICT_INFO*, Fld*, std::int32_t, int);
using RecognizeBits = int (*)(const std::uint8_t*, int, int, const RECT*, std::uint16_t*, int);
using RecognizeBitsOfKinds = int (*)(const std::uint8_t*, int, int, const RECT*, std::uint16_t*, int, int);
using SetSourcePage = int (*)(const CPICT_INFO*, double);

class Kerravin : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        const char* bin = std::getenv("VARNEL_BIN_DIR");
        module_ = LoadLibraryA((std::string(bin ? bin : ".") + "/kerravin.dll").c_str());
        ASSERT_NE(module_, nullptr);
        ASSERT_EQ(entry<OpenRuntime>(30)(nullptr), 1) << "Tesseract's jpn data is missing";
        ASSERT_EQ(setRecogCharKind(0, 0), 1);
    }
    void TearDown() override {
        if (!module_) return;
        entry<NoArguments>(9)();  // Tesseract's instances go before Tesseract's own statics
        FreeLibrary(module_);
    }
    template <typename Entry>
    Entry entry(int ordinal) {
        return reinterpret_cast<Entry>(GetProcAddress(module_, MAKEINTRESOURCE(ordinal)));
    }
    Recg readBox(BinaryPage& page, const QRect& box) {
        Recg record{};
        record.left = box.left();
        record.top = box.top();
        record.right = box.right();
        record.bottom = box.bottom();
        EXPECT_EQ(entry<RecognizeBox>(5)(page.image(), &record, nullptr, 3), 1);
        return record;
    }
    Recg readGlyph(std::uint16_t code, const char* font) {
        const RenderedText glyph = renderGlyph(characterOf(code), font, kPoints, kDpi);
        BinaryPage page(glyph.image, kDpi);
        return readBox(page, glyph.textBox);
    }

    HMODULE module_ = nullptr;
};

// Text of a result list's first candidates.
std::string textOf(const Recg* list) {
    std::string bytes;
    for (const Recg* r = list ? list->next : nullptr; r && r != list; r = r->next) {
        if (r->codes[0] > 0xFF) bytes.push_back(static_cast<char>(r->codes[0] >> 8));
        bytes.push_back(static_cast<char>(r->codes[0] & 0xFF));
    }
    return win::sjisToUtf8(bytes);
}

void freeList(Recg* list) {
    for (Recg* r = list ? list->next : nullptr; r && r != list;) {
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    if (list) FREE(list, sizeof(Recg));
}

}  // namespace

TEST_F(Kerravin, OpensReleasesAndClosesItsRunTimeSetUp) {
    EXPECT_EQ(entry<OpenEngine>(3)("red", "yellow", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, 0, nullptr, nullptr, nullptr, nullptr, 2),
              1);
    EXPECT_EQ(entry<NoArguments>(32)(), 1);
    EXPECT_EQ(entry<NoArguments>(31)(), 1);
    EXPECT_EQ(entry<NoArguments>(32)(), 0);
    EXPECT_EQ(entry<NoArguments>(9)(), 1);
    // Closed: reading fails and says so.
    BinaryPage page(QImage(64, 64, QImage::Format_Grayscale8), kDpi);
    Recg record{};
    record.right = record.bottom = 10;
    EXPECT_EQ(entry<RecognizeBox>(5)(page.image(), &record, nullptr, 3), 0);
    EXPECT_EQ(entry<OpenRuntime>(30)("folder"), 1);
    EXPECT_EQ(entry<NoArguments>(32)(), 1);
}

TEST_F(Kerravin, FailsCleanlyOnBadArguments) {
    QImage white(40, 40, QImage::Format_Grayscale8);
    white.fill(255);
    BinaryPage page(white, kDpi);
    Recg record{};
    record.right = record.bottom = 10;
    EXPECT_EQ(entry<RecognizeBox>(5)(nullptr, &record, nullptr, 3), 0);
    EXPECT_EQ(entry<RecognizeBox>(5)(page.image(), nullptr, nullptr, 3), 0);
    CPICT_INFO gray = *page.image();
    gray.bitsPerPixel = 8;
    EXPECT_EQ(entry<RecognizeBox>(5)(&gray, &record, nullptr, 3), 0);
    EXPECT_EQ(record.candCount, 0);
}

TEST_F(Kerravin, ReadsBoxesGivenAsBits) {
    const RenderedText glyph = renderGlyph(QString::fromUtf8("猫"), "IPAGothic", kPoints, kDpi);
    BinaryPage page(glyph.image, kDpi);
    const CPICT_INFO& image = *page.image();
    const RECT box{glyph.textBox.left(), glyph.textBox.top(), glyph.textBox.right(), glyph.textBox.bottom()};
    std::uint16_t codes[10] = {};
    EXPECT_EQ(entry<RecognizeBits>(24)(image.bits, image.bytesPerRow * 8, image.height, &box, codes, 10), 10);
    EXPECT_EQ(codes[0], 0x944C);
    EXPECT_EQ(entry<RecognizeBits>(24)(image.bits, image.bytesPerRow * 8, image.height, &box, codes, 3), 3);
    EXPECT_EQ(entry<RecognizeBitsOfKinds>(34)(image.bits, image.bytesPerRow * 8, image.height, &box, codes, kKindHiragana | kKindKatakana, 10), 10);
    EXPECT_TRUE(codes[0] >= 0x829F && codes[0] <= 0x8396);
    EXPECT_EQ(entry<RecognizeBits>(24)(nullptr, 8, 1, &box, codes, 10), 0);
    EXPECT_EQ(entry<RecognizeBits>(24)(image.bits, image.bytesPerRow * 8, image.height, nullptr, codes, 10), 0);
}

TEST_F(Kerravin, ReadsSampleGlyphsWithRecognisedScores) {
    // Every 30th level-1 kanji and every 4th kana in both faces: about 290 boxes.
    int total = 0, first = 0, among = 0, recognised = 0;
    for (const GlyphSet& set : japaneseGlyphSets()) {
        const std::string name = set.name;
        if (name != "kanji level 1" && name != "kana") continue;
        for (const char* font : {"IPAMincho", "IPAGothic"}) {
            for (std::uint16_t code : sample(set.codes, name == "kana" ? 4 : 30)) {
                const Recg record = readGlyph(code, font);
                ++total;
                first += record.codes[0] == code;
                among += std::find(record.codes, record.codes + record.candCount, code) != record.codes + record.candCount;
                recognised += record.scores[0] < 1100;
                EXPECT_TRUE(std::is_sorted(record.scores + 1, record.scores + record.candCount)) << code;
                EXPECT_EQ(record.candBytes[0], 2);
            }
        }
    }
    ASSERT_GT(total, 250);
    EXPECT_GE(first, total * 95 / 100);
    EXPECT_GE(among, total * 98 / 100);
    EXPECT_GE(recognised, total * 95 / 100);
}

TEST_F(Kerravin, ScoresBoxesWithoutACharacterUnreadable) {
    for (NonTextKind kind : {NonTextKind::Blank, NonTextKind::Speckles, NonTextKind::Picture, NonTextKind::Blob}) {
        SCOPED_TRACE(nameOf(kind));
        const NonTextBoxes drawn = drawNonTextBoxes(kind, 40, kDpi, 11);
        BinaryPage page(drawn.canvas, kDpi);
        int unreadable = 0;
        for (const QRect& box : drawn.boxes) {
            const Recg record = readBox(page, box);
            unreadable += record.scores[0] > 1150;
            if (kind == NonTextKind::Blank) {
                EXPECT_EQ(record.candCount, 0);
                EXPECT_EQ(record.codes[0], 0);
            }
        }
        EXPECT_GE(unreadable, 38);  // 95 %
    }
}

TEST_F(Kerravin, CharacterKindsRestrictTheCandidates) {
    ASSERT_EQ(setRecogCharKind(kKindDigits, 0), 1);
    Recg record = readGlyph(0x944C, "IPAMincho");  // 猫
    ASSERT_GT(record.candCount, 0);
    for (int i = 0; i < record.candCount; ++i) EXPECT_TRUE(record.codes[i] >= 0x824F && record.codes[i] <= 0x8258);

    // A user table that allows 猫 alone.
    // One folder per process: ctest runs the cases of this file in parallel.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kerravin_test_kinds_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string table(26981, '\0');
    table[0x944C - 0x8141] = 1;
    std::ofstream(folder / "Charkind00003", std::ios::binary) << table;
    std::ofstream(folder / "Charkind00004", std::ios::binary) << "short";
    ASSERT_EQ(SetCharspecFilename((folder / "user.csp").c_str()), 1);
    ASSERT_EQ(setRecogCharKind(kKindTable, 3), 1);
    record = readGlyph(0x944C, "IPAGothic");
    EXPECT_EQ(record.candCount, 1);
    EXPECT_EQ(record.codes[0], 0x944C);
    EXPECT_EQ(setRecogCharKind(kKindTable, 5), kCharKindFileUnreadable);
    EXPECT_EQ(setRecogCharKind(kKindTable, 4), kCharKindFileBroken);
    // A refused table keeps the previous choice.
    EXPECT_EQ(readGlyph(0x8CFB, "IPAGothic").codes[0], 0x944C);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(setRecogCharKind(0, 0), 1);
}

TEST_F(Kerravin, ChoosesAmongTheSegmentationsAlternatives) {
    // 川口: the segmentation left the three strokes of 川 as base boxes, with
    // 川 as an alternative of the first stroke, and 口.
    const RenderedText line = renderText(QString::fromUtf8("川口"), "IPAMincho", kPoints, kDpi, false);
    BinaryPage page(line.image, kDpi);
    std::vector<QRect> runs;  // ink column runs
    for (int x = line.textBox.left(); x <= line.textBox.right() + 1; ++x) {
        bool ink = false;
        for (int y = line.textBox.top(); y <= line.textBox.bottom() && x <= line.textBox.right(); ++y)
            ink |= qGray(line.image.pixel(x, y)) < 128;
        if (ink && (runs.empty() || runs.back().right() < x - 1)) runs.push_back(QRect(x, line.textBox.top(), 1, line.textBox.height()));
        else if (ink) runs.back().setRight(x);
    }
    ASSERT_EQ(runs.size(), 4u);
    std::vector<Recg> records(5);
    Recg head{};
    head.prev = head.next = &head;
    auto place = [](Recg& r, const QRect& box) {
        r.left = box.left();
        r.top = box.top();
        r.right = box.right();
        r.bottom = box.bottom();
        r.segMark = -1;
    };
    for (int i = 0; i < 4; ++i) {
        place(records[i], runs[i]);
        records[i].prev = head.prev;
        records[i].next = &head;
        head.prev->next = &records[i];
        head.prev = &records[i];
    }
    place(records[4], runs[0].united(runs[2]));
    records[4].segMark = -2;
    records[0].alternatives = &records[4];

    FldLine lines{}, fieldLine{};
    lines.prev = lines.next = &fieldLine;
    fieldLine.prev = fieldLine.next = &lines;
    const QRect box = line.textBox.adjusted(-4, -4, 4, 4);
    fieldLine.left = box.left();
    fieldLine.top = box.top();
    fieldLine.right = box.right();
    fieldLine.bottom = box.bottom();
    fieldLine.text = &head;
    Fld field{};
    field.lines = &lines;
    ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &field, 0, 1), 1);
    EXPECT_EQ(textOf(fieldLine.chars), "川口");
    ASSERT_NE(fieldLine.chars->next, fieldLine.chars);
    EXPECT_EQ(fieldLine.chars->next->right, runs[2].right());
    EXPECT_EQ(fieldLine.text, &head);  // the segmentation list is the caller's
    freeList(fieldLine.chars);
}

// Speckle that a binarisation took for ink on a page of uneven light: a line
// of faint ink none of whose boxes reads as a character is noise and gives
// no characters; a line of text in the same faint ink is read.
TEST_F(Kerravin, FaintLinesOfSpeckleGiveNoCharacters) {
    const RenderedText text = renderText(QString::fromUtf8("川口"), "IPAMincho", kPoints, kDpi, false);
    RenderedText speckle{QImage(text.image.size(), QImage::Format_Grayscale8), text.textBox};
    speckle.image.fill(255);
    // One patch of dots of a character's size, in which a language model
    // reads symbols.
    const QRect patch(text.textBox.topLeft(), QSize(text.textBox.height(), text.textBox.height()));
    for (int y = patch.top(); y <= patch.bottom(); y += 3)
        for (int x = patch.left(); x <= patch.right(); x += 3) speckle.image.setPixel(x, y, qRgb(0, 0, 0));
    struct Row {
        const char* name;
        const RenderedText& line;
        const char* read;
    };
    const Row rows[] = {{"speckle", speckle, ""}, {"text", text, "川口"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BinaryPage page(row.line.image, kDpi);
        // The scan's gray: ink 25 levels off its ground.
        QImage gray = row.line.image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y)
            for (int x = 0; x < gray.width(); ++x) gray.setPixel(x, y, qGray(gray.pixel(x, y)) < 128 ? qRgb(190, 190, 190) : qRgb(215, 215, 215));
        CPICT_INFO source{};
        source.bits = gray.bits();
        source.width = gray.width();
        source.height = gray.height();
        source.bytesPerRow = gray.bytesPerLine();
        source.bitsPerPixel = 8;
        const auto setSource = reinterpret_cast<SetSourcePage>(GetProcAddress(module_, "Rcg_SetSourcePage"));
        ASSERT_NE(setSource, nullptr);
        setSource(&source, 1.0);
        RenderedLineField one(row.line);
        ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 1), 1);
        setSource(nullptr, 1.0);
        EXPECT_EQ(textOf(one.line.chars), row.read);
        freeList(one.line.chars);
    }
}

TEST_F(Kerravin, ReadsRenderedLinesInBothDirections) {
    struct Row {
        const char* font;
        bool vertical;
        const char* text;
    };
    // Vertical rows leave out the punctuation and the long vowel mark, whose
    // vertical forms the renderer does not draw.
    const Row rows[] = {
        {"IPAMincho", false, "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"},
        {"IPAGothic", false, "本日の会議は午後三時から第二会議室で行います。資料をご持参ください。"},
        {"IPAMincho", true, "春はあけぼのやうやう白くなりゆく山ぎはすこしあかりて紫だちたる雲の細くたなびきたる"},
        {"IPAGothic", true, "国境の長いトンネルを抜けると雪国であった夜の底が白くなった"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.font) + (row.vertical ? " vertical" : " horizontal"));
        const RenderedText line = renderText(QString::fromUtf8(row.text), row.font, kPoints, kDpi, row.vertical);
        BinaryPage page(line.image, kDpi);
        RenderedLineField one(line);
        Fld& field = one.field;
        FldLine& fieldLine = one.line;
        ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &field, 0, row.vertical ? 2 : 1), 1);
        const std::string read = textOf(fieldLine.chars);
        const QString expected = QString::fromUtf8(row.text);
        EXPECT_LE(characterErrorRate(expected.toStdU32String(), QString::fromStdString(read).toStdU32String()), 0.01) << read;
        freeList(fieldLine.chars);
    }
}

// A whole line keeps to the chosen kinds: the language model's reading of
// it names no character of another kind.
TEST_F(Kerravin, CharacterKindsRestrictWholeLines) {
    const struct {
        const char* name;
        std::int16_t kinds;
        bool (*allowed)(char32_t);
    } rows[] = {
        {"digits", kKindDigits, [](char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19); }},
        {"hiragana", kKindHiragana, [](char32_t c) { return c >= 0x3041 && c <= 0x309F; }},
    };
    const RenderedText line =
        renderText(QString::fromUtf8("本日の会議は午後三時から第二会議室で行います。"), "IPAGothic", kPoints, kDpi, false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(setRecogCharKind(row.kinds, 0), 1);
        BinaryPage page(line.image, kDpi);
        RenderedLineField one(line);
        ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 1), 1);
        const std::u32string read = QString::fromStdString(textOf(one.line.chars)).toStdU32String();
        freeList(one.line.chars);
        for (const char32_t c : read) EXPECT_TRUE(row.allowed(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Without a limit the line reads as written again.
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
    BinaryPage page(line.image, kDpi);
    RenderedLineField one(line);
    ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 1), 1);
    EXPECT_NE(textOf(one.line.chars).find("会議"), std::string::npos);
    freeList(one.line.chars);
}

TEST_F(Kerravin, RubyLinesAreReadWholeAcrossTheirLongGaps) {
    // Ruby: two readings set small beside a column, far apart along it, the
    // way the layout marks a ruby line; read as such and as an ordinary line.
    constexpr double kRubyPoints = kPoints / 2;
    constexpr int kGapInCharacters = 8;
    const RenderedText first = renderText(QString::fromUtf8("さくら"), "IPAMincho", kRubyPoints, kDpi, true);
    const RenderedText second = renderText(QString::fromUtf8("いもうと"), "IPAMincho", kRubyPoints, kDpi, true);
    const int gap = kGapInCharacters * first.textBox.width();
    RenderedText ruby;
    ruby.image = QImage(std::max(first.image.width(), second.image.width()),
                        first.image.height() + gap + second.image.height(), QImage::Format_RGB32);
    ruby.image.fill(Qt::white);
    QPainter painter(&ruby.image);
    painter.drawImage(0, 0, first.image);
    const int secondTop = first.image.height() + gap;
    painter.drawImage(0, secondTop, second.image);
    painter.end();
    ruby.textBox = first.textBox.united(second.textBox.translated(0, secondTop));
    BinaryPage page(ruby.image, kDpi);
    for (const std::uint8_t kind : {kRubyLine, kOrdinaryLine}) {
        SCOPED_TRACE(kind == kRubyLine ? "ruby" : "ordinary");
        RenderedLineField one(ruby);
        one.line.flag = kind;
        ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 2), 1);
        EXPECT_EQ(textOf(one.line.chars), "さくらいもうと");
        for (const Recg* r = one.line.chars->next; r != one.line.chars; r = r->next) {
            SCOPED_TRACE(r->top);
            EXPECT_TRUE(r->bottom < first.textBox.bottom() + 4 || r->top > secondTop) << "a character in the gap";
        }
        freeList(one.line.chars);
    }
}

// Katakana that have the shape of ideographs (ニ 二, カ 力, エ 工, ロ 口, タ 夕,
// ハ 八) and the long-vowel mark (ー ―), small, clean and blurred by a low
// resolution: a ruby line reads kana alone, where an ordinary line made
// ideographs and dashes of them.
TEST_F(Kerravin, RubyReadsNothingButKana) {
    for (const char* text : {"ハロニエカタ", "タ", "ニ", "ー"})
        for (const int dpi : {300, 150})
            for (const char* font : {"IPAMincho", "IPAGothic"}) {
                SCOPED_TRACE(std::string(text) + " " + font + " " + std::to_string(dpi));
                const RenderedText ruby = renderText(QString::fromUtf8(text), font, kPoints / 2, dpi, true);
                BinaryPage page(ruby.image, dpi);
                RenderedLineField one(ruby);
                one.line.flag = kRubyLine;
                ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 2), 1);
                for (const Recg* r = one.line.chars->next; r != one.line.chars; r = r->next)
                    EXPECT_NE(pemblorKindOfCode(r->codes[0]) & (kKindHiragana | kKindKatakana), 0)
                        << textOf(one.line.chars);
                freeList(one.line.chars);
            }
}

// Ruby of a coarse scan: the segmentation joined neighbouring kana into one
// box, and the shapes read none of its boxes. A ruby line is then the
// language model's own reading, every character of it; an ordinary line
// keeps the caller's boxes.
TEST_F(Kerravin, RubyTheShapesCannotReadKeepsEveryCharacterTheLanguageModelReads) {
    constexpr double kRubyPoints = kPoints / 2;
    const char* const kRuby = "さくらいもうと";
    constexpr int kCharacters = 7, kCharactersPerBox = 2;
    const RenderedText ruby = renderText(QString::fromUtf8(kRuby), "IPAMincho", kRubyPoints, kDpi, true);
    BinaryPage page(ruby.image, kDpi);
    // Boxes of two characters' pitch down the line, each read as an
    // unreadable ぬ.
    const int pitch = ruby.textBox.height() / kCharacters;
    std::vector<Recg> records((kCharacters + kCharactersPerBox - 1) / kCharactersPerBox);
    Recg head{};
    head.prev = head.next = &head;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Recg& r = records[i];
        r.left = ruby.textBox.left();
        r.right = ruby.textBox.right();
        r.top = ruby.textBox.top() + static_cast<int>(i) * kCharactersPerBox * pitch;
        r.bottom = i + 1 == records.size() ? ruby.textBox.bottom() : r.top + kCharactersPerBox * pitch - 1;
        r.segMark = -1;
        r.codes[0] = 0x82CA;  // ぬ
        r.scores[0] = 1999;
        r.candBytes[0] = 2;
        r.candCount = 1;
        r.prev = head.prev;
        r.next = &head;
        head.prev->next = &r;
        head.prev = &r;
    }
    struct Row {
        std::uint8_t kind;
        std::size_t characters;
    };
    for (const Row row : {Row{kRubyLine, kCharacters}, Row{kOrdinaryLine, records.size()}}) {
        SCOPED_TRACE(row.kind == kRubyLine ? "ruby" : "ordinary");
        RenderedLineField one(ruby);
        one.line.flag = row.kind;
        one.line.text = &head;
        ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &one.field, 0, 2), 1);
        const std::string read = textOf(one.line.chars);
        EXPECT_EQ(QString::fromStdString(read).toStdU32String().size(), row.characters) << read;
        if (row.kind == kRubyLine) {
            EXPECT_EQ(read, kRuby);
            for (const Recg* r = one.line.chars->next; r != one.line.chars; r = r->next) {
                EXPECT_GE(r->top, one.line.top);
                EXPECT_LE(r->bottom, one.line.bottom);
            }
        }
        freeList(one.line.chars);
    }
}

// The ruby lines of one field: each line gets its own reading, with its
// boxes on its own ink, also the line whose long blank is closed.
TEST_F(Kerravin, RubyLinesOfAFieldGetTheirOwnReadings) {
    constexpr double kRubyPoints = kPoints / 2;
    constexpr int kGapInCharacters = 8;
    struct Ruby {
        const char* first;
        const char* second;  // after a long blank, or none
    };
    const Ruby rubies[] = {{"さくら", "いもうと"}, {"まど", nullptr}, {"くるま", nullptr}};
    std::vector<RenderedText> columns;  // each with its ink
    for (const Ruby& ruby : rubies) {
        const RenderedText first = renderText(QString::fromUtf8(ruby.first), "IPAMincho", kRubyPoints, kDpi, true);
        if (!ruby.second) {
            columns.push_back(first);
            continue;
        }
        const RenderedText second = renderText(QString::fromUtf8(ruby.second), "IPAMincho", kRubyPoints, kDpi, true);
        QImage column(std::max(first.image.width(), second.image.width()),
                      first.image.height() + kGapInCharacters * first.textBox.width() + second.image.height(),
                      QImage::Format_RGB32);
        column.fill(Qt::white);
        QPainter painter(&column);
        painter.drawImage(0, 0, first.image);
        const int secondTop = column.height() - second.image.height();
        painter.drawImage(0, secondTop, second.image);
        columns.push_back({column, first.textBox.united(second.textBox.translated(0, secondTop))});
    }
    // The columns side by side, each a line of its own.
    int width = 0, height = 0;
    for (const RenderedText& column : columns) {
        width += column.image.width();
        height = std::max(height, column.image.height());
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    std::vector<QRect> boxes;
    for (int left = width; const RenderedText& column : columns) {
        left -= column.image.width();
        painter.drawImage(left, 0, column.image);
        boxes.push_back(column.textBox.translated(left, 0).adjusted(-4, -4, 4, 4));
    }
    painter.end();
    BinaryPage page(image, kDpi);

    FldLine head{};
    std::vector<FldLine> lines(boxes.size());
    Fld field{};
    field.lines = &head;
    head.prev = head.next = &head;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FldLine& line = lines[i];
        line.left = boxes[i].left();
        line.top = boxes[i].top();
        line.right = boxes[i].right();
        line.bottom = boxes[i].bottom();
        line.flag = kRubyLine;
        line.prev = head.prev;
        line.next = &head;
        head.prev->next = &line;
        head.prev = &line;
    }
    ASSERT_EQ(entry<RecognizeField>(6)(page.image(), &field, 0, 2), 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rubies[i].first);
        const std::string expected = std::string(rubies[i].first) + (rubies[i].second ? rubies[i].second : "");
        EXPECT_EQ(textOf(lines[i].chars), expected);
        for (const Recg* r = lines[i].chars->next; r != lines[i].chars; r = r->next) {
            EXPECT_GE(r->left, lines[i].left);
            EXPECT_LE(r->right, lines[i].right);
            EXPECT_GE(r->top, lines[i].top);
            EXPECT_LE(r->bottom, lines[i].bottom);
        }
        freeList(lines[i].chars);
    }
}
