// The user's own words for the text analysis: a Japanese word dictionary
// (word, reading, part of speech and its class, past forms of verbs) and an
// English one (the words the spelling check takes as correct). Each is a
// UTF-8 text file in the user dictionary folder, one word a line, read
// afresh for every operation and written whole through a file beside it, so
// that a failed write leaves the old dictionary. Lines this version cannot
// read are kept as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::recognition {

// Parts of speech, as the registration dialog lists them (1-based).
enum class PartOfSpeech : int {
    kNoun = 1,
    kCounter,
    kVerb,
    kAdjective,
    kAdjectivalNoun,
    kAdverb,
    kAdnominal,
    kConjunction,
    kPrefix,
    kSuffix,
    kInterjection,
    kHonorific,
};
inline constexpr int kPartsOfSpeech = 12;
// The verb class whose past form is given with the word ("五段").
inline constexpr int kGodanVerbClass = 1;
// Class and サ変 flag of a part of speech that has neither.
inline constexpr int kNoClass = -1;

struct JapaneseWord {
    std::u16string word;
    std::u16string reading;
    PartOfSpeech partOfSpeech = PartOfSpeech::kNoun;
    int wordClass = kNoClass;  // noun class 1-9 or verb class 1-5
    int suruNoun = kNoClass;   // 1 for a サ変 noun, 0 not, kNoClass for other parts of speech
    std::u16string pastForm;   // verbs only
    std::u16string pastReading;

    bool operator==(const JapaneseWord&) const = default;
};

enum class WordResult {
    kDone,
    kAlreadyThere,
    kNotThere,
    kNotEnglish,
    kTooLong,
    kNoDictionary,  // the dictionary file cannot be read or written
};

// Japanese input as the dictionary keeps it: every character in its
// full-width form, Latin letters small.
std::u16string NormalizeJapaneseWord(std::u16string_view text);

// Whether text can be looked up in the English dictionary: printable
// single-byte characters from "!" to "z" only.
bool IsEnglishSearchText(std::string_view text);

class UserWordDictionary {
public:
    // The Japanese and the English dictionary files (made when the first
    // word goes in; their folder as well), and where the analysers' compiled
    // forms of them go (word_dictionaries.h builds them; none when empty).
    UserWordDictionary(std::string japanesePath, std::string englishPath, std::string compiledJapanesePath = {},
                       std::string compiledEnglishPath = {});

    // The entries of the Japanese word (normalised by the caller), in
    // dictionary order.
    std::vector<JapaneseWord> findJapanese(std::u16string_view word) const;
    // kDone, or kAlreadyThere for the same word, reading and part of speech.
    WordResult addJapanese(const JapaneseWord& entry);
    // Removes the word's entries of its part of speech (and reading, when it
    // has one); withHomonyms also removes every other word of that reading.
    WordResult removeJapanese(const JapaneseWord& entry, bool withHomonyms);
    // Every Japanese entry, in dictionary order (the text analysis takes
    // them as known words).
    std::vector<JapaneseWord> allJapanese() const;
    // The same; nullopt when the file is there but cannot be read.
    std::optional<std::vector<JapaneseWord>> readJapanese() const;

    // Any case is the same English word.
    bool containsEnglish(std::string_view word) const;
    WordResult addEnglish(std::string_view word);
    WordResult removeEnglish(std::string_view word);
    // Every English word, in dictionary order; nullopt when the file is
    // there but cannot be read.
    std::optional<std::vector<std::string>> readEnglish() const;

    const std::string& japanesePath() const { return japanesePath_; }
    const std::string& englishPath() const { return englishPath_; }
    const std::string& compiledJapanesePath() const { return compiledJapanesePath_; }
    const std::string& compiledEnglishPath() const { return compiledEnglishPath_; }

private:
    std::string japanesePath_;
    std::string englishPath_;
    std::string compiledJapanesePath_;
    std::string compiledEnglishPath_;
};

}  // namespace varnel::recognition
