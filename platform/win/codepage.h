// Code conversion between the system code page, CP932 (Microsoft's
// Shift-JIS), UTF-8 and UTF-16, in Win32 form and as C++ helpers.
//
// Notes
//  1. The system code page (CP_ACP) is 932, as on a Japanese Windows.
//  2. An invalid or incomplete sequence never stops a conversion and is never
//     read past: each bad unit becomes U+FFFD. In CP932 a lead byte followed
//     by a byte that cannot trail is one bad unit (the next byte is decoded on
//     its own, so a lead byte before a line break keeps the break); a lead and
//     trail pair without a character is one bad unit; so is a lone lead byte
//     at the end. In UTF-8 each byte of a bad sequence is one bad unit.
//  3. A character that CP932 cannot encode becomes "?" (or lpDefaultChar).
//     U+FFFD from note 2 thus reads back as "?".
//  4. Unlike SHIFT_JIS, CP932 keeps 0x5C and 0x7E as backslash and tilde,
//     and encodes ①, ～ (U+FF5E), － (U+FF0D) and ＼ (U+FF3C).
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_SJIS = 932;  // not a Win32 name: the code page number of CP932
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// TRUE for a CP932 lead byte: 0x81..0x9F and 0xE0..0xFC.
BOOL IsDBCSLeadByte(BYTE byte);

// Converts multibyte text of codePage (CP_ACP, 932 or CP_UTF8) to UTF-16.
//   multiByteCount: bytes to read, or -1 for a terminated string (the
//     terminator is converted too and counted in the result).
//   wideCount: size of wide in WCHARs, or 0 to ask for the size needed.
// Returns the WCHARs written (or needed); 0 on failure with
// ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER, or
// ERROR_NO_UNICODE_TRANSLATION when flags hold MB_ERR_INVALID_CHARS and the
// text has a bad sequence.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount);

// Converts UTF-16 to multibyte text of codePage (CP_ACP, 932 or CP_UTF8).
//   wideCount: WCHARs to read, or -1 for a terminated string.
//   multiByteCount: size of multiByte in bytes, or 0 to ask for the size.
//   defaultChar, usedDefaultChar: for 932 only (NULL for CP_UTF8): the byte
//     string for an unencodable character (default "?") and whether one was
//     needed.
// Returns the bytes written (or needed); 0 on failure as MultiByteToWideChar,
// ERROR_NO_UNICODE_TRANSLATION coming with WC_ERR_INVALID_CHARS (CP_UTF8) on
// a lone surrogate.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace win {

// CP932 bytes to UTF-8, bad units as U+FFFD.
std::string sjisToUtf8(std::string_view sjis);
// UTF-8 to CP932 bytes, bad or unencodable characters as "?".
std::string utf8ToSjis(std::string_view utf8);

}  // namespace win
