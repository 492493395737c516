// The character sets the engines answer with, and the conversion between
// their codes and Unicode. Codes are 16-bit: a double-byte character is lead
// byte times 256 plus trail byte; a single-byte character is the byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The code page of an engine's answers.
enum class Script {
    Japanese,            // CP932 (Shift-JIS), double-byte JIS X 0208 characters
    English,             // Windows-1252: printable ASCII and the single bytes 0x80..0xFF
    SimplifiedChinese,   // GBK, the GB2312 characters
    TraditionalChinese,  // Big5, symbols and the frequent characters
    Korean,              // CP949, KS X 1001 symbols and Hangul syllables
};

struct CodedCharacter {
    std::uint16_t code;
    char32_t character;
};

// Every character an engine of the script can answer with, in code order.
std::vector<CodedCharacter> characterSet(Script script);

// Code of a character in the script's code page; the Japanese engine answers
// ASCII letters, digits and signs with their full-width forms, as Japanese
// text is set, and the English engine answers Latin letters with diacritics
// and typographic quotes and dashes with their Windows-1252 single bytes
// (the layout library marks the records of its fields as Western single
// bytes), the few signs that code page lacks (hyphens, minus) and full-width
// forms with their ASCII forms. Nothing when the code page has no code for it.
std::optional<std::uint16_t> encodeCharacter(char32_t character, Script script);
// The character of a code; U+FFFD when the code has none.
char32_t decodeCode(std::uint16_t code, Script script);
// The ASCII character by which the character-kind filter, which knows
// Shift-JIS codes only, judges a letter, digit or sign of another alphabet
// (é, ß, ¿): '0' for a digit, 'a' for a letter, '!' for a sign, so that it
// counts as one of its kind. Nothing for any other character.
std::optional<char> kindStandIn(char32_t character);

// The new form of an old form of a common-use kanji (気 of 氣, 当 of 當, 読
// of 讀): Meiji print sets the old ones. 0 for any other character.
char32_t newFormOf(char32_t character);

// UTF-8 text as characters (bad sequences are skipped).
std::u32string utf8ToCharacters(std::string_view utf8);
std::string charactersToUtf8(std::u32string_view text);

}  // namespace engine
