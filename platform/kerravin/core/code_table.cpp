#include "code_table.h"

#include <iconv.h>

#include <clocale>
#include <cwctype>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "canonical_bases.h"  // for kCanonicalBases
#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// iconv for the code pages the Windows helpers do not cover.
class IconvCodec {
public:
    explicit IconvCodec(const char* codePage)
        : toUnicode_(iconv_open("UTF-32LE", codePage)), fromUnicode_(iconv_open(codePage, "UTF-32LE")) {}
    IconvCodec(const IconvCodec&) = delete;
    IconvCodec& operator=(const IconvCodec&) = delete;

    char32_t decode(std::uint16_t code) {
        const std::scoped_lock lock(mutex_);
        char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const bool single = code < 0x100;
        char* input = single ? in + 1 : in;
        std::size_t inLeft = single ? 1 : 2;
        char32_t out = 0;
        char* output = reinterpret_cast<char*>(&out);
        std::size_t outLeft = sizeof out;
        iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
        if (toUnicode_ == invalid() || iconv(toUnicode_, &input, &inLeft, &output, &outLeft) == static_cast<std::size_t>(-1) ||
            outLeft != 0)
            return kReplacement;
        return out;
    }
    std::optional<std::uint16_t> encode(char32_t character) {
        const std::scoped_lock lock(mutex_);
        char32_t in = character;
        char* input = reinterpret_cast<char*>(&in);
        std::size_t inLeft = sizeof in;
        unsigned char out[4] = {};
        char* output = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        iconv(fromUnicode_, nullptr, nullptr, nullptr, nullptr);
        if (fromUnicode_ == invalid() || iconv(fromUnicode_, &input, &inLeft, &output, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        const std::size_t length = sizeof out - outLeft;
        if (length == 1) return out[0];
        if (length == 2) return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
        return std::nullopt;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t toUnicode_;
    iconv_t fromUnicode_;
    std::mutex mutex_;
};

// The codecs are opened once and never closed. Closing a descriptor lets
// glibc unload the conversion modules no longer in use, under the lock that
// iconv_close holds; that unload also finalises the libraries no longer in
// use, this engine among them, and a codec closed by their finalisers waits
// for that same lock: the process hung at its exit.
IconvCodec& codecOf(Script script) {
    static IconvCodec& gbk = *new IconvCodec("GBK");
    static IconvCodec& big5 = *new IconvCodec("BIG5");
    static IconvCodec& korean = *new IconvCodec("CP949");
    return script == Script::TraditionalChinese ? big5 : script == Script::Korean ? korean : gbk;
}

char32_t decodeShiftJis(std::uint16_t code) {
    std::string bytes;
    if (code >= 0x100) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const std::u32string text = utf8ToCharacters(win::sjisToUtf8(bytes));
    return text.size() == 1 ? text[0] : kReplacement;
}

// The full-width form of a printable ASCII character; others unchanged.
char32_t fullWidthOfAscii(char32_t character) {
    // U+FF01..U+FF5E lie at a fixed distance from ASCII 0x21..0x7E.
    constexpr char32_t kFullWidthOffset = 0xFEE0;
    return character > 0x20 && character < 0x7F ? character + kFullWidthOffset : character;
}

std::optional<std::uint16_t> encodeShiftJis(char32_t character) {
    // Japanese text sets Latin letters, digits and signs full width.
    character = fullWidthOfAscii(character);
    const std::string bytes = win::utf8ToSjis(charactersToUtf8(std::u32string(1, character)));
    if (bytes == "?" && character != U'?') return std::nullopt;
    if (bytes.size() == 2) return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
    return std::nullopt;
}

struct CodeRange {
    std::uint8_t leadFirst, leadLast, trailFirst, trailLast;
};

void addRange(std::vector<CodedCharacter>& set, const CodeRange& range, Script script) {
    for (int lead = range.leadFirst; lead <= range.leadLast; ++lead) {
        for (int trail = range.trailFirst; trail <= range.trailLast; ++trail) {
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            const char32_t character = decodeCode(code, script);
            // A character must map back to the same code: code pages with
            // duplicate codes (NEC and IBM rows) keep one of them.
            if (character == kReplacement || character < 0x80 || encodeCharacter(character, script) != code) continue;
            set.push_back({code, character});
        }
    }
}

// ASCII forms of the signs that Tesseract's English model answers with and
// Windows-1252 lacks, and of the letters it lacks that are no letter with a
// mark (those are answered by their base letter).
constexpr std::pair<char32_t, char> kAsciiFolds[] = {{U'‐', '-'}, {U'‑', '-'}, {U'−', '-'}, {U'ł', 'l'},
                                                      {U'Ł', 'L'}, {U'đ', 'd'}, {U'Đ', 'D'}, {U'ı', 'i'}};

IconvCodec& western() {
    static IconvCodec codec("CP1252");
    return codec;
}

std::optional<std::uint16_t> encodeWestern(char32_t character) {
    if (character >= 0xFF01 && character <= 0xFF5E) character -= 0xFEE0;  // full-width forms read as ASCII
    if (character > 0x20 && character < 0x7F) return static_cast<std::uint16_t>(character);
    for (const auto& [from, to] : kAsciiFolds)
        if (from == character) return static_cast<std::uint16_t>(to);
    // Controls and the no-break space are no characters of a reading.
    if (character < 0xA1) return std::nullopt;
    if (const auto code = western().encode(character); code && *code >= 0x80 && *code <= 0xFF) return code;
    // A letter with a mark the code page lacks (ą, ő, č) as its base letter.
    const auto base = std::lower_bound(std::begin(kCanonicalBases), std::end(kCanonicalBases), character,
                                       [](const auto& row, char32_t c) { return row.first < c; });
    if (base != std::end(kCanonicalBases) && base->first == character) return encodeWestern(base->second);
    return std::nullopt;
}

}  // namespace

std::vector<CodedCharacter> characterSet(Script script) {
    std::vector<CodedCharacter> set;
    switch (script) {
    case Script::Japanese:
        // Symbols, full-width Latin and digits, kana, Greek, Cyrillic, box
        // drawing; circled numbers and units; both kanji levels.
        for (const CodeRange& range : {CodeRange{0x81, 0x84, 0x40, 0xFC}, CodeRange{0x87, 0x87, 0x40, 0x9C},
                                       CodeRange{0x88, 0x9F, 0x40, 0xFC}, CodeRange{0xE0, 0xEA, 0x40, 0xFC}})
            addRange(set, range, script);
        std::erase_if(set, [](const CodedCharacter& c) { return c.code == 0x8140 || c.code > 0xEAA4; });
        break;
    case Script::English:
        for (std::uint16_t code = 0x21; code < 0x7F; ++code) set.push_back({code, code});
        break;
    case Script::SimplifiedChinese:
        addRange(set, {0xA1, 0xA9, 0xA1, 0xFE}, script);
        addRange(set, {0xB0, 0xF7, 0xA1, 0xFE}, script);
        break;
    case Script::TraditionalChinese:
        addRange(set, {0xA1, 0xA3, 0x40, 0xFE}, script);
        addRange(set, {0xA4, 0xC6, 0x40, 0xFE}, script);
        break;
    case Script::Korean:
        addRange(set, {0xA1, 0xA4, 0xA1, 0xFE}, script);
        addRange(set, {0xB0, 0xC8, 0xA1, 0xFE}, script);
        break;
    }
    return set;
}

std::optional<std::uint16_t> encodeCharacter(char32_t character, Script script) {
    switch (script) {
    case Script::Japanese:
        return encodeShiftJis(character);
    case Script::English:
        return encodeWestern(character);
    default:
        // The Chinese and Korean engines answer in their code pages' double
        // bytes only (their sets hold no single byte), so a language model's
        // ASCII full stop, comma or digit is their full-width form.
        return codecOf(script).encode(fullWidthOfAscii(character));
    }
}

char32_t decodeCode(std::uint16_t code, Script script) {
    switch (script) {
    case Script::Japanese:
        return decodeShiftJis(code);
    case Script::English:
        if (code > 0x20 && code < 0x7F) return code;
        return code >= 0x80 && code <= 0xFF ? western().decode(code) : kReplacement;
    default:
        return codecOf(script).decode(code);
    }
}

std::optional<char> kindStandIn(char32_t character) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode == static_cast<locale_t>(nullptr)) return std::nullopt;
    const auto wide = static_cast<wint_t>(character);
    if (iswdigit_l(wide, unicode)) return '0';
    if (iswalpha_l(wide, unicode)) return 'a';
    if (iswpunct_l(wide, unicode)) return '!';
    return std::nullopt;
}

char32_t newFormOf(char32_t character) {
    struct OldForm {
        char32_t old, current;
    };
    static constexpr OldForm kOldForms[] = {
#include "old_forms_table.inc"
    };
    static_assert(std::is_sorted(std::begin(kOldForms), std::end(kOldForms),
                                 [](const OldForm& a, const OldForm& b) { return a.old < b.old; }));
    const auto* found = std::lower_bound(std::begin(kOldForms), std::end(kOldForms), character,
                                         [](const OldForm& form, char32_t c) { return form.old < c; });
    return found != std::end(kOldForms) && found->old == character ? found->current : 0;
}

std::u32string utf8ToCharacters(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            ++i;
            continue;
        }
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            value = value << 6 | (next & 0x3F);
        }
        i += valid ? length : 1;
        if (valid) out.push_back(value);
    }
    return out;
}

std::string charactersToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine
