/*
 * Finds the words of a text that are probably misread, with one of two back ends. Open creates the
 * tokenizer or the speller and gives no analyser when that fails, so FindDoubtful uses the one of
 * its language without a test. The Japanese path collects suspicious morphemes, then strikes out
 * those covered by the user's words; the English path cuts the text into words itself and asks the
 * speller about each. Places count UTF-16 units throughout.
 */
#include "recognition/text_analysis.h"

#include <QChar>
#include <QString>
#include <algorithm>

#include "document/language/morphology.h"  // for MecabTokenizer
#include "document/language/spelling.h"    // for HunspellSpeller

namespace varnel::recognition {
namespace {

enum class Script { kKanji, kKatakana, kOther };

// The middle dot U+30FB falls between the two katakana tests and is kOther. So is each half of a
// surrogate pair, whatever kanji it writes.
Script scriptOf(char16_t c) {
    // The prolonged sound mark ー is the katakana that 一 is misread as.
    if ((c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC) return Script::kKatakana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005) return Script::kKanji;
    return Script::kOther;
}

// Kanji and katakana that a reader takes for one another, in pairs.
constexpr std::u16string_view kLookalikeKanji = u"一口力工二八夕卜千";
// The order of the pairs decides nothing, since only membership is tested. The list a letter is
// found in names the script its neighbour must have.
constexpr std::u16string_view kLookalikeKatakana = u"ーロカエニハタトチ";

// Latin letters, digits and their full-width forms: MeCab knows few such
// words, but they are names and numbers rather than misreadings.
bool isAlphanumeric(std::u16string_view word) {
    return std::all_of(word.begin(), word.end(), [](char16_t c) {
        const QChar q(c);
        return (q.isLetterOrNumber() && (c < 0x80 || (c >= 0xFF10 && c <= 0xFF5A))) || c == u'.' || c == u'-' ||
               c == u'\'';
    });
}

bool isEnglishLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Each character normalised as the user dictionary keeps its words, one
// for one, so that places in it are places in the text.
std::u16string normalizedForLookup(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // A character whose normal form is longer or empty stays as it is; taking it would shift
        // the places behind it.
        const std::u16string one = NormalizeJapaneseWord(std::u16string_view(&c, 1));
        if (one.size() == 1) c = one[0];
    }
    return out;
}

}  // namespace

TextAnalyser::TextAnalyser(AnalysisLanguage language, const UserWordDictionary& userWords) : m_language(language) {
    // The words are copied, so later changes to the dictionary do not reach this analyser. An
    // empty word would be found at every place and cover nothing.
    for (const JapaneseWord& w : userWords.allJapanese())
        if (!w.word.empty()) m_userJapanese.push_back(w.word);
}

// Defined here, where both back ends are complete types: unique_ptr needs that to delete them, and
// the header only declares them.
TextAnalyser::~TextAnalyser() = default;

std::unique_ptr<TextAnalyser> TextAnalyser::Open(AnalysisLanguage language, const UserWordDictionary& userWords,
                                                 std::string* error) {
    std::unique_ptr<TextAnalyser> analyser(new TextAnalyser(language, userWords));
    if (language == AnalysisLanguage::kJapanese) {
        analyser->m_tokenizer = document::MecabTokenizer::Open(error, userWords.compiledJapanesePath());
        if (!analyser->m_tokenizer) return nullptr;
    } else {
        analyser->m_speller = document::HunspellSpeller::Open("en_US", error, userWords.compiledEnglishPath());
        if (!analyser->m_speller) return nullptr;
    }
    return analyser;
}

std::vector<DoubtfulWord> TextAnalyser::FindDoubtful(std::u16string_view text) const {
    return m_language == AnalysisLanguage::kJapanese ? japaneseDoubtful(text) : englishDoubtful(text);
}

std::vector<DoubtfulWord> TextAnalyser::japaneseDoubtful(std::u16string_view text) const {
    const std::vector<document::Morpheme> morphemes = m_tokenizer->Tokenize(text);
    const auto lastScript = [&](std::size_t i) {
        return morphemes[i].surface.empty() ? Script::kOther : scriptOf(morphemes[i].surface.back());
    };
    const auto firstScript = [&](std::size_t i) {
        return morphemes[i].surface.empty() ? Script::kOther : scriptOf(morphemes[i].surface.front());
    };
    // A lone lookalike letter touching a letter of the other script.
    const auto misreadLookalike = [&](std::size_t i) {
        const document::Morpheme& m = morphemes[i];
        if (m.length != 1) return false;
        Script other;
        if (kLookalikeKanji.find(m.surface[0]) != std::u16string_view::npos) other = Script::kKatakana;
        else if (kLookalikeKatakana.find(m.surface[0]) != std::u16string_view::npos) other = Script::kKanji;
        else return false;
        // Touching means that no text lies between the two morphemes, and one touching side is
        // enough. If 入ロ comes as two morphemes at 0 and 1, then 0 + 1 equals the begin of ロ and 入
        // is kanji, so {1, 1} is reported.
        const bool before = i > 0 && morphemes[i - 1].begin + morphemes[i - 1].length == m.begin && lastScript(i - 1) == other;
        const bool after = i + 1 < morphemes.size() && m.begin + m.length == morphemes[i + 1].begin &&
                           firstScript(i + 1) == other;
        return before || after;
    };
    std::vector<DoubtfulWord> found;
    for (std::size_t i = 0; i < morphemes.size(); ++i) {
        const document::Morpheme& m = morphemes[i];
        if ((!m.known && !isAlphanumeric(m.surface)) || misreadLookalike(i)) found.push_back({m.begin, m.length});
    }
    // The user's words are right wherever they stand.
    const std::u16string normalized = normalizedForLookup(text);
    for (const std::u16string& word : m_userJapanese) {
        for (std::size_t at = normalized.find(word); at != std::u16string::npos; at = normalized.find(word, at + 1)) {
            const int begin = static_cast<int>(at), end = static_cast<int>(at + word.size());
            // Only a doubtful word wholly inside the occurrence is dropped: a user word of 4 units
            // at 3 covers 3 up to 7, so {4, 2} goes and {6, 2} stays.
            std::erase_if(found, [&](const DoubtfulWord& d) { return d.begin >= begin && d.begin + d.length <= end; });
        }
    }
    return found;
}

std::vector<DoubtfulWord> TextAnalyser::englishDoubtful(std::u16string_view text) const {
    std::vector<DoubtfulWord> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isEnglishLetter(text[i])) {
            ++i;
            continue;
        }
        // A word: letters with apostrophes inside (don't, o'clock).
        std::size_t end = i + 1;
        // An apostrophe belongs to the word only with a letter behind it: don't is one word of
        // length 5, while the closing one of dogs' is left out.
        while (end < text.size() &&
               (isEnglishLetter(text[end]) || (text[end] == u'\'' && end + 1 < text.size() && isEnglishLetter(text[end + 1]))))
            ++end;
        const std::string word = QString::fromUtf16(text.data() + i, static_cast<qsizetype>(end - i)).toStdString();
        if (!m_speller->IsCorrect(word)) found.push_back({static_cast<int>(i), static_cast<int>(end - i)});
        i = end;
    }
    return found;
}

std::vector<std::u16string> TextAnalyser::Suggest(std::u16string_view word) const {
    std::vector<std::u16string> out;
    if (!m_speller) return out;
    for (const std::string& s : m_speller->Suggest(QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size())).toStdString()))
        out.push_back(QString::fromStdString(s).toStdU16String());
    return out;
}

}  // namespace varnel::recognition
