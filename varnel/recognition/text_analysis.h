// Looks for the words of a recognised text that are likely misreadings:
// Japanese text through the morphological analyser, English text through
// the spelling checker, both taking the user's own words as right.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/user_words.h"  // for UserWordDictionary

namespace varnel::document {
class MecabTokenizer;
class HunspellSpeller;
}  // namespace varnel::document

namespace varnel::recognition {

// A doubtful word: its UTF-16 place in the analysed text.
struct DoubtfulWord {
    int begin = 0;
    int length = 0;
    bool operator==(const DoubtfulWord&) const = default;
};

enum class AnalysisLanguage { kJapanese, kEnglish };

class TextAnalyser {
public:
    ~TextAnalyser();
    TextAnalyser(const TextAnalyser&) = delete;
    TextAnalyser& operator=(const TextAnalyser&) = delete;

    // Opens the analyser of the language with the user's words as they are
    // now. Null when its dictionary cannot be opened (error says why).
    static std::unique_ptr<TextAnalyser> Open(AnalysisLanguage language, const UserWordDictionary& userWords,
                                              std::string* error = nullptr);

    // The doubtful words of text, in order, not overlapping.
    //  Japanese: words the dictionary does not know (runs of Latin letters
    //  and digits excepted), and a lone katakana letter between kanji or a
    //  lone kanji between katakana (口 read as ロ, 力 as カ, 一 as ー).
    //  English: words the spelling checker does not know.
    // A doubtful word inside one of the user's words is not doubtful.
    std::vector<DoubtfulWord> FindDoubtful(std::u16string_view text) const;

    // Suggestions for an English word, best first; none for Japanese.
    std::vector<std::u16string> Suggest(std::u16string_view word) const;

private:
    TextAnalyser(AnalysisLanguage language, const UserWordDictionary& userWords);
    std::vector<DoubtfulWord> japaneseDoubtful(std::u16string_view text) const;
    std::vector<DoubtfulWord> englishDoubtful(std::u16string_view text) const;

    AnalysisLanguage m_language;
    std::unique_ptr<document::MecabTokenizer> m_tokenizer;
    std::unique_ptr<document::HunspellSpeller> m_speller;
    std::vector<std::u16string> m_userJapanese;  // normalised
};

}  // namespace varnel::recognition
