// Stored forms of fields, lines and recognition records: byte positions,
// round trips, short input, and a field entry read back by an independent
// reader written from the format's offset table.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "records/le_bytes.h"
#include "records/record_codec.h"
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace {

using namespace ostrane;

// Gives each stored member a value that shows up mistakes: a negative bottom and negative scores
// for lost signs, and candidate bytes from 200 up for reading them as signed. Members that are not
// stored are nonzero, so a zero after reading proves that they were left out.
Recg sampleRecg(int base) {
    Recg r{};
    r.left = base;
    r.top = base + 1;
    r.right = base + 2;
    r.bottom = -base;
    for (int i = 0; i < Recg::kMaxCandidates; ++i) {
        r.codes[i] = static_cast<std::uint16_t>(0x82A0 + i);
        r.scores[i] = static_cast<std::int16_t>(-100 * i);
        r.candBytes[i] = static_cast<std::uint8_t>(200 + i);
        r.candSizes[i] = 9;  // not stored
    }
    r.candCount = 10;
    r.segMark = 150;
    r.segValue = -3;
    r.charFlags = 0x1234;
    r.charClass2 = 77;  // not stored
    return r;
}

// Builds a field whose neighbouring members differ, so that two swapped in the stored form are
// noticed. 70000 does not fit in 16 bits and 2147483647 is the largest 32-bit value, so a narrowed
// coordinate is noticed too.
Fld sampleFld() {
    Fld f{};
    f.left = 100;
    f.top = -200;
    f.right = 70000;
    f.bottom = 2147483647;
    f.order = 3;
    f.column = -1;
    f.cellLeft = 11;
    f.cellTop = 12;
    f.cellWidth = 13;
    f.cellHeight = 14;
    // The 18 members below get -9 to 8 in turn. hAlign is therefore -9, borderLeft, the seventh,
    // is -3 and laidOut, the last, is 8; later expectations rest on this order.
    std::int16_t v = -9;
    for (std::int16_t* p : {&f.hAlign, &f.vAlign, &f.mergeGroup, &f.borderTop, &f.borderRight, &f.borderBottom,
                            &f.borderLeft, &f.lineWeight, &f.weightTop, &f.weightRight, &f.weightBottom,
                            &f.weightLeft, &f.charWidth, &f.charHeight, &f.charGap, &f.lineHeight, &f.meanScore,
                            &f.laidOut}) {
        *p = v++;
    }
    f.attr.fixedArea = 1;
    f.attr.areaType = kAreaTable;
    f.attr.language = 2003;
    f.attr.option13 = 9;
    f.attr.direction = 4;
    f.attr.classCode = kClassLineOrCell;
    f.attr.fixedChars = 1;
    f.attr.directionFlag3 = -2;
    f.attr.userPatterns = &f;  // never stored
    f.attr.lineFeedMode = 2;
    f.attr.charKinds[0] = 0x7FFF;
    f.attr.charKinds[1] = -32768;
    f.attr.layoutChoice2 = 1;
    f.attr.layoutChoice3 = 0x0101;
    return f;
}

// All forms go into one buffer, so each expected size is the running total. A form of the wrong
// length fails at its own step, where a total taken at the end would not tell which one it was.
TEST(RecordCodecTest, FormsHaveTheirFixedSizes) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    const Fld f = sampleFld();
    writeFldImage(out, f);
    EXPECT_EQ(bytes.size(), kFldImageSize);
    writeFldEntryHeader(out, f, {1, 2, 3, 4});
    EXPECT_EQ(bytes.size(), kFldImageSize + kFldEntryHeaderSize);
    writeLineForm(out, FldLine{}, {0, 0});
    EXPECT_EQ(bytes.size(), kFldImageSize + kFldEntryHeaderSize + kLineFormSize);
    writeRecgForm(out, sampleRecg(1));
    EXPECT_EQ(bytes.size(), kFldImageSize + kFldEntryHeaderSize + kLineFormSize + kRecgFormSize);
}

TEST(RecordCodecTest, FieldImageKeepsRecordOffsetsAndZeroPointers) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    writeFldImage(out, sampleFld());
    // Puts four bytes together with the lowest first, apart from the library's own reader, so an
    // error shared by its writer and reader would still be seen. The top byte is widened to
    // unsigned before the shift, because it may reach the sign bit.
    auto i32At = [&](std::size_t at) {
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(i32At(0), 0);      // prev
    EXPECT_EQ(i32At(4), 100);    // left
    EXPECT_EQ(i32At(8), -200);   // top
    EXPECT_EQ(i32At(24), -1);    // column
    // -9 in 16 bits is 0xFFF7, stored low byte first as F7 FF. The 18 values take two bytes each
    // from 44 on, which puts the last one at 44 + 34 = 78.
    EXPECT_EQ(bytes[44], 0xF7);  // hAlign -9
    EXPECT_EQ(bytes[45], 0xFF);
    EXPECT_EQ(bytes[78], 8);     // laidOut
    // The attribute block starts at 80, so offsets within it are written as 80 plus their own
    // position.
    EXPECT_EQ(bytes[80 + 2], kAreaTable);
    EXPECT_EQ(bytes[80 + 18], 'g');
    EXPECT_EQ(i32At(80 + 44), 0);  // userPatterns
    // Five 4-byte slots follow the attribute block and have to hold zero, since an address from
    // one run means nothing in another.
    for (std::size_t at = 138; at < 158; at += 4) EXPECT_EQ(i32At(at), 0) << at;

    Fld back{};
    ByteReader in(bytes);
    ASSERT_TRUE(readFldImage(in, back));
    EXPECT_EQ(back.bottom, 2147483647);
    EXPECT_EQ(back.attr.layoutChoice3, 0x0101);
    EXPECT_EQ(back.attr.userPatterns, nullptr);
}

// Writes three forms one after the other and reads them back in the same order. A form has no tag
// of its own, so reading out of order would misread bytes without any sign of it. The second half
// checks the length limit of each form.
TEST(RecordCodecTest, RoundTripsAndShortInput) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    const Fld f = sampleFld();
    const Recg r = sampleRecg(5);
    FldLine line{};
    line.left = 1;
    line.bottom = 4;
    line.lastLine = 1;
    line.flag = 0xEE;
    line.lineValues[7] = -7;
    // The four counts are lines, cells, recognition records and exclusions, in that order. They
    // only announce what follows; the header is read back here without those records being present
    // as counted.
    writeFldEntryHeader(out, f, {1, 0, 2, 0});
    writeLineForm(out, line, {3, 4});
    writeRecgForm(out, r);

    ByteReader in(bytes);
    Fld fb{};
    FldEntryCounts counts{};
    ASSERT_TRUE(readFldEntryHeader(in, fb, counts));
    EXPECT_EQ(counts.lines, 1);
    EXPECT_EQ(counts.recgs, 2);
    EXPECT_EQ(fb.laidOut, f.laidOut);
    EXPECT_EQ(fb.attr.charKinds[1], -32768);
    FldLine lb{};
    LineFormCounts lineCounts{};
    ASSERT_TRUE(readLineForm(in, lb, lineCounts));
    EXPECT_EQ(lineCounts.text, 3);
    EXPECT_EQ(lineCounts.chars, 4);
    EXPECT_EQ(lb.flag, 0xEE);
    EXPECT_EQ(lb.lineValues[7], -7);
    Recg rb{};
    ASSERT_TRUE(readRecgForm(in, rb));
    EXPECT_EQ(rb.bottom, -5);
    EXPECT_EQ(rb.codes[9], 0x82A9);
    EXPECT_EQ(rb.scores[9], -900);
    EXPECT_EQ(rb.charFlags, 0x1234);
    // The sample had 77 here and 9 in candSizes, so these zeros show that the members were not
    // stored.
    EXPECT_EQ(rb.charClass2, 0);  // not part of the stored form
    EXPECT_EQ(rb.candSizes[0], 0);

    // Every form is refused when one byte of it is missing.
    struct Case {
        const char* name;
        std::size_t size;
        // The lambdas capture nothing, which lets them convert to plain function pointers.
        bool (*read)(ByteReader&);
    };
    const Case cases[] = {
        {"field entry", kFldEntryHeaderSize, [](ByteReader& r) { Fld x{}; FldEntryCounts c{}; return readFldEntryHeader(r, x, c); }},
        {"field image", kFldImageSize, [](ByteReader& r) { Fld x{}; return readFldImage(r, x); }},
        {"line", kLineFormSize, [](ByteReader& r) { FldLine x{}; LineFormCounts c{}; return readLineForm(r, x, c); }},
        {"recognition record", kRecgFormSize, [](ByteReader& r) { Recg x{}; return readRecgForm(r, x); }},
    };
    // 200 bytes have to cover the longest form in the table, or first() would reach past the end.
    // Zeros make valid input, since every count in them is 0.
    const std::vector<std::uint8_t> zeros(200, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader shortInput(std::span<const std::uint8_t>(zeros).first(c.size - 1));
        EXPECT_FALSE(c.read(shortInput));
        // A refusal must not use up any input, so the position is still 0.
        EXPECT_EQ(shortInput.position(), 0u);
        ByteReader whole(std::span<const std::uint8_t>(zeros).first(c.size));
        EXPECT_TRUE(c.read(whole));
    }
}

// The bytes are complete in both forms, so it is the count and not the length that has to cause
// the refusal: -1 recognition records in the field entry and -4 characters in the line.
TEST(RecordCodecTest, NegativeCountsAreRefused) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    writeFldEntryHeader(out, Fld{}, {0, 0, -1, 0});
    writeLineForm(out, FldLine{}, {0, -4});
    ByteReader in(bytes);
    Fld f{};
    FldEntryCounts counts{};
    EXPECT_FALSE(readFldEntryHeader(in, f, counts));
    FldLine line{};
    LineFormCounts lineCounts{};
    EXPECT_FALSE(readLineForm(in, line, lineCounts));
}

// Runs a Python script on the file and collects its "name=value" lines in a map. Lines without an
// equals sign are passed over, and the split is at the first one, so a value may contain others.
// Needs VARNEL_OSTRANE_TESTS to name the script's folder.
std::map<std::string, std::string> runReader(const std::string& file) {
    const char* dir = std::getenv("VARNEL_OSTRANE_TESTS");
    EXPECT_NE(dir, nullptr);
    const std::string command = "/usr/bin/python3 " + std::string(dir ? dir : ".") + "/read_field_entry.py " + file;
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return values;
    // Takes up to 511 characters at a time, so a longer output line would arrive in pieces and its
    // value would be cut.
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const auto eq = text.find('=');
        if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    // A script that stops with an error fails the test here, even if it had printed some values
    // before.
    EXPECT_EQ(pclose(pipe), 0);
    return values;
}

TEST(RecordCodecTest, IndependentReaderSeesTheSameField) {
    // One section of one field with one recognition record and one line of
    // one text record and two character boxes.
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    // The stored section starts with its number of fields, which the script reports as
    // section.count.
    out.i32(1);
    // The counts announce one line and one recognition record. What follows has to match them in
    // number and order: first the record, then the line form with its own counts, then that line's
    // records.
    writeFldEntryHeader(out, sampleFld(), {1, 0, 1, 0});
    writeRecgForm(out, sampleRecg(7));
    FldLine line{};
    line.left = 10;
    line.top = 20;
    line.right = 30;
    line.bottom = 40;
    line.lastLine = 1;
    line.flag = 5;
    // Gives the eight values -4 to 3, all different, so a shifted or reversed array shows.
    for (int i = 0; i < FldLine::kValueCount; ++i) line.lineValues[i] = static_cast<std::int16_t>(i - 4);
    writeLineForm(out, line, {1, 2});
    // Base 8 is the line's text record and 9 and 10 are its two characters, matching the counts
    // {1, 2} above. The different bases tell the three apart in the script's output.
    for (int base : {8, 9, 10}) writeRecgForm(out, sampleRecg(base));

    // The process id in the name keeps test runs at the same time from writing to one file.
    const std::string file = ::testing::TempDir() + "field_entry_" + std::to_string(getpid()) + ".bin";
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the script opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto values = runReader(file);
    // Removed before the comparisons, so that a failing one does not leave the file behind.
    std::remove(file.c_str());

    // Numbers appear as the script prints them: charFlags 0x1234 is 4660 and layoutChoice3 0x0101
    // is 257. The last entry, bytes.left, has to be 0, which shows that the script's idea of the
    // sizes used up the whole file.
    const std::map<std::string, std::string> expected = {
        {"section.count", "1"},
        {"left", "100"},
        {"top", "-200"},
        {"right", "70000"},
        {"bottom", "2147483647"},
        {"order", "3"},
        {"column", "-1"},
        {"cellLeft", "11"},
        {"cellHeight", "14"},
        {"hAlign", "-9"},
        {"borderLeft", "-3"},
        {"weightLeft", "2"},
        {"lineHeight", "6"},
        {"meanScore", "7"},
        {"laidOut", "8"},
        {"attr.fixedArea", "1"},
        {"attr.areaType", "255"},
        {"attr.language", "2003"},
        {"attr.option13", "9"},
        {"attr.direction", "4"},
        {"attr.class", "g"},
        {"attr.fixedChars", "1"},
        {"attr.directionFlag3", "-2"},
        {"attr.userPatterns", "0"},
        {"attr.lineFeedMode", "2"},
        {"attr.charKinds", "32767,-32768"},
        {"attr.layoutChoice2", "1"},
        {"attr.layoutChoice3", "257"},
        {"lines", "1"},
        {"cells", "0"},
        {"recgs", "1"},
        {"exclusions", "0"},
        {"recg0.box", "7,8,9,-7"},
        {"recg0.codes", "0x82a0,0x82a1,0x82a2,0x82a3,0x82a4,0x82a5,0x82a6,0x82a7,0x82a8,0x82a9"},
        {"recg0.scores", "0,-100,-200,-300,-400,-500,-600,-700,-800,-900"},
        {"recg0.candBytes", "200,201,202,203,204,205,206,207,208,209"},
        {"recg0.candCount", "10"},
        {"recg0.segMark", "150"},
        {"recg0.value", "-3"},
        {"recg0.charFlags", "4660"},
        {"line0.box", "10,20,30,40"},
        {"line0.lastLine", "1"},
        {"line0.flag", "5"},
        {"line0.values", "-4,-3,-2,-1,0,1,2,3"},
        {"line0.text0.box", "8,9,10,-8"},
        {"line0.chars0.box", "9,10,11,-9"},
        {"line0.chars1.box", "10,11,12,-10"},
        {"line0.chars1.charFlags", "4660"},
        {"bytes.left", "0"},
    };
    // Goes through the expected names only, so further values from the script do no harm. A
    // missing name ends the test before its iterator is used.
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const auto it = values.find(name);
        ASSERT_NE(it, values.end());
        EXPECT_EQ(it->second, value);
    }
}

}  // namespace
