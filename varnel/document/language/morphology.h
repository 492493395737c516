// Japanese morphological analysis over MeCab with its IPA dictionary
// (Debian's mecab-ipadic-utf8): a text is cut into morphemes, each with its
// part of speech and subclasses, conjugation, base form and reading, and
// whether the dictionary knows it. Used by the text analysis (doubtful
// words), reading aloud (kana readings) and keyword extraction. The user's
// own words go into a user dictionary compiled for the same system
// dictionary.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::document {

struct Morpheme {
    std::u16string surface;
    std::u16string partOfSpeech;                // 品詞, e.g. "名詞"
    std::array<std::u16string, 3> subclasses;   // 品詞細分類1-3; empty where the dictionary has "*"
    std::u16string conjugationType;             // 活用型; empty when none
    std::u16string conjugationForm;             // 活用形; empty when none
    std::u16string baseForm;                    // 原形; the surface for unknown words
    std::u16string reading;                     // 読み in katakana; empty for unknown words
    std::u16string pronunciation;               // 発音; empty for unknown words
    bool known = false;                         // false: not in the dictionary (an unknown word)
    int begin = 0;                              // UTF-16 offset of the surface in the analysed text
    int length = 0;                             // UTF-16 length of the surface
};

class MecabTokenizer {
public:
    ~MecabTokenizer();
    MecabTokenizer(const MecabTokenizer&) = delete;
    MecabTokenizer& operator=(const MecabTokenizer&) = delete;

    // Opens the analyser with the UTF-8 IPA dictionary (the installed
    // dictionary when that folder is absent; it must be UTF-8). Null when
    // MeCab or the dictionary cannot be opened; error then says why.
    // userDictionary, when given and there, is a compiled user dictionary
    // taken along; one that cannot be used (damaged, made for another
    // system dictionary) is left out and the analysis goes on without it.
    static std::unique_ptr<MecabTokenizer> Open(std::string* error = nullptr, const std::string& userDictionary = {});

    // Whether the user dictionary given to Open is in use.
    bool usesUserDictionary() const;

    // The morphemes of text in order; white space between them belongs to
    // none. Empty for an empty text.
    std::vector<Morpheme> Tokenize(std::u16string_view text) const;

    // The reading of text in katakana: each morpheme's reading, its surface
    // where it has none (Latin letters, digits, unknown words).
    std::u16string Reading(std::u16string_view text) const;

    // The cost of the analyser's best path through text, in the
    // dictionary's cost units (word costs plus connection costs): the lower,
    // the more the text reads as Japanese. 0 for an empty text.
    long BestPathCost(std::u16string_view text) const;

private:
    struct Impl;
    explicit MecabTokenizer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// One word of a user dictionary, in the IPA dictionary's terms.
struct DictionaryWord {
    std::u16string surface;
    // Part of speech, its three subclasses, conjugation type and form: six
    // comma-separated fields, "*" where there is none
    // (u"名詞,固有名詞,人名,一般,*,*").
    std::u16string features;
    std::u16string baseForm;
    std::u16string reading;  // katakana
};

enum class UserDictionaryBuild {
    kBuilt,
    kNoSystemDictionary,  // no system dictionary or no context ids for it
    kFailed,              // the compiler failed or the file cannot be written
};

// Compiles words into a MeCab user dictionary at path for the system
// dictionary that MecabTokenizer::Open uses. The file is replaced only when
// the new one is built and opens; without words it is removed (no user
// dictionary). Words whose features the system dictionary has no context
// for are left out; leftOut counts them.
UserDictionaryBuild BuildUserDictionary(const std::vector<DictionaryWord>& words, const std::string& path,
                                        int* leftOut = nullptr, std::string* error = nullptr);

}  // namespace varnel::document
