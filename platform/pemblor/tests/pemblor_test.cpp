// Character kinds, character-kind tables and the size rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fld_line.h"
#include "pemblor.h"
#include "recg.h"

namespace {

// The edges are inclusive, so a width of 46 runs from 0 to 45.
Recg boxOf(std::uint16_t code, int width, int height) {
    Recg box{};
    box.right = width - 1;
    box.bottom = height - 1;
    box.codes[0] = code;
    box.scores[0] = 600;
    box.candCount = 1;
    return box;
}

// Only the character width and height, values 1 and 2 of the line, are filled; the rest stays
// zero.
FldLine lineOf(int charWidth, int charHeight) {
    FldLine line{};
    line.lineValues[1] = static_cast<std::int16_t>(charWidth);
    line.lineValues[2] = static_cast<std::int16_t>(charHeight);
    return line;
}

// Gives each test a folder for table files and an unrestricted start. The recognition choice
// belongs to the whole process and outlives a test, so it is reset on both sides.
class Pemblor : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: ctest runs the cases of this file in parallel.
        folder_ = std::filesystem::temp_directory_path() / ("pemblor_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        ASSERT_EQ(setRecogCharKind(0, 0), 1);
    }
    void TearDown() override {
        setRecogCharKind(0, 0);
        SetSysCharspecFilename("");
        std::filesystem::remove_all(folder_);
    }
    // Each target must be at least 0x8141 and its offset below size, as the index is not checked.
    // The default size is that of a whole table; other sizes produce files to be refused.
    void writeTable(const std::string& name, std::initializer_list<std::uint16_t> targets, std::size_t size = 26981) {
        std::string table(size, '\0');
        for (std::uint16_t code : targets) table[code - 0x8141] = 1;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(folder_ / name, std::ios::binary) << table;
    }
    std::filesystem::path folder_;
};

}  // namespace

// Each row sets one choice and asks for one code. No system default table may be active here, or
// the row with kinds 0 would report a restriction.
TEST_F(Pemblor, KindFlagsSelectCodeClasses) {
    struct Row {
        const char* name;
        std::int16_t kinds;
        std::uint16_t code;
        bool allowed;
    };
    const Row rows[] = {
        {"all kinds", 0, 0x944C, true},
        {"hiragana among hiragana", kKindHiragana, 0x82A0, true},
        {"katakana refused as hiragana", kKindHiragana, 0x8341, false},
        {"long vowel mark with katakana", kKindKatakana, 0x815B, true},
        {"kanji", kKindKanji, 0x944C, true},
        {"iteration mark with kanji", kKindKanji, 0x8158, true},
        {"full-width digit", kKindDigits, 0x8250, true},
        {"kanji refused as a digit", kKindDigits, 0x88EA, false},
        {"letter", kKindLetters, 0x8260, true},
        {"symbol", kKindSymbols, 0x8142, true},
        {"digits or letters", kKindDigits | kKindLetters, 0x8281, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(setRecogCharKind(row.kinds, 0), 1);
        EXPECT_EQ(isRecogTargetCode(row.code), row.allowed ? 1 : 0);
        EXPECT_EQ(isRecogTargetRestricted(), row.kinds != 0 ? 1 : 0);
    }
}

// Follows tables through selection, refusal and reload. The three good tables overlap on purpose,
// so that each answer shows which of them was consulted.
TEST_F(Pemblor, TablesComeFromTheCataloguesFolders) {
    writeTable("Charkind00007", {0x944C});
    writeTable("Charkind@00002", {0x8250});
    writeTable("Charkind", {0x944C, 0x8250, 0x82A0});
    writeTable("Charkind00008", {}, 100);
    // The index file user.csp is never created: only its folder is used to find the user tables.
    ASSERT_EQ(SetCharspecFilename((folder_ / "user.csp").c_str()), 1);
    // The default table has to be written before this call, since it is read when the path is set.
    ASSERT_EQ(SetSysCharspecFilename((folder_ / "Charkind").c_str()), 1);

    // The system default table restricts every choice.
    EXPECT_EQ(isRecogTargetRestricted(), 1);
    EXPECT_EQ(isRecogTargetCode(0x8CFB), 0);
    EXPECT_EQ(isRecogTargetCode(0x82A0), 1);

    ASSERT_EQ(setRecogCharKind(kKindTable, 7), 1);
    EXPECT_EQ(isRecogTargetCode(0x944C), 1);
    // The default table lists this code but table 7 does not, so one refusal is enough.
    EXPECT_EQ(isRecogTargetCode(0x82A0), 0);
    ASSERT_EQ(setRecogCharKind(kKindTable, -2), 1);
    EXPECT_EQ(isRecogTargetCode(0x8250), 1);
    // Table 7 allowed this code; selecting -2 replaces that table instead of adding to it.
    EXPECT_EQ(isRecogTargetCode(0x944C), 0);

    // No file with number 9 was written, whereas number 8 exists with only 100 bytes, which gives
    // the two different errors.
    EXPECT_EQ(setRecogCharKind(kKindTable, 9), kCharKindFileUnreadable);
    EXPECT_EQ(setRecogCharKind(kKindTable, 8), kCharKindFileBroken);
    // Longer than a table, and endless: refused after one byte too many.
    writeTable("Charkind00006", {0x944C}, 26982);
    EXPECT_EQ(setRecogCharKind(kKindTable, 6), kCharKindFileBroken);
    std::filesystem::create_symlink("/dev/zero", folder_ / "Charkind00005");
    EXPECT_EQ(setRecogCharKind(kKindTable, 5), kCharKindFileBroken);
    EXPECT_EQ(isRecogTargetCode(0x8250), 1);  // the refused tables changed nothing

    // A changed table is read again on request.
    writeTable("Charkind@00002", {0x82A0});
    // The table is held in memory, so rewriting its file has no effect until this call. Both new
    // codes are in the default table, which therefore does not hide the change.
    EXPECT_EQ(UpdateCharSpecTable(-2), 1);
    EXPECT_EQ(isRecogTargetCode(0x82A0), 1);
    EXPECT_EQ(isRecogTargetCode(0x8250), 0);
}

TEST_F(Pemblor, RefusesMissingPaths) {
    EXPECT_EQ(SetCharspecFilename(nullptr), 0);
    EXPECT_EQ(SetCharspecFilename(std::string(300, 'a').c_str()), 0);
    ASSERT_EQ(SetCharspecFilename(""), 1);
    EXPECT_EQ(setRecogCharKind(kKindTable, 1), kCharKindFileUnreadable);
}

TEST(PemblorSizes, StandardSizesAndChecks) {
    EXPECT_EQ(getStdWidth(0x944C, 46), 50);  // a kanji fills 92 % of its cell
    EXPECT_EQ(getStdHeight(0x944C, 46), 50);
    // 30 / 0.6 gives 50 for the small kana and 30 / 0.85 about 35 for the full-size one.
    EXPECT_GT(getStdWidth(0x829F, 30), getStdWidth(0x82A0, 30));  // a small kana stands for a larger cell
    EXPECT_EQ(isStableSizeChar(0x944C), 1);
    EXPECT_EQ(isStableSizeChar(0x815B), 0);  // ー
    EXPECT_EQ(isStableSizeChar(0x8250), 0);  // full-width digit

    // With a cell of 50, a tolerance of 20 percent reaches up to 60 and one of 30 percent up to
    // 65.
    const FldLine line = lineOf(50, 50);
    struct Row {
        const char* name;
        Recg box;
        int tolerance;
        int size, across, along;
    };
    // A kanji 23 wide stands for a cell of 25 and one 70 high for about 76, both out of tolerance.
    // Punctuation 12 wide passes because its size is not stable and only an upper limit applies;
    // 70 wide is beyond that limit.
    const Row rows[] = {
        {"kanji of the line's size", boxOf(0x944C, 46, 46), 20, 1, 1, 1},
        {"kanji half the size", boxOf(0x944C, 23, 46), 20, 0, 0, 1},
        {"kanji too tall", boxOf(0x944C, 46, 70), 20, 0, 1, 0},
        {"small punctuation fits", boxOf(0x8142, 12, 12), 20, 1, 1, 1},
        {"punctuation larger than the cell", boxOf(0x8142, 70, 12), 30, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The combined check passes only when both directions do, so a row failing in one
        // direction expects 0 here.
        EXPECT_EQ(chkCharSize(&row.box, &line, row.tolerance), row.size);
        EXPECT_EQ(chkCharHSize(&row.box, &line, row.tolerance), row.across);
        EXPECT_EQ(chkCharVSize(&row.box, &line, row.tolerance), row.along);
    }
    // A zeroed box has no candidates, hence no code whose cell share could be looked up.
    Recg empty{};
    EXPECT_EQ(chkCharSize(&empty, &line, 20), 0);
    EXPECT_EQ(chkCharSize(nullptr, &line, 20), 0);
}

TEST(PemblorCodes, RadicalsCandidatesAndTexts) {
    EXPECT_EQ(isHorizontalRadical(0x8343, 'L'), 1);  // イ
    EXPECT_EQ(isHorizontalRadical(0x8343, 'R'), 0);
    EXPECT_EQ(isHorizontalRadical(0x838A, 'R'), 1);  // リ
    // A side other than L or R gives 0 even for a listed code.
    EXPECT_EQ(isHorizontalRadical(0x838A, 'X'), 0);

    Recg box = boxOf(0x838D, 40, 40);  // ロ
    box.codes[1] = 0x8CFB;             // 口
    box.scores[1] = 610;
    box.candCount = 2;
    // The code is already second, so it moves up and the former first one slides down; the count
    // stays at 2.
    ASSERT_EQ(setcode2cand(&box, 0x8CFB), 1);
    EXPECT_EQ(box.codes[0], 0x8CFB);
    EXPECT_EQ(box.codes[1], 0x838D);
    // The front place keeps its score of 600; the 610 that came with the moved code does not go
    // with it.
    EXPECT_EQ(box.scores[0], 600);
    EXPECT_EQ(box.candCount, 2);
    ASSERT_EQ(setcode2cand(&box, 0x8250), 1);  // a new code is added in front
    EXPECT_EQ(box.codes[0], 0x8250);
    EXPECT_EQ(box.candCount, 3);
    EXPECT_EQ(setcode2cand(nullptr, 0x8250), 0);

    EXPECT_STREQ(getCodeStringFromPseudoCode('A'), "A");
    EXPECT_STREQ(getCodeStringFromPseudoCode(0x7FFF), "");
}

TEST(PemblorCodes, DefaultTableListsTheCharacters) {
    // One byte more than a table file, because this buffer starts at 0x8140 and a file at 0x8141.
    // Code 0x944C is at index 4876 here and at 4875 in a file.
    std::vector<std::uint8_t> table(26982);
    ASSERT_EQ(GetDefaultRcgCharSpec(table.data(), static_cast<int>(table.size())), 26982);
    EXPECT_EQ(table[0], 0);                  // the full-width space
    EXPECT_EQ(table[0x944C - 0x8140], 1);    // 猫
    EXPECT_EQ(table[0x85A0 - 0x8140], 0);    // an empty row
    EXPECT_EQ(GetDefaultRcgCharSpec(nullptr, 10), 0);
}
