// The selection handed to other programs as files: HTML (a preformatted
// block), RTF (every byte as a hexadecimal escape under a Shift-JIS font) and
// plain text with optional joining of lines. Texts are Shift-JIS with CR LF
// line breaks, as the text records give them.
#pragma once

#include <string>
#include <string_view>

namespace varnel::text {

std::string htmlHandOver(std::string_view sjis);
std::string rtfHandOver(std::string_view sjis);
// With hyphenJoin "-\r\n" and ",\r\n" lose their line break; with joinLines
// every remaining "\r\n" is removed.
std::string textHandOver(std::string_view sjis, bool joinLines, bool hyphenJoin);

// Writes bytes to a new file at path (replacing one that is there); false
// when it cannot be written.
bool writeHandOverFile(const std::string& path, std::string_view bytes);

}  // namespace varnel::text
