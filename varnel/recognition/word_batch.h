// Registering or deleting many of the user's words at once from a word
// file: Shift-JIS text, one word a line ending in CR LF. A line starting
// with "!" is a comment, one starting with "-" deletes its word. Japanese
// lines are "reading,word,third field" (a TAB may stand for a comma, and
// after a TAB the word may be written "word":); the reading is double-byte
// or half-width katakana (made hiragana). English lines hold the word up to
// the first comma, TAB, "\":" or the line end.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "recognition/user_words.h"  // for UserWordDictionary

namespace varnel::recognition {

// The most lines a batch takes.
inline constexpr int kMostBatchWords = 32000;

enum class BatchLanguage { kJapanese, kEnglish };

// One parsed line; nullopt from ParseBatchLine for an invalid line.
struct BatchWord {
    bool remove = false;
    std::u16string reading;  // Japanese only, in hiragana
    std::u16string word;
    std::string thirdField;  // Japanese only, its bytes as written
};

// A line's bytes without its CR LF; hasLineEnd false for a last line that
// had none (such a Japanese line is invalid).
std::optional<BatchWord> ParseBatchLine(std::string_view line, bool hasLineEnd, BatchLanguage language);

struct BatchCounts {
    int lines = 0;      // counted lines (not comments, not empty)
    int processed = 0;  // lines tried
    int succeeded = 0;
    bool tooMany = false;  // more than kMostBatchWords lines: nothing was done
    bool stopped = false;
};

// Runs the file's lines against the dictionary. progress gets each line's
// word (empty for an invalid line), its result and the counts so far; it
// returns false to stop the batch (the words done so far stay).
BatchCounts RunWordBatch(std::span<const std::uint8_t> file, BatchLanguage language, UserWordDictionary& words,
                         const std::function<bool(const std::u16string& word, bool ok, const BatchCounts&)>& progress);

}  // namespace varnel::recognition
