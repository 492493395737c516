// Batch registration of the user's words from a Shift-JIS word file: the
// lines' forms, the counts, the limit, and the dictionary as awk reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"                         // for win::utf8ToSjis
#include "document/tests/document_fixture.h"  // for ScratchFolder
#include "recognition/word_batch.h"
#include "tests/command_output.h"             // for runCommand

namespace varnel::recognition {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& utf8) {
    const std::string sjis = win::utf8ToSjis(utf8);
    return {sjis.begin(), sjis.end()};
}

// The Japanese dictionary's word and reading fields, as awk splits its lines.
std::string japaneseEntries(const std::string& path) {
    // Prints each entry as word=reading, the reverse of a batch line, where the reading comes
    // first. The path stands in single quotes for the shell, so it must not contain one itself.
    return testing::runCommand("awk -F'\\t' '{print $1 \"=\" $2}' '" + path + "'");
}

// One table row for both languages. When valid is false the loops go on to the next row without
// looking at remove, reading or word, and the English loop does not compare the reading at all.
struct LineCase {
    const char* name;
    const char* line;  // UTF-8, without its CR LF
    // False stands for the last line of a file that ends without CR LF.
    bool hasLineEnd;
    bool valid;
    bool remove;
    std::u16string reading;
    std::u16string word;
};

TEST(WordBatch, JapaneseLinesAreReadAsTheirFormSays) {
    // A leading "-" asks for deletion and is not part of the reading. Half-width kana come out as
    // hiragana, and a separate mark joins its letter: ﾊ and ﾟ give ぱ, while ｱ has no such form and
    // the line is refused. Without its line end even a complete line is refused.
    const LineCase cases[] = {
        {"deletion with a half-width reading", "-ﾀﾅｶ,田中,x", true, true, true, u"たなか", u"田中"},
        {"semi-voiced mark", "ﾊﾟﾝ,麺麭,", true, true, false, u"ぱん", u"麺麭"},
        {"semi-voiced mark on a letter without one", "ｱﾟｲ,愛,x", true, false, false, u"", u""},
        {"word quoted after a tab", "れもん\t\"檸檬\":名詞", true, true, false, u"れもん", u"檸檬"},
        {"single-byte letter in the word", "えー,A級,x", true, false, false, u"", u""},
        {"single-byte letter in the reading", "a,愛,x", true, false, false, u"", u""},
        {"no separator", "あい", true, false, false, u"", u""},
        {"last line without its line end", "あい,愛,x", false, false, false, u"", u""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sjis = win::utf8ToSjis(c.line);
        const std::optional<BatchWord> w = ParseBatchLine(sjis, c.hasLineEnd, BatchLanguage::kJapanese);
        // Checked before the skip below, so a row is only skipped when its refusal was expected.
        ASSERT_EQ(w.has_value(), c.valid);
        if (!w) continue;
        EXPECT_EQ(w->remove, c.remove);
        EXPECT_EQ(w->reading, c.reading);
        EXPECT_EQ(w->word, c.word);
    }
}

TEST(WordBatch, EnglishLinesTakeTheWordUpToItsEnd) {
    // The word ends at the separator, at a quote followed by a colon, or at the line end. A
    // separator needs something after it, so "tone," is refused. Without a line end, "tone,x"
    // still passes because the separator closes the word, but "tone" has nothing to close it.
    const LineCase cases[] = {
        {"word alone", "colour", true, true, false, u"", u"colour"},
        {"word and the rest", "-grey,ignored", true, true, true, u"", u"grey"},
        {"quoted end", "tone\":x", true, true, false, u"", u"tone"},
        {"quote without colon", "tone\"x", true, false, false, u"", u""},
        {"separator as the last byte", "tone,", true, false, false, u"", u""},
        {"last line without end or separator", "tone", false, false, false, u"", u""},
        {"last line with a separator", "tone,x", false, true, false, u"", u"tone"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These lines are plain ASCII, whose letters have the same bytes in Shift-JIS, so no
        // conversion is needed.
        const std::optional<BatchWord> w = ParseBatchLine(c.line, c.hasLineEnd, BatchLanguage::kEnglish);
        ASSERT_EQ(w.has_value(), c.valid);
        if (!w) continue;
        EXPECT_EQ(w->remove, c.remove);
        EXPECT_EQ(w->word, c.word);
    }
}

TEST(WordBatch, JapaneseFileRegistersAndDeletesCountingFailures) {
    document::testing::ScratchFolder folder;
    // Both paths lie in the scratch folder, so the test starts without entries. The folder is
    // declared first and so outlives the dictionary that uses its paths.
    UserWordDictionary words(folder.file("Udic"), folder.file("UserEdic.dic"));
    // A comment (not counted), three words, an empty line (a failure), a
    // deletion of the first word, an invalid line, and the file's end mark
    // before a line that is never read.
    const std::vector<std::uint8_t> file = bytesOf(
        "!my words\r\nたなか,田中,x\r\nれもん,檸檬,x\r\nﾊﾟﾝ,麺麭,x\r\n\r\n-ﾀﾅｶ,田中,x\r\nｱﾟ,愛,x\r\n\x1Aさけ,鮭,x\r\n");
    std::vector<bool> results;
    const BatchCounts counts = RunWordBatch(file, BatchLanguage::kJapanese, words,
                                            [&](const std::u16string&, bool ok, const BatchCounts&) {
                                                // Collects one result for each line tried. Returning
                                                // true lets the run go on; the next test returns
                                                // false to stop it.
                                                results.push_back(ok);
                                                return true;
                                            });
    EXPECT_EQ(counts.lines, 5);  // the empty line is not counted, but tried
    // Five counted lines and the empty one make six. Three words and the deletion succeed; the
    // empty line and the one with ｱﾟ fail, which are the fourth and sixth results.
    EXPECT_EQ(counts.processed, 6);
    EXPECT_EQ(counts.succeeded, 4);
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, false, true, false}) );
    EXPECT_FALSE(counts.stopped);
    // 田中 is gone although it was registered as たなか and deleted as ﾀﾅｶ, since both readings come to
    // the same form. 鮭 is missing because it follows the end mark.
    EXPECT_EQ(japaneseEntries(words.japanesePath()), "檸檬=れもん\n麺麭=ぱん\n");
}

TEST(WordBatch, StopKeepsTheWordsDoneAndTheLimitDoesNothing) {
    document::testing::ScratchFolder folder;
    UserWordDictionary words(folder.file("Udic"), folder.file("UserEdic.dic"));
    const std::vector<std::uint8_t> file = bytesOf("alpha\r\nbeta\r\ngamma\r\n");
    // The callback is asked after a word is done: after alpha 1 < 2 goes on, after beta 2 < 2 is
    // false and stops the run. Beta is therefore in the file and gamma is not.
    const BatchCounts stopped = RunWordBatch(file, BatchLanguage::kEnglish, words,
                                             [](const std::u16string&, bool, const BatchCounts& c) { return c.processed < 2; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(testing::runCommand("cat '" + words.englishPath() + "'"), "alpha\nbeta\n");

    // kMostBatchWords lines are taken; one more and nothing is done.
    std::string many;
    // The words repeat from w0 to w9, so it is the number of lines that reaches the limit, not the
    // number of different words.
    for (int i = 0; i < kMostBatchWords; ++i) many += "w" + std::to_string(i % 10) + "\r\n";
    document::testing::ScratchFolder other;
    UserWordDictionary fresh(other.file("Udic"), other.file("UserEdic.dic"));
    const std::vector<std::uint8_t> atLimit(many.begin(), many.end());
    // The callback may be null; the run then goes through without asking whether to stop.
    EXPECT_FALSE(RunWordBatch(atLimit, BatchLanguage::kEnglish, fresh, nullptr).tooMany);
    many += "extra\r\n";
    document::testing::ScratchFolder third;
    // A folder of its own, so that the file check below cannot meet a dictionary written by the
    // run at the limit.
    UserWordDictionary untouched(third.file("Udic"), third.file("UserEdic.dic"));
    const std::vector<std::uint8_t> overLimit(many.begin(), many.end());
    const BatchCounts over = RunWordBatch(overLimit, BatchLanguage::kEnglish, untouched, nullptr);
    EXPECT_TRUE(over.tooMany);
    // The limit is judged before the first word is registered, so no part of an oversized file is
    // taken and the dictionary file is not even created.
    EXPECT_EQ(over.processed, 0);
    EXPECT_FALSE(std::filesystem::exists(untouched.englishPath()));
}

}  // namespace
}  // namespace varnel::recognition
