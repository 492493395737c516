// The conjugated forms of a user's Japanese word, as word registration
// lists them for the user to check: verbs by their conjugation class,
// adjectives and adjectival nouns by their endings.
#pragma once

#include <string>
#include <vector>

#include "recognition/user_words.h"

namespace varnel::recognition {

// One form: its name ("未然形"...), the word and the reading in that form
// (the reading empty when the word has none).
struct ConjugatedForm {
    std::u16string name;
    std::u16string word;
    std::u16string reading;
};

// The forms in the order of the school grammar (未然, 連用, 終止, 連体,
// 仮定, 命令); empty when the word is no verb, adjective or adjectival noun,
// or its ending does not conjugate in its class (a 五段 verb not ending in
// a u-row kana, an 一段 verb not ending in る...). A 五段 verb's given past
// form closes the list.
std::vector<ConjugatedForm> ConjugatedForms(const JapaneseWord& word);

}  // namespace varnel::recognition
