// Typeface words: each character record takes the class of its character
// box; line and area marks take the class of the last character before them.
#include <gtest/gtest.h>

#include "records/layout_lists.h"
#include "api/recg_entry_typeface.h"
#include "fld.h"
#include "fld_line.h"
#include "testing/leak_check.h"
#include "ostrane/ostrane.h"
#include "recg.h"
#include "getrecg_param.h"
#include "textchar.h"

namespace {

// Appends a field holding one line with one character box to the list. The list keeps ownership;
// the returned pointer is only for further changes. The three classes are given separately, so a
// test can tell which of them reached a record.
Fld* fieldWithBox(Fld** list, std::uint8_t areaType, std::uint8_t classCode, const TextRect& rect,
                  std::uint8_t charClass, std::uint8_t lineClass, std::uint8_t areaClass) {
    Fld* field = ostrane::createFld(list);
    field->attr.areaType = areaType;
    field->attr.classCode = classCode;
    FldLine* line = ostrane::createLine(&field->lines);
    Recg* box = ostrane::createRecg(&line->chars);
    box->left = rect.left;
    box->top = rect.top;
    box->right = rect.right;
    box->bottom = rect.bottom;
    box->charClass = charClass;
    box->lineClass = lineClass;
    box->areaClass = areaClass;
    return field;
}

// The typeface starts at 77, a value that no expected class produces, so a record left alone can
// be told from one set to 0.
TextChar control(std::uint8_t code) {
    TextChar c{};
    c.codeByte = code;
    c.typeface = 77;
    return c;
}

// A two-byte character tied to its box through an index into the rectangle array; 0 stands for no
// rectangle.
TextChar character(std::int16_t rectIndex) {
    TextChar c{};
    c.leadByte = 0x88;
    c.codeByte = 0x9F;
    c.rectIndex = rectIndex;
    c.typeface = 77;
    return c;
}

class TypefaceWordsTest : public LeakCheckedTest {};

TEST_F(TypefaceWordsTest, CharactersTakeTheirBoxClassAndMarksTheLastOne) {
    // Slot 0 stays empty because index 0 means no rectangle, which is why the call below passes 4
    // for these five entries.
    const TextRect rects[] = {{}, {10, 10, 20, 20}, {30, 10, 40, 20}, {50, 10, 60, 20}, {70, 10, 80, 20}};
    Fld* fields = nullptr;
    fieldWithBox(&fields, kAreaText, kClassText, rects[1], 1, 0, 2);
    // The figure's box is never looked at.
    fieldWithBox(&fields, kAreaFigure, kClassFigure, rects[2], 5, 5, 5);
    // A table group's boxes are those of its cells.
    Fld* table = ostrane::createFld(&fields);
    table->attr.areaType = kAreaTable;
    table->attr.classCode = kClassGroup;
    // The cell goes into the table's own list, so its box is found only by descending into cells.
    fieldWithBox(&table->cells, kAreaTable, kClassLineOrCell, rects[3], 2, 3, 4);

    struct Row {
        const char* name;
        TextChar record;
        std::int16_t typeface;
    };
    // A typeface word is the class plus 1, and 0 when there is none: the first box's classes 1, 0
    // and 2 give 2 for the character, 1 for a line mark and 3 for an area mark. A character
    // without a match gets 0 but does not displace the last match.
    const Row rows[] = {
        {"line mark before any character", control(kTextLineBoundary), 0},
        {"character of the text field", character(1), 2},
        {"line mark after it: its line class", control(kTextLineBoundary), 1},
        {"area mark: its area class", control(kTextAreaEnd), 3},
        {"character whose box lies only in a figure", character(2), 0},
        {"line mark keeps the last match", control(kTextLineBoundary), 1},
        {"character in a table cell", character(3), 3},
        {"area mark after the cell", control(kTextAreaEnd), 5},
        {"a blank is left alone", control(kTextSpace), 77},
        {"a character without a rectangle is left alone", character(0), 77},
    };
    // The records go through in one call, since each mark depends on the characters before it;
    // reordering the rows changes the expected values.
    std::vector<TextChar> records;
    for (const Row& row : rows) records.push_back(row.record);
    ostrane::setTypefaceWords(records.data(), static_cast<int>(records.size()), rects, 4, fields);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(records[i].typeface, rows[i].typeface);
    }
    ostrane::freeFldList(&fields);
}

TEST_F(TypefaceWordsTest, RecognitionWithoutALayoutWritesNothing) {
    GetRecgParam request{};
    // Both members start nonzero, so that clearing them would be noticed as well as filling them.
    request.recordCount = 5;
    request.englishEngineForced = 1;
    EXPECT_EQ(GetRecg(nullptr, 0, nullptr, 0, 1, &request, 0, 0, 1), 0);
    EXPECT_EQ(request.recordCount, 5);
    EXPECT_EQ(request.englishEngineForced, 1);
}

}  // namespace
