// Character classes, font heights from character boxes, and the character
// set and code page of a recognition language.
#include <algorithm>
#include <cstring>

#include "document/page_results.h"  // for CodePageForCharset
#include "document/text_records.h"

namespace varnel::document {

namespace {

bool among(std::uint8_t trail, std::initializer_list<std::uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), trail) != codes.end();
}

// Sorts the trail byte of a Shift-JIS code with lead byte 0x82; GetCharClass passes 0x9B to 0xF1.
// The three lists share no byte, and what none of them holds is plain hiragana: 0xA9 (か) is plain,
// 0xAA (が) voiced.
int hiraganaClass(std::uint8_t t) {
    if (among(t, {0xAA, 0xAC, 0xAE, 0xB0, 0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC3, 0xC5, 0xC7, 0xCE,
                  0xD1, 0xD4, 0xD7, 0xDA}))
        return kClassVoicedHiragana;
    if (among(t, {0xCF, 0xD2, 0xD5, 0xD8, 0xDB})) return kClassHalfVoicedHiragana;
    if (among(t, {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC})) return kClassSmallHiragana;
    return kClassHiragana;
}

// The same for lead byte 0x83 and trail bytes up to 0x96. Here 0x94 (ヴ) is voiced, and 0x95 and
// 0x96 (ヵ, ヶ) are small.
int katakanaClass(std::uint8_t t) {
    if (among(t, {0x4B, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5D, 0x5F, 0x61, 0x64, 0x66, 0x68, 0x6F,
                  0x72, 0x75, 0x78, 0x7B, 0x94}))
        return kClassVoicedKatakana;
    if (among(t, {0x70, 0x73, 0x76, 0x79, 0x7C})) return kClassHalfVoicedKatakana;
    if (among(t, {0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96})) return kClassSmallKatakana;
    return kClassKatakana;
}

// Height factors of the font-height estimate: how far a glyph's box falls
// short of the font's height.
constexpr double kDigitFactor = 1.1;
constexpr double kCapitalFactor = 1.3;
constexpr double kSmallFactor = 1.8;
constexpr double kKatakanaFactor = 1.05;

// The factor of a single byte, or 0 for no estimate and a negative value for
// "nothing written".
double singleByteFactor(std::uint8_t c) {
    // The upper half goes by blocks: 0x80 to 0x8F and 0xA0 to 0xDF count as capitals, 0x90 to 0x9F
    // and 0xE0 to 0xFF as small letters.
    if (c >= 0x80) return (c <= 0x8F || (c >= 0xA0 && c <= 0xDF)) ? kCapitalFactor : kSmallFactor;
    // strchr also finds the terminating null, so a zero byte ends here too, with factor 0.
    if (std::strchr(" \"',-.=", c)) return 0.0;
    if ((c >= '0' && c <= '9') || std::strchr("!()/[]{|}", c)) return kDigitFactor;
    if (c >= 'A' && c <= 'Z') return kCapitalFactor;
    if ((c >= 'a' && c <= 'z') || std::strchr("&*+:;<>?@\\", c)) return kSmallFactor;
    // Left over are the control codes, 0x7F and the signs # $ % ^ _ ` ~.
    return -1.0;
}

}  // namespace

// A two-byte character holds its Shift-JIS lead byte in the high half; with a length other than 2
// the high half is ignored. The tests run in ascending order, so each range begins where the one
// before it ended: 0x8250 is a digit, 0x82A0 plain hiragana.
int GetCharClass(std::uint16_t character, int length) {
    if (length != 2) {
        const int c = character & 0xFF;
        if (c >= '0' && c <= '9') return kClassDigit;
        if (c >= 'A' && c <= 'Z') return kClassCapital;
        if (c >= 'a' && c <= 'z') return kClassSmall;
        if (c >= 0x80) return kClassCapital;
        // The blank, 0x20, counts as a control character.
        if (c <= 0x20) return kClassControl;
        return kClassSymbol;
    }
    const std::uint8_t lead = character >> 8, t = character & 0xFF;
    if (lead < 0x82) return kClassSymbol;
    if (lead == 0x82) {
        if (t < 0x59) return kClassDigit;
        if (t < 0x9B) return t <= 0x80 ? kClassCapital : kClassSmall;
        if (t < 0xF2) return hiraganaClass(t);
        return kClassSymbol;
    }
    if (lead == 0x83) {
        if (t <= 0x96) return katakanaClass(t);
        // Greek letters: capitals up to 0xBE, small ones from 0xBF.
        if (t <= 0xDE) return t <= 0xBE ? kClassCapital : kClassSmall;
        return kClassSymbol;
    }
    if ((lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) return kClassKanji;
    if (lead == 0x84) {
        if (t > 0x91) return kClassSymbol;
        // Cyrillic letters, with the small ones from 0x70.
        return t < 0x70 ? kClassCapital : kClassSmall;
    }
    return kClassSymbol;
}

// Scales the box by a factor chosen from the character code and writes the same height to both
// elements of out. A result of 0 leaves out untouched; a result of 1 with height 0 means that the
// character, a comma for instance, tells nothing about the font. A digit 30 high gives 30 * 1.1 =
// 33, a capital 39. Codes without a branch, such as most kanji, keep the height of the box.
int EstimateFontHeightFromCharBox(const TextChar& record, const TextRect& rect, std::int32_t out[2]) {
    // The edges are inclusive, hence the + 1: top 100 and bottom 129 make 30. The longer side m
    // serves for signs that may be flat or narrow, such as arrows and the minus.
    const double h = rect.bottom - rect.top + 1, w = rect.right - rect.left + 1, m = std::max(h, w);
    double height = h;
    const std::uint8_t lead = record.leadByte, t = record.codeByte;
    if (lead == 0) {
        const double factor = singleByteFactor(t);
        if (factor < 0) return 0;
        height = h * factor;
    } else if (lead == 0x81) {
        if ((t >= 0x40 && t <= 0x5D) || (t >= 0x63 && t <= 0x68)) height = 0;
        else if (t >= 0xA8 && t <= 0xAB) height = m * kKatakanaFactor;
        else if ((t >= 0x7B && t <= 0x82) || (t >= 0x87 && t <= 0x8D)) height = m * kSmallFactor;
        else if (t >= 0x83 && t <= 0x86) height = h;
        else height = h * kDigitFactor;
    } else if (lead == 0x82) {
        if (t >= 0x4F && t <= 0x55) height = h * kDigitFactor;
        else if (t >= 0x60 && t <= 0x79) height = h * kCapitalFactor;
        else if (t >= 0x81 && t <= 0x9A) height = h * kSmallFactor;
        else if (among(t, {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC})) height = h * kCapitalFactor;
    } else if (lead == 0x83 && t >= 0x40 && t <= 0x96) {
        height = among(t, {0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96}) ? h * kCapitalFactor
                                                                                                  : h * kKatakanaFactor;
    } else if (lead == 0x88 && t == 0xEA) {  // 一: a flat box gives no height
        // A box 40 wide and 4 high gives 44 from its width.
        height = w * kDigitFactor;
    }
    out[0] = out[1] = static_cast<std::int32_t>(height);
    return 1;
}

// Each nonzero charset returned here has its own case in the two functions below, and a new one
// needs a case in both. Language 1019 gives 204, which they turn into "rus_rus" and "CP1251"; an
// unlisted language gives 0, their default.
int GetCharsetForLanguage(int language) {
    switch (language) {
    case 0: case 99: return 128;
    case 1012: case 1019: case 1032: case 1043: case 1045: case 1047: return 204;
    case 1016: case 1025: case 1029: case 1030: case 1033: case 1035: case 1039: case 1046: case 1052: case 1055:
    case 1056: return 238;
    case 1020: case 1050: case 1051: return 186;
    case 1022: return 161;
    case 1024: case 1036: return 162;
    case 2001: return 134;
    case 2002: return 136;
    case 2003: return 129;
    default: return 0;
    }
}

// Returns the locale name and sets no locale itself.
const char* SetCtypeLocaleForCharset(int charset) {
    switch (charset) {
    case 128: return "jpn_japan";
    case 129: return "kor_korea";
    case 134: return "chs_china";
    case 136: return "cht_taiwan";
    case 161: return "greek_greece";
    case 162: return "turkish_turkey";
    case 186: return ".1257";
    case 204: return "rus_rus";
    case 238: return "polish_poland";
    default: return "english_us";
    }
}

const char* CodePageForCharset(int charset) {
    switch (charset) {
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 238: return "CP1250";
    default: return "CP1252";
    }
}

}  // namespace varnel::document
