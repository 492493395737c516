// The English engine: single letters, a field of a rendered line and a field
// of rendered paragraphs with their word spaces and line ends.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binary_page.h"  // for BinaryPage, renderGlyph, renderText
#include "fandrel.h"
#include "fld.h"
#include "fld_line.h"
#include "morvash.h"  // for FREE
#include "pemblor.h"  // for setRecogCharKind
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

namespace {

QRect boxOf(const Recg& record) { return QRect(QPoint(record.left, record.top), QPoint(record.right, record.bottom)); }

// Whether the rendered image has ink (darker than middle gray, as BinaryPage
// takes it) inside the box.
bool holdsInk(const QImage& image, const QRect& box) {
    const QRect inside = box & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

// The characters read into the field's line, whose records it frees; the
// boxes of all but spaces must hold ink of image, and are joined into
// characters.
QString takeCharacters(FldLine& fieldLine, const QImage& image, QRect* characters) {
    QString read;
    for (Recg* r = fieldLine.chars->next; r != fieldLine.chars;) {
        read += QChar(r->codes[0]);
        if (r->codes[0] != ' ') {
            EXPECT_TRUE(holdsInk(image, boxOf(*r))) << "box of " << char(r->codes[0]);
            *characters |= boxOf(*r);
        }
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(fieldLine.chars, sizeof(Recg));
    return read;
}

}  // namespace

// A proportional font, a typewriter's fixed pitch (whose words Tesseract's
// own row layout would cut by character cells) and large print, which the
// engine reads at the language model's scale: each character's box, given
// back in page coordinates, lies on its ink.
TEST_F(Fandrel, ReadsAFieldGroup) {
    const QString text = "The quick brown fox jumps over the lazy dog 1234567890";
    struct Case {
        const char* font;
        double points;
    };
    for (const Case& row : {Case{"DejaVu Serif", 10.5}, Case{"DejaVu Sans Mono", 10.5}, Case{"DejaVu Serif", 30}}) {
        SCOPED_TRACE(std::string(row.font) + " " + std::to_string(row.points));
        const RenderedText line = renderText(text, row.font, row.points, kDpi, false);
        BinaryPage page(line.image, kDpi);
        RenderedLineField one(line);
        Fld& field = one.field;
        FldLine& fieldLine = one.line;
        field.attr.classCode = kClassText;
        ASSERT_EQ(recognizeEnglishAllForWin(&field, 1, page.image(), nullptr), 1);
        QRect characters;  // all characters' boxes
        const QString read = takeCharacters(fieldLine, line.image, &characters);
        // The engine reports the word spaces itself.
        EXPECT_LE(characterErrorRate(text.toStdU32String(), read.toStdU32String()), 0.05) << read.toStdString();
        EXPECT_EQ(read.count(' '), text.count(' ')) << read.toStdString();
        // The boxes together span the line's ink, to a few pixels along the
        // line; across it, a character's box may reach over the line's height.
        const int slack = line.textBox.height() / 8;
        EXPECT_NEAR(characters.left(), line.textBox.left(), slack);
        EXPECT_NEAR(characters.right(), line.textBox.right(), slack);
        EXPECT_NEAR(characters.top(), line.textBox.top(), 2 * slack);
        EXPECT_NEAR(characters.bottom(), line.textBox.bottom(), 2 * slack);
    }
}

// Each area reads with its own character kinds, whatever the area read
// before (of any engine) left chosen: limited to digits it reads no
// letters (the year of a date comes back, the month's letters are dropped
// or read as digits); with all kinds it reads the letters again although
// digits were chosen last. A table that cannot be opened fails the area
// with pemblor's code and reads nothing.
TEST_F(Fandrel, AnswersOnlyTheKindsTheAreaAllows) {
    const QString text = "May 1948";
    const RenderedText line = renderText(text, "DejaVu Sans", 12, kDpi, false);
    BinaryPage page(line.image, kDpi);
    // A user catalogue without table files beside it.
    ASSERT_EQ(SetCharspecFilename((std::filesystem::temp_directory_path() / "no-tables-here.csp").c_str()), 1);
    struct Case {
        const char* name;
        std::int16_t chosenBefore;       // the kinds the area before left chosen
        std::int16_t areaKinds, areaTable;
        int result;
        const char* mustContain;
        bool digitsOnly;  // read as digits (and spaces) only
    };
    const Case cases[] = {
        {"digits", 0, kKindDigits, 0, 1, "1948", true},
        {"all kinds after a digits area", kKindDigits, 0, 0, 1, "May", false},
        {"a missing table", 0, kKindTable, 7, kCharKindFileUnreadable, "", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(setRecogCharKind(row.chosenBefore, 0), 1);
        RenderedLineField one(line);
        one.field.attr.classCode = kClassText;
        one.field.attr.charKinds[0] = row.areaKinds;
        one.field.attr.charKinds[1] = row.areaTable;
        EXPECT_EQ(recognizeEnglishAllForWin(&one.field, 1, page.image(), nullptr), row.result);
        if (row.result != 1) {
            EXPECT_EQ(one.line.chars, nullptr) << "nothing read";
            continue;
        }
        QRect characters;
        const QString read = takeCharacters(one.line, line.image, &characters);
        EXPECT_TRUE(read.contains(QString::fromUtf8(row.mustContain))) << read.toStdString();
        const bool digitsOnly = std::all_of(read.begin(), read.end(), [](QChar c) { return c.isDigit() || c == ' '; });
        EXPECT_EQ(digitsOnly, row.digitsOnly) << read.toStdString();
    }
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
}

// A line of a 100-dpi scan that the layout library enlarged threefold: read
// from the enlarged gray page at the scan's own scale, its characters come
// back with boxes on their ink in the enlarged page's coordinates, as the
// same page read at its own scale (no enlargement registered) gives them.
TEST_F(Fandrel, ReadsALineOfAnEnlargedPageInThePagesCoordinates) {
    constexpr int kScanDpi = 100;
    constexpr int kEnlargement = 3;
    const QString text = "The quick brown fox jumps over the lazy dog";
    const RenderedText scan = renderText(text, "DejaVu Serif", 12, kScanDpi, false);
    const QImage gray = scan.image.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(scan.image.size() * kEnlargement, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect textBox(scan.textBox.topLeft() * kEnlargement, scan.textBox.size() * kEnlargement);
    const RenderedText line{gray, textBox};
    BinaryPage page(gray, kScanDpi * kEnlargement);
    CPICT_INFO source{};
    source.bits = const_cast<std::uint8_t*>(gray.bits());
    source.width = gray.width();
    source.height = gray.height();
    source.bytesPerRow = static_cast<std::int32_t>(gray.bytesPerLine());
    source.bitsPerPixel = 8;
    for (double enlargement : {double{kEnlargement}, 1.0}) {
        SCOPED_TRACE(enlargement);
        setEnglishSourcePage(&source, enlargement);
        RenderedLineField one(line);
        one.field.attr.classCode = kClassText;
        ASSERT_EQ(recognizeEnglishAllForWin(&one.field, 1, page.image(), nullptr), 1);
        setEnglishSourcePage(nullptr, 1.0);
        QRect characters;
        const QString read = takeCharacters(one.line, line.image, &characters);
        EXPECT_LE(characterErrorRate(text.toStdU32String(), read.toStdU32String()), 0.05) << read.toStdString();
        const int slack = textBox.height() / 8;
        EXPECT_NEAR(characters.left(), textBox.left(), slack);
        EXPECT_NEAR(characters.right(), textBox.right(), slack);
        EXPECT_NEAR(characters.top(), textBox.top(), 2 * slack);
        EXPECT_NEAR(characters.bottom(), textBox.bottom(), 2 * slack);
    }
}

// Codes of a Western single-byte code page as UTF-8, read back by iconv
// rather than our own tables.
std::string westernText(const std::vector<std::uint16_t>& codes) {
    std::string bytes;
    for (std::uint16_t code : codes) bytes += static_cast<char>(code);
    iconv_t converter = iconv_open("UTF-8", "CP1252");
    std::string out(bytes.size() * 4, '\0');
    char* in = bytes.data();
    char* to = out.data();
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return converted ? out : "(not Windows-1252)";
}

// Accented letters, guillemets, curly quotes and the euro sign come back as
// the single bytes of the Western code page, which the layout library marks
// as such in its records: no code of the line is wider than a byte.
TEST_F(Fandrel, AnswersAccentedLettersAndTypographicSignsAsWesternBytes) {
    const QString text = QString::fromUtf8("The résumé said “café” costs 5 € « net »");
    const RenderedText line = renderText(text, "DejaVu Serif", 10.5, kDpi, false);
    BinaryPage page(line.image, kDpi);
    RenderedLineField one(line);
    one.field.attr.classCode = kClassText;
    ASSERT_EQ(recognizeEnglishAllForWin(&one.field, 1, page.image(), nullptr), 1);
    std::vector<std::uint16_t> codes;
    for (Recg* r = one.line.chars->next; r != one.line.chars;) {
        codes.push_back(r->codes[0]);
        EXPECT_EQ(r->candBytes[0], 1);
        Recg* next = r->next;
        FREE(r, sizeof(Recg));
        r = next;
    }
    FREE(one.line.chars, sizeof(Recg));
    one.line.chars = nullptr;
    const std::string read = westernText(codes);
    for (const char* expected : {"résumé", "“café”", "€", "«", "»"}) EXPECT_NE(read.find(expected), std::string::npos) << expected << " in " << read;
}

// Letters with marks of the Western code page (é, ñ, ë) are letters: an
// area limited to letters keeps every one of them that the same line read
// with all kinds has, with the plain letters, and nothing else (its digits
// are dropped or read as letters). The English model reads the acute accent
// well and others less so: the lines are French and German with acute
// accents mostly.
TEST_F(Fandrel, KeepsAccentedLettersOfALettersOnlyArea) {
    struct Case {
        const char* text;
        const char* mustContain;  // in the letters-only reading
    };
    const Case cases[] = {
        {"Né le 12 février 1948 à Genève", "février"},
        {"Le café crème coûte 12 francs à Noël", "café"},
        {"Une idée née en 1948 à Orléans", "idée"},
        {"Das Café in der Stadt 1948", "Café"},
    };
    // The characters read in the line with the given kinds, decoded from
    // the Western code page.
    const auto readLine = [](const RenderedText& line, BinaryPage& page, std::int16_t kinds) {
        RenderedLineField one(line);
        one.field.attr.classCode = kClassText;
        one.field.attr.charKinds[0] = kinds;
        EXPECT_EQ(recognizeEnglishAllForWin(&one.field, 1, page.image(), nullptr), 1);
        std::vector<std::uint16_t> codes;
        for (Recg* r = one.line.chars != nullptr ? one.line.chars->next : nullptr; r && r != one.line.chars;) {
            codes.push_back(r->codes[0]);
            Recg* next = r->next;
            FREE(r, sizeof(Recg));
            r = next;
        }
        if (one.line.chars != nullptr) FREE(one.line.chars, sizeof(Recg));
        one.line.chars = nullptr;
        return QString::fromStdString(westernText(codes));
    };
    const auto accented = [](const QString& text) {
        QString letters;
        for (QChar c : text)
            if (c.isLetter() && c.unicode() >= 0x80) letters += c;
        std::sort(letters.begin(), letters.end());
        return letters;
    };
    int accentedRead = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const RenderedText line = renderText(QString::fromUtf8(row.text), "DejaVu Serif", 10.5, kDpi, false);
        BinaryPage page(line.image, kDpi);
        const QString all = readLine(line, page, 0);
        const QString letters = readLine(line, page, kKindLetters);
        EXPECT_TRUE(letters.contains(QString::fromUtf8(row.mustContain))) << letters.toStdString();
        const QString expected = accented(all), kept = accented(letters);
        accentedRead += static_cast<int>(expected.size());
        EXPECT_TRUE(std::includes(kept.begin(), kept.end(), expected.begin(), expected.end()))
            << kept.toStdString() << " lacks some of " << expected.toStdString();
        const bool lettersOnly = std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.isLetter() || c == ' '; });
        EXPECT_TRUE(lettersOnly) << letters.toStdString();
    }
    // The lines put letters with marks to the test.
    EXPECT_GE(accentedRead, 5);
    ASSERT_EQ(setRecogCharKind(0, 0), 1);
}

namespace {

// A page that render_pages.py set in English, with each rendered line's box.
struct RenderedEnglishPage {
    QImage image;
    std::vector<QRect> lines;  // the ink of each line's characters
};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

RenderedEnglishPage renderEnglish(const std::string& name, const std::string& paragraphs) {
    const std::filesystem::path dir = std::filesystem::path(env("VARNEL_BIN_DIR")) / "fandrel_pages";
    std::filesystem::create_directories(dir);
    const std::filesystem::path input = dir / (name + ".input");
    std::ofstream(input) << paragraphs;
    const std::string command = "/usr/bin/python3 " + env("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind english --page 1300x600 --margin 40px"
                                " --text " + input.string() + " --out " + dir.string() + " --name " + name +
                                " >/dev/null 2>&1";
    RenderedEnglishPage page;
    if (std::system(command.c_str()) != 0) return page;
    page.image.load(QString::fromStdString((dir / (name + ".png")).string()));
    std::ifstream boxes(dir / (name + ".boxes.tsv"));
    std::string row;
    std::getline(boxes, row);  // header
    while (std::getline(boxes, row)) {
        std::istringstream columns(row);
        std::string character;
        int left = 0, top = 0, right = 0, bottom = 0;
        std::size_t line = 0;
        columns >> character >> left >> top >> right >> bottom >> line;
        if (page.lines.size() <= line) page.lines.resize(line + 1);
        page.lines[line] |= QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return page;
}

// A text field over given line boxes (each with a 4-pixel margin). The
// records point at each other, so the object stays where it was made.
class LinesField {
public:
    LinesField(const std::vector<QRect>& boxes, std::uint8_t lineFeedMode) : lines_(boxes.size()) {
        FldLine* previous = &head_;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QRect box = boxes[i].adjusted(-4, -4, 4, 4);
            FldLine& line = lines_[i];
            line.left = box.left();
            line.top = box.top();
            line.right = box.right();
            line.bottom = box.bottom();
            line.prev = previous;
            previous->next = &line;
            previous = &line;
        }
        previous->next = &head_;
        head_.prev = previous;
        field.lines = &head_;
        field.column = -1;
        field.attr.classCode = kClassText;
        field.attr.lineFeedMode = lineFeedMode;
    }
    ~LinesField() {
        for (FldLine& line : lines_) freeList(line.chars);
    }
    LinesField(const LinesField&) = delete;
    LinesField& operator=(const LinesField&) = delete;

    Fld field{};
    const std::vector<FldLine>& lines() const { return lines_; }

private:
    static void freeList(Recg* head) {
        if (head == nullptr) return;
        for (Recg* r = head->next; r != head;) {
            Recg* next = r->next;
            FREE(r, sizeof(Recg));
            r = next;
        }
        FREE(head, sizeof(Recg));
    }

    FldLine head_{};
    std::vector<FldLine> lines_;
};

QString textOf(const FldLine& line) {
    QString text;
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next) text += QChar(r->codes[0]);
    return text;
}

bool endsWithBoxlessSpace(const FldLine& line) {
    const Recg& last = *line.chars->prev;
    return last.codes[0] == ' ' && last.left == 0 && last.top == 0 && last.right == 0 && last.bottom == 0;
}

}  // namespace

// Three paragraphs, the first wrapped over three lines, the second ending in
// a hyphen that carries its word over. The engine marks the paragraph ends
// and keeps the words of neighbouring lines apart with a space wherever the
// field's line-feed mode puts no line feed.
TEST_F(Fandrel, ReportsWordSpacesAndLineEndsOfAParagraph) {
    const std::string paragraphs =
        "Optical character recognition turns the picture of a printed page into text that a computer can search, "
        "edit and read aloud.\n"
        "Every word keeps its co-\n"
        "operation with the next line.\n";
    const RenderedEnglishPage rendered = renderEnglish("paragraphs", paragraphs);
    ASSERT_EQ(rendered.lines.size(), 5u) << "render_pages.py failed or wrapped differently";
    BinaryPage page(rendered.image, kDpi);
    const std::vector<int> paragraphEnds = {0, 0, 1, 1, 1};

    struct Row {
        const char* name;
        std::uint8_t lineFeedMode;
        std::vector<bool> lineEndSpace;  // the hyphenated line and the last never get one
    };
    const Row rows[] = {
        {"block: nothing else separates the lines", 0, {true, true, true, false, false}},
        {"a line feed after every line", 1, {false, false, false, false, false}},
        {"line feeds at paragraph ends", 2, {true, true, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinesField field(rendered.lines, row.lineFeedMode);
        ASSERT_EQ(recognizeEnglishAllForWin(&field.field, 1, page.image(), nullptr), 1);
        QString read;
        for (std::size_t i = 0; i < field.lines().size(); ++i) {
            const FldLine& line = field.lines()[i];
            EXPECT_EQ(line.lastLine, paragraphEnds[i]) << "line " << i;
            EXPECT_EQ(endsWithBoxlessSpace(line), row.lineEndSpace[i]) << "line " << i;
            QString text = textOf(line);
            if (!endsWithBoxlessSpace(line)) text += '\n';
            read += text;
        }
        // Every word space sits in its gap, inside the line.
        for (const FldLine& line : field.lines()) {
            for (const Recg* r = line.chars->next; r != line.chars && r->next != line.chars; r = r->next) {
                if (r->codes[0] != ' ') continue;
                EXPECT_EQ(r->scores[0], 0);
                EXPECT_EQ(r->candCount, 1);
                EXPECT_GT(r->left, r->prev->right);
                EXPECT_LT(r->right, r->next->left);
                EXPECT_GT(r->top, line.top);
                EXPECT_LT(r->bottom, line.bottom);
            }
        }
        // The text with a line feed wherever no space joins two lines.
        QString expected;
        const QStringList renderedLines = {"Optical character recognition turns the picture of a",
                                           "printed page into text that a computer can search, edit",
                                           "and read aloud.", "Every word keeps its co-", "operation with the next line."};
        for (int i = 0; i < renderedLines.size(); ++i)
            expected += renderedLines[i] + (row.lineEndSpace[static_cast<std::size_t>(i)] ? " " : "\n");
        EXPECT_LE(characterErrorRate(expected.toStdU32String(), read.toStdU32String()), 0.05) << read.toStdString();
        EXPECT_EQ(read.count(' '), expected.count(' ')) << read.toStdString();
    }
}
