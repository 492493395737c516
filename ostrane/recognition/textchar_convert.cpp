/*
 * Decides which code a recognised character is written with. The options first select whether to
 * convert at all; then digits and letters are shifted by range, three marks are matched one by
 * one, and the rest goes through a table built from the code page. The range and mark helpers
 * answer 0 for no match, whereas the table lookup hands back the code it was given.
 */
#include "recognition/textchar_convert.h"

#include <map>
#include <string>

#include "codepage.h"  // for win::utf8ToSjis

namespace ostrane {

namespace {

constexpr std::uint16_t kFirstDigit = 0x824F, kLastDigit = 0x8258;
constexpr std::uint16_t kFirstCapital = 0x8260, kLastCapital = 0x8279;
constexpr std::uint16_t kFirstSmall = 0x8281, kLastSmall = 0x829A;
constexpr std::uint16_t kFirstKanji = 0x889F;

// Full-width characters in the order of the half-width katakana block 0xA1..0xDF.
constexpr const char* kHalfWidthKanaSources =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// The kana list and this block run in step, so a character's place in the list fixes its byte.
constexpr std::uint8_t kFirstHalfWidthKana = 0xA1;

// Puts the lead byte high and gives 0 for a string that is not exactly two bytes long. The casts
// keep bytes from 0x80 up from being sign-extended where char is signed.
std::uint16_t codeOf(const std::string& sjis) {
    if (sjis.size() != 2) return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(sjis[0]) << 8 | static_cast<std::uint8_t>(sjis[1]));
}

// Double-byte code to single byte, built once from the code page.
std::map<std::uint16_t, std::uint8_t> buildSingleByteTable() {
    std::map<std::uint16_t, std::uint8_t> table;
    table[codeOf(win::utf8ToSjis("\u3000"))] = ' ';
    table[codeOf(win::utf8ToSjis("\uFFE5"))] = '\\';
    for (char32_t ascii = 0x21; ascii <= 0x7E; ++ascii) {
        // U+FF01 onwards mirrors ASCII from 0x21: 'A' (0x41) gives U+FF21, which is EF BC A1 in
        // UTF-8.
        const char32_t fullWidth = 0xFF01 + (ascii - 0x21);
        const char utf8[4] = {static_cast<char>(0xE0 | (fullWidth >> 12)), static_cast<char>(0x80 | ((fullWidth >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (fullWidth & 0x3F)), 0};
        // A character without a double-byte code is left out, so it adds no entry under 0.
        if (const std::uint16_t code = codeOf(win::utf8ToSjis(utf8)); code != 0) table[code] = static_cast<std::uint8_t>(ascii);
    }
    const std::string kana = win::utf8ToSjis(kHalfWidthKanaSources);
    // Two bytes make one character, so i / 2 is its position: bytes 0 and 1 map to 0xA1, bytes 124
    // and 125 to 0xDF.
    for (std::size_t i = 0; i + 1 < kana.size(); i += 2)
        table[codeOf(kana.substr(i, 2))] = static_cast<std::uint8_t>(kFirstHalfWidthKana + i / 2);
    return table;
}

bool between(std::uint16_t code, std::uint16_t first, std::uint16_t last) { return code >= first && code <= last; }

// Full-width digits and letters to ASCII; 0 when the code is none of them.
std::uint16_t digitOrLetter(std::uint16_t code) {
    if (between(code, kFirstDigit, kLastDigit)) return static_cast<std::uint16_t>('0' + code - kFirstDigit);
    if (between(code, kFirstCapital, kLastCapital)) return static_cast<std::uint16_t>('A' + code - kFirstCapital);
    if (between(code, kFirstSmall, kLastSmall)) return static_cast<std::uint16_t>('a' + code - kFirstSmall);
    return 0;
}

// The quotation mark and angle brackets have no half-width form of their own.
std::uint16_t quoteOrBracket(std::uint16_t code) {
    if (code == 0x8167) return '"';
    if (code == 0x8171) return '<';
    if (code == 0x8172) return '>';
    return 0;
}

// Steps by whole characters, so a match never straddles two entries, and an odd last byte is
// ignored.
bool onList(std::uint16_t code, const char* list, int bytes) {
    if (list == nullptr) return false;
    for (int i = 0; i + 1 < bytes; i += 2) {
        const auto entry = static_cast<std::uint16_t>(static_cast<std::uint8_t>(list[i]) << 8 |
                                                      static_cast<std::uint8_t>(list[i + 1]));
        if (entry == code) return true;
    }
    return false;
}

std::uint16_t quoteOrSingleByte(std::uint16_t code) {
    if (const std::uint16_t converted = quoteOrBracket(code)) return converted;
    return toSingleByteEquivalent(code);
}

}  // namespace

std::uint16_t toSingleByteEquivalent(std::uint16_t code) {
    // Built on the first call and kept; later calls only look codes up.
    static const std::map<std::uint16_t, std::uint8_t> table = buildSingleByteTable();
    const auto it = table.find(code);
    return it == table.end() ? code : it->second;
}

std::uint16_t convertRecognisedCode(std::uint16_t code, const ConversionOptions& options) {
    // This test comes first, so such fields convert even with the GBK engine active or half-width
    // conversion off.
    if (options.multilingualField) {
        if (const std::uint16_t converted = digitOrLetter(code)) return converted;
        return quoteOrSingleByte(code);
    }
    if (options.gbkActive || !options.halfWidthOn || code >= kFirstKanji) return code;
    if (const std::uint16_t converted = digitOrLetter(code)) return converted;
    // Digits and letters were converted above without consulting the list; it governs only the
    // remaining codes.
    if (onList(code, options.halfWidthList, options.halfWidthListBytes)) return quoteOrSingleByte(code);
    return code;
}

}  // namespace ostrane
