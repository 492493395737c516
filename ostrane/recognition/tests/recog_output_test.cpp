// The recognition output: confidence classes, the capacity rule, the request
// block and the stored form of TextChar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>  // for getpid

#include "getrecg_param.h"
#include "recognition/recog_output.h"
#include "recognition/ruby_marks.h"
#include "recognition/textchar_codec.h"
#include "recognition_fixtures.h"
#include "textchar.h"

using namespace ostrane;
using recognition_test::OutputBuffers;

// The rows sit on both sides of the band edges: 900 still gives class 8 and 901 gives 7, 1199
// gives 5 and 1200 gives 4. The class number falls as the score rises, and from 1500 up to the
// 9999 tested here it stays at 1.
TEST(ConfidenceClass, FollowsTheScoreBands) {
    struct Row {
        int score, expected;
    };
    const Row rows[] = {
        {0, 8},   {900, 8},  {901, 7},  {999, 7},  {1000, 6}, {1099, 6}, {1100, 5},
        {1199, 5}, {1200, 4}, {1300, 3}, {1400, 2}, {1499, 2}, {1500, 1}, {9999, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.score);
        EXPECT_EQ(confidenceClass(row.score), row.expected);
    }
}

TEST(RecogOutput, BeginPreparesAPrivateRun) {
    // The fixture's constructor starts the run through beginRecogOutput. Without its second
    // argument no confidence array is attached, so the pointer is expected to be null below.
    OutputBuffers buffers(100);
    const RecogOutput& out = recogOutput();
    EXPECT_EQ(out.recordCount, 0);
    EXPECT_EQ(out.rectCount, 0);
    EXPECT_EQ(out.confidences, nullptr);
    EXPECT_EQ(out.cellSeparator, kTextTab);
    EXPECT_EQ(out.fieldEndCode, kTextLineFeed);
    EXPECT_TRUE(out.halfWidthOn);
    EXPECT_EQ(out.engineSet, 3);
    EXPECT_EQ(out.statusWord, 2);
    // The counts start at -1, so a getter that wrote nothing would fail the checks for 0.
    int records = -1, rects = -1;
    getRecogOutputCounts(&records, &rects);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(rects, 0);
}

// The first character gets rectangle 1; the confidence class lands at the
// rectangle count, so a character without a box rewrites the last entry.
TEST(RecogOutput, CharactersTakeRectanglesFromOne) {
    // The second argument attaches the confidence array after the run has begun, which lets the
    // classes be read back.
    OutputBuffers buffers(100, true);
    const TextRect box{1, 2, 3, 4};
    ASSERT_EQ(appendCharacter(TextChar{}, &box, false, 850), 1);
    // The true argument makes the stored index negative: this is the second rectangle, so the
    // record holds -2. Its score 1250 puts class 4 at confidences[2] for the moment.
    ASSERT_EQ(appendCharacter(TextChar{}, &box, true, 1250), 1);
    // With no box the rectangle count stays at 2 and the record's index is 0. Score 1600 gives
    // class 1, which replaces the 4 at confidences[2].
    ASSERT_EQ(appendCharacter(TextChar{}, nullptr, false, 1600), 1);
    EXPECT_EQ(buffers.records[0].rectIndex, 1);
    EXPECT_EQ(buffers.records[1].rectIndex, -2);
    EXPECT_EQ(buffers.records[2].rectIndex, 0);
    EXPECT_EQ(buffers.rects[1].left, 1);
    EXPECT_EQ(buffers.confidences[1], 8);
    EXPECT_EQ(buffers.confidences[2], 1) << "overwritten by the character without a box";
    EXPECT_EQ(buffers.rectCount(), 2);
}

// Capacity 6 leaves room for 4 records and rectangle indexes 1..4.
TEST(RecogOutput, StopsAtCapacityMinusTwoWithConsistentCounts) {
    OutputBuffers buffers(6);
    const TextRect box{0, 0, 9, 9};
    // The loop below counts successful appends and ends at the first result other than 1, so it
    // relies on the capacity check to stop.
    int written = 0;
    while (appendCharacter(TextChar{}, &box, false, 900) == 1) ++written;
    EXPECT_EQ(written, 4);
    EXPECT_EQ(buffers.recordCount(), 4);
    EXPECT_EQ(buffers.rectCount(), 4);
    EXPECT_TRUE(recordBufferAtLimit());
    // A plain record without a rectangle meets the same limit, and the refused append leaves the
    // count at 4.
    EXPECT_EQ(appendTextChar(TextChar{}), kBufferFull);
    EXPECT_EQ(buffers.recordCount(), 4);
}

TEST(RecogOutput, LoadsAndAnswersTheRequestBlock) {
    std::vector<TextChar> records(50);
    std::vector<TextRect> rects(50);
    GetRecgParam request{};
    request.records = records.data();
    // The request arrives with three records and two rectangles already in use, so new output has
    // to continue behind them.
    request.recordCount = 3;
    request.recordCapacity = 50;
    request.rects = rects.data();
    request.rectCount = 2;
    request.rectCapacity = 50;
    // The two punctuation settings use different numbers for the same character: separator 1 and
    // field end code 2 both load as a comma.
    request.cellSeparator = 1;
    request.fieldEndCode = 2;
    request.engineKind = 11;
    request.englishEngineForced = 1;
    request.engineFlags = 7;
    loadRecogOutput(request);
    EXPECT_EQ(recogOutput().cellSeparator, kTextComma);
    EXPECT_EQ(recogOutput().fieldEndCode, kTextComma);
    EXPECT_EQ(recogOutput().engineSet, 2);
    EXPECT_TRUE(recogOutput().englishForced);
    EXPECT_EQ(recogOutput().engineFlags, 7);
    ASSERT_EQ(appendTextChar(TextChar{}), 1);
    EXPECT_EQ(records[3].codeByte, 0) << "appended after the caller's records";
    // The appended record raises the answer from 3 to 4. appendTextChar takes no rectangle, so
    // that count goes back as 2. The forced-English field went in as 1 and comes back as 2.
    storeRecogOutputCounts(request);
    EXPECT_EQ(request.recordCount, 4);
    EXPECT_EQ(request.rectCount, 2);
    EXPECT_EQ(request.englishEngineForced, 2);
}

// The ruby marks of a request: the caller's marks when it gives them (empty
// ones too: the user cleared them to have no bracket), the library's
// brackets for a mark not given.
TEST(RecogOutput, EmptyRubyMarksStayEmpty) {
    // A null pointer and an empty string mean different things here, so the rows keep raw C
    // strings: null asks for the default and "" asks for no mark.
    struct Row {
        const char* name;
        const char *base, *start, *end;
        std::vector<std::uint16_t> expectedStart, expectedEnd;
    };
    // The bytes 0x81 0x79 form one double-byte character, so the expected start mark is the single
    // code 0x8179 and not two codes.
    const Row rows[] = {
        {"the caller's marks", "", "\x81\x79", "\x81\x7A", {0x8179}, {0x817A}},
        {"empty marks", "", "", "", {}, {}},
        {"no marks", nullptr, nullptr, nullptr, {'('}, {')'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GetRecgParam request{};
        request.rubyTargets = row.base;
        request.rubyStartMark = row.start;
        request.rubyEndMark = row.end;
        loadRecogOutput(request);
        const RubyMarks marks = loadRubyMarks();
        // The base mark has no default bracket: it is empty for a null pointer as well as for an
        // empty string.
        EXPECT_TRUE(marks.base.empty());
        EXPECT_EQ(marks.start, row.expectedStart);
        EXPECT_EQ(marks.end, row.expectedEnd);
    }
}

namespace {

// The multi-byte values make byte order and sign visible in the stored form. For example, -300 is
// 0xFED4 in 16 bits and must appear as D4 FE.
TextChar sampleRecord() {
    TextChar r{};
    r.leadByte = 0x88;
    r.codeByte = 0x9F;
    r.rectIndex = -300;
    r.userByte = 7;
    r.markByte = 1;
    r.areaNo = 0x1234;
    r.typeface = 2;
    r.letterColor = 0x00FF0002;
    r.charClass = -2;
    r.charSize = 10;
    return r;
}

}  // namespace

TEST(TextCharCodec, WritesEighteenLittleEndianBytes) {
    std::vector<std::uint8_t> bytes;
    const TextChar record = sampleRecord();
    writeTextChars({&record, 1}, bytes);
    // The fields follow each other without padding: 1+1+2+1+1+2+2+4+2+2 gives 18 bytes. The colour
    // 0x00FF0002 becomes 02 00 FF 00, and the class -2 becomes FE FF.
    const std::vector<std::uint8_t> expected = {0x88, 0x9F, 0xD4, 0xFE, 0x07, 0x01, 0x34, 0x12, 0x02,
                                                0x00, 0x02, 0x00, 0xFF, 0x00, 0xFE, 0xFF, 0x0A, 0x00};
    EXPECT_EQ(bytes, expected);
    const std::vector<TextChar> back = readTextChars(bytes);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].rectIndex, -300);
    EXPECT_EQ(back[0].letterColor, 0x00FF0002);
    EXPECT_EQ(back[0].charClass, -2);
    // Removing one byte leaves 17, less than one whole record, so the reader must return an empty
    // list.
    bytes.pop_back();
    EXPECT_TRUE(readTextChars(bytes).empty()) << "a partial record is not read";
}

TEST(TextCharCodec, RectanglesAreFourLittleEndianInts) {
    std::vector<std::uint8_t> bytes;
    // The value -1 checks the sign through four FF bytes, and 0x01020304 checks the order by
    // coming out as 4, 3, 2, 1.
    const TextRect rect{1, -1, 0x01020304, 0};
    writeTextRects({&rect, 1}, bytes);
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

// An independent reader: Python's struct module with the documented layout.
TEST(TextCharCodec, PythonStructReadsTheStoredForm) {
    std::vector<std::uint8_t> bytes;
    const TextChar record = sampleRecord();
    writeTextChars({&record, 1}, bytes);
    // The variable must name the directory that holds read_textchar.py; when it is unset the test
    // fails here, before any file is written.
    const char* source = std::getenv("VARNEL_RECOGNITION_TESTS");
    ASSERT_NE(source, nullptr);
    // The process id keeps test processes running at the same time from writing to one file.
    const std::string path = testing::TempDir() + "textchar_" + std::to_string(::getpid()) + ".bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string command = "/usr/bin/python3 " + std::string(source) + "/read_textchar.py " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // The result is kept and asserted only after the pipe is closed and the file removed, so a
    // failed read leaves neither behind.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::remove(path.c_str());
    ASSERT_TRUE(read);
    // The reader prints decimals: 0x88 is 136, 0x1234 is 4660 and 0x00FF0002 is 16711682. fgets
    // keeps the newline, so the expected text ends with one.
    EXPECT_STREQ(line, "136 159 -300 7 1 4660 2 16711682 -2 10\n");
}
