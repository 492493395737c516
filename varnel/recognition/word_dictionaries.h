// The user's words compiled for the analysers: the Japanese word list into
// a MeCab user dictionary, the English one into a Hunspell word list. The
// lists stay the user's record of his words and the backup that a damaged
// compiled dictionary is rebuilt from.
#pragma once

#include "recognition/user_words.h"

namespace varnel::recognition {

enum class CompileResult {
    kBuilt,
    kNoSystemDictionary,  // the system dictionary (or its sources) is missing
    kFailed,              // the list cannot be read, the build failed or the file cannot be written
};

// Each rebuilds its compiled file from its list; the old file stays unless
// the new one is complete. An empty list leaves no compiled file; without
// a compiled path there is nothing to build (kFailed).
CompileResult CompileJapaneseWords(const UserWordDictionary& words);
CompileResult CompileEnglishWords(const UserWordDictionary& words);

// At start: builds a compiled file that is missing while its list is there.
void CompileMissingDictionaries(const UserWordDictionary& words);

}  // namespace varnel::recognition
