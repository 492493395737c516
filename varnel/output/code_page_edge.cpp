/*
 * Converts UTF-16 text to code page bytes through iconv, and to and from UTF-8 through Qt.
 * EncodeWhole is the strict base that the charset and byte-keeping variants call. EncodeTextFile
 * tries the byte-keeping variant on two code pages in turn before it falls back to UTF-8.
 */
#include "output/code_page_edge.h"

#include <iconv.h>

#include <QString>

#include "document/page_results.h"  // for CodePageForCharset

namespace varnel::writers {

bool EncodeWhole(std::u16string_view text, const char* codePage, std::string& out) {
    out.clear();
    const iconv_t cd = iconv_open(codePage, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    auto* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    // Two bytes per unit is the most these code pages need.
    out.resize(inLeft + 4);
    char* at = out.data();
    std::size_t room = out.size();
    // Unconsumed input counts as failure too; out is then emptied, so a partial conversion never
    // reaches the caller.
    const bool whole = iconv(cd, &in, &inLeft, &at, &room) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    out.resize(whole ? out.size() - room : 0);
    return whole;
}

bool EncodeInCharset(std::u16string_view text, int charset, std::string& out) {
    return EncodeWhole(text, document::CodePageForCharset(charset), out);
}

bool EncodeWholeKeepingBytes(std::u16string_view text, const char* codePage, std::string& out) {
    const auto unassigned = [codePage](char16_t c) {
        std::string code;
        return c >= 0x80 && c <= 0x9F && !EncodeWhole(std::u16string_view(&c, 1), codePage, code);
    };
    out.clear();
    std::string run;
    std::size_t start = 0;
    // The loop runs one step past the end to flush the last run. If U+0081 has no code, "a",
    // U+0081, "b" encodes "a" at i = 1, appends byte 0x81, then encodes "b" at i = 3.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !unassigned(text[i])) continue;
        // On failure out still holds the earlier runs, so callers must go by the result.
        if (!EncodeWhole(text.substr(start, i - start), codePage, run)) return false;
        out += run;
        if (i < text.size()) out.push_back(static_cast<char>(text[i]));
        start = i + 1;
    }
    return true;
}

std::string EncodeTextFile(std::u16string_view text) {
    static constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
    std::string bytes;
    if (EncodeWholeKeepingBytes(text, "CP932", bytes) || EncodeWholeKeepingBytes(text, "CP1252", bytes)) return bytes;
    return kUtf8ByteOrderMark + ToUtf8(text);
}

std::string ToUtf8(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::u16string FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

}  // namespace varnel::writers
