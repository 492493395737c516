// The code pages that letters are converted into, by name.
#include <iconv.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "kernel_state.h"

namespace {

struct CodePage {
    const char* name;
    const char* alias;
    int number;
    const char* iconvName;
};

// The first entry is the engine's code page until another is chosen.
constexpr CodePage kCodePages[] = {
    {"Code Page 1252", "Windows ANSI", 1252, "CP1252"},
    {"Windows Eastern", "Code Page 1250", 1250, "CP1250"},
    {"Windows Cyrillic", "Code Page 1251", 1251, "CP1251"},
    {"Windows Greek", "Code Page 1253", 1253, "CP1253"},
    {"Windows Turkish", "Code Page 1254", 1254, "CP1254"},
    {"Windows Baltic", "Code Page 1257", 1257, "CP1257"},
};
constexpr int kCodePageCount = static_cast<int>(std::size(kCodePages));

// A long name is cut to fit and still reported as REC_OK: size 5 turns "Code Page 1252" into
// "Code". The terminator is always written because size is at least 1 here.
RECERR copyName(const char* name, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return REC_PARAMETER_ERR;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", name);
    return REC_OK;
}

}  // namespace

extern "C" {

// Also restarts the listing, so kRecGetNextCodePage begins again at the first table entry,
// whichever page is current.
RECERR kRecGetCurrentCodePage(char* name, int size) {
    kernelapi::session().nextCodePage = 0;
    return copyName(kCodePages[kernelapi::session().codePage].name, name, size);
}

RECERR kRecGetNextCodePage(char* name, int size) {
    int& next = kernelapi::session().nextCodePage;
    if (next >= kCodePageCount) return REC_CODEPAGE_END_WARN;
    return copyName(kCodePages[next++].name, name, size);
}

// The name is matched against the first column alone, so an alias is not found. number may be
// null, and is filled in before the alias buffer is checked.
RECERR kRecGetCodePageAlias(const char* name, char* alias, int size, int* number) {
    if (name == nullptr) return REC_PARAMETER_ERR;
    for (const CodePage& page : kCodePages) {
        if (strcasecmp(page.name, name) != 0) continue;
        if (number != nullptr) *number = page.number;
        return copyName(page.alias, alias, size);
    }
    return REC_CODEPAGE_ERR;
}

// Takes either column, ignoring case; an unknown name leaves the current page as it was.
RECERR kRecSelectCodePage(int, const char* name) {
    if (name == nullptr) return REC_PARAMETER_ERR;
    for (int index = 0; index < kCodePageCount; ++index) {
        if (strcasecmp(kCodePages[index].name, name) == 0 || strcasecmp(kCodePages[index].alias, name) == 0) {
            kernelapi::session().codePage = index;
            return REC_OK;
        }
    }
    return REC_CODEPAGE_ERR;
}

// length holds the room in bytes on entry and the bytes written on return; no terminator is added.
// With page 1252, code 0x20AC becomes the input bytes AC 20 and the output byte 80, so length ends
// as 1.
RECERR kRecConvertUnicode2CodePage(int, std::uint16_t code, char* bytes, int* length) {
    if (bytes == nullptr || length == nullptr || *length <= 0) return REC_PARAMETER_ERR;
    iconv_t converter = iconv_open(kCodePages[kernelapi::session().codePage].iconvName, "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return REC_CODEPAGE_ERR;
    char in[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    char* inPointer = in;
    std::size_t inLeft = sizeof in;
    char* outPointer = bytes;
    std::size_t outLeft = static_cast<std::size_t>(*length);
    const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // A code the page lacks, or half of a surrogate pair, ends here with length unchanged.
    if (converted == static_cast<std::size_t>(-1)) return REC_UNENCODABLE_ERR;
    *length = static_cast<int>(outPointer - bytes);
    return REC_OK;
}

}  // extern "C"
