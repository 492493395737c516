// The user's word dictionaries: what goes in, what is found and removed, and
// the files as another program reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/tests/document_fixture.h"  // for ScratchFolder
#include "recognition/conjugation.h"
#include "recognition/user_words.h"
#include "tests/command_output.h"  // for runCommand
#include "tests/file_contents.h"

namespace varnel::recognition {
namespace {

using testing_tools::readFile;

// The file's text as iconv reads it from UTF-8: anything else ends in its
// error message instead.
std::string readWithIconv(const std::string& path) {
    // The single quotes let the path contain spaces, and 2>&1 folds iconv's error into the
    // returned text, so a failed comparison shows why the file could not be read.
    return testing::runCommand("iconv -f UTF-8 -t UTF-8 '" + path + "' 2>&1");
}

// One input with the exact form expected from it. The lengths may differ: a half-width kana and
// its separate voicing mark become one character, so the five units of ｶﾞｲﾄﾞ give the three of
// ガイド.
struct NormalCase {
    std::u16string in;
    std::u16string out;
};

TEST(UserWords, JapaneseInputIsMadeFullWidthWithSmallLatinLetters) {
    const NormalCase cases[] = {
        {u"Abc1", u"ａｂｃ１"},
        {u"ＡＢｃ", u"ａｂｃ"},
        {u"ｶﾞｲﾄﾞ", u"ガイド"},
        {u"ﾊﾟﾝ ﾔ", u"パン　ヤ"},
        {u"漢字かな", u"漢字かな"},
    };
    for (const NormalCase& c : cases) EXPECT_EQ(NormalizeJapaneseWord(c.in), c.out);
}

TEST(UserWords, JapaneseWordsGoInOnceAndComeOutWithTheirValues) {
    document::testing::ScratchFolder folder;
    // The folder of the dictionaries is made with the first word.
    UserWordDictionary words(folder.file("Dic/Udic"), folder.file("Dic/UserEdic.dic"));
    JapaneseWord noun{u"ヴァルネル", u"ばるねる", PartOfSpeech::kNoun, 4, 0, u"", u""};
    // The last two fields are the past form and its reading. The noun above leaves them empty.
    JapaneseWord verb{u"ググる", u"ぐぐる", PartOfSpeech::kVerb, kGodanVerbClass, 0, u"ググった", u"ぐぐった"};
    EXPECT_TRUE(words.findJapanese(noun.word).empty());
    EXPECT_EQ(words.addJapanese(noun), WordResult::kDone);
    EXPECT_EQ(words.addJapanese(verb), WordResult::kDone);
    // Every field matches the first call, so this is a plain duplicate. The file text checked
    // below also shows that the refused word left no second line.
    EXPECT_EQ(words.addJapanese(noun), WordResult::kAlreadyThere);
    EXPECT_EQ(words.findJapanese(noun.word), std::vector<JapaneseWord>{noun});
    EXPECT_EQ(words.findJapanese(verb.word), std::vector<JapaneseWord>{verb});

    const std::string text = readWithIconv(words.japanesePath());
    // Seven fields separated by tabs: word, reading, part of speech, class, a number, past form,
    // past reading. The noun's empty past fields still get their tabs, so each line has six.
    // kGodanVerbClass is written as 1.
    EXPECT_EQ(text, "ヴァルネル\tばるねる\t1\t4\t0\t\t\nググる\tぐぐる\t3\t1\t0\tググった\tぐぐった\n");
}

TEST(UserWords, DeletingTakesTheWordOrEveryWordOfItsReading) {
    document::testing::ScratchFolder folder;
    UserWordDictionary words(folder.file("Udic"), folder.file("UserEdic.dic"));
    // 橋 and 箸 share the reading はし, while 端 is read はじ here. The third word shows that deleting by
    // reading needs the whole reading to match, not just its start.
    const JapaneseWord first{u"橋", u"はし", PartOfSpeech::kNoun, 9, 0, u"", u""};
    const JapaneseWord second{u"箸", u"はし", PartOfSpeech::kNoun, 3, 0, u"", u""};
    const JapaneseWord other{u"端", u"はじ", PartOfSpeech::kNoun, 1, 0, u"", u""};
    for (const JapaneseWord& w : {first, second, other}) ASSERT_EQ(words.addJapanese(w), WordResult::kDone);

    // With false only the given word goes, and its homonym 箸 stays.
    EXPECT_EQ(words.removeJapanese(first, false), WordResult::kDone);
    EXPECT_TRUE(words.findJapanese(first.word).empty());
    EXPECT_EQ(words.findJapanese(second.word).size(), 1u);
    EXPECT_EQ(words.removeJapanese(first, false), WordResult::kNotThere);

    // The word is put back so that deleting by reading has two entries to take.
    ASSERT_EQ(words.addJapanese(first), WordResult::kDone);
    EXPECT_EQ(words.removeJapanese(first, true), WordResult::kDone);
    EXPECT_TRUE(words.findJapanese(second.word).empty()) << "a homonym goes with the reading";
    EXPECT_EQ(words.findJapanese(other.word).size(), 1u);
}

// A line another version wrote stays when words are added and removed.
TEST(UserWords, LinesThisVersionCannotReadAreKept) {
    document::testing::ScratchFolder folder;
    const std::string path = folder.file("Udic");
    // The stream is a temporary, closed at the end of this statement, so the line is on disk
    // before the dictionary is used.
    std::ofstream(path) << "古い形式の行\n";
    UserWordDictionary words(path, folder.file("UserEdic.dic"));
    const JapaneseWord w{u"語", u"ご", PartOfSpeech::kSuffix, kNoClass, kNoClass, u"", u""};
    ASSERT_EQ(words.addJapanese(w), WordResult::kDone);
    ASSERT_EQ(words.removeJapanese(w, false), WordResult::kDone);
    EXPECT_EQ(readFile(path), "古い形式の行\n");
}

// A line in another encoding (Shift-JIS before a UTF-8 one) and a line
// ending in CR LF are kept byte for byte when a word is registered, as the
// header of the list promises.
TEST(UserWords, ALineInAnotherEncodingIsKeptByteForByte) {
    document::testing::ScratchFolder folder;
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    // This must stop the test: building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(shared, nullptr);
    // The added tail has an ordinary CR LF line and then a line whose whole content is a single CR
    // before its CR LF. Dropping or normalising carriage returns on rewriting would change these
    // bytes.
    const std::string original =
        readFile(std::string(shared) + "/data/hostile/readers-2/Udic_shift_jis_line") + "crlf line\r\n\r\r\n";
    const std::string path = folder.file("Udic");
    std::ofstream(path, std::ios::binary) << original;
    UserWordDictionary words(path, folder.file("UserEdic.dic"));
    const JapaneseWord w{u"語", u"ご", PartOfSpeech::kSuffix, kNoClass, kNoClass, u"", u""};
    ASSERT_EQ(words.addJapanese(w), WordResult::kDone);
    const std::string added = readFile(path);
    // The old bytes must still open the file, so the new word may only come after them.
    EXPECT_EQ(added.substr(0, original.size()), original);
    // Decoding the Shift-JIS line as UTF-8 and writing it back could leave this mark in place of
    // the original bytes.
    EXPECT_EQ(added.find("\xEF\xBF\xBD"), std::string::npos);  // no replacement character
    ASSERT_EQ(words.removeJapanese(w, false), WordResult::kDone);
    EXPECT_EQ(readFile(path), original);
}

// A word and the answer expected when it is added. The cases run in order on one dictionary, so
// "VARNEL" is already there only because "Varnel" went in before it.
struct EnglishCase {
    const char* word;
    WordResult added;
};

TEST(UserWords, EnglishWordsAreCheckedAndFoundInAnyCase) {
    document::testing::ScratchFolder folder;
    UserWordDictionary words(folder.file("Udic"), folder.file("UserEdic.dic"));
    const EnglishCase cases[] = {
        {"Varnel", WordResult::kDone},
        {"VARNEL", WordResult::kAlreadyThere},
        {"o'clock", WordResult::kDone},
        {"日本", WordResult::kNotEnglish},
        {"123", WordResult::kNotEnglish},
        {"two words", WordResult::kNotEnglish},
        {"", WordResult::kNotEnglish},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm", WordResult::kTooLong},
    };
    // The last word has 65 letters (26 + 26 + 13) and is refused for its length alone, with a
    // different result from the words refused for their characters.
    for (const EnglishCase& c : cases) EXPECT_EQ(words.addEnglish(c.word), c.added) << c.word;
    EXPECT_TRUE(words.containsEnglish("varnel"));
    EXPECT_FALSE(words.containsEnglish("varnels"));
    // Words keep the case they were first entered in, one to a line, and the refused ones leave
    // nothing behind.
    EXPECT_EQ(readWithIconv(words.englishPath()), "Varnel\no'clock\n");
    // Removal ignores case as well, so the second call finds nothing left to remove.
    EXPECT_EQ(words.removeEnglish("VarNel"), WordResult::kDone);
    EXPECT_EQ(words.removeEnglish("Varnel"), WordResult::kNotThere);
    EXPECT_FALSE(words.containsEnglish("Varnel"));

    // Search text may hold an apostrophe and an exclamation mark, but not a space or braces.
    EXPECT_TRUE(IsEnglishSearchText("don't!"));
    EXPECT_FALSE(IsEnglishSearchText("two words"));
    EXPECT_FALSE(IsEnglishSearchText("{brace}"));
}

// A dictionary that is a folder cannot be read: nothing is claimed done.
TEST(UserWords, AnUnreadableDictionaryIsSaid) {
    document::testing::ScratchFolder folder;
    // A folder at the file's own path makes reading fail even for a user whom file permissions
    // would not stop.
    std::filesystem::create_directories(folder.file("Udic"));
    std::filesystem::create_directories(folder.file("UserEdic.dic"));
    UserWordDictionary words(folder.file("Udic"), folder.file("UserEdic.dic"));
    const JapaneseWord w{u"語", u"ご", PartOfSpeech::kSuffix, kNoClass, kNoClass, u"", u""};
    EXPECT_EQ(words.addJapanese(w), WordResult::kNoDictionary);
    EXPECT_EQ(words.addEnglish("word"), WordResult::kNoDictionary);
}

// The forms of each conjugation class, and the words their class does not
// conjugate.
TEST(Conjugation, EachClassGivesItsFormsAndAWrongEndingGivesNone) {
    // Joins the forms into one string to compare, each followed by a space, with its reading in
    // brackets if it has one. A word with no forms gives an empty string.
    const auto forms = [](PartOfSpeech part, int wordClass, std::u16string word, std::u16string reading = u"") {
        JapaneseWord w;
        w.word = std::move(word);
        w.reading = std::move(reading);
        w.partOfSpeech = part;
        w.wordClass = wordClass;
        std::u16string out;
        for (const ConjugatedForm& f : ConjugatedForms(w)) out += f.word + (f.reading.empty() ? u"" : u"(" + f.reading + u")") + u" ";
        return out;
    };
    // The order of the forms matters, and equal neighbours are both kept: 読む appears twice among
    // the six. The reading is conjugated along with the word.
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 1, u"読む", u"よむ"), u"読ま(よま) 読み(よみ) 読む(よむ) 読む(よむ) 読め(よめ) 読め(よめ) ");
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 2, u"起きる"), u"起き 起き 起きる 起きる 起きれ 起きろ ");
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 3, u"食べる"), u"食べ 食べ 食べる 食べる 食べれ 食べろ ");
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 4, u"勉強する"), u"勉強し 勉強し 勉強する 勉強する 勉強すれ 勉強しろ ");
    // The written stem 来 stays the same while its reading goes from こ to き to く, so only the
    // readings can show a mistake here.
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 5, u"来る", u"くる"), u"来(こ) 来(き) 来る(くる) 来る(くる) 来れ(くれ) 来い(こい) ");
    // Adjectives and adjectival nouns give five forms, where the verbs above give six.
    EXPECT_EQ(forms(PartOfSpeech::kAdjective, kNoClass, u"高い"), u"高かろ 高く 高い 高い 高けれ ");
    EXPECT_EQ(forms(PartOfSpeech::kAdjectivalNoun, kNoClass, u"静かだ"), u"静かだろ 静かで 静かだ 静かな 静かなら ");
    // Endings the class does not have, and parts of speech that do not conjugate.
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 3, u"書く"), u"");
    // 書き does not end as a class 1 verb must, 書く below lacks the する of class 4, and 静か lacks the い
    // of an adjective. The noun gives nothing even though 書く would conjugate as a verb.
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 1, u"書き"), u"");
    EXPECT_EQ(forms(PartOfSpeech::kVerb, 4, u"書く"), u"");
    EXPECT_EQ(forms(PartOfSpeech::kAdjective, kNoClass, u"静か"), u"");
    EXPECT_EQ(forms(PartOfSpeech::kNoun, 1, u"書く"), u"");
    // A 五段 verb's past form closes the list.
    JapaneseWord write{u"書く", u"かく", PartOfSpeech::kVerb, 1, kNoClass, u"書いた", u"かいた"};
    const std::vector<ConjugatedForm> all = ConjugatedForms(write);
    // Six forms as for 読む, plus the past form, which the earlier words did not supply. The check
    // must stop the test, since back() on an empty list is undefined.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.back().name, u"過去形");
    EXPECT_EQ(all.back().word, u"書いた");
}

}  // namespace
}  // namespace varnel::recognition
