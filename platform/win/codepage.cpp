/*
 * Converts text by running iconv over it in chunks and patching in a replacement for each unit
 * that iconv rejects. The Win32 entry points check their arguments, map the code page to an
 * Encoding, let convert build the entire result in an Outcome, and only then compare it with the
 * caller's buffer, so a buffer that is too small is left untouched. The string helpers take the
 * converted bytes straight from convert. Descriptors are shared by all calls on a thread, so
 * convert resets one before it uses it.
 */
#include "codepage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "lasterror.h"  // for SetLastError and the error codes

static_assert(std::endian::native == std::endian::little, "UTF-16LE bytes are copied into char16_t");

namespace {

// glibc's "SHIFT_JIS" is JIS X 0208 without Microsoft's extensions and maps
// 0x5C and 0x7E to yen and overline: the system's text is CP932.
enum Encoding { kSjis, kUtf8, kUtf16, kEncodings };
// Encoding indexes this table, kReplacement and both dimensions of the descriptor table, so a new
// encoding needs an entry in each and a case in stoppedUnit. The LE suffix fixes the byte order
// and keeps iconv from writing a byte order mark.
constexpr const char* kIconvNames[kEncodings] = {"CP932", "UTF-8", "UTF-16LE"};

// U+FFFD in each encoding that can hold it; CP932 cannot, and takes the
// default character instead.
constexpr std::string_view kReplacement[kEncodings] = {"", "\xEF\xBF\xBD", "\xFD\xFF"};

// iconv descriptors carry state and cost a module load to open: one set per
// thread, kept for the thread's life.
class Converters {
public:
    ~Converters() {
        for (auto& row : cd_) {
            for (iconv_t cd : row) {
                if (cd != kNone) iconv_close(cd);
            }
        }
    }
    // Opens a descriptor on first use of its direction. A failed open leaves kNone in the slot, so
    // the next call tries again.
    iconv_t get(Encoding from, Encoding to) {
        iconv_t& cd = cd_[from][to];
        if (cd == kNone) cd = iconv_open(kIconvNames[to], kIconvNames[from]);
        return cd;
    }

private:
    // The value iconv_open returns on failure, so one test covers both "not opened yet" and "could
    // not be opened".
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    // Spelled out because a zero-filled entry would differ from kNone and pass for an open
    // descriptor.
    iconv_t cd_[kEncodings][kEncodings] = {{kNone, kNone, kNone}, {kNone, kNone, kNone}, {kNone, kNone, kNone}};
};

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes overlap ASCII: 0x5C may be a backslash or the second half of a character, so only
// its position tells.
bool isTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Length of the well-formed UTF-8 sequence at p, 0 when there is none.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF only continue a sequence, so
    // none of them may lead.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // Must come before p[1] is read: E3 81 at the end of the input has two of its three bytes and
    // counts as no sequence.
    if (static_cast<size_t>(end - p) < n) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return n;
}

// The two flags are independent: malformed input on its way to CP932 sets both, while for the
// other targets usedDefault stays false.
struct Outcome {
    std::string bytes;
    bool bad = false;          // an invalid or incomplete input sequence
    bool usedDefault = false;  // a character the target cannot encode
};

// What to skip at a unit iconv stopped at, and whether it is malformed input
// (true) or a well-formed character that the target cannot hold (false).
std::pair<size_t, bool> stoppedUnit(Encoding from, const unsigned char* p, const unsigned char* end) {
    switch (from) {
        case kSjis:
            // Reported as malformed in both cases, since a pair that iconv refuses has no
            // character assigned.
            return {isLead(p[0]) && end - p >= 2 && isTrail(p[1]) ? 2 : 1, true};
        case kUtf8: {
            const size_t n = utf8Length(p, end);
            return n == 0 ? std::pair<size_t, bool>{1, true} : std::pair<size_t, bool>{n, false};
        }
        case kUtf16: {
            // An odd last byte; WideCharToMultiByte passes whole units, so its sizes are even.
            if (end - p < 2) return {static_cast<size_t>(end - p), true};
            const unsigned unit = p[0] | (p[1] << 8);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (end - p < 4) return {2, true};
                const unsigned next = p[2] | (p[3] << 8);
                // A valid pair is skipped as one character, so D83D DE00 gives a single "?" in
                // CP932. In D83D 0041 only the first unit is skipped and the "A" survives.
                return next >= 0xDC00 && next <= 0xDFFF ? std::pair<size_t, bool>{4, false}
                                                         : std::pair<size_t, bool>{2, true};
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) return {2, true};
            return {2, false};
        }
        default:
            return {1, true};
    }
}

thread_local Converters converters;

// Converts every unit it can; a unit it cannot becomes U+FFFD in the target,
// or defaultChar in CP932.
Outcome convert(Encoding from, Encoding to, const char* input, size_t size, std::string_view defaultChar = "?") {
    Outcome out;
    iconv_t cd = converters.get(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.bad = true;
        return out;
    }
    // Returns the descriptor to its initial state, whatever an earlier conversion left in it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    auto* in = const_cast<char*>(input);
    size_t inLeft = size;
    const auto* end = reinterpret_cast<const unsigned char*>(input + size);
    while (inLeft > 0) {
        char buffer[4096];
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        // Appended before the result is tested, because iconv also delivers what it converted
        // ahead of a failure.
        out.bytes.append(buffer, static_cast<size_t>(o - buffer));
        // Success has used up the input and ends the loop; E2BIG only means the buffer is full,
        // and the next pass goes on from in.
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL: in points at the unit that did not convert.
        const auto [skip, malformed] = stoppedUnit(from, reinterpret_cast<const unsigned char*>(in), end);
        // At least one byte, so that the loop advances, and at most inLeft, so that the
        // subtraction cannot wrap.
        const size_t step = std::min(std::max<size_t>(skip, 1), inLeft);
        if (malformed) out.bad = true;
        if (to != kSjis) {
            out.bytes.append(kReplacement[to]);
        } else {
            out.usedDefault = true;
            out.bytes.append(defaultChar);
        }
        in += step;
        inLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Leaves *encoding unset for an unknown code page, so callers must test the result first. UTF-16
// has no code page here and is never returned.
bool encodingOf(UINT codePage, Encoding* encoding) {
    switch (codePage) {
        case CP_ACP:
        case CP_SJIS:
            *encoding = kSjis;
            return true;
        case CP_UTF8:
            *encoding = kUtf8;
            return true;
        default:
            return false;
    }
}

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

// Judges the byte alone. Trail bytes share these ranges, so the caller must already stand at the
// start of a character.
BOOL IsDBCSLeadByte(BYTE byte) { return isLead(byte) ? TRUE : FALSE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount) {
    Encoding from;
    if (!encodingOf(codePage, &from)) return fail(ERROR_INVALID_PARAMETER);
    // MB_PRECOMPOSED is accepted but changes nothing.
    if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return fail(ERROR_INVALID_FLAGS);
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wide == nullptr && wideCount > 0)) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    // With -1, "A" is two bytes and yields two units, the terminator included; with a count of 1
    // it yields one unit and no terminator.
    const size_t size = multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
    const Outcome out = convert(from, kUtf16, multiByte, size);
    if (out.bad && (flags & MB_ERR_INVALID_CHARS)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    const size_t units = out.bytes.size() / 2;
    if (units > static_cast<size_t>(INT32_MAX)) return fail(ERROR_INVALID_PARAMETER);
    // Asking for the size runs the full conversion, so the answer is exact.
    if (wideCount == 0) return static_cast<int>(units);
    if (units > static_cast<size_t>(wideCount)) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wide, out.bytes.data(), units * 2);
    return static_cast<int>(units);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    Encoding to;
    if (!encodingOf(codePage, &to)) return fail(ERROR_INVALID_PARAMETER);
    if (flags & ~(WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS)) return fail(ERROR_INVALID_FLAGS);
    if (wide == nullptr || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
        (multiByte == nullptr && multiByteCount > 0) ||
        (to == kUtf8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    size_t units = 0;
    if (wideCount == -1) {
        while (wide[units] != 0) ++units;
        ++units;
    } else {
        units = static_cast<size_t>(wideCount);
    }
    std::string_view fallback = "?";
    // An empty defaultChar keeps "?". Otherwise at most two bytes are taken, enough for one
    // double-byte character.
    if (defaultChar != nullptr && defaultChar[0] != '\0') {
        fallback = std::string_view(defaultChar, defaultChar[1] != '\0' ? 2 : 1);
    }
    const Outcome out = convert(kUtf16, to, reinterpret_cast<const char*>(wide), units * 2, fallback);
    // The flag matters for UTF-8 only; with CP932 a lone surrogate becomes the fallback.
    if (out.bad && to == kUtf8 && (flags & WC_ERR_INVALID_CHARS)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    if (out.bytes.size() > static_cast<size_t>(INT32_MAX)) return fail(ERROR_INVALID_PARAMETER);
    if (multiByteCount > 0) {
        if (out.bytes.size() > static_cast<size_t>(multiByteCount)) return fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(multiByte, out.bytes.data(), out.bytes.size());
    }
    // Also set when only the size is asked for, but left alone on failure.
    if (usedDefaultChar != nullptr) *usedDefaultChar = out.usedDefault ? TRUE : FALSE;
    return static_cast<int>(out.bytes.size());
}

namespace win {

// The view's length rules, so embedded zero bytes are converted like other characters.
std::string sjisToUtf8(std::string_view sjis) { return convert(kSjis, kUtf8, sjis.data(), sjis.size()).bytes; }

std::string utf8ToSjis(std::string_view utf8) { return convert(kUtf8, kSjis, utf8.data(), utf8.size()).bytes; }

}  // namespace win
