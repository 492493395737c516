// The user's word lists compiled for the analysers: the words as the
// analysers (and the mecab and hunspell commands) then read them, and what
// a rebuild does to a damaged compiled file.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/language/morphology.h"   // for MecabTokenizer
#include "document/tests/document_fixture.h"  // for ScratchFolder
#include "recognition/text_analysis.h"
#include "recognition/word_dictionaries.h"
#include "tests/command_output.h"  // for runCommand
#include "tests/file_contents.h"

namespace varnel::recognition {
namespace {

using testing_tools::readFile;

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const std::string kGarbage = std::string(300, 'Z') + "\x01\xff garbage";

// The four files of the user dictionary folder.
struct Folder {
    document::testing::ScratchFolder scratch;
    UserWordDictionary words{scratch.file("Udic"), scratch.file("UserEdic.dic"), scratch.file("pdic"),
                             scratch.file("engdic.dic")};
};

// Each part of speech the dialog offers becomes one morpheme of the IPA
// part of speech (and conjugation) that fits it.
TEST(WordDictionaries, JapaneseWordsAreMorphemesOfTheirPartOfSpeech) {
    Folder f;
    struct Row {
        JapaneseWord word;
        std::u16string text, partOfSpeech, subclass, conjugation;
    } rows[] = {
        {{u"蔵間野", u"くらまの", PartOfSpeech::kNoun, 7, 0, u"", u""}, u"蔵間野さんが来た", u"名詞", u"固有名詞", u""},
        {{u"形態素解析器", u"けいたいそかいせきき", PartOfSpeech::kNoun, 1, 0, u"", u""}, u"形態素解析器で読む",
         u"名詞", u"一般", u""},
        {{u"ググる", u"ぐぐる", PartOfSpeech::kVerb, kGodanVerbClass, 0, u"ググった", u"ぐぐった"}, u"ググる",
         u"動詞", u"自立", u"五段・ラ行"},
        {{u"エモい", u"えもい", PartOfSpeech::kAdjective, kNoClass, kNoClass, u"", u""}, u"エモい", u"形容詞",
         u"自立", u"形容詞・アウオ段"},
        {{u"ぬるぬると", u"ぬるぬると", PartOfSpeech::kAdverb, kNoClass, kNoClass, u"", u""}, u"ぬるぬると動く",
         u"副詞", u"一般", u""},
    };
    for (const Row& row : rows) ASSERT_EQ(f.words.addJapanese(row.word), WordResult::kDone);
    ASSERT_EQ(CompileJapaneseWords(f.words), CompileResult::kBuilt);
    std::string error;
    const auto tokenizer = document::MecabTokenizer::Open(&error, f.words.compiledJapanesePath());
    ASSERT_NE(tokenizer, nullptr) << error;
    ASSERT_TRUE(tokenizer->usesUserDictionary());
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromStdU16String(row.text).toStdString());
        const std::vector<document::Morpheme> morphemes = tokenizer->Tokenize(row.text);
        ASSERT_FALSE(morphemes.empty());
        EXPECT_EQ(morphemes[0].surface, row.word.word);
        EXPECT_EQ(morphemes[0].partOfSpeech, row.partOfSpeech);
        EXPECT_EQ(morphemes[0].subclasses[0], row.subclass);
        EXPECT_EQ(morphemes[0].conjugationType, row.conjugation);
    }
    // The mecab command reads the compiled file alike.
    const std::string line = testing::runCommand("echo 形態素解析器で読む | mecab -d /var/lib/mecab/dic/ipadic-utf8 -u '" +
                                                 f.words.compiledJapanesePath() + "' | head -1");
    EXPECT_EQ(line, "形態素解析器\t名詞,一般,*,*,*,*,形態素解析器,ケイタイソカイセキキ,ケイタイソカイセキキ\n");
}

// A damaged compiled dictionary does not stop the analysis; the rebuild
// replaces it from the list, and a list that cannot be read keeps it.
TEST(WordDictionaries, DamagedJapaneseDictionaryIsRebuiltFromTheList) {
    Folder f;
    ASSERT_EQ(f.words.addJapanese({u"蔵間野", u"くらまの", PartOfSpeech::kNoun, 7, 0, u"", u""}), WordResult::kDone);
    writeFile(f.words.compiledJapanesePath(), kGarbage);
    std::string error;
    EXPECT_NE(TextAnalyser::Open(AnalysisLanguage::kJapanese, f.words, &error), nullptr) << error;
    auto tokenizer = document::MecabTokenizer::Open(&error, f.words.compiledJapanesePath());
    ASSERT_NE(tokenizer, nullptr);
    EXPECT_FALSE(tokenizer->usesUserDictionary());

    // The list is there but unreadable (a folder): nothing is rebuilt.
    UserWordDictionary unreadable(f.scratch.path(), f.words.englishPath(), f.words.compiledJapanesePath(),
                                  f.words.compiledEnglishPath());
    EXPECT_EQ(CompileJapaneseWords(unreadable), CompileResult::kFailed);
    EXPECT_EQ(readFile(f.words.compiledJapanesePath()), kGarbage);

    ASSERT_EQ(CompileJapaneseWords(f.words), CompileResult::kBuilt);
    tokenizer = document::MecabTokenizer::Open(&error, f.words.compiledJapanesePath());
    ASSERT_NE(tokenizer, nullptr);
    EXPECT_TRUE(tokenizer->usesUserDictionary());
    EXPECT_EQ(tokenizer->Tokenize(u"蔵間野さん").front().surface, u"蔵間野");
}

// The English list becomes a Hunspell word list that the hunspell command
// reads with the system's affixes; the speller takes its words; a damaged
// one is rebuilt, and an emptied list leaves none.
TEST(WordDictionaries, EnglishWordsBecomeAHunspellDictionary) {
    Folder f;
    for (const char* word : {"Varnel", "ocrworks"}) ASSERT_EQ(f.words.addEnglish(word), WordResult::kDone);
    ASSERT_EQ(CompileEnglishWords(f.words), CompileResult::kBuilt);
    EXPECT_EQ(readFile(f.words.compiledEnglishPath()), "2\nVarnel\nocrworks\n");
    // Beside a copy of the system's affix file, under one name.
    std::filesystem::copy_file("/usr/share/hunspell/en_US.aff", f.scratch.file("user.aff"));
    std::filesystem::copy_file(f.words.compiledEnglishPath(), f.scratch.file("user.dic"));
    EXPECT_EQ(testing::runCommand("printf 'ocrworks\\nVarnel\\nvarnl\\n' | hunspell -d '" + f.scratch.file("user") +
                                  "' -a | tail -n +2 | cut -c1"),
              "*\n\n*\n\n#\n\n");
    const std::u16string text = u"Varnel reads ocrworks pages";
    auto analyser = TextAnalyser::Open(AnalysisLanguage::kEnglish, f.words);
    ASSERT_NE(analyser, nullptr);
    EXPECT_TRUE(analyser->FindDoubtful(text).empty());

    writeFile(f.words.compiledEnglishPath(), kGarbage);
    analyser = TextAnalyser::Open(AnalysisLanguage::kEnglish, f.words);
    ASSERT_NE(analyser, nullptr);
    EXPECT_EQ(analyser->FindDoubtful(text).size(), 2u);
    ASSERT_EQ(CompileEnglishWords(f.words), CompileResult::kBuilt);
    EXPECT_EQ(readFile(f.words.compiledEnglishPath()), "2\nVarnel\nocrworks\n");

    for (const char* word : {"Varnel", "ocrworks"}) ASSERT_EQ(f.words.removeEnglish(word), WordResult::kDone);
    ASSERT_EQ(CompileEnglishWords(f.words), CompileResult::kBuilt);
    EXPECT_FALSE(std::filesystem::exists(f.words.compiledEnglishPath()));
}

// At start only the missing compiled files are built; a damaged one waits
// for the merge, and no list means nothing to build.
TEST(WordDictionaries, StartBuildsOnlyMissingCompiledFiles) {
    Folder f;
    CompileMissingDictionaries(f.words);
    EXPECT_FALSE(std::filesystem::exists(f.words.compiledJapanesePath()));
    EXPECT_FALSE(std::filesystem::exists(f.words.compiledEnglishPath()));
    ASSERT_EQ(f.words.addJapanese({u"蔵間野", u"くらまの", PartOfSpeech::kNoun, 7, 0, u"", u""}), WordResult::kDone);
    ASSERT_EQ(f.words.addEnglish("Varnel"), WordResult::kDone);
    writeFile(f.words.compiledEnglishPath(), kGarbage);
    CompileMissingDictionaries(f.words);
    auto tokenizer = document::MecabTokenizer::Open(nullptr, f.words.compiledJapanesePath());
    ASSERT_NE(tokenizer, nullptr);
    EXPECT_TRUE(tokenizer->usesUserDictionary());
    EXPECT_EQ(readFile(f.words.compiledEnglishPath()), kGarbage);
}

}  // namespace
}  // namespace varnel::recognition
