// Character-kind catalogues: tables saved and read back (also by an
// independent reader), the index rewritten after an add and a delete, damaged
// files refused with nothing changed, and the exported readers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/char_kind_files.h"
#include "codepage.h"  // for win::utf8ToSjis
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "testing/command_output.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrane;

// Exercises catalogues made of an index file and one numbered table file per entry in the same
// folder. Indexes are either produced by saving tables or written byte by byte, which allows
// damaged ones, and the outcome is checked through the library, through the raw bytes and through
// a separate Python reader. The library keeps the paths of a user and a system catalogue between
// calls, so the fixture clears both around each test. Tables are read by their place in the index
// but deleted by their number, and the two drift apart after a deletion.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary, so the file is flushed and closed by the end
// of the statement and the next call can read it.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// An index written byte by byte: entries of (number, Shift-JIS title).
std::vector<std::uint8_t> indexBytes(int count, int last, const std::vector<std::pair<int, std::string>>& entries) {
    // The count and the last number are 16-bit values, low byte first, so a count of -1 becomes FF
    // FF. Both are passed apart from the entries so that a header can contradict them.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                       static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(last >> 8)};
    for (const auto& [number, title] : entries) {
        bytes.push_back(static_cast<std::uint8_t>(number));
        bytes.push_back(static_cast<std::uint8_t>(number >> 8));
        // The zero fill supplies the title's terminator. A title must not be longer than the
        // field, since it is copied whole.
        std::vector<std::uint8_t> field(kCharKindTitleBytes, 0);
        std::memcpy(field.data(), title.data(), title.size());
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    return bytes;
}

// The number is left alone here; saveCharKindTable fills it in.
CharKindTable table(const std::string& title, std::initializer_list<std::uint16_t> targets) {
    CharKindTable t;
    t.title = title;
    for (const std::uint16_t code : targets) t.setTarget(code, true);
    return t;
}

class CharKindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() / ("char_kinds_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        index_ = (folder_ / "user.csp").string();
        setUserCharKindIndex(std::string());
        CharspecSysEntry("");
    }
    void TearDown() override {
        setUserCharKindIndex(std::string());
        CharspecSysEntry("");
        fs::remove_all(folder_);
    }
    // The reader prints the header, then a line for each table with its number, title and target
    // codes, or a dash when it has no targets.
    std::string reader() const {
        return testing_tools::commandOutput("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) +
                                            "/ostrane/api/tests/char_kind_reader.py " + index_);
    }
    // Everything in the folder, so that a test sees no file left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    std::string index_;
};

TEST_F(CharKindFilesTest, TablesSavedReadBackAndSeenByAnIndependentReader) {
    CharKindTable kana = table("かな", {0x82A0, 0x82F1});
    CharKindTable digits = table("数字", {0x824F, 0x8258});
    CharKindTable last = table("最後の表", {0x8141, 0xEAA5});
    ASSERT_EQ(saveCharKindTable(index_, kana), kCharKindOk);
    ASSERT_EQ(saveCharKindTable(index_, digits), kCharKindOk);
    ASSERT_EQ(saveCharKindTable(index_, last), kCharKindOk);
    EXPECT_EQ(kana.number, 1);
    EXPECT_EQ(last.number, 3);
    EXPECT_EQ(reader(),
              "count 3 last 3\n"
              "1 かな 26981 82A0,82F1\n"
              "2 数字 26981 824F,8258\n"
              "3 最後の表 26981 8141,EAA5\n");
    // The header is 4 bytes and each entry 257: a 2-byte number and a 255-byte title field. Three
    // entries make 775 bytes.
    EXPECT_EQ(fs::file_size(index_), 4u + 3 * 257);

    CharKindTable back;
    // Places count from 0, so place 2 holds table number 3, and place 3 is already past the end.
    ASSERT_EQ(readCharKindTable(index_, 2, false, back), kCharKindOk);
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.title, "最後の表");
    EXPECT_TRUE(back.isTarget(0x8141));
    EXPECT_TRUE(back.isTarget(0xEAA5));
    // 0x8140 is the code just before a target, so a table shifted by one would show here.
    EXPECT_FALSE(back.isTarget(0x8140));
    EXPECT_FALSE(back.isTarget(0x82A0));
    EXPECT_EQ(readCharKindTable(index_, 3, false, back), kCharKindNoEntry);
    EXPECT_EQ(readCharKindTable(index_, -1, false, back), kCharKindNoEntry);

    // A title already listed keeps its number and place; only its table changes.
    CharKindTable changed = table("数字", {0x8250});
    ASSERT_EQ(saveCharKindTable(index_, changed), kCharKindOk);
    // The old targets 824F and 8258 are gone from the listing below: saving replaces the table and
    // does not merge into it.
    EXPECT_EQ(changed.number, 2);
    EXPECT_EQ(reader(),
              "count 3 last 3\n"
              "1 かな 26981 82A0,82F1\n"
              "2 数字 26981 8250\n"
              "3 最後の表 26981 8141,EAA5\n");
}

TEST_F(CharKindFilesTest, DeletingRewritesTheIndexAndNumbersAreNeverReused) {
    for (const char* title : {"一", "二", "三"}) {
        CharKindTable t = table(title, {0x889F});
        ASSERT_EQ(saveCharKindTable(index_, t), kCharKindOk);
    }
    // This 2 is a number, not a place: place 2 would be the third table. The header's last number
    // stays 3 although only two entries remain.
    ASSERT_EQ(deleteCharKindTable(index_, 2), kCharKindOk);
    EXPECT_EQ(reader(), "count 2 last 3\n1 一 26981 889F\n3 三 26981 889F\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"Charkind00001", "Charkind00003", "user.csp"}));
    EXPECT_EQ(deleteCharKindTable(index_, 2), kCharKindNoEntry);

    ASSERT_EQ(deleteCharKindTable(index_, 1), kCharKindOk);
    ASSERT_EQ(deleteCharKindTable(index_, 3), kCharKindOk);
    // The last number outlives the entries. Taken from the list instead, the next number would be
    // 1 again.
    EXPECT_EQ(reader(), "count 0 last 3\n");
    CharKindTable next = table("四", {});
    ASSERT_EQ(saveCharKindTable(index_, next), kCharKindOk);
    EXPECT_EQ(next.number, 4);
    EXPECT_EQ(reader(), "count 1 last 4\n4 四 26981 -\n");
}

TEST_F(CharKindFilesTest, NumbersGoPastEveryListedOneAndRunOutCleanly) {
    // A last number below a listed one (a damaged header) must not make the
    // new table take table 7's file.
    writeBytes(index_, indexBytes(1, 2, {{7, win::utf8ToSjis("七")}}));
    // The file is filled with ones so that any overwriting by the new table, whose targets are
    // empty, would be seen.
    writeBytes(folder_ / "Charkind00007", std::vector<std::uint8_t>(kCharKindFileBytes, 1));
    CharKindTable t = table("新", {});
    ASSERT_EQ(saveCharKindTable(index_, t), kCharKindOk);
    EXPECT_EQ(t.number, 8);
    EXPECT_EQ(bytesOf(folder_ / "Charkind00007"), std::vector<std::uint8_t>(kCharKindFileBytes, 1));

    // 32767 is the highest number a signed 16-bit field can hold. One more would read back as
    // negative, and negative numbers are refused as damage.
    writeBytes(index_, indexBytes(1, 32767, {{32767, "full"}}));
    const std::vector<std::uint8_t> before = bytesOf(index_);
    CharKindTable more = table("more", {});
    EXPECT_EQ(saveCharKindTable(index_, more), kCharKindNumbersUsedUp);
    EXPECT_EQ(bytesOf(index_), before);
}

TEST_F(CharKindFilesTest, DamagedFilesAreRefusedAndLeftAsTheyWere) {
    const std::string good = win::utf8ToSjis("表");
    // 254 letters leave just the last byte of the 255-byte field as terminator; overwriting that
    // byte gives a title with no end.
    std::vector<std::uint8_t> unterminated = indexBytes(1, 1, {{1, std::string(254, 'a')}});
    unterminated.back() = 'a';
    std::vector<std::uint8_t> trailing = indexBytes(1, 1, {{1, good}});
    trailing.push_back(0);
    std::vector<std::uint8_t> cut = indexBytes(1, 1, {{1, good}});
    cut.pop_back();
    const struct {
        const char* name;
        std::vector<std::uint8_t> index;
    } cases[] = {
        {"empty file", {}},
        {"header cut short", {1, 0, 1}},
        {"negative count", indexBytes(-1, 0, {})},
        {"fewer entries than counted", indexBytes(2, 2, {{1, good}})},
        {"entry cut short", cut},
        {"bytes after the last entry", trailing},
        {"title without its terminator", unterminated},
        {"number zero", indexBytes(1, 1, {{0, good}})},
        {"negative number", indexBytes(1, 1, {{-4, good}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(index_, c.index);
        // Table 1 exists on each pass, so a delete or save that acted before checking the index
        // would change or remove a real file.
        writeBytes(folder_ / "Charkind00001", std::vector<std::uint8_t>(kCharKindFileBytes, 1));
        CharKindIndex index;
        EXPECT_EQ(readCharKindIndex(index_, index), kCharKindReadError);
        CharKindTable t = table("新しい表", {0x82A0});
        EXPECT_EQ(saveCharKindTable(index_, t), kCharKindReadError);
        EXPECT_EQ(deleteCharKindTable(index_, 1), kCharKindReadError);
        HGLOBAL titles = nullptr;
        EXPECT_EQ(GetTitleList(index_.c_str(), &titles), -1);
        // The caller's handle stays null on failure, so there is nothing to free.
        EXPECT_EQ(titles, nullptr);
        EXPECT_EQ(GetCharSpecIndex(index_.c_str(), good.c_str(), 1), kCharKindReadError);
        EXPECT_EQ(bytesOf(index_), c.index);
        EXPECT_EQ(bytesOf(folder_ / "Charkind00001"), std::vector<std::uint8_t>(kCharKindFileBytes, 1));
        // The listing also catches temporary files or a new table left behind by the refused save.
        EXPECT_EQ(files(), (std::vector<std::string>{"Charkind00001", "user.csp"}));
    }
}

TEST_F(CharKindFilesTest, TableFilesOfTheWrongSizeAreRefused) {
    writeBytes(index_, indexBytes(1, 1, {{1, "t"}}));
    const struct {
        const char* name;
        std::size_t size;
        int expected;
    } cases[] = {
        {"empty", 0, kCharKindReadError},
        {"one byte short", kCharKindFileBytes - 1, kCharKindReadError},
        {"one byte long", kCharKindFileBytes + 1, kCharKindReadError},
        {"whole", kCharKindFileBytes, kCharKindOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder_ / "Charkind00001", std::vector<std::uint8_t>(c.size, 1));
        CharKindTable t;
        // A marker title shows that a failed read leaves the caller's table alone. On success it
        // becomes "t", which comes from the index.
        t.title = "untouched";
        EXPECT_EQ(readCharKindTable(index_, 0, false, t), c.expected);
        EXPECT_EQ(t.title, c.expected == kCharKindOk ? "t" : "untouched");
    }
    fs::remove(folder_ / "Charkind00001");
    CharKindTable t;
    // A table that is listed but has no file gives a different code from one of the wrong size.
    EXPECT_EQ(readCharKindTable(index_, 0, false, t), kCharKindCannotOpen);
}

TEST_F(CharKindFilesTest, AFailedTableWriteLeavesTheIndexAsItWas) {
    CharKindTable first = table("一", {});
    ASSERT_EQ(saveCharKindTable(index_, first), kCharKindOk);
    const std::vector<std::uint8_t> before = bytesOf(index_);
    // The next table's file cannot take its place: a folder holds its name.
    fs::create_directories(folder_ / "Charkind00002" / "inside");
    CharKindTable second = table("二", {0x82A0});
    EXPECT_LT(saveCharKindTable(index_, second), 0);
    EXPECT_EQ(bytesOf(index_), before);
    EXPECT_EQ(files(), (std::vector<std::string>{"Charkind00001", "Charkind00002", "user.csp"}));

    // An empty title, and one longer than its field.
    for (const std::string& title : {std::string(), std::string(255, 'x')}) {
        CharKindTable bad = table(title, {});
        EXPECT_EQ(saveCharKindTable(index_, bad), kCharKindBadTitle) << title.size();
    }
    EXPECT_EQ(bytesOf(index_), before);
}

TEST(CharKindExportsTest, TableFileNamesBesideTheIndex) {
    // The folder of the index is kept and its file name replaced by the stem and five digits, or
    // by the stem alone for a negative number. With no folder, or only the root, the result is 0
    // and the name is copied unchanged.
    const struct {
        const char* index;
        int number;
        int result;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b.csp", -1, 1, "C:\\a\\Charkind"},
        {"C:\\a\\b.csp", 12, 1, "C:\\a\\Charkind00012"},
        {"/home/u/Dic/DefCharSpec.csp", 3, 1, "/home/u/Dic/Charkind00003"},
        {"/home/u/Dic/DefCharSpec.csp", -32768, 1, "/home/u/Dic/Charkind"},
        {"/home/u/Dic/DefCharSpec.csp", 32767, 1, "/home/u/Dic/Charkind32767"},
        {"plain.csp", 1, 0, "plain.csp"},
        {"/root.csp", 1, 0, "/root.csp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + std::to_string(c.number));
        char out[260];
        // The filler leaves no zero byte in the buffer, so the comparison fails unless the call
        // writes its own terminator.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(MakeSpecdataFilename(c.index, static_cast<std::int16_t>(c.number), out), c.result);
        EXPECT_STREQ(out, c.expected);
    }
    // A name that would not fit its buffer is refused, not cut.
    const std::string deep = "/" + std::string(250, 'd') + "/i.csp";
    char out[260];
    EXPECT_EQ(MakeSpecdataFilename(deep.c_str(), 1, out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(CharKindFilesTest, ExportedReadersOverBothCatalogues) {
    const std::string system = (folder_ / "SysCharSpec.csp").string();
    writeBytes(system, indexBytes(2, 2, {{1, win::utf8ToSjis("システム一")}, {2, win::utf8ToSjis("システム二")}}));
    writeBytes(index_, indexBytes(1, 5, {{5, win::utf8ToSjis("利用者")}}));

    // Without a system catalogue: the user's alone, and GetFirstIndex has nothing.
    HGLOBAL titles = nullptr;
    EXPECT_EQ(GetTitleList(index_.c_str(), &titles), 1);
    GlobalFree(titles);
    char title[kCharKindTitleBytes];
    EXPECT_EQ(GetFirstIndex(0, title), kCharKindCannotOpen);

    // The path is 260 characters long. It is refused and the stored path stays empty, not
    // shortened.
    EXPECT_EQ(CharspecSysEntry(("/" + std::string(259, 'p')).c_str()), -1);
    EXPECT_EQ(systemCharKindIndex(), "");
    ASSERT_EQ(CharspecSysEntry(system.c_str()), 0);
    ASSERT_EQ(GetTitleList(index_.c_str(), &titles), 3);
    ASSERT_EQ(GlobalSize(titles), 3u * 257);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(titles));
    const struct {
        // System entries come first and have their numbers negated, so system table 1 and a user
        // table 1 could be told apart in one list.
        int number;
        const char* title;
    } expected[] = {{-1, "システム一"}, {-2, "システム二"}, {5, "利用者"}};
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* record = bytes + i * 257;
        // The cast to 16 bits restores the sign: bytes FF FF would otherwise read as 65535 instead
        // of -1.
        EXPECT_EQ(static_cast<std::int16_t>(record[0] | record[1] << 8), expected[i].number);
        EXPECT_EQ(win::sjisToUtf8(reinterpret_cast<const char*>(record + 2)), expected[i].title);
    }
    GlobalUnlock(titles);
    GlobalFree(titles);

    // A user index that is missing leaves the system entries.
    EXPECT_EQ(GetTitleList((folder_ / "none.csp").c_str(), &titles), 2);
    GlobalFree(titles);

    const std::string second = win::utf8ToSjis("システム二");
    // The last argument steers the search: -1 finds the system title and gives its number negated,
    // 0 gives the same number unnegated, and 1 does not find it, as only the user index is
    // searched.
    EXPECT_EQ(GetCharSpecIndex(index_.c_str(), second.c_str(), -1), -2);
    EXPECT_EQ(GetCharSpecIndex(index_.c_str(), second.c_str(), 0), 2);
    EXPECT_EQ(GetCharSpecIndex(index_.c_str(), second.c_str(), 1), -1);
    EXPECT_EQ(GetCharSpecIndex(index_.c_str(), win::utf8ToSjis("利用者").c_str(), 1), 5);
    EXPECT_EQ(GetCharSpecIndex((folder_ / "none.csp").c_str(), "x", 1), kCharKindCannotOpen);

    // GetFirstIndex falls back to the system catalogue without a user index.
    std::memset(title, 0, sizeof title);
    EXPECT_EQ(GetFirstIndex(0, title), -1);
    EXPECT_EQ(win::sjisToUtf8(title), "システム一");
    setUserCharKindIndex(index_);
    EXPECT_EQ(GetFirstIndex(0, title), 5);
    EXPECT_EQ(win::sjisToUtf8(title), "利用者");
    // A user index that exists but is empty does not fall back to the system catalogue: the result
    // is 0 and the title is cleared.
    writeBytes(index_, indexBytes(0, 5, {}));
    EXPECT_EQ(GetFirstIndex(0, title), 0);
    EXPECT_STREQ(title, "");
}

}  // namespace
