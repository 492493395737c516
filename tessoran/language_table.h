// The languages the multilingual server reads: a field's language code to
// the engine language number and the name the status box shows, and the
// engine number to the index of the options dialog's language list and the
// status box's language picture.
#pragma once

#include <cstdint>

namespace tessoran {

// Engine number that stands for several European languages, chosen by the
// flag word of the field recognition.
inline constexpr int kMultiEuropean = -9;
// The engine numbers of English and of the four CJK languages.
inline constexpr int kEngineEnglish = 0;
inline constexpr int kEngineJapanese = 119;
inline constexpr int kEngineSimplifiedChinese = 120;
inline constexpr int kEngineTraditionalChinese = 121;
inline constexpr int kEngineKorean = 122;
// Entries of the options dialog's language list (indexes 0..11).
inline constexpr int kDialogLanguageCount = 12;

struct LanguageEntry {
    int engineNumber;
    const char* name;  // UTF-8; empty for a code not in the table
};

// The table row of a field language code; English with an empty name for a
// code not in the table.
LanguageEntry languageOfCode(std::int16_t code);
// What reads a field language code here: the language's name, the model
// that reads it (null when no model reads the language, as for every code
// not in the table) and whether that model is installed.
struct LanguageSupport {
    const char* name;   // UTF-8; empty for a code not in the table
    const char* model;  // Tesseract's model name, or null
    bool installed;
};
LanguageSupport supportOfCode(std::int16_t code);
// Index of an engine number for the dialog and the pictures; -1 for numbers
// without one (they show as several European languages).
int indexOfEngineNumber(int engineNumber);
// Engine number of a dialog index: 0..11 their language, kMultiEuropean
// stays, anything else English.
int engineNumberOfIndex(int index);
// Name of the status box's language picture for an engine number while the
// field language code is in use.
const char* statusBitmapName(int engineNumber, std::int16_t code);
bool isCjk(int engineNumber);

}  // namespace tessoran
