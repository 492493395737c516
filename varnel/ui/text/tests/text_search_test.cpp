// Finding and replacing over a page's records, and the replace list file:
// tables of texts with their line marks and area ends, what a search finds
// from where, and what a replace-all makes of them; the list file as the
// iconv command reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/replace_list_file.h"
#include "codepage.h"  // for win::utf8ToSjis, win::sjisToUtf8
#include "document/text_records.h"  // for WideToTextRecords
#include "ui/text/text_search.h"

namespace varnel::text {
namespace {

// Records of a text written with "|" for a line mark (vertical ones with
// "!") and "#" for an area end; doubtful characters follow a "?".
std::vector<TextChar> recordsOf(const char* utf8) {
    std::vector<TextChar> out;
    bool doubtful = false;
    for (const char32_t c : QString::fromUtf8(utf8).toUcs4()) {
        TextChar r{};
        // A question mark makes no record of its own, so it takes no position: "a?b?cd" gives four
        // records, with b and c doubtful at 1 and 2.
        if (c == U'?') {
            doubtful = true;
            continue;
        }
        if (c == U'|' || c == U'!') {
            // leadByte stays 0 from the initialisation, and that is what tells a mark from the
            // second byte of a two-byte character when textOf reads the records back.
            r.codeByte = kTextLineBoundary;
            r.markByte = c == U'!' ? 128 : 0;
        } else if (c == U'#') {
            r.codeByte = kTextAreaEnd;
        } else {
            // Each character is converted alone, so the result is one or two bytes: with two, the
            // first goes to leadByte and the last to codeByte. The conversion must give at least
            // one byte, because back() needs one.
            const std::string sjis = win::utf8ToSjis(QString::fromUcs4(&c, 1).toStdString());
            if (sjis.size() == 2) r.leadByte = static_cast<std::uint8_t>(sjis[0]);
            r.codeByte = static_cast<std::uint8_t>(sjis.back());
            r.markByte = doubtful ? 1 : 0;
        }
        // Doubt covers just the one record after the question mark, so a run of doubtful
        // characters needs a question mark before each of them.
        doubtful = false;
        out.push_back(r);
    }
    return out;
}

// Search and replacement texts use the same notation as the page texts, but only the two code
// bytes survive. The mark byte is dropped, so "|" and "!" give equal cells and a question mark
// leaves no trace.
CellText cellsOf(const char* utf8) {
    CellText cells;
    for (const TextChar& r : recordsOf(utf8)) cells.push_back({r.leadByte, r.codeByte});
    return cells;
}

// Turns records back into the notation of recordsOf so that a result can be compared as one
// string. Doubt, area and size are not shown; tests that care about them look at the records.
std::string textOf(const std::vector<TextChar>& records) {
    std::string sjis;
    for (const TextChar& r : records) {
        // The lead byte has to be checked together with the code byte, since a trailing byte may
        // have the same value as a boundary code.
        if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) sjis += r.markByte == 128 ? '!' : '|';
        else if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) sjis += '#';
        else {
            if (r.leadByte != 0) sjis += static_cast<char>(r.leadByte);
            sjis += static_cast<char>(r.codeByte);
        }
    }
    // The bytes are converted only once all are collected, because half of a two-byte character
    // cannot be converted by itself.
    return win::sjisToUtf8(sjis);
}

// One search: positions in from and found count records, so marks and area ends take a place too.
// In "縦!書き!縦書き!" the marks stand at 1, 4 and 8, and the unbroken word starts at 5.
struct FindCase {
    const char* name;
    const char* text;
    const char* search;
    bool matchCase;
    bool down;
    // Going down, a match may start at this position or later: from 1 in "ab ab ab" the hit is 3.
    // Going up, the nearest earlier start is expected: from 5, inside the last "ab", it is 3. From
    // -1 there is nothing above.
    int from;
    int found;  // -1: none
};

// Line marks and area ends count as characters; the case rule folds Latin
// letters of the same width only.
const FindCase kFindCases[] = {
    {"a hit across a line mark", "にほん|ご", "ん|ご", false, true, 0, 2},
    {"a text broken by a mark does not match without it", "にほん|ご", "んご", false, true, 0, -1},
    {"across an area end", "表#題", "表#題", false, true, 0, 0},
    {"in a vertical area", "縦!書き!縦書き!", "縦書き", false, true, 0, 5},
    {"full-width lower case finds full-width upper", "ＡＢＣ abc", "ａｂｃ", false, true, 0, 0},
    {"half-width finds half-width of the other case", "ＡＢＣ abc", "ABC", false, true, 0, 4},
    {"half-width never finds full-width", "ＡＢＣ", "ABC", false, true, 0, -1},
    {"full-width never finds half-width", "abc", "ａｂｃ", false, true, 0, -1},
    {"the case counts when asked", "Abc abc", "abc", true, true, 0, 4},
    {"kana have no other case", "カナかな", "かな", false, true, 0, 2},
    {"forward from the middle", "ab ab ab", "ab", false, true, 1, 3},
    {"backward from the end", "ab ab ab", "ab", false, false, 7, 6},
    {"backward from inside the last", "ab ab ab", "ab", false, false, 5, 3},
    {"nothing before the start", "ab ab", "ab", false, false, -1, -1},
    {"nothing after the end", "ab ab", "ab", false, true, 4, -1},
};

class FindTextTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindTextTable, FindsWhereTheRuleSays) {
    const FindCase& c = GetParam();
    const std::vector<TextChar> records = recordsOf(c.text);
    EXPECT_EQ(FindText(records, c.from, cellsOf(c.search), c.down, c.matchCase), c.found) << c.name;
}

// TEST_P describes the test only; this line makes one test of it for each row of the table.
INSTANTIATE_TEST_SUITE_P(Cases, FindTextTable, testing::ValuesIn(kFindCases));

// One replace-all over a whole text: the input, the caret before it, and the text, count and caret
// expected afterwards.
struct ReplaceCase {
    const char* name;
    const char* text;
    const char* search;
    const char* replace;
    bool matchCase;
    int caret;
    const char* result;
    // Matches do not overlap: after a hit the search goes on behind it, so "aaaa" with "aa" counts
    // 2, not 3.
    int count;
    // Each match before the caret moves it by the difference in length: two matches of "aa"
    // replaced by "b" take it from 6 to 4. A caret inside a match cannot keep its place and goes
    // to the start of the match, from 2 to 1 in "xaaay".
    int caretAfter;
};

const ReplaceCase kReplaceCases[] = {
    {"every match, counted", "ab|ab#ab", "ab", "xyz", false, 0, "xyz|xyz#xyz", 3, 0},
    {"a match across a mark takes the mark with it", "にほん|ご", "ん|ご", "ンゴ", false, 0, "にほンゴ", 1, 0},
    {"the caret after matches moves by the growth", "aa-aa-", "aa", "b", false, 6, "b-b-", 2, 4},
    {"a caret inside a match goes to its start", "xaaay", "aaa", "b", false, 2, "xby", 1, 1},
    {"case folding replaces both cases", "Ab ab", "ab", "c", false, 0, "c c", 2, 0},
    {"an empty replacement deletes", "a-a", "-", "", false, 0, "aa", 1, 0},
    {"overlapping matches are taken from the left", "aaaa", "aa", "b", false, 0, "bb", 2, 0},
    {"no match leaves the text", "abc", "x", "y", false, 0, "abc", 0, 0},
};

class ReplaceAllTable : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTable, ReplacesEveryMatchForwards) {
    const ReplaceCase& c = GetParam();
    // Only the cells are filled in, with no typed text, and the call below gets no stored
    // characters, so these rows test the comparison by cells.
    TextSearchState state;
    state.search = cellsOf(c.search);
    state.replace = cellsOf(c.replace);
    state.matchCase = c.matchCase;
    const ReplaceAllResult result = ReplaceAllInText(recordsOf(c.text), state, {}, c.caret);
    EXPECT_EQ(textOf(result.text), c.result) << c.name;
    EXPECT_EQ(result.replacements, c.count) << c.name;
    EXPECT_EQ(result.caret, c.caretAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTable, testing::ValuesIn(kReplaceCases));

TEST(ReplaceAll, NewCharactersTakeTheAreaOfWhatFollowsAndSizeTen) {
    std::vector<TextChar> records = recordsOf("ab|");
    // The values differ from zero and from ten, so a field that a new character takes over can be
    // told from one that is set afresh.
    for (TextChar& r : records) r.areaNo = 7, r.rectIndex = 3, r.charSize = 40;
    TextSearchState state;
    state.search = cellsOf("ab");
    state.replace = cellsOf("X");
    const ReplaceAllResult result = ReplaceAllInText(records, state, {}, 0);
    // Two records are left, the new X and the old line mark. The check must stop the test on
    // failure, as the lines below index both.
    ASSERT_EQ(result.text.size(), 2U);
    EXPECT_EQ(result.text[0].areaNo, 7);
    EXPECT_EQ(result.text[0].charSize, 10);
    // The new character takes over the area number but not the rectangle index, which starts again
    // at 0 although the mark behind it has 3.
    EXPECT_EQ(result.text[0].rectIndex, 0);
    EXPECT_EQ(result.text[1].rectIndex, 3);  // the mark kept whole
}

// A text whose parts are stored in the sets of their areas, with each
// record's character and set as the page result reads them.
struct StoredInSets {
    // Entry i of the characters' texts and charsets belongs to record i here, so the three must
    // keep the same length.
    std::vector<TextChar> records;
    document::StoredCharacters characters;
};
StoredInSets storedInSets(const std::vector<std::pair<std::u16string, int>>& parts) {
    StoredInSets out;
    for (const auto& [text, charset] : parts) {
        std::vector<TextChar> part;
        // Each part is converted into a vector of its own, so that its size tells how many
        // records, and so how many charset entries, it added.
        document::WideToTextRecords(text, part, charset);
        out.records.insert(out.records.end(), part.begin(), part.end());
        // There is one text entry for each UTF-16 unit but one charset entry for each record. The
        // two stay in step only while each unit becomes exactly one record, so parts should hold
        // no surrogate pairs.
        for (const char16_t c : text) out.characters.texts.emplace_back(1, c);
        out.characters.charsets.insert(out.characters.charsets.end(), part.size(), charset);
    }
    return out;
}

// Typed text is looked for in the characters as each area's code page
// gives them (Western 0, Japanese 128, Korean 129, simplified Chinese 134),
// across two areas too; without the characters only the cells count.
TEST(TypedSearch, TypedTextIsFoundInTheCharactersOfEachArea) {
    // Positions run on through the parts: 東京 takes 0 and 1, the Western text 2 to 13, the Korean
    // 14 to 16 and the Chinese 17 and 18. So “Café” starts at 2, l’été at 9, and 京“ at 1 spans the
    // first two areas.
    const StoredInSets page =
        storedInSets({{u"東京", 128}, {u"“Café” l’été", 0}, {u"한국어", 129}, {u"中文", 134}});
    const struct {
        const char16_t* typed;
        // The start decides between equal hits: é stands at 6, 11 and 13, so both going down from
        // 7 and going up from 12 lead to 11. "Café" from 4 finds nothing because its only start is
        // 3.
        int from;
        bool down;
        bool matchCase;
        int found;
    } rows[] = {
        {u"“Café”", 0, true, true, 2},   {u"l’été", 0, true, true, 9},  {u"京“", 0, true, true, 1},
        {u"é", 7, true, true, 11},       {u"é", 12, false, true, 11},   {u"한국어", 0, true, true, 14},
        {u"文", 0, true, true, 18},      {u"Café", 4, true, true, -1},  {u"cAFÉ", 0, true, false, 3},
        {u"cAFÉ", 0, true, true, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.typed).toStdString());
        TextSearchState state;
        state.searchTyped = row.typed;
        // The cells are made for set 128 whatever area the text is in, so a hit in another set has
        // to come from the typed text and the stored characters.
        state.search = CellsInCharset(row.typed, 128);
        state.searchDown = row.down;
        state.matchCase = row.matchCase;
        int length = 0;
        EXPECT_EQ(FindSearchText(page.records, page.characters, row.from, state, length), row.found);
        // Without a hit there is no length to compare, and a negative found must not be used as an
        // index below.
        if (row.found < 0) continue;
        EXPECT_EQ(length, static_cast<int>(std::u16string(row.typed).size()));
        // The set of the first matched character decides whether the search is repeated without
        // characters. 京“ starts in set 128 and is left out; for the other hits the cells alone
        // must find nothing.
        if (page.characters.charsets[static_cast<std::size_t>(row.found)] != 128) {
            EXPECT_EQ(FindSearchText(page.records, {}, row.from, state, length), -1) << "the cells alone";
        }
    }
}

TEST(TypedSearch, ReplaceAllWritesTheReplacementInTheSetOfEachMatch) {
    const StoredInSets page = storedInSets({{u"“Café”", 0}, {u"한국어 책", 129}, {u"中文", 134}});
    const struct {
        const char16_t* search;
        const char16_t* replacement;
        // The page expected afterwards, again as parts with their sets. A part may be split where
        // that is handier to write: 말 and " 책" in set 129 give the same bytes as one part would.
        std::vector<std::pair<std::u16string, int>> after;
    } rows[] = {
        {u"é", u"e", {{u"“Cafe”", 0}, {u"한국어 책", 129}, {u"中文", 134}}},
        {u"”", u"»", {{u"“Café»", 0}, {u"한국어 책", 129}, {u"中文", 134}}},
        {u"한국어", u"말", {{u"“Café”", 0}, {u"말", 129}, {u" 책", 129}, {u"中文", 134}}},
        {u"中", u"汉", {{u"“Café”", 0}, {u"한국어 책", 129}, {u"汉文", 134}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.search).toStdString());
        TextSearchState state;
        state.searchTyped = row.search;
        state.replaceTyped = row.replacement;
        // Only the typed texts are set here, not the cells, so the characters passed last are
        // needed both to find the match and to know the set in which to write the replacement.
        const ReplaceAllResult result = ReplaceAllInText(page.records, state, {}, 0, page.characters);
        EXPECT_EQ(result.replacements, 1);
        // The expected bytes come from the same conversion as the page itself, so a replacement
        // written in the wrong set shows up as different bytes.
        const std::vector<TextChar> expected = storedInSets(row.after).records;
        ASSERT_EQ(result.text.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Only the code bytes are compared, since area and size of new characters follow rules
            // of their own, tested above.
            EXPECT_EQ(result.text[i].leadByte, expected[i].leadByte) << i;
            EXPECT_EQ(result.text[i].codeByte, expected[i].codeByte) << i;
        }
    }
}

TEST(ReplaceList, TheNearestMatchWinsAndAtOnePlaceTheEarlierEntry) {
    // In "abcd" the entry "cd" matches at 2, while "bc" and "b" both match at 1. The order of the
    // entries therefore matters only between the last two.
    const std::vector<ReplaceListEntry> list = {
        {cellsOf("cd"), cellsOf("1")}, {cellsOf("bc"), cellsOf("2")}, {cellsOf("b"), cellsOf("3")}};
    const std::vector<TextChar> records = recordsOf("abcd");
    int position = -1;
    // The return value is the index of the entry and position the place of the match. Going down
    // from 0, place 1 comes before 2, and there entry 1 wins over entry 2.
    EXPECT_EQ(FindReplaceListEntry(records, 0, true, list, position), 1);
    EXPECT_EQ(position, 1);
    // Going up from 3 the nearest start is 2, so "cd" wins although "bc" matches further up.
    EXPECT_EQ(FindReplaceListEntry(records, 3, false, list, position), 0);
    EXPECT_EQ(position, 2);
    // The list compares exactly: no case folding.
    EXPECT_EQ(FindReplaceListEntry(recordsOf("BC"), 0, true, list, position), -1);
    TextSearchState state;
    // In list mode the pairs come from the list argument, and the search and replace cells of the
    // state stay empty.
    state.listMode = true;
    // In "abcd" the match "bc" at 1 uses up the c, so "cd" can no longer match and the d stays.
    // The same happens after the mark, which gives two replacements.
    const ReplaceAllResult result = ReplaceAllInText(recordsOf("abcd|bcd"), state, list, 0);
    EXPECT_EQ(textOf(result.text), "a2d|2d");
    EXPECT_EQ(result.replacements, 2);
}

TEST(ErrorSearch, FindsRunsOfDoubtfulCharactersEitherWay) {
    // Without the question marks the records are a, b, c, d, the mark, e and f at 0 to 6, with the
    // doubtful runs at 1 to 2 and 5 to 6.
    const std::vector<TextChar> records = recordsOf("a?b?cd|?e?f");
    int position = 0;
    int length = 0;
    ASSERT_TRUE(FindErrorRun(records, 0, true, position, length));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(length, 2);
    ASSERT_TRUE(FindErrorRun(records, 3, true, position, length));
    EXPECT_EQ(position, 5);  // past "d" and the mark
    EXPECT_EQ(length, 2);
    // Going up also reports the start of the run and its full length, not the end that is met
    // first.
    ASSERT_TRUE(FindErrorRun(records, 4, false, position, length));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(FindErrorRun(recordsOf("abc"), 0, true, position, length));
}

// Rejected characters are the reject mark 〓 alone: a doubtful character
// is not one, and a mark split by a line mark makes two runs.
TEST(RejectSearch, FindsRunsOfTheRejectMarkEitherWay) {
    // Positions in the rows count records: in "ab〓〓c|〓d" the runs start at 2 and 6 and the line
    // mark stands at 5. Where found is false, position and length are fillers that are not
    // compared.
    struct Row {
        const char* name;
        const char* text;
        int from;
        bool down;
        bool found;
        int position, length;
    } const rows[] = {
        {"first run, down", "ab〓〓c|〓d", 0, true, true, 2, 2},
        {"past the first run", "ab〓〓c|〓d", 4, true, true, 6, 1},
        {"up from the end", "ab〓〓c|〓d", 7, false, true, 6, 1},
        {"up into a run: its start", "ab〓〓c|〓d", 3, false, true, 2, 2},
        {"split by a line mark", "〓|〓", 0, true, true, 0, 1},
        {"a doubtful character is no reject", "a?bc", 0, true, false, 0, 0},
        {"a look-alike is no reject", "＝≡", 0, true, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both start at -1, which no row expects, so a hit reported without filling them in fails
        // the comparison.
        int position = -1;
        int length = -1;
        ASSERT_EQ(FindMarkedRun(recordsOf(row.text), row.from, row.down, kFindRejects, position, length), row.found);
        if (!row.found) continue;
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(length, row.length);
    }
}

// ---- The list file ----

class ReplaceListFileTest : public testing::Test {
protected:
    // The process number keeps test programs that run at the same time out of each other's folder.
    // Tests within one process share the name, so each one has to clear it.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("replace_list_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    // This also runs after a failed ASSERT, and it removes the subfolder and the pipe that a test
    // may have made.
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }
    static void write(const std::string& file, const std::string& bytes) {
        // Binary mode keeps the line ends as given. The stream is a temporary, so it is flushed
        // and closed before the function returns and the file can be read at once. An existing
        // file is replaced.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The file as the iconv command reads it from Shift-JIS.
    static std::string iconvText(const std::string& file) {
        std::string out;
        // The bytes are decoded by a program outside the project, so an error made alike in
        // writing and reading would still be noticed. The quotes keep a path with spaces in one
        // piece.
        FILE* pipe = ::popen(("iconv -f CP932 -t UTF-8 '" + file + "'").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[256];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // A failing command gives a text of its own instead of the part read so far, so that a
        // half-converted list cannot pass for a result.
        return ::pclose(pipe) == 0 ? out : "iconv failed";
    }
};

TEST_F(ReplaceListFileTest, WrittenListsReadBackAndAsTheIconvCommandSeesThem) {
    // The pairs hold bytes already in Shift-JIS. The second byte of ソ is 0x5C, the code of the
    // backslash, and its empty replacement is a valid one, which deletes.
    const std::vector<ReplacePair> pairs = {{win::utf8ToSjis("認識"), win::utf8ToSjis("にんしき")},
                                            {"teh", "the"},
                                            {win::utf8ToSjis("ソ"), ""}};
    ASSERT_EQ(WriteReplaceList(path("a.lst"), pairs), 3);
    // Each pair ends with a carriage return and line feed, and the tab is written even when
    // nothing follows it.
    EXPECT_EQ(iconvText(path("a.lst")), "認識\tにんしき\r\nteh\tthe\r\nソ\t\r\n");
    std::vector<ReplacePair> back;
    ASSERT_EQ(ReadReplaceList(path("a.lst"), 100, back), 3);
    EXPECT_EQ(back[0].replace, pairs[0].replace);
    EXPECT_EQ(back[2].search, pairs[2].search);
}

TEST_F(ReplaceListFileTest, ReadingSkipsLinesWithoutASearchTextAndStopsAtTheLimit) {
    const std::string long76(76, 'x');
    // Of five lines, the first has no tab and the second has nothing before it, so three pairs
    // remain. Only the first tab splits a line, which leaves "b\tc" as a replacement, and the last
    // line counts without a line end.
    write(path("b.lst"), "no tab\r\n\tleading\r\na\tb\tc\r\n" + long76 + "\t1\r\nlast\tline");
    std::vector<ReplacePair> pairs;
    ASSERT_EQ(ReadReplaceList(path("b.lst"), 100, pairs), 3);
    EXPECT_EQ(pairs[0].search, "a");
    EXPECT_EQ(pairs[0].replace, "b\tc");
    // A search text is cut to 75 bytes; the line itself is kept.
    EXPECT_EQ(pairs[1].search, std::string(75, 'x'));
    EXPECT_EQ(pairs[2].replace, "line");
    // The limit counts the pairs taken, not the lines read: with 2 the two skipped lines at the
    // top use up nothing.
    ASSERT_EQ(ReadReplaceList(path("b.lst"), 2, pairs), 2);
    // A missing file is created empty.
    ASSERT_EQ(ReadReplaceList(path("new.lst"), 100, pairs), 0);
    EXPECT_TRUE(std::filesystem::exists(path("new.lst")));
}

// Control bytes would stand in the page text for a line boundary, the end
// of the text or an area's end: pairs holding them are not taken. A path
// that is no regular file (a device, a pipe, a folder) or a file past the
// size limit is refused without being opened or read.
TEST_F(ReplaceListFileTest, ControlBytesDevicesPipesAndHugeFilesAreRefused) {
    // The folder with the shared test data comes from the environment; without the variable the
    // test fails here rather than building a path from a null pointer.
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    ASSERT_NE(shared, nullptr);
    std::vector<ReplacePair> pairs;
    const std::string hostile = std::string(shared) + "/data/hostile/readers-2/replace_control_bytes.lst";
    ASSERT_GE(ReadReplaceList(hostile, 100, pairs), 0);
    for (const ReplacePair& pair : pairs)
        for (const std::string& text : {pair.search, pair.replace})
            for (const char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t') << text;
    // Three of the four lines hold a control byte in the replacement and are left out whole, so
    // only "teh" remains. One bad line does not end the reading.
    write(path("mixed.lst"), "Hello\t\x01\r\nteh\tthe\r\n,\t\x02\r\nWorld\t\x1A\r\n");
    ASSERT_EQ(ReadReplaceList(path("mixed.lst"), 100, pairs), 1);
    EXPECT_EQ(pairs[0].search, "teh");

    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe.lst").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.lst"));
    // The comma expression writes the file first and then yields its path; the file is then
    // stretched to one byte more than the limit.
    std::filesystem::resize_file((write(path("huge.lst"), "a\tb\r\n"), path("huge.lst")), kReplaceListMaxBytes + 1);
    for (const std::string& refused : {std::string("/dev/zero"), path("pipe.lst"), path("folder.lst"), path("huge.lst")}) {
        SCOPED_TRACE(refused);
        // A refusal is -1, which callers can tell from 0, the result for a list without pairs.
        EXPECT_EQ(ReadReplaceList(refused, 100, pairs), -1);
    }
    EXPECT_FALSE(IsReplaceListPath(path("pipe.lst")));
    EXPECT_FALSE(IsReplaceListPath(path("folder.lst")));
    EXPECT_FALSE(IsReplaceListPath(path("huge.lst")));
    EXPECT_FALSE(IsReplaceListPath("/dev/zero"));
    EXPECT_TRUE(IsReplaceListPath(path("mixed.lst")));
    // A path that does not exist yet is accepted, in keeping with reading and appending, which
    // create a missing file.
    EXPECT_TRUE(IsReplaceListPath(path("not_yet.lst")));
}

TEST_F(ReplaceListFileTest, OldListsAreConvertedKeepingTheListOfTheNewName) {
    // The length is given because the second byte is zero, and a plain literal would end before
    // it.
    std::string old("\x02\x00", 2);
    const auto record = [](const std::string& a, const std::string& b) {
        // A record is 48 bytes: the search text from 0 and the replacement from 24, each filled up
        // with zeros. Overwriting as many bytes as the text has keeps that size, provided each
        // text fits its half.
        std::string r(48, '\0');
        r.replace(0, a.size(), a);
        r.replace(24, b.size(), b);
        return r;
    };
    old += record(win::utf8ToSjis("旧"), win::utf8ToSjis("新")) + record("abc", "");
    // Only 20 of the 48 bytes are there, so no pair may come of it, not even one with the readable
    // "cut".
    old += record("cut", "off").substr(0, 20);  // a record that does not arrive whole
    write(path("list.slt"), old);
    // A list already has the name that the conversion will write to. Its content must end up in
    // the .bak file unchanged.
    write(path("list.lst"), "kept\tas backup\r\n");
    EXPECT_TRUE(IsOldReplaceListPath(path("list.slt")));
    ASSERT_EQ(ConvertOldReplaceList(path("list.slt")), path("list.lst"));
    EXPECT_EQ(iconvText(path("list.lst")), "旧\t新\r\nabc\t\r\n");
    EXPECT_EQ(read(path("list.lst.bak")), "kept\tas backup\r\n");
}

// A pair appended from the selection: refused for an empty or listed search
// text and for a full list (every line counts, also those reading skips);
// a last line without its line end gets one first.
TEST_F(ReplaceListFileTest, APairIsAppendedOnlyWhenTheListCanTakeIt) {
    write(path("c.lst"), "no tab\r\n\tleading\r\nab\tAB\r\nlast\tline");
    struct Case {
        const char* search;
        int limit;
        NewPairCheck expected;
    };
    // The file has four lines but only two pairs. A limit of 5 leaves room for one more and 4 does
    // not. Search texts are compared whole, so "a" is new beside "ab", and "no tab" is new because
    // its line is no pair.
    const Case cases[] = {
        {"", 100, NewPairCheck::kEmptySearch},      {"ab", 100, NewPairCheck::kAlreadyListed},
        {"last", 100, NewPairCheck::kAlreadyListed}, {"a", 100, NewPairCheck::kOk},
        {"no tab", 100, NewPairCheck::kOk},          {"new", 5, NewPairCheck::kOk},
        {"new", 4, NewPairCheck::kListFull},         {"new", 3, NewPairCheck::kListFull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNewReplacePair(path("c.lst"), c.search, c.limit), c.expected) << c.search << " " << c.limit;
    ASSERT_TRUE(AppendReplacePair(path("c.lst"), {win::utf8ToSjis("誤"), win::utf8ToSjis("正")}));
    // The missing line end is added after "last\tline"; without it the new pair would become part
    // of that replacement. The skipped lines stay as they were.
    EXPECT_EQ(iconvText(path("c.lst")), "no tab\r\n\tleading\r\nab\tAB\r\nlast\tline\r\n誤\t正\r\n");
    ASSERT_TRUE(AppendReplacePair(path("c.lst"), {"x", "y"}));
    std::vector<ReplacePair> pairs;
    // The pairs are now ab, last, 誤 and x, so the one added last has index 3.
    ASSERT_EQ(ReadReplaceList(path("c.lst"), 100, pairs), 4);
    EXPECT_EQ(pairs[3].search, "x");
    // A missing file is created with the pair.
    EXPECT_EQ(CheckNewReplacePair(path("d.lst"), "q", 100), NewPairCheck::kOk);
    // A new file starts directly with the pair: with no last line to finish, no line end is put
    // before it.
    ASSERT_TRUE(AppendReplacePair(path("e.lst"), {"q", "Q"}));
    EXPECT_EQ(read(path("e.lst")), "q\tQ\r\n");
}

}  // namespace
}  // namespace varnel::text
