/*
 * Checks the table file code and the table model. The file tests link fields into rings as the
 * layout engine would, write them to a scratch folder and read the bytes back with the decoder or
 * a separate reader; the recording engine supplies the separators that end up in the file. Other
 * file tests encode content by hand to try filters, rewriting, truncation and the upgrade of old
 * tables. The model tests hand cell records to CTableFld and compare its merged ranges,
 * reordering, grid and saved cells.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>

#include "document/table_file.h"
#include "document/table_model.h"
#include "document/tests/document_fixture.h"
#include "fld.h"
#include "fld_line.h"

namespace varnel::document {
namespace {

using testing::RecordingLayoutEngine;
using testing::ScratchFolder;

// Field lists as the layout engine hands them over: circular, with a head.
class FieldBuilder {
public:
    // An empty ring is a head that points at itself both ways, which lets add() link the first
    // field with the same steps as later ones.
    Fld* list() {
        Fld& head = fields_.emplace_back();
        head.prev = head.next = &head;
        return &head;
    }
    // Links the field in just before the head, which is the end of the ring, so fields are met in
    // the order they were added. The returned reference lets a test change further members
    // afterwards.
    Fld& add(Fld* head, char classCode, int left, int top, int right, int bottom) {
        Fld& f = fields_.emplace_back();
        f.attr.classCode = static_cast<std::uint8_t>(classCode);
        f.left = left, f.top = top, f.right = right, f.bottom = bottom;
        f.prev = head->prev;
        f.next = head;
        head->prev->next = &f;
        head->prev = &f;
        return f;
    }
    // The table's cell ring is made with its first cell, so a table without any call here has no
    // cell list at all. The position is stored twice, as a rectangle and as cell geometry, and a
    // test may make the two differ.
    Fld& cell(Fld& table, int row, int column, int left, int top, int width, int height) {
        if (!table.cells) table.cells = list();
        Fld& c = add(table.cells, 'g', left, top, left + width, top + height);
        c.order = row, c.column = column;
        c.cellLeft = left, c.cellTop = top, c.cellWidth = width, c.cellHeight = height;
        return c;
    }
    // Appends a text line, making the field's line ring on first use. Width goes into slot 1 of
    // lineValues and height into slot 2.
    void line(Fld& field, int charHeight, int charWidth = 0) {
        if (!field.lines) {
            FldLine& head = lines_.emplace_back();
            head.prev = head.next = &head;
            field.lines = &head;
        }
        FldLine& l = lines_.emplace_back();
        l.lineValues[1] = static_cast<std::int16_t>(charWidth);
        l.lineValues[2] = static_cast<std::int16_t>(charHeight);
        l.prev = field.lines->prev;
        l.next = field.lines;
        field.lines->prev->next = &l;
        field.lines->prev = &l;
    }

private:
    // The rings hold raw pointers into these containers. A deque keeps its elements in place when
    // it grows at the end; a vector would move them and break every link.
    std::deque<Fld> fields_;
    std::deque<FldLine> lines_;
};

// ASSERT_EQ cannot be used in a function that returns a value, so a failed decode is reported and
// the test goes on with whatever the decoder left in the result.
TableFileContent readTable(const std::string& path) {
    TableFileContent file;
    EXPECT_EQ(decodeTableFile(testing::readBytes(path), file), kFltOk);
    return file;
}

class TableFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    RecordingLayoutEngine engine;
    FieldBuilder build;
};

TEST_F(TableFileTest, PageWithoutTablesGetsAreasAndSeparators) {
    Fld* fields = build.list();
    Fld& text = build.add(fields, 'd', 10, 10, 200, 50);
    text.attr.language = 1;
    build.line(text, 16);
    build.line(text, 24);
    build.add(fields, 'e', 0, 60, 100, 160);
    engine.separators = {{0, 0, 100, 2, 0x123456, 1}};
    // Left-out separators are stored behind the engine's own, so this one comes back as entry 1
    // with its kind -2.
    engine.leftOut = {{5, 0, 6, 100, 0, -2}};
    const std::string path = folder.file("TEXT.0001.flt");
    ASSERT_EQ(WriteFltFile(path, 0, false, 400, engine, fields), kFltOk);
    const TableFileContent file = readTable(path);
    EXPECT_TRUE(file.cells.empty());
    ASSERT_EQ(file.areas.size(), 2u);
    EXPECT_EQ(file.areas[0].classLetter, 'd');
    // Height 16 becomes 24 and height 24 becomes 30, so the average is 27; the smaller height is
    // scaled by the larger factor.
    EXPECT_EQ(file.areas[0].averageSize, (16 * 6 / 4 + 24 * 5 / 4) / 2);  // non-Japanese heights scaled
    EXPECT_EQ(file.areas[0].language, 1);
    // The second field has no text lines, so there is nothing to average and the size is 0.
    EXPECT_EQ(file.areas[1].averageSize, 0);
    EXPECT_EQ(file.areas[1].sequence, 2);
    ASSERT_EQ(file.separators.size(), 2u);
    EXPECT_EQ(file.separators[1].kind, -2);
    // Three 16-bit counts precede the cells, areas and separators. The cell count is written even
    // though it is zero.
    EXPECT_EQ(testing::readBytes(path).size(), 2 + 2 + 2 * kAreaRecordBytes + 2 + 2 * kSeparatorRecordBytes);
}

TEST_F(TableFileTest, IndependentReaderParsesATableFile) {
    Fld* fields = build.list();
    Fld& table = build.add(fields, 'f', 0, 0, 200, 100);
    Fld& cell = build.cell(table, 1, 1, 0, 0, 100, 50);
    // Flag 0x01 with a small width makes a solid top, and flag 0x10 makes a double left side. In
    // the border word 04000001 the top is the lowest byte and the left side the highest.
    cell.borderTop = 0x01;
    cell.weightTop = 2;
    cell.borderLeft = 0x10;
    build.add(fields, 'd', 0, 120, 200, 150).attr.language = 0;
    engine.separators = {{0, 0, 100, 2, 0xFF, 101}};
    const std::string path = folder.file("p.flt");
    ASSERT_EQ(WriteFltFile(path, 1001, false, 300, engine, fields), kFltOk);
    const auto values = testing::readStoredForm("flt", path);
    EXPECT_EQ(values.at("cells"), "1");
    EXPECT_EQ(values.at("cell0"), "1,1,1 100x50 at 0,0 link -1 border 04000001");
    EXPECT_EQ(values.at("areas"), "2");
    // A table with cells gets the size 20 although it has no text lines, while the text area below
    // gets 0. Both areas carry the 1001 given to WriteFltFile.
    EXPECT_EQ(values.at("area0"), "1 f 0 20 0,0,200,100 1001 0");
    EXPECT_EQ(values.at("area1"), "2 d 0 0 0,120,200,150 1001 0");
    EXPECT_EQ(values.at("separator0"), "0,0,100,2,255,101");
    EXPECT_EQ(values.at("trailing"), "0");
}

TEST_F(TableFileTest, AppendContinuesTheNumbering) {
    Fld* fields = build.list();
    Fld& table = build.add(fields, 'f', 0, 0, 200, 100);
    build.cell(table, 1, 1, 0, 0, 100, 50);
    build.cell(table, 1, 2, 100, 0, 100, 50);
    build.add(fields, 'd', 0, 120, 200, 150);
    const std::string path = folder.file("page.flt");
    ASSERT_EQ(WriteFltFile(path, 0, false, 400, engine, fields), kFltOk);
    engine.separators = {{1, 1, 2, 2, 0, 101}};
    // The same fields are written again with append set. The second copy of the table must become
    // number 2 and its areas 3 and 4, or they would clash with those already in the file.
    ASSERT_EQ(WriteFltFile(path, 0, true, 400, engine, fields), kFltOk);
    const TableFileContent file = readTable(path);
    ASSERT_EQ(file.cells.size(), 4u);
    EXPECT_EQ(file.cells[0].table, 1);
    EXPECT_EQ(file.cells[2].table, 2);
    EXPECT_EQ(file.cells[3].column, 2);
    ASSERT_EQ(file.areas.size(), 4u);
    EXPECT_EQ(file.areas[2].sequence, 3);
    EXPECT_EQ(file.areas[3].sequence, 4);
    // The first write had no separators and the second had one, so the appended file holds one.
    EXPECT_EQ(file.separators.size(), 1u);
}

TEST_F(TableFileTest, CellRecordsFromTheLayout) {
    Fld* fields = build.list();
    Fld& table = build.add(fields, 'f', 0, 0, 300, 100);
    Fld& shortCell = build.cell(table, 1, 1, 0, 0, 95, 50);
    // Moving just the rectangle's edge splits the two widths: the display width follows the
    // rectangle, 100, and the width keeps the cell geometry, 95.
    shortCell.right = 100;  // geometry ends 5 pixels short of the rectangle
    shortCell.hAlign = 5;
    Fld& merged = build.cell(table, 1, 2, 100, 0, 100, 50);
    merged.mergeGroup = 3;
    build.line(merged, 20);
    build.line(merged, 20);
    build.add(fields, 'f', 0, 200, 10, 210).cells = build.list();  // a table with an empty cell list
    build.add(fields, 'f', 0, 300, 10, 310).attr.language = 2001;   // a table without a cell list
    const std::string path = folder.file("page.flt");
    ASSERT_EQ(WriteFltFile(path, 0, false, 400, engine, fields), kFltOk);
    const TableFileContent file = readTable(path);
    ASSERT_EQ(file.cells.size(), 2u);
    EXPECT_EQ(file.cells[0].displayWidth, 100);
    EXPECT_EQ(file.cells[0].width, 95);
    // The layout's alignment 5 is not copied as it stands but stored as 2.
    EXPECT_EQ(file.cells[0].hAlign, 2);
    EXPECT_EQ(file.cells[0].textLink, -1);
    // The merge group becomes the text link; the cell before, which was given no group, has -1
    // instead.
    EXPECT_EQ(file.cells[1].textLink, 3);
    // Two text lines in the cell set the multi-line mark.
    EXPECT_EQ(file.cells[1].multiLine, 1);
    EXPECT_EQ(file.cells[1].tableRight, 300);
    ASSERT_EQ(file.areas.size(), 3u);
    // An empty cell list is enough for a table to get the size 20; without a list the size is 0.
    EXPECT_EQ(file.areas[1].averageSize, 20);
    EXPECT_EQ(file.areas[2].averageSize, 0);
    // The language 2001 set on this table does not reach the file, which holds 0.
    EXPECT_EQ(file.areas[2].language, 0);
    Fld* empty = build.list();
    // A ring with nothing but its head is refused with kFltNoPath, even though the path itself was
    // written to a moment ago.
    EXPECT_EQ(WriteFltFile(path, 0, false, 400, engine, empty), kFltNoPath);
}

TEST(CellBorders, StyleOfEachSideFromItsFlagAndWidth) {
    struct Case {
        const char* name;
        std::int16_t flag, width;
        int resolution;
        int style;
    };
    // The flags are bits that can occur together: 0x09 is solid plus dotted, and 0x19 adds double.
    // Double outranks dotted, dotted outranks solid, and the width matters just for telling a
    // solid side from a thick one.
    const Case cases[] = {
        {"solid thin at 400 dpi (14 px, threshold 15)", 0x01, 14, 400, kBorderSolid},
        {"solid thick at 400 dpi", 0x01, 16, 400, kBorderThick},
        {"dotted wins over solid", 0x09, 1, 400, kBorderDotted},
        {"double wins over all", 0x19, 1, 400, kBorderDouble},
        {"no flag", 0x00, 30, 400, kBorderNone},
        {"no resolution: threshold 15", 0x01, 14, 0, kBorderSolid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fld cell{};
        cell.borderRight = c.flag;
        cell.weightRight = c.width;
        // The threshold is the number of whole pixels in a millimetre: 400 / 25.4 is 15.7, cut to
        // 15, so 14 is thin and 16 is thick. A resolution of 0 passes 0, for which the result must
        // be the same as with 15.
        const std::int32_t word = PackCellBorders(cell, static_cast<int>(c.resolution / 25.4));
        EXPECT_EQ(GetBorderSideStyle(word, kSideRight), c.style);
        // Flag and width were set on the right side alone, so a style at the top would mean that
        // the sides got mixed up in the packed word.
        EXPECT_EQ(GetBorderSideStyle(word, kSideTop), kBorderNone);
    }
    // The level depends on the half of the byte the mask selects, not on the size of the number: 3
    // in the low half gives 1, 3 in the high half gives 2, and an empty half gives 0.
    EXPECT_EQ(GetSideFlagLevel(0x30, 0x0F), 0);
    EXPECT_EQ(GetSideFlagLevel(0x03, 0x0F), 1);
    EXPECT_EQ(GetSideFlagLevel(0x30, 0xF0), 2);
}

TEST_F(TableFileTest, SeparatorsByKindFilter) {
    TableFileContent content;
    content.separators = {{0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, -1}, {0, 0, 1, 1, 0, 101}};
    const std::string path = folder.file("sep.flt");
    testing::writeBytes(path, encodeTableFile(content));
    struct Case {
        int filter;
        int kept;
    };
    // A filter is not simply a kind to match: 2 keeps one record though no separator has kind 2,
    // and 0 keeps two of the three.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{-1, 1}, Case{0, 2}}) {
        SCOPED_TRACE(c.filter);
        std::vector<SeparatorRecord> out;
        EXPECT_EQ(LoadFltSeparators(out, path, c.filter), c.kept);
    }
    // Without the separator of kind 101 filter 2 finds nothing, so that was the one it kept above.
    content.separators = {{0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, -1}};
    testing::writeBytes(path, encodeTableFile(content));
    std::vector<SeparatorRecord> out;
    EXPECT_EQ(LoadFltSeparators(out, path, 2), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(TableFileTest, AreaRecordsRewrittenInPlaceOnlyWithTheSameCount) {
    TableFileContent content;
    content.cells.resize(1);
    content.areas = {{1, 'd', 0, 12, 0, 0, 10, 10, 0, 0}};
    content.separators = {{0, 0, 1, 1, 0, 1}};
    const std::string path = folder.file("areas.flt");
    testing::writeBytes(path, encodeTableFile(content));
    const Bytes before = testing::readBytes(path);
    // Two records are offered for a file with one area. The call must refuse before it writes,
    // which the byte comparison below proves.
    const std::vector<FltAreaRecord> two(2);
    EXPECT_EQ(SaveFltAreaRecords(path, two), kFltAreaCountDiffers);
    EXPECT_EQ(testing::readBytes(path), before);
    std::vector<FltAreaRecord> areas;
    ASSERT_EQ(LoadFltAreaRecords(areas, path), 1);
    areas[0].headingMark = 1;
    ASSERT_EQ(SaveFltAreaRecords(path, areas), kFltOk);
    const TableFileContent after = readTable(path);
    EXPECT_EQ(after.areas[0].headingMark, 1);
    // The separators lie behind the rewritten areas, so finding them still readable shows that the
    // area section kept its length.
    EXPECT_EQ(after.separators.size(), 1u);
}

TEST_F(TableFileTest, EveryPrefixOfATableAndAnAreaFileIsRefusedOrRead) {
    Fld* fields = build.list();
    Fld& table = build.add(fields, 'f', 0, 0, 200, 100);
    build.cell(table, 1, 1, 0, 0, 100, 50);
    build.add(fields, 'd', 0, 120, 200, 150);
    engine.separators = {{0, 0, 100, 2, 0, 1}};
    const std::string flt = folder.file("p.flt"), fla = folder.file("p.fla");
    ASSERT_EQ(WriteFltFile(flt, 0, false, 300, engine, fields), kFltOk);
    ASSERT_EQ(WriteFlaFile(fla, fields, false), kFltOk);
    // Both files are read into memory first, because the loop below overwrites the table file with
    // ever longer beginnings of itself.
    const Bytes tableBytes = testing::readBytes(flt), areaBytes = testing::readBytes(fla);
    // Starts at length 0, the empty file, and stops one byte short of the whole, so each round
    // lacks at least the last byte.
    for (std::size_t n = 0; n < tableBytes.size(); ++n) {
        TableFileContent file;
        ASSERT_EQ(decodeTableFile(std::span(tableBytes.data(), n), file), kFltReadFailed) << n;
        testing::writeBytes(flt, Bytes(tableBytes.begin(), tableBytes.begin() + static_cast<long>(n)));
        CTableFld model;
        ASSERT_EQ(model.LoadCells(flt, true), kFltReadFailed) << n;
        // Appending has to read what is there already, so a cut-off file must make it fail too.
        // The next round writes the file anew, whatever this call did to it.
        ASSERT_EQ(WriteFltFile(flt, 0, true, 300, engine, fields), kFltReadFailed) << n;
    }
    for (std::size_t n = 0; n < areaBytes.size(); ++n) {
        std::vector<FlaRecord> records;
        ASSERT_EQ(decodeFlaFile(std::span(areaBytes.data(), n), records), kFltReadFailed) << n;
    }
    std::vector<FlaRecord> records;
    ASSERT_EQ(decodeFlaFile(areaBytes, records), kFltOk);
    EXPECT_EQ(records.size(), 3u);  // the text, the table and its cell
}

TEST_F(TableFileTest, AreaFileAppendContinuesNumbersAndLeavesOutHugeTables) {
    Fld* fields = build.list();
    Fld& table = build.add(fields, 'f', 0, 0, 200, 100);
    build.cell(table, 1, 1, 0, 0, 100, 50).mergeGroup = 1;
    build.cell(table, 1, 2, 100, 0, 100, 50).mergeGroup = 1;
    Fld& huge = build.add(fields, 'f', 0, 200, 200, 300);
    // A single cell is enough to make the table huge, because its size is judged by row times
    // column, 100 * 67 = 6700, and not by the number of cells in the list.
    build.cell(huge, 100, 67, 0, 200, 1, 1);  // 6700 cells > 6667
    build.add(fields, 'e', 0, 320, 20, 340);
    build.add(fields, 'i', 0, 0, 1, 1);  // drawn line: left out
    const std::string path = folder.file("p.fla");
    ASSERT_EQ(WriteFlaFile(path, fields, false), kFltOk);
    ASSERT_EQ(WriteFlaFile(path, fields, true), kFltOk);
    std::vector<FlaRecord> records;
    ASSERT_EQ(decodeFlaFile(testing::readBytes(path), records), kFltOk);
    std::vector<int> numbers;
    for (const FlaRecord& r : records) numbers.push_back(r.areaNumber);
    // Each write adds four records: the table and its two cells share a number, and the 'e' area
    // takes the next. The huge table and the drawn line use up no number, so the appended part
    // starts at 3.
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 1, 2, 3, 3, 3, 4}));
    EXPECT_EQ(records[1].field[44], 1);  // text link of the first cell
    EXPECT_EQ(records[3].field[64 + 18], 'e');  // class letter inside the attribute block
}

TEST_F(TableFileTest, VersionThreeTablesAreBroughtToTheCurrentForm) {
    // Two cells of one table (1 x 2) in the old 44-byte form.
    TableCellRecord a{}, b{};
    // Neither record has a position of its own, just display sizes and the table's corner; the
    // upgrade has to work out left and top.
    a.table = b.table = 1;
    a.row = b.row = 1;
    a.column = 1, b.column = 2;
    a.displayWidth = 60, b.displayWidth = 40;
    a.displayHeight = b.displayHeight = 30;
    a.tableLeft = b.tableLeft = 100;
    a.tableTop = b.tableTop = 200;
    Bytes old;
    ByteWriter writer(old);
    writer.i16(2);
    for (const TableCellRecord& c : {a, b}) {
        Bytes record;
        ByteWriter full(record);
        writeCellRecord(full, c);
        // An old record is the beginning of a current one, so it is made by writing the full form
        // and keeping its first kOldCellRecordBytes bytes.
        old.insert(old.end(), record.begin(), record.begin() + kOldCellRecordBytes);
    }
    const std::string path = folder.file("v3.flt");
    testing::writeBytes(path, old);

    // An end mark packs the cell position into rectIndex, row in the low byte and column in the
    // high byte: row 1, column 2 gives 1 + 2 * 256 = 513.
    auto mark = [](std::int16_t areaNo, int row, int column, std::uint8_t direction) {
        TextChar r{};
        r.codeByte = kTextAreaEnd;
        r.areaNo = areaNo;
        r.rectIndex = static_cast<std::int16_t>(row | column << 8);
        r.markByte = direction;
        return r;
    };
    auto letter = [](std::int16_t rect) {
        TextChar r{};
        r.leadByte = 0x88;
        r.codeByte = 0x9F;
        r.rectIndex = rect;
        return r;
    };
    TextChar boundary{};
    boundary.codeByte = kTextLineBoundary;
    // Letters come before the end mark of their area. Area 1 is vertical text with two letters
    // around a line boundary; area 2 is the table, with one letter and one mark for each of its
    // cells.
    std::vector<TextChar> text = {letter(1), boundary, letter(-2), mark(1, 0, 0x80, 128),
                                  letter(3), mark(2, 1, 1, 0), letter(4), mark(2, 1, 2, 0)};
    // Letters refer to these entries by position, and the first letter uses entry 1. The edges are
    // inclusive, so entry 1 is 29 - 10 + 1 = 20 high.
    const std::vector<TextRect> rects = {{0, 0, 0, 0}, {10, 10, 19, 29}, {10, 40, 19, 59}, {100, 200, 159, 229},
                                         {160, 200, 199, 229}};
    const std::vector<ZoneRectRecord> zones = {{0, 5, 5, 50, 50}, {1, 5, 5, -50, 50}};
    ASSERT_EQ(UpgradeV3TableFile(path, text, rects, zones), kFltOk);
    // The upgrade also changes the caller's text: the boundary was created with area number 0 and
    // now carries that of the area it lies in.
    EXPECT_EQ(text[1].areaNo, 1);
    const TableFileContent file = readTable(path);
    ASSERT_EQ(file.cells.size(), 2u);
    // The second cell begins where the first ends, 100 + 60 = 160, and its width is the old
    // display width of 40. It also receives the white cell colour, which the test never set.
    EXPECT_EQ((std::array<int, 4>{file.cells[1].left, file.cells[1].top, file.cells[1].width, file.cells[1].colour}),
              (std::array<int, 4>{160, 200, 40, kWhiteCellColour}));
    ASSERT_EQ(file.areas.size(), 3u);
    EXPECT_EQ(file.areas[0].classLetter, 'd');
    EXPECT_EQ(file.areas[0].direction, 128);
    EXPECT_EQ(file.areas[0].averageSize, 20);  // vertical: the height sum over the characters
    EXPECT_EQ(file.areas[0].language, 1);      // the last character came from another engine
    // This is the bottom of entry 2, reached through the letter with index -2, so a negative index
    // still leads to its rectangle.
    EXPECT_EQ(file.areas[0].bottom, 59);
    EXPECT_EQ(file.areas[1].classLetter, 'f');  // both cells make one area
    EXPECT_EQ(file.areas[1].right, 199);
    // The two zones yield a single 'e' area, numbered on after the text and the table.
    EXPECT_EQ(file.areas[2].classLetter, 'e');
    EXPECT_EQ(file.areas[2].sequence, 3);

    // The count at the start now promises more records than follow. The upgrade must fail and
    // leave the file exactly as it was.
    old[0] = 9;  // more cells than the file holds
    testing::writeBytes(path, old);
    EXPECT_EQ(UpgradeV3TableFile(path, text, rects, zones), kFltReadFailed);
    EXPECT_EQ(testing::readBytes(path), old);
}

class TableModelTest : public ::testing::Test {
protected:
    // Display size and real size start out equal. The default link 0 means the cell belongs to no
    // merged range.
    static TableCellRecord cell(int table, int row, int column, int left, int top, int width, int height,
                                int link = 0) {
        TableCellRecord c{};
        c.table = static_cast<std::int16_t>(table);
        c.row = static_cast<std::int16_t>(row);
        c.column = static_cast<std::int16_t>(column);
        c.left = static_cast<std::int16_t>(left);
        c.top = static_cast<std::int16_t>(top);
        c.width = c.displayWidth = static_cast<std::int16_t>(width);
        c.height = c.displayHeight = static_cast<std::int16_t>(height);
        c.textLink = static_cast<std::int16_t>(link);
        return c;
    }
    CTableFld model;
};

TEST_F(TableModelTest, MergedRanges) {
    struct Case {
        const char* name;
        std::vector<TableCellRecord> cells;
        int table;
        std::vector<MergedRangeRecord> ranges;
    };
    // An expected range reads table, link, first and last row, first and last column. In {1, 2, 2,
    // 3, 2, 3}, link 2 of table 1 covers rows 2 to 3 and columns 2 to 3. A table argument of -1
    // takes in all tables.
    const std::vector<Case> cases = {
        {"no links", {cell(1, 1, 1, 0, 0, 10, 10), cell(1, 1, 2, 10, 0, 10, 10)}, -1, {}},
        {"two cells across",
         {cell(1, 1, 1, 0, 0, 10, 10, 1), cell(1, 1, 2, 10, 0, 10, 10, 1), cell(1, 2, 1, 0, 10, 10, 10)},
         -1,
         {{1, 1, 1, 1, 1, 2}}},
        {"a block of four, found out of order",
         {cell(1, 3, 3, 0, 0, 1, 1, 2), cell(1, 2, 2, 0, 0, 1, 1, 2), cell(1, 2, 3, 0, 0, 1, 1, 2),
          cell(1, 3, 2, 0, 0, 1, 1, 2)},
         -1,
         {{1, 2, 2, 3, 2, 3}}},
        {"same link in two tables is two ranges",
         {cell(1, 1, 1, 0, 0, 1, 1, 1), cell(2, 4, 1, 0, 0, 1, 1, 1)},
         -1,
         {{1, 1, 1, 1, 1, 1}, {2, 1, 4, 4, 1, 1}}},
        {"one table only", {cell(1, 1, 1, 0, 0, 1, 1, 1), cell(2, 4, 1, 0, 0, 1, 1, 1)}, 2, {{2, 1, 4, 4, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves all cases, so building must drop the ranges of the case before; any
        // left over would upset the count.
        model.setCells(c.cells);
        model.BuildMergedRanges(c.table);
        ASSERT_EQ(model.GetMergedRangeCount(), static_cast<int>(c.ranges.size()));
        for (int i = 0; i < model.GetMergedRangeCount(); ++i) {
            MergedRangeRecord r{};
            ASSERT_EQ(model.GetMergedRangeAt(i, r), kFltOk);
            const MergedRangeRecord& e = c.ranges[static_cast<std::size_t>(i)];
            EXPECT_EQ(std::tie(r.table, r.textLink, r.firstRow, r.lastRow, r.firstColumn, r.lastColumn),
                      std::tie(e.table, e.textLink, e.firstRow, e.lastRow, e.firstColumn, e.lastColumn));
        }
    }
    MergedRangeRecord r{};
    EXPECT_EQ(model.GetMergedRangeAt(5, r), kFltNoSuchRange);
    EXPECT_EQ(model.FindMergedRange(9, r), kFltNoSuchRange);
    model.setCells({});
    model.BuildMergedRanges(-1);
    // A model without any ranges answers kFltNoRanges, which differs from the kFltNoSuchRange
    // given when ranges exist but none has the link.
    EXPECT_EQ(model.FindMergedRange(1, r), kFltNoRanges);
}

TEST_F(TableModelTest, ApplyingRangesGivesTheFirstCellTheWholeExtent) {
    auto a = cell(1, 1, 1, 10, 20, 50, 30, 1);
    a.border = 0x01;
    auto b = cell(1, 1, 2, 60, 20, 40, 30, 1);
    b.border = 0x0100;
    model.setCells({a, b, cell(1, 2, 1, 10, 50, 50, 30)});
    EXPECT_EQ(model.ApplyMergedRanges(), 1);
    TableCellRecord first{}, covered{}, other{};
    model.GetCell(1, 1, 1, first);
    model.GetCell(1, 1, 2, covered);
    model.GetCell(1, 2, 1, other);
    // The right edge is 60 + 40 = 100 and is counted in, so the extent is 91 and not 90; the
    // height is 31 in the same way.
    EXPECT_EQ(first.displayWidth, 100 - 10 + 1);
    EXPECT_EQ(first.displayHeight, 50 - 20 + 1);
    // The borders of both cells are joined bit by bit, 0x01 with 0x0100, and each cell of the
    // range receives the result.
    EXPECT_EQ(first.border, 0x0101);
    // The covered cell stays in the model but with no display width, so the first cell alone
    // stands for the range.
    EXPECT_EQ(covered.displayWidth, 0);
    EXPECT_EQ(covered.border, 0x0101);
    EXPECT_EQ(other.displayWidth, 50);
    // With no cells the result is -1, whereas the one merged range above gave 1.
    model.setCells({});
    EXPECT_EQ(model.ApplyMergedRanges(), -1);
}

TEST_F(TableModelTest, ReorderingPutsTheTopLeftContentIntoTheFirstCell) {
    // The cell in column 2 lies at x = 0 and the one in column 1 at x = 50, so the page order
    // contradicts the column order inside the merged range.
    auto topLeft = cell(1, 1, 2, 0, 0, 10, 10, 1);  // content that lies top-left on the page
    topLeft.colour = 0x1234;
    auto first = cell(1, 1, 1, 50, 0, 10, 10, 1);
    model.setCells({first, topLeft});
    EXPECT_EQ(model.ReorderMergedCells(), 1);
    TableCellRecord out{};
    model.GetCell(1, 1, 1, out);
    EXPECT_EQ(out.colour, 0x1234);
    // The position travels with the colour: the first cell now lies at 0 instead of 50.
    EXPECT_EQ(out.left, 0);
    // Swapping a cell with itself is answered with 0.
    EXPECT_EQ(model.SwapCells(1, 1, 1, 1, 1), 0);
}

TEST_F(TableModelTest, NormalisingMakesARegularGrid) {
    struct Case {
        const char* name;
        std::vector<TableCellRecord> cells;
        std::vector<std::array<int, 4>> expected;  // left, top, width, height per cell
    };
    auto vertical = [](TableCellRecord c) {
        c.vertical = 1;
        return c;
    };
    // In the uneven grid, column 1 starts at (10 + 12) / 2 = 11 and is (48 + 52) / 2 = 50 wide,
    // which puts column 2 at 61 although its cells began at 60 and 58. The vertical table is
    // regular already and must come back unchanged, with row 2 to the left of row 1.
    const std::vector<Case> cases = {
        {"uneven horizontal grid",
         {cell(1, 1, 1, 10, 20, 48, 30), cell(1, 1, 2, 60, 22, 52, 34), cell(1, 2, 1, 12, 50, 52, 20),
          cell(1, 2, 2, 58, 56, 48, 24)},
         {{{11, 21, 50, 32}}, {{61, 21, 50, 32}}, {{11, 52, 50, 22}}, {{61, 52, 50, 22}}}},
        {"vertical table: rows run right to left",
         {vertical(cell(1, 1, 1, 100, 10, 20, 30)), vertical(cell(1, 1, 2, 100, 40, 20, 30)),
          vertical(cell(1, 2, 1, 80, 10, 20, 30)), vertical(cell(1, 2, 2, 80, 40, 20, 30))},
         {{{100, 10, 20, 30}}, {{100, 40, 20, 30}}, {{80, 10, 20, 30}}, {{80, 40, 20, 30}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setCells(c.cells);
        ASSERT_EQ(model.NormalizeGeometry(), 0);
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const TableCellRecord& r = model.cells()[i];
            EXPECT_EQ((std::array<int, 4>{r.left, r.top, r.width, r.height}), c.expected[i]) << i;
            // The display width has to follow the new width, or the cell would still be shown with
            // its uneven size.
            EXPECT_EQ(r.displayWidth, r.width);
        }
    }
}

TEST_F(TableModelTest, SavingCellsKeepsTheOtherSections) {
    ScratchFolder folder;
    TableFileContent content;
    content.cells = {cell(1, 1, 1, 0, 0, 10, 10)};
    // The two areas and the separator serve as markers: the model is asked to save cells only, and
    // they must still be in the file afterwards.
    content.areas.resize(2);
    content.areas[1].sequence = 2;
    content.separators = {{0, 0, 1, 1, 0, 1}};
    const std::string path = folder.file("x.flt");
    testing::writeBytes(path, encodeTableFile(content));
    ASSERT_EQ(model.LoadCells(path, false), kFltOk);
    TableCellRecord c{};
    ASSERT_EQ(model.GetCell(1, 1, 1, c), kFltOk);
    c.colour = 0xFF;
    model.SetCell(1, 1, 1, c);
    // Row 9, column 9 does not exist, so the lookup fails with its own code and nothing is added
    // to the model.
    EXPECT_EQ(model.GetCell(1, 9, 9, c), kFltNoSuchCell);
    ASSERT_EQ(model.SaveCells(path), kFltOk);
    const TableFileContent after = readTable(path);
    EXPECT_EQ(after.cells[0].colour, 0xFF);
    EXPECT_EQ(after.areas[1].sequence, 2);
    EXPECT_EQ(after.separators.size(), 1u);
    // Saving replaces the cells inside an existing file and does not create one, so a missing file
    // is an error.
    EXPECT_EQ(model.SaveCells(folder.file("missing.flt")), kFltOpenFailed);
    RECT rect{};
    model.GetTableRect(1, rect);
    // The table's right edge is left plus width, 0 + 10, so here the edge lies just past the last
    // pixel.
    EXPECT_EQ(rect.right, 10);
}

}  // namespace
}  // namespace varnel::document
