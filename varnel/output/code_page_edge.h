// Unicode text into the code page a stored format needs, at the format's
// own edge: the page result hands every writer Unicode.
#pragma once

#include <string>
#include <string_view>

namespace varnel::writers {

// The bytes of the text in the code page (an iconv name such as "CP932"),
// or false when a character has no code there (nothing is replaced).
bool EncodeWhole(std::u16string_view text, const char* codePage, std::string& out);

// As EncodeWhole, but a C1 control character (U+0080 to U+009F) the code
// page has no code for goes out as the byte of its value: the page result
// reads a stored byte that is no character as that control, and a format
// that kept such bytes keeps them.
bool EncodeWholeKeepingBytes(std::u16string_view text, const char* codePage, std::string& out);

// As EncodeWhole, in the code page of a character set (a font's, such as
// RTF's "\fcharsetN": 128 Japanese, 129 Korean, 134 and 136 Chinese, 0
// Western).
bool EncodeInCharset(std::u16string_view text, int charset, std::string& out);

// A text file's bytes: in the first code page that holds every character
// (Shift-JIS, as text files have always been written, then the Western
// page), else UTF-8 with a byte-order mark (Chinese or Korean text, or a
// page mixing scripts), so that no character is lost.
std::string EncodeTextFile(std::u16string_view text);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace varnel::writers
