#include "recognition/word_dictionaries.h"

#include <QByteArray>
#include <filesystem>
#include <string_view>

#include "document/language/morphology.h"  // for BuildUserDictionary
#include "document/stored_bytes.h"         // for fileExists, saveWholeFile

namespace varnel::recognition {
namespace {

// Noun and verb classes, as the registration dialog lists them.
enum NounClass : int { kOther = 1, kLiving, kMaterial, kProduct, kPlace, kOrganisation, kPerson, kNature, kBuilding };
enum VerbClass : int { kGodan = 1, kKamiIchidan, kShimoIchidan, kSahen, kKahen };

constexpr char16_t kHiraganaFirst = 0x3041;
constexpr char16_t kHiraganaLast = 0x3096;
constexpr char16_t kHiraganaToKatakana = 0x60;

std::u16string katakana(std::u16string text) {
    for (char16_t& c : text)
        if (c >= kHiraganaFirst && c <= kHiraganaLast) c = static_cast<char16_t>(c + kHiraganaToKatakana);
    return text;
}

bool endsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The conjugation row of a 五段 verb by the kana its dictionary form ends in.
struct GodanRow {
    char16_t lastKana;
    std::u16string_view type;
};
constexpr GodanRow kGodanRows[] = {
    {u'ウ', u"五段・ワ行促音便"}, {u'ク', u"五段・カ行イ音便"}, {u'グ', u"五段・ガ行"},
    {u'ス', u"五段・サ行"},       {u'ツ', u"五段・タ行"},       {u'ヌ', u"五段・ナ行"},
    {u'ブ', u"五段・バ行"},       {u'ム', u"五段・マ行"},       {u'ル', u"五段・ラ行"},
};
// Adjectives whose stem ends in one of these kana conjugate as イ段 (美しい).
constexpr std::u16string_view kIRowKana = u"イキギシジチヂニヒビピミリ";

// The verb's conjugation type, empty when its ending does not fit its class.
std::u16string verbType(const JapaneseWord& w, std::u16string_view kana) {
    switch (w.wordClass) {
    case kGodan:
        for (const GodanRow& row : kGodanRows)
            if (!kana.empty() && kana.back() == row.lastKana) return std::u16string(row.type);
        return {};
    case kKamiIchidan:
    case kShimoIchidan: return u"一段";
    case kSahen: return endsWith(kana, u"ズル") ? u"サ変・−ズル" : u"サ変・−スル";
    case kKahen: return endsWith(w.word, u"来る") ? u"カ変・来ル" : u"カ変・クル";
    default: return {};
    }
}

// The IPA dictionary's six feature fields for the word; empty when it has
// none (the word is then left out of the compiled dictionary).
std::u16string featuresOf(const JapaneseWord& w) {
    // The kana of the dictionary form: the reading, or the word itself.
    const std::u16string kana = katakana(w.reading.empty() ? w.word : w.reading);
    switch (w.partOfSpeech) {
    case PartOfSpeech::kNoun:
        switch (w.wordClass) {
        case kProduct:
        case kBuilding: return u"名詞,固有名詞,一般,*,*,*";
        case kPlace: return u"名詞,固有名詞,地域,一般,*,*";
        case kOrganisation: return u"名詞,固有名詞,組織,*,*,*";
        case kPerson: return u"名詞,固有名詞,人名,一般,*,*";
        default: return w.suruNoun == 1 ? u"名詞,サ変接続,*,*,*,*" : u"名詞,一般,*,*,*,*";
        }
    case PartOfSpeech::kCounter: return u"名詞,接尾,助数詞,*,*,*";
    case PartOfSpeech::kVerb: {
        const std::u16string type = verbType(w, kana);
        return type.empty() ? std::u16string() : u"動詞,自立,*,*," + type + u",基本形";
    }
    case PartOfSpeech::kAdjective: {
        const bool iRow = kana.size() >= 2 && kIRowKana.find(kana[kana.size() - 2]) != std::u16string_view::npos;
        return iRow ? u"形容詞,自立,*,*,形容詞・イ段,基本形" : u"形容詞,自立,*,*,形容詞・アウオ段,基本形";
    }
    case PartOfSpeech::kAdjectivalNoun: return u"名詞,形容動詞語幹,*,*,*,*";
    case PartOfSpeech::kAdverb: return u"副詞,一般,*,*,*,*";
    case PartOfSpeech::kAdnominal: return u"連体詞,*,*,*,*,*";
    case PartOfSpeech::kConjunction: return u"接続詞,*,*,*,*,*";
    case PartOfSpeech::kPrefix: return u"接頭詞,名詞接続,*,*,*,*";
    case PartOfSpeech::kSuffix: return u"名詞,接尾,一般,*,*,*";
    case PartOfSpeech::kInterjection: return u"感動詞,*,*,*,*,*";
    // The IPA dictionary has no part of speech for honorifics: they are
    // taken as common nouns.
    case PartOfSpeech::kHonorific: return u"名詞,一般,*,*,*,*";
    }
    return {};
}

CompileResult removeCompiled(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return error ? CompileResult::kFailed : CompileResult::kBuilt;
}

}  // namespace

CompileResult CompileJapaneseWords(const UserWordDictionary& words) {
    const std::optional<std::vector<JapaneseWord>> entries = words.readJapanese();
    if (!entries || words.compiledJapanesePath().empty()) return CompileResult::kFailed;
    std::vector<document::DictionaryWord> dictionary;
    for (const JapaneseWord& w : *entries)
        dictionary.push_back({w.word, featuresOf(w), w.word, katakana(w.reading)});
    switch (document::BuildUserDictionary(dictionary, words.compiledJapanesePath())) {
    case document::UserDictionaryBuild::kBuilt: return CompileResult::kBuilt;
    case document::UserDictionaryBuild::kNoSystemDictionary: return CompileResult::kNoSystemDictionary;
    case document::UserDictionaryBuild::kFailed: break;
    }
    return CompileResult::kFailed;
}

CompileResult CompileEnglishWords(const UserWordDictionary& words) {
    const std::optional<std::vector<std::string>> entries = words.readEnglish();
    if (!entries || words.compiledEnglishPath().empty()) return CompileResult::kFailed;
    if (entries->empty()) return removeCompiled(words.compiledEnglishPath());
    // Hunspell's word list: the count, then a word a line.
    QByteArray text = QByteArray::number(static_cast<qsizetype>(entries->size())) + '\n';
    for (const std::string& word : *entries) text += QByteArray::fromStdString(word) + '\n';
    return document::saveWholeFile(words.compiledEnglishPath(),
                                   std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                             static_cast<std::size_t>(text.size()))) == document::FileResult::kOk
               ? CompileResult::kBuilt
               : CompileResult::kFailed;
}

void CompileMissingDictionaries(const UserWordDictionary& words) {
    const auto missing = [](const std::string& list, const std::string& compiled) {
        return !compiled.empty() && document::fileExists(list) && !document::fileExists(compiled);
    };
    if (missing(words.japanesePath(), words.compiledJapanesePath())) CompileJapaneseWords(words);
    if (missing(words.englishPath(), words.compiledEnglishPath())) CompileEnglishWords(words);
}

}  // namespace varnel::recognition
