/*
 * Derives the school-grammar forms of a verb, adjective or adjectival noun by cutting the ending
 * off the dictionary form and attaching fixed kana. ConjugatedForms sends the spelling and then
 * the reading through formsOf, which picks the rule set by part of speech, and pairs the two
 * results by index with kFormNames. A rule set answers nullopt when the ending does not fit: for
 * the spelling that empties the whole list, for the reading it only leaves the readings blank.
 */
#include "recognition/conjugation.h"

#include <array>
#include <optional>
#include <string_view>

namespace varnel::recognition {

namespace {

// Verb classes of the registration dialog.
enum VerbClass : int { kGodan = 1, kKamiIchidan = 2, kShimoIchidan = 3, kSahen = 4, kKahen = 5 };

// A 五段 ending and the kana of its a, i, e and o rows.
struct GodanRow {
    // The table's initialisers depend on this order: dictionary ending first, then the a, i, e and
    // o rows.
    char16_t u, a, i, e, o;
};
// The a-row kana of う is わ, so 買う becomes 買わ in the 未然形.
constexpr GodanRow kGodanRows[] = {
    {u'う', u'わ', u'い', u'え', u'お'}, {u'く', u'か', u'き', u'け', u'こ'}, {u'ぐ', u'が', u'ぎ', u'げ', u'ご'},
    {u'す', u'さ', u'し', u'せ', u'そ'}, {u'つ', u'た', u'ち', u'て', u'と'}, {u'ぬ', u'な', u'に', u'ね', u'の'},
    {u'ぶ', u'ば', u'び', u'べ', u'ぼ'}, {u'む', u'ま', u'み', u'め', u'も'}, {u'る', u'ら', u'り', u'れ', u'ろ'},
};

// The order is shared with every Forms array, since names and forms are matched by index alone.
constexpr std::array<std::u16string_view, 6> kFormNames = {u"未然形", u"連用形", u"終止形", u"連体形", u"仮定形", u"命令形"};

// The six forms of one text (the word or its reading); nullopt when its
// ending does not fit the class.
using Forms = std::array<std::u16string, 6>;

bool endsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<Forms> verbForms(const std::u16string& text, int verbClass) {
    if (text.empty()) return std::nullopt;
    const std::u16string stem = text.substr(0, text.size() - 1);
    switch (verbClass) {
    case kGodan:
        // 書く matches the く row and gives 書か, 書き, 書く, 書く, 書け, 書け.
        for (const GodanRow& row : kGodanRows)
            if (text.back() == row.u) return Forms{stem + row.a, stem + row.i, text, text, stem + row.e, stem + row.e};
        return std::nullopt;
    case kKamiIchidan:
    case kShimoIchidan:
        // A lone る is refused because its stem, which serves as the first two forms, would be
        // empty.
        if (stem.empty() || !endsWith(text, u"る")) return std::nullopt;
        return Forms{stem, stem, text, text, stem + u"れ", stem + u"ろ"};
    case kSahen: {
        // The base may be empty: する alone gives し, し, する, する, すれ, しろ.
        if (!endsWith(text, u"する")) return std::nullopt;
        const std::u16string base = text.substr(0, text.size() - 2);
        return Forms{base + u"し", base + u"し", text, text, base + u"すれ", base + u"しろ"};
    }
    // The kanji spelling keeps 来 throughout (来, 来, 来る, 来る, 来れ, 来い), while in kana the stem itself
    // changes (こ, き, くる, くる, くれ, こい), so spelling and reading usually take different branches.
    case kKahen: {
        if (endsWith(text, u"来る")) {
            const std::u16string base = text.substr(0, text.size() - 1);
            return Forms{base, base, text, text, base + u"れ", base + u"い"};
        }
        if (!endsWith(text, u"くる")) return std::nullopt;
        const std::u16string base = text.substr(0, text.size() - 2);
        return Forms{base + u"こ", base + u"き", text, text, base + u"くれ", base + u"こい"};
    }
    default: return std::nullopt;
    }
}

std::optional<Forms> adjectiveForms(const std::u16string& text) {
    if (!endsWith(text, u"い")) return std::nullopt;
    const std::u16string stem = text.substr(0, text.size() - 1);
    // 高い gives 高かろ, 高く, 高い, 高い, 高けれ; the empty sixth slot keeps the indexes aligned and is skipped
    // by ConjugatedForms.
    return Forms{stem + u"かろ", stem + u"く", text, text, stem + u"けれ", std::u16string()};
}

std::optional<Forms> adjectivalNounForms(const std::u16string& text) {
    if (text.empty()) return std::nullopt;
    // Given with its copula or without: the stem is the same.
    const std::u16string stem = endsWith(text, u"だ") ? text.substr(0, text.size() - 1) : text;
    // 静か and 静かだ both give 静かだろ, 静かで, 静かだ, 静かな, 静かなら.
    return Forms{stem + u"だろ", stem + u"で", stem + u"だ", stem + u"な", stem + u"なら", std::u16string()};
}

std::optional<Forms> formsOf(const JapaneseWord& word, const std::u16string& text) {
    switch (word.partOfSpeech) {
    case PartOfSpeech::kVerb: return verbForms(text, word.wordClass);
    case PartOfSpeech::kAdjective: return adjectiveForms(text);
    case PartOfSpeech::kAdjectivalNoun: return adjectivalNounForms(text);
    default: return std::nullopt;
    }
}

}  // namespace

std::vector<ConjugatedForm> ConjugatedForms(const JapaneseWord& word) {
    const std::optional<Forms> written = formsOf(word, word.word);
    if (!written) return {};
    // A reading that does not conjugate in the class is left out.
    const std::optional<Forms> read = word.reading.empty() ? std::nullopt : formsOf(word, word.reading);
    std::vector<ConjugatedForm> forms;
    for (std::size_t i = 0; i < kFormNames.size(); ++i) {
        if ((*written)[i].empty()) continue;  // adjectives have no imperative
        forms.push_back({std::u16string(kFormNames[i]), (*written)[i], read ? (*read)[i] : std::u16string()});
    }
    // The past form is copied as the user gave it, not derived, and only after the spelling has
    // conjugated.
    if (word.partOfSpeech == PartOfSpeech::kVerb && word.wordClass == kGodan && !word.pastForm.empty())
        forms.push_back({u"過去形", word.pastForm, word.pastReading});
    return forms;
}

}  // namespace varnel::recognition
