// Result assembly without an engine: the characters are already in the
// lines' result lists, as an engine leaves them.
#include <gtest/gtest.h>

#include <string>

#include "recognition/engine_choice.h"
#include "recognition/result_assembly.h"
#include "recognition_fixtures.h"

using namespace ostrane;
using namespace recognition_test;

namespace {

// One line of single-byte characters, one box each.
FldLine* addTextLine(Fld* field, int top, const std::string& text) {
    // Characters are placed every 10 pixels, so "abc" gives a line box from 0 to 30 with
    // characters starting at 0, 10 and 20.
    FldLine* line = addLine(field, {0, top, 10 * static_cast<int>(text.size()), top + 9});
    int left = 0;
    for (char c : text) {
        // The cast to an unsigned byte keeps a character above 0x7F from being sign-extended into
        // a different 16-bit code.
        addChar(line, {left, top, left + 8, top + 9}, static_cast<std::uint8_t>(c));
        left += 10;
    }
    return line;
}

// Holds what the assembler takes by pointer, so it must outlive the call. The area counter is kept
// between runs of one object, and figures added before run() are seen by it.
struct Assembly {
    std::int16_t areaCounter = 0;
    std::vector<TextRect> figures;
    int run(Fld* first, int count) {
        return assembleFldRecords(first, count, AssemblyInput{&figures, nullptr, nullptr, &areaCounter, false});
    }
};

}  // namespace

// Cells (1,1) (1,2) (2,1) (2,2): each cell's text, its separator (tab
// inside a row, line feed at a row's end), a line boundary carrying the
// rectangle count and a cell end carrying row and column.
TEST(ResultAssembly, TwoByTwoTable) {
    // The buffers must be built before the run: their constructor points the shared output state
    // at these vectors, and the assembler writes through that state.
    OutputBuffers out(100);
    FieldList fields;
    Fld* table = addField(&fields.head, {0, 0, 99, 99}, kClassGroup, kAreaTable);
    const char* texts[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        // Cells are created row by row: i = 1 gives row 1, column 2, and i = 2 gives row 2, column
        // 1.
        const int row = i / 2 + 1, column = i % 2 + 1;
        Fld* cell = addField(&table->cells, {0, 0, 99, 99}, kClassLineOrCell, kAreaTable, 0, row, column);
        addTextLine(cell, 20 * i, texts[i]);
    }
    Assembly assembly;
    ASSERT_EQ(assembly.run(table, 1), 1);
    // A cell takes four records here: its letter, the separator, the line boundary <1> and the
    // area end <2>. The second cell therefore starts at record 4 and the last area end is record
    // 15.
    EXPECT_EQ(out.transcript(), "A<9><1><2>B<10><1><2>C<9><1><2>D<10><1><2>");
    struct Control {
        int index, code, rectIndex, areaNo;
    };
    // An area end packs the cell position into rectIndex, with the row in the low byte and the
    // column above it: row 1, column 2 is 1 + 512 = 513. The boundary at record 10 holds 3 because
    // A, B and C have taken rectangles by then.
    const Control controls[] = {
        {2, kTextLineBoundary, 1, 1},       // the rectangle count so far
        {3, kTextAreaEnd, 1 | 1 << 8, 1},   // row 1, column 1
        {7, kTextAreaEnd, 1 | 2 << 8, 1},   // row 1, column 2
        {10, kTextLineBoundary, 3, 1},
        {15, kTextAreaEnd, 2 | 2 << 8, 1},  // row 2, column 2
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.index);
        const TextChar& r = out.records[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(r.codeByte, c.code);
        EXPECT_EQ(r.rectIndex, c.rectIndex);
        EXPECT_EQ(r.areaNo, c.areaNo);
    }
    EXPECT_EQ(assembly.areaCounter, 1) << "one area number for the whole table";
}

TEST(ResultAssembly, CommaSeparatesCellsOnRequest) {
    OutputBuffers out(100);
    // This is set after the buffers are built, because their constructor begins a new run, in
    // which the separator is a tab.
    recogOutput().cellSeparator = kTextComma;
    FieldList fields;
    Fld* table = addField(&fields.head, {0, 0, 99, 99}, kClassGroup, kAreaTable);
    addTextLine(addField(&table->cells, {0, 0, 9, 9}, kClassLineOrCell, kAreaTable, 0, 1, 1), 0, "A");
    addTextLine(addField(&table->cells, {0, 0, 9, 9}, kClassLineOrCell, kAreaTable, 0, 1, 2), 0, "B");
    Assembly assembly;
    ASSERT_EQ(assembly.run(table, 1), 1);
    // The comma, code 44, replaces the tab inside the row; the row still ends with the line feed,
    // code 10.
    EXPECT_EQ(out.transcript(), "A<44><1><2>B<10><1><2>");
}

// A text area: line feeds by the line-feed mode, the field end code after
// the last line, a line boundary after every line, then the area end.
TEST(ResultAssembly, LineFeedModes) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        std::string expected;
    };
    // The expected texts differ only in what follows "ab" and "cd". After "ef" comes code 10 in
    // all three modes, because there the field end code is written whatever the mode.
    const Row rows[] = {
        {"block", 0, "ab<1>cd<1>ef<10><1><2>"},
        {"every line", 1, "ab<10><1>cd<10><1>ef<10><1><2>"},
        {"paragraph ends", 2, "ab<1>cd<10><1>ef<10><1><2>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputBuffers out(100);
        FieldList fields;
        Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
        field->attr.lineFeedMode = row.mode;
        addTextLine(field, 0, "ab");
        // Only mode 2 reacts to this flag: it puts a line feed after "cd" but none after "ab".
        addTextLine(field, 20, "cd")->lastLine = 1;  // ends a paragraph
        addTextLine(field, 40, "ef");
        Assembly assembly;
        ASSERT_EQ(assembly.run(field, 1), 1);
        EXPECT_EQ(out.transcript(), row.expected);
        // The six letters take rectangles 1 to 6; line feeds, boundaries and area ends take none.
        EXPECT_EQ(out.rectCount(), 6);
        EXPECT_EQ(out.records[0].rectIndex, 1);
    }
}

// An automatic area has no boundary after its last line; figures only take
// an area number; the area number runs across the fields.
TEST(ResultAssembly, AutomaticAreasAndFigures) {
    OutputBuffers out(100);
    FieldList fields;
    // Text class together with the table area type makes this the automatic area, so its text ends
    // with <10><2> and has no <1> before the area end.
    Fld* first = addField(&fields.head, {0, 0, 99, 9}, kClassText, kAreaTable, 0, 1);
    addTextLine(first, 0, "ab");
    // The figure counts as one of the three fields passed to run(). It writes no record but uses
    // up area number 2.
    addField(&fields.head, {0, 20, 99, 99}, kClassFigure, kAreaFigure, 0, 2);
    Fld* third = addField(&fields.head, {0, 100, 99, 109}, kClassText, kAreaTable, 0, 3);
    third->attr.direction = 4;  // wider than high: horizontal
    addTextLine(third, 100, "c");
    Assembly assembly;
    ASSERT_EQ(assembly.run(first, 3), 1);
    EXPECT_EQ(out.transcript(), "ab<10><2>c<10><2>");
    // Record 3 is the area end after "ab" and its line feed, and record 6 is the one after "c".
    // Their numbers 1 and 3 show the gap left by the figure.
    EXPECT_EQ(out.records[3].areaNo, 1);
    EXPECT_EQ(out.records[6].areaNo, 3);
    EXPECT_EQ(third->attr.direction, 0) << "direction 4 is resolved and stored";
}

// A field without lines still writes its end code, a boundary and an area end. The one rectangle,
// at index 1, is the field's own box.
TEST(ResultAssembly, FieldWithoutLinesGivesItsRectangle) {
    OutputBuffers out(100);
    FieldList fields;
    Fld* field = addField(&fields.head, {5, 6, 7, 8}, kClassText, kAreaText);
    Assembly assembly;
    ASSERT_EQ(assembly.run(field, 1), 1);
    EXPECT_EQ(out.transcript(), "<10><1><2>");
    EXPECT_EQ(out.rectCount(), 1);
    EXPECT_EQ(out.rects[1].left, 5);
    EXPECT_EQ(out.records[0].areaNo, 1);
}

// English fields: the rectangle index is negative and full-width codes
// become ASCII; a line-end hyphen goes in block mode with hyphen joining.
TEST(ResultAssembly, EnglishCodesAndHyphenJoining) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        bool joining;
        std::string expected;
    };
    // The full-width minus 0x817C is dropped only when joining is on and the mode is 0. In the
    // other two rows it stays and is written as the single byte '-'.
    const Row rows[] = {
        {"block mode joins", 0, true, "A1<1>b<10><1><2>"},
        {"mode 1 keeps the hyphen, in half width", 1, true, "A1-<10><1>b<10><1><2>"},
        {"joining off keeps it", 0, false, "A1-<1>b<10><1><2>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputBuffers out(100);
        // The option is part of the shared output state, so it is set for each row after that
        // row's buffers have begun a new run.
        recogOutput().hyphenJoining = row.joining;
        FieldList fields;
        // The last argument is the language; 1 makes this an English field.
        Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText, 1);
        field->attr.lineFeedMode = row.mode;
        FldLine* line = addLine(field, {0, 0, 99, 9});
        addChar(line, {0, 0, 8, 9}, 0x8260);   // full-width A
        addChar(line, {10, 0, 18, 9}, 0x8250);  // full-width 1
        addChar(line, {20, 0, 28, 9}, 0x817C);  // full-width minus at the line's end
        addTextLine(field, 20, "b");
        Assembly assembly;
        ASSERT_EQ(assembly.run(field, 1), 1);
        EXPECT_EQ(out.transcript(), row.expected);
        EXPECT_LT(out.records[0].rectIndex, 0);
        // The list starts with a head record that holds no character, so the first character is
        // chars->next.
        EXPECT_EQ(line->chars->next->codes[0], 'A') << "the converted code is stored back";
    }
}

TEST(ResultAssembly, CharacterRecordFields) {
    OutputBuffers out(100, true);
    FieldList fields;
    Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
    FldLine* line = addLine(field, {0, 0, 99, 9});
    // The score 1250 gives confidence class 4, found at confidences[1] because this character
    // takes rectangle 1.
    Recg* kanji = addChar(line, {0, 0, 8, 9}, 0x889F, 1250);
    kanji->charFlags = 1;
    kanji->charClass2 = 3;
    // The size is stored as a byte but read as a signed value: 0xF6 is 246, and 246 - 256 = -10.
    kanji->candSizes[0] = 0xF6;  // -10
    // Without a candidate the character is not dropped: it is written as 0x8140, the full-width
    // space, and still takes rectangle 2.
    addChar(line, {10, 0, 18, 9}, 0)->candCount = 0;  // unreadable
    // The right edge 18 lies left of the left edge 20. The record is still written, but the
    // rectangle count does not move, so the next character gets rectangle 3.
    addChar(line, {20, 0, 18, 9}, 0xB1);               // half-width katakana, inverted box
    addChar(line, {30, 0, 38, 9}, 0x8000);
    Assembly assembly;
    ASSERT_EQ(assembly.run(field, 1), 1);
    const TextChar& k = out.records[0];
    EXPECT_EQ(k.leadByte, 0x88);
    EXPECT_EQ(k.codeByte, 0x9F);
    EXPECT_EQ(k.rectIndex, 1);
    EXPECT_EQ(k.markByte, 1);
    EXPECT_EQ(k.charClass, 3);
    EXPECT_EQ(k.charSize, -10);
    EXPECT_EQ(out.confidences[1], 4);
    EXPECT_EQ(out.records[1].leadByte, 0x81);
    EXPECT_EQ(out.records[1].codeByte, 0x40);
    EXPECT_EQ(out.records[2].rectIndex, 0) << "an inverted box gives no rectangle";
    EXPECT_EQ(out.records[3].leadByte, 0) << "0x8000 is stored as a single byte";
    EXPECT_EQ(out.records[3].codeByte, 0);
    EXPECT_EQ(out.records[3].rectIndex, 3);
}

TEST(ResultAssembly, HalfWidthKatakanaCarriesTheNegativeSign) {
    OutputBuffers out(100);
    FieldList fields;
    Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
    // The code 0xB1 is the same as in the previous test, but with a valid box: it takes rectangle
    // 1 and stores it as -1, although the field is not English.
    addChar(addLine(field, {0, 0, 99, 9}), {0, 0, 8, 9}, 0xB1);
    Assembly assembly;
    ASSERT_EQ(assembly.run(field, 1), 1);
    EXPECT_EQ(out.records[0].rectIndex, -1);
}

TEST(ResultAssembly, RubyBracketsLoseTheirRectangles) {
    struct Row {
        const char* name;
        std::uint8_t rubyHandling;
        std::vector<int> rectIndexes;
    };
    // With ruby handling on, the records from '(' to ')' get index 0 and do not advance the count,
    // so the second kanji takes rectangle 2 instead of 5.
    const Row rows[] = {
        {"ruby handling on", 1, {1, 0, 0, 0, 2}},
        {"ruby handling off keeps every rectangle", 0, {1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputBuffers out(100);
        FieldList fields;
        Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
        field->attr.insertRuby = row.rubyHandling;
        FldLine* line = addLine(field, {0, 0, 99, 9});
        addChar(line, {0, 0, 8, 9}, 0x889F);
        // The brackets and the ruby character between them have score 0, unlike the two kanji,
        // which keep the fixture's default of 800.
        addChar(line, {10, 0, 18, 9}, '(', 0);
        addChar(line, {20, 0, 28, 9}, 0x82A0, 0);
        addChar(line, {30, 0, 38, 9}, ')', 0);
        addChar(line, {40, 0, 48, 9}, 0x88A0);
        Assembly assembly;
        ASSERT_EQ(assembly.run(field, 1), 1);
        for (std::size_t i = 0; i < row.rectIndexes.size(); ++i)
            EXPECT_EQ(out.records[i].rectIndex, row.rectIndexes[i]) << i;
    }
}

TEST(ResultAssembly, CharactersInsideFiguresAreLeftOut) {
    OutputBuffers out(100);
    FieldList fields;
    Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
    addTextLine(field, 0, "abc");
    Assembly assembly;
    // The figure spans 9 to 19. "b" lies at 10 to 18, inside it, while "a" ends at 8 and "c"
    // starts at 20, so only "b" is left out.
    assembly.figures.push_back({9, 0, 19, 9});  // holds the box of "b"
    ASSERT_EQ(assembly.run(field, 1), 1);
    EXPECT_EQ(out.transcript(), "ac<10><1><2>");
}

// Capacity 6: four records fit; the fifth reports a full buffer.
TEST(ResultAssembly, FullBufferStopsTheGroup) {
    // The limit is the capacity less two, so "e" is refused. The run then returns kBufferFull
    // instead of 1, without a line feed or area end, and the four characters already written stay
    // in place.
    OutputBuffers out(6);
    FieldList fields;
    Fld* field = addField(&fields.head, {0, 0, 99, 99}, kClassText, kAreaText);
    addTextLine(field, 0, "abcdef");
    Assembly assembly;
    EXPECT_EQ(assembly.run(field, 1), kBufferFull);
    EXPECT_EQ(out.recordCount(), 4);
    EXPECT_EQ(out.rectCount(), 4);
    EXPECT_EQ(out.transcript(), "abcd");
}

TEST(PageSize, MultilingualServerLimit) {
    struct Row {
        const char* name;
        int width, height, dpi, expected;
    };
    // The rows follow whole inches: 20000 / 600 counts as 33, or 838 mm, and passes, although 33.3
    // inches would be over 841 mm. At the assumed 400 dpi, 8400 x 11000 is 21 x 27 inches and
    // passes, while 20000 x 14400 is 50 x 36 inches and does not.
    const Row rows[] = {
        {"14 x 18 inches", 8400, 11000, 600, 0},
        {"33 x 23 inches", 20000, 14100, 600, 0},
        {"33 x 24 inches: 609 mm short side", 20000, 14400, 600, kPageTooLarge},
        {"the longer side reaches 841 mm", 600 * 34, 600, 600, kPageTooLarge},
        {"no resolution counts as 400 dpi", 8400, 11000, 0, 0},
        {"negative resolution counts as 400 dpi", 20000, 14400, -1, kPageTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(checkPageSizeForServer(row.width, row.height, row.dpi), row.expected);
    }
}
