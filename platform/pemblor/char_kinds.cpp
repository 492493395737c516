/*
 * Classifies Shift-JIS codes by comparing them with fixed ranges, without tables of single
 * characters except for the small kana. In kindOfCode the first matching range wins, so the narrow
 * ranges have to stay ahead of the broad symbol ranges that contain them.
 */
#include "char_kinds.h"

#include <algorithm>
#include <array>

#include "pemblor.h"  // for RecogCharKind

namespace pemblor {
namespace {

// Hiragana come first, then katakana from 0x8340; each entry also lies within the ranges of
// isKana.
constexpr std::array<std::uint16_t, 22> kSmallKana = {
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340,
    0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};

}  // namespace

bool isSmallKana(std::uint16_t code) { return std::find(kSmallKana.begin(), kSmallKana.end(), code) != kSmallKana.end(); }
bool isKanji(std::uint16_t code) { return code >= 0x889F && code <= 0xEAA4; }
bool isKana(std::uint16_t code) { return (code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396); }

int kindOfCode(std::uint16_t code) {
    if (code >= 0x829F && code <= 0x82F1) return kKindHiragana;
    if (code >= 0x8340 && code <= 0x8396) return kKindKatakana;
    // The long vowel mark and the iteration marks are written with both kana.
    if (code == 0x815B || (code >= 0x8152 && code <= 0x8155)) return kKindHiragana | kKindKatakana;
    // 々, 〆 and 〇 are written with kanji.
    if (isKanji(code) || (code >= 0x8158 && code <= 0x815A)) return kKindKanji;
    if ((code >= 0x824F && code <= 0x8258) || (code >= '0' && code <= '9')) return kKindDigits;
    if ((code >= 0x8260 && code <= 0x829A) || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
        (code >= 0x839F && code <= 0x83D6) || (code >= 0x8440 && code <= 0x8491))
        return kKindLetters;
    // 0x8141 to 0x81FC also covers marks such as 0x815B, which have already returned as kana or
    // kanji. ASCII digits and letters are gone too, leaving punctuation.
    if ((code >= 0x8141 && code <= 0x81FC) || (code >= 0x849F && code <= 0x84BE) || (code >= 0x8740 && code <= 0x879C) ||
        (code > 0x20 && code < 0x7F))
        return kKindSymbols;
    // Both spaces, 0x20 and 0x8140, end up here.
    return 0;
}

}  // namespace pemblor
