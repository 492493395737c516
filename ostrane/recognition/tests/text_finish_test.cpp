// The finishing passes on recognised records: number separators, paragraph
// ends, spaces and the ruby merge. Characters are written as a small
// alphabet: '0'..'9' fullwidth digits, ',' and '.' fullwidth comma and full
// stop, '@' and '#' two kanji, 'k', 'n' and 'x' hiragana, 'A'..'Z'
// fullwidth capitals, 'o' 。, '[' ']' 「 」, '_' a space, '<' '(' ')' the
// single-byte ruby marks of the tests.
#include "recognition/text_finish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"
#include "recg.h"
#include "recognition/char_measures.h"
#include "recognition/recog_output.h"
#include "recognition/ruby_marks.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

constexpr std::uint16_t kKanji1 = 0x8ABF, kKanji2 = 0x8E9A;  // 漢 字
constexpr std::uint16_t kHiraKa = 0x82A9, kHiraN = 0x82F1;   // か ん

// Turns one letter of the test alphabet into its Shift-JIS code. Digits and capitals are
// consecutive there, so '5' is 0x824F + 5 = 0x8254. A letter outside the alphabet gives 0.
std::uint16_t codeOf(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint16_t>(0x824F + (c - '0'));
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(0x8260 + (c - 'A'));
    switch (c) {
        case ',':
            return 0x8143;
        case '.':
            return 0x8144;
        case ';':
            return 0x8141;  // 、
        case '+':
            return 0x817B;
        case '_':
            return 0x8140;
        case '@':
            return kKanji1;
        case '#':
            return kKanji2;
        case '<':
            return '<';
        case 'k':
            return kHiraKa;
        case 'n':
            return kHiraN;
        case 'o':
            return 0x8142;  // 。
        case '[':
            return 0x8175;  // 「
        case ']':
            return 0x8176;  // 」
        case '(':
            return '(';
        case ')':
            return ')';
        case 'x':
            return 0x82A0;  // あ
        default:
            return 0;
    }
}

// Reverses codeOf by trying the letters of the alphabet in turn, so a new letter in codeOf must be
// added to this string too, or it prints as '?'.
char charOf(std::uint16_t code) {
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ,.;+_@#knox[]<()"))
        if (codeOf(c) == code) return c;
    // Full-width small letters print as 'a' to 'z'. A full-width small k therefore looks the same
    // as the hiragana written 'k'.
    if (code >= 0x8281 && code <= 0x829A) return static_cast<char>('a' + (code - 0x8281));
    return '?';
}

// The result list is a ring with a head record: the walk starts behind the head and ends on
// reaching it again. A line without results has no ring at all and gives an empty text.
std::string textOf(const FldLine* line) {
    std::string text;
    if (line->chars == nullptr) return text;
    for (const Recg* r = line->chars->next; r != line->chars; r = r->next) text += charOf(r->codes[0]);
    return text;
}

// A text field with standard measures 20 x 20, gap 2, and its lines' measures.
Fld* textField(FieldList& fields, Box box, std::uint8_t classCode = kClassText) {
    Fld* field = addField(&fields.head, box, classCode, kAreaText);
    field->charWidth = 20;
    field->charHeight = 20;
    field->charGap = 2;
    return field;
}

// Sets the measures that the finishing passes read from the line. The height comes from the box
// with both edges included, so 0 to 19 gives 20; the width and gap are given by the caller.
FldLine* measuredLine(Fld* field, Box box, int charWidth = 20, int charGap = 2) {
    FldLine* line = addLine(field, box);
    line->lineValues[kLineCharWidth] = static_cast<std::int16_t>(charWidth);
    line->lineValues[kLineCharHeight] = static_cast<std::int16_t>(box.bottom - box.top + 1);
    line->lineValues[kLineCharGap] = static_cast<std::int16_t>(charGap);
    return line;
}

// Characters of text side by side from x on, each width wide, gap apart.
void addText(FldLine* line, const std::string& text, int x, int width = 20, int gap = 2) {
    for (char c : text) {
        // The right edge is inclusive. With the default width 20 and gap 2 the characters lie at 0
        // to 19, 22 to 41 and so on, one cell every 22 pixels.
        addChar(line, {x, line->top, x + width - 1, line->bottom}, codeOf(c));
        x += width + gap;
    }
}

}  // namespace

TEST(NumberSeparators, BecomeCommasBeforeThreeDigitsAndFullStopsBeforeTheLastGroup) {
    struct Row {
        const char* input;
        const char* expected;
    };
    // In "1.234.567,5" the separators before 234 and 567 become commas, and the one before the
    // last group becomes a full stop because that group has one digit. A last group of three
    // digits, as in "1.234", takes a comma.
    const Row rows[] = {
        {"1.234", "1,234"},        // three digits after: thousands
        {"1,23", "1.23"},          // a shorter last group: decimals
        {"1;234", "1,234"},        // 、 as a separator too
        {"12,345.5", "12,345.5"},  // already right
        {"1.234.567,5", "1,234,567.5"},
        {"1,2345", "1.2345"},    // a longer last group: decimals
        {"12", "12"},            // no separator
        {"1,", "1,"},            // two characters are left alone
        {"1,2,3,4", "1,2,3,4"},  // three irregular groups: not a number
        {"+1.234", "+1,234"},    // signs may stand in the line
        {"@1.234", "@1.234"},    // a kanji: not a number-only line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        FieldList fields;
        Fld* field = textField(fields, {0, 0, 999, 19}, kClassLineOrCell);
        FldLine* line = measuredLine(field, {0, 0, 999, 19});
        addText(line, row.input, 0);
        // The result is 1 for lines left alone as well as for changed ones, so it does not tell
        // whether anything was replaced.
        EXPECT_EQ(fixNumberSeparators(field), 1);
        EXPECT_EQ(textOf(line), row.expected);
    }
}

TEST(NumberSeparators, StopAtTheFirstLineWithoutResults) {
    FieldList fields;
    Fld* field = textField(fields, {0, 0, 999, 99}, kClassLineOrCell);
    // This line has no characters, so its result list is missing. The pass ends here, and the
    // second line keeps "1.234", which would become "1,234" if it were reached.
    measuredLine(field, {0, 0, 999, 19});
    FldLine* second = measuredLine(field, {0, 30, 999, 49});
    addText(second, "1.234", 0);
    fixNumberSeparators(field);
    EXPECT_EQ(textOf(second), "1.234");
}

// Field of 10 cells (0..219), lines 20 high.
TEST(LineFeeds, FollowSentenceEndsIndentsAndQuotations) {
    struct Row {
        const char* name;
        const char* first;
        int firstStart;  // the first line's first character
        const char* second;
        int secondStart;
        std::uint8_t expected;  // paragraph-end flag of the first line
    };
    // Ten characters end at 217, next to the edge at 219. Nine end at 195, one cell short, and
    // still count as reaching it; eight end at 173 and do not. A start at 22 is an indent of one
    // cell. The fifth row shows that an indent alone does not end a paragraph when the full line
    // before it has no sentence end.
    const Row rows[] = {
        {"。 at the edge, then 「", "xxxxxxxxxo", 0, "[xx", 0, 1},
        {"。 at the edge, then an unindented line", "xxxxxxxxxo", 0, "xxx", 0, 0},
        {"。 at the edge, then an indented line", "xxxxxxxxxo", 0, "xxx", 22, 1},
        {"」 at the edge, then an unindented line", "xxxxxxxxx]", 0, "xxx", 0, 0},
        {"a full line without a sentence end", "xxxxxxxxxx", 0, "xxx", 22, 0},
        {"a short line without a sentence end", "xxxxxx", 0, "xxx", 0, 1},
        {"。 short of the edge by two cells", "xxxxxxxo", 0, "xxx", 0, 1},
        {"。 short of the edge by one cell", "xxxxxxxxo", 0, "xxx", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList fields;
        Fld* field = textField(fields, {0, 0, 219, 49});
        FldLine* first = measuredLine(field, {0, 0, 219, 19});
        FldLine* second = measuredLine(field, {0, 30, 219, 49});
        addText(first, row.first, row.firstStart);
        addText(second, row.second, row.secondStart);
        EXPECT_EQ(insertLineFeed(field), 1);
        EXPECT_EQ(first->lastLine, row.expected);
        EXPECT_EQ(second->lastLine, 1) << "the field's last line always ends a paragraph";
    }
}

TEST(LineFeeds, RubyLinesNeverEndAParagraphAndAreSkippedAsNextLine) {
    FieldList fields;
    Fld* field = textField(fields, {0, 0, 219, 79});
    FldLine* first = measuredLine(field, {0, 0, 219, 19});
    FldLine* ruby = measuredLine(field, {0, 25, 219, 34}, 10);
    FldLine* third = measuredLine(field, {0, 40, 219, 59});
    // A fourth line without characters follows, so the third line is not the last one of the
    // field.
    measuredLine(field, {0, 60, 219, 79});
    // The flag value 2 marks the line as ruby.
    ruby->flag = 2;
    addText(first, "xxxxxxxxxo", 0);
    // The ruby text starts at 0 without an indent. Taken as the next line it would leave the first
    // line's flag at 0; skipping it brings up the opening 「 of the third line, which sets the flag
    // to 1.
    addText(ruby, "kn", 0, 10);
    addText(third, "[xx", 0);
    insertLineFeed(field);
    EXPECT_EQ(ruby->lastLine, 0);
    EXPECT_EQ(first->lastLine, 1) << "the line after the ruby line opens a quotation";
}

TEST(Spaces, IndentsAndGapsOfJapaneseLines) {
    struct Row {
        const char* name;
        std::uint8_t outputBlanks;
        std::uint8_t classCode;
        int lineCharWidth;
        std::vector<int> starts;  // left edges of the characters 'x'
        const char* expected;
    };
    // A cell is 20 + 2 = 22 pixels, so an indent of 44 gives two spaces, while 15 is less than a
    // character and gives none. Between a character ending at 41 and one starting at 88 there are
    // 46 free pixels, room for two cells; up to 50 there are only 8.
    const Row rows[] = {
        {"two cells of indent", 1, kClassText, 20, {44, 66}, "__xx"},
        {"an indent shorter than a character", 1, kClassText, 20, {15, 37}, "xx"},
        {"a gap of two cells", 1, kClassText, 20, {0, 22, 88}, "xx__x"},
        {"a narrow gap", 1, kClassText, 20, {0, 22, 50}, "xxx"},
        {"no spaces asked for", 0, kClassText, 20, {44, 66, 132}, "xxx"},
        {"a cell line gap", 1, kClassLineOrCell, 20, {0, 22, 88}, "xx__x"},
        {"a cell line of characters below 5 pixels", 1, kClassLineOrCell, 4, {0, 22, 88}, "xxx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldList fields;
        Fld* field = textField(fields, {0, 0, 219, 19}, row.classCode);
        field->attr.outputBlanks = row.outputBlanks;
        // The line box begins at the first character, while the field begins at 0; the difference
        // between the two is the indent.
        FldLine* line = measuredLine(field, {row.starts.front(), 0, 219, 19}, row.lineCharWidth);
        // Puts one box into the segmentation list, so that its release can be checked. The list
        // must be gone even in the row that asks for no spaces.
        addBox(&line->text, {0, 0, 19, 19});
        for (int start : row.starts) addChar(line, {start, 0, start + 19, 19}, codeOf('x'));
        EXPECT_EQ(insertBlancCode(field, nullptr, nullptr), 1);
        EXPECT_EQ(textOf(line), row.expected);
        EXPECT_EQ(line->text, nullptr) << "the segmentation list is released";
        // Checks the inserted spaces as records: each has score 0, one candidate and a box that is
        // not inverted, although no engine read it.
        for (const Recg* r = line->chars->next; r != line->chars; r = r->next) {
            if (r->codes[0] != 0x8140) continue;
            EXPECT_EQ(r->scores[0], 0);
            EXPECT_EQ(r->candCount, 1);
            EXPECT_LE(r->left, r->right);
        }
    }
}

TEST(Spaces, ADottedSeparatorThroughAnAutomaticAreaSuppressesThem) {
    for (bool crossing : {false, true}) {
        SCOPED_TRACE(crossing ? "crossing" : "elsewhere");
        FieldList fields, separators;
        Fld* field = textField(fields, {0, 0, 219, 19});
        field->attr.outputBlanks = 1;
        // The area type 255 stands for the automatic area of this test's name; the other space
        // tests keep kAreaText.
        field->attr.areaType = 255;
        FldLine* line = measuredLine(field, {0, 0, 219, 19});
        addText(line, "xx", 0);
        addChar(line, {88, 0, 107, 19}, codeOf('x'));
        // The gap runs from 42 to 87. The crossing separator at 60 to 61 stands inside it, and the
        // other one at 300 lies to the right of the field's edge at 219.
        Fld* separator = addField(&separators.head, crossing ? Box{60, 0, 61, 19} : Box{300, 0, 301, 19}, 0x10, 0);
        (void)separator;
        LayoutResult layout{};
        // The layout only borrows this list. The FieldList object releases it, so the layout
        // itself must not be freed here as well.
        layout.vertSeparators = separators.head;
        insertBlancCode(field, nullptr, &layout);
        EXPECT_EQ(textOf(line), crossing ? "xxx" : "xx__x");
    }
}

TEST(Spaces, VerticalGapsAndIndents) {
    FieldList fields;
    Fld* field = textField(fields, {0, 0, 19, 219});
    field->attr.direction = 1;
    field->attr.outputBlanks = 1;
    // The measures are set by hand because measuredLine takes the character height from the box,
    // which for this column would give 219 - 44 + 1 = 176 instead of 20.
    FldLine* line = addLine(field, {0, 44, 19, 219});
    line->lineValues[kLineCharWidth] = 20;
    line->lineValues[kLineCharHeight] = 20;
    line->lineValues[kLineCharGap] = 2;
    // Down the column the cells are again 22 pixels: the start at 44 gives two leading spaces, and
    // the 46 free pixels between 85 and 132 give two more.
    for (int top : {44, 66, 132}) addChar(line, {0, top, 19, top + 19}, codeOf('x'));
    insertBlancCode(field, nullptr, nullptr);
    EXPECT_EQ(textOf(line), "__xx__x");
    // The column's top moves from 44 to 0, so the line box covers the spaces put in front of its
    // first character.
    EXPECT_EQ(line->top, 0) << "an indented column starts at the field's top";
}

TEST(Spaces, BetweenLatinWordsInJapaneseText) {
    // Letters 12 wide with 2-pixel gaps; a word gap of 14 pixels after "AB";
    // the first qualifying pair never gets a space.
    FieldList fields;
    Fld* field = textField(fields, {0, 0, 299, 19});
    field->attr.outputBlanks = 1;
    FldLine* line = measuredLine(field, {0, 0, 299, 19}, 20, 2);
    int x = 0;
    for (char c : std::string("xABCD")) {
        // "B" ends at 39 and "C" is moved from 42 to 54, which leaves 14 free pixels before it.
        // The other letters keep their 2-pixel gaps.
        const int left = c == 'C' ? x + 12 : x;
        addChar(line, {left, 0, left + 11, 19}, codeOf(c));
        x = left + 14;
    }
    insertBlancCode(field, nullptr, nullptr);
    EXPECT_EQ(textOf(line), "xAB_CD");
}

TEST(Spaces, WordGapsOfEuropeanText) {
    // Proportional letters 10 wide with 2-pixel letter gaps and 14-pixel word gaps.
    FieldList fields;
    Fld* field = textField(fields, {0, 0, 399, 19});
    field->attr.outputBlanks = 1;
    // Language 1 selects the European treatment, where one word gap gives one space and not a
    // number of cells.
    field->attr.language = 1;
    FldLine* line = measuredLine(field, {0, 0, 399, 19}, 12, 2);
    int x = 0;
    for (const std::string word : {"ABC", "DEF", "GHIJ"}) {
        for (char c : word) {
            addChar(line, {x, 0, x + 9, 19}, codeOf(c));
            x += 12;
        }
        // Adds 12 to the usual 2-pixel gap: "C" ends at 33 and "D" starts at 48, so 14 pixels are
        // free. The last word is followed by no character and gets no space.
        x += 12;
    }
    insertBlancCode(field, nullptr, nullptr);
    EXPECT_EQ(textOf(line), "ABC_DEF_GHIJ");
}

namespace {

// The start lists run parallel to the strings, one left edge for each character. The loops count
// by the lists, so both must have the same length.
struct RubyCase {
    const char* name;
    const char* base;
    std::vector<int> baseStarts;
    const char* ruby;
    std::vector<int> rubyStarts;  // ruby characters are 10 wide
    const char* expected;         // the base line afterwards
};

}  // namespace

TEST(RubyMerge, PutsRubyBehindItsBaseBetweenMarks) {
    // In the first row the ruby at 25 and 45 lies over the kanji at 22 and 44, so the base mark
    // goes before the first and the bracketed ruby behind the second. In the third row 'k' covers
    // 38 to 47 and touches two kana, of which the later one is taken. In the last row the ruby
    // reaches over the kana at 22 as well, but only the kanji becomes the base.
    const RubyCase rows[] = {
        {"ruby over two kanji", "x@#x", {0, 22, 44, 66}, "kn", {25, 45}, "x<@#(kn)x"},
        {"ruby over the last kanji", "xx@#", {0, 22, 44, 66}, "kn", {66, 76}, "xx@<#(kn)"},
        {"no kanji under the ruby: the last overlapping character", "xxxx", {0, 22, 44, 66}, "k", {38}, "xx<x(k)x"},
        {"two ruby runs", "@x#x", {0, 22, 44, 66}, "kn", {5, 49}, "<@(k)x<#(n)x"},
        {"ruby over kanji and its kana ending", "@kx", {0, 22, 44}, "kkn", {5, 15, 25}, "<@(kkn)kx"},
    };
    for (const RubyCase& row : rows) {
        SCOPED_TRACE(row.name);
        TextChar records[4];
        TextRect rects[4];
        beginRecogOutput(records, 4, rects, 4, 0);
        // The marks are set after the run has begun, and each is one single-byte character so that
        // it shows as one letter in the text.
        recogOutput().rubyTargets = "<";
        recogOutput().rubyStartMark = "(";
        recogOutput().rubyEndMark = ")";
        FieldList fields;
        Fld* field = textField(fields, {0, 0, 219, 39});
        field->attr.insertRuby = 1;
        // The ruby line is added before its base line and lies above it, at 0 to 9 against 12 to
        // 31.
        FldLine* ruby = measuredLine(field, {0, 0, 219, 9}, 10);
        ruby->flag = 2;
        FldLine* base = measuredLine(field, {0, 12, 219, 31});
        for (std::size_t i = 0; i < row.baseStarts.size(); ++i)
            addChar(base, {row.baseStarts[i], 12, row.baseStarts[i] + 19, 31}, codeOf(row.base[i]));
        for (std::size_t i = 0; i < row.rubyStarts.size(); ++i)
            addChar(ruby, {row.rubyStarts[i], 0, row.rubyStarts[i] + 9, 9}, codeOf(row.ruby[i]));
        EXPECT_EQ(mergeRubyText(field), 1);
        ASSERT_EQ(countLines(field->lines), 1) << "the ruby line is removed";
        EXPECT_EQ(textOf(base), row.expected);
        for (const Recg* r = base->chars->next; r != base->chars; r = r->next) {
            // The three marks were not on the page. The merge gives them segMark 30 and a right
            // edge of 0, which tells them apart from the characters that were read.
            const bool mark = r->codes[0] == '<' || r->codes[0] == '(' || r->codes[0] == ')';
            if (!mark) continue;
            EXPECT_EQ(r->segMark, 30);
            EXPECT_EQ(r->right, 0);
        }
        // The output state is shared and still points at this row's local arrays, so a new empty
        // run detaches it before they go out of scope.
        beginRecogOutput(nullptr, 0, nullptr, 0, 0);
    }
}

// Each pass of the loop removes one condition. First the base is two kanji but the option is off;
// then the option is on but the base holds only spaces. In both cases the ruby line must stay in
// the field with its text.
TEST(RubyMerge, LeavesRubyAloneWhenNotAskedOrOverOnlySpaces) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "base of spaces" : "ruby option off");
        FieldList fields;
        Fld* field = textField(fields, {0, 0, 219, 39});
        field->attr.insertRuby = asked ? 1 : 0;
        FldLine* ruby = measuredLine(field, {0, 0, 219, 9}, 10);
        ruby->flag = 2;
        FldLine* base = measuredLine(field, {0, 12, 219, 31});
        addText(base, asked ? "__" : "@#", 0);
        // With a width of 10 and the default gap of 2 the ruby lies at 25 to 34 and 37 to 46, over
        // the second base character at 22 to 41.
        addText(ruby, "kn", 25, 10);
        mergeRubyText(field);
        EXPECT_EQ(countLines(field->lines), 2);
        EXPECT_EQ(textOf(ruby), "kn");
    }
}

TEST(RubyMarks, ShiftJisStringsBecomeCodes) {
    // The literal is split before the 'a' because a hex escape takes in every hex digit that
    // follows, and "\x69a" would be read as one number. The lead byte 0x81 joins with 0x69 into
    // one code, while 'a' and 0xB1 stand alone.
    EXPECT_EQ(sjisToCodes("\x81\x69"
                          "a\xb1"),
              (std::vector<std::uint16_t>{0x8169, 'a', 0xB1}))
        << "a half-width katakana byte is one code";
    // A null string gives an empty list, so a mark that was not set can be passed in directly.
    EXPECT_TRUE(sjisToCodes(nullptr).empty());
}
