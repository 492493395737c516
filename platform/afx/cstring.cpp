/*
 * Implements the string operations on one std::string of UTF-8 bytes. Searches and replacements
 * walk the text with forEachCharacter, which steps by characterWidth, so a match is tried only
 * where a character starts. Lengths, counts and indexes are bytes throughout, so a cut by Left,
 * Right or Mid may fall inside a multibyte character. Counts and start positions given to the
 * cutting and searching methods go through clampCount first, so values out of range shorten the
 * result instead of throwing.
 */
#include "cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "resources.h"  // for AfxFindStringResource

namespace {

// The length a lead byte announces; 1 for ASCII and for bytes that cannot
// start a sequence (continuation bytes, 0xC0, 0xC1, 0xF5..0xFF).
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The byte length of the character at i: its sequence when whole, else 1.
size_t characterWidth(const std::string& text, size_t i)
{
    const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
    // A sequence cut off by the end of the text falls apart into single bytes. This test also
    // keeps the loop below inside the text.
    if (i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k)
        if (!isContinuation(text[i + k]))
            return 1;
    return length;
}

// Byte offsets where characters start, stepping over whole characters.
template <typename Visit>
void forEachCharacter(const std::string& text, size_t start, Visit visit)
{
    // The walk begins at 0 even for a later start, since boundaries are known only from the front.
    // A start inside a character moves to the next one: in "é=" with start 1, the first visit is
    // at 2.
    for (size_t i = 0; i < text.size();) {
        const size_t width = characterWidth(text, i);
        if (i >= start && !visit(i, width))
            return;
        // The width was measured before the visit, so visit may overwrite a byte but must not
        // change the length of the text.
        i += width;
    }
}

// Whether text holds sub at character start i with the match ending where a
// character ends, so that replacing it never leaves part of a character.
bool wholeMatchAt(const std::string& text, size_t i, std::string_view sub)
{
    if (text.compare(i, sub.size(), sub) != 0)
        return false;
    size_t end = i;
    // Walks the text's own characters across the match. Looking for the lone byte 0xC3 at an "é"
    // moves end by 2, past i + 1, and the match is refused.
    while (end < i + sub.size())
        end += characterWidth(text, end);
    return end == i + sub.size();
}

// The bytes of multibyte characters are all 0x80 or above, so changing ASCII
// letters byte by byte never touches them; unlike std::toupper, these do not
// depend on the locale.
char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

size_t clampCount(int count, size_t size)
{
    // The sign is tested before the cast, because a negative int would turn into a huge size_t.
    return count <= 0 ? 0 : std::min(static_cast<size_t>(count), size);
}

}  // namespace

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, clampCount(count, m_text.size())));
}

CString CString::Right(int count) const
{
    const size_t n = clampCount(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // Clamping keeps substr from throwing. Mid(2, 10) of "abcde" gives from 2 and a count of 3,
    // "cde"; Mid(9) gives from 5 and an empty string.
    const size_t from = clampCount(first, m_text.size());
    return CString(m_text.substr(from, clampCount(count, m_text.size() - from)));
}

int CString::Find(char ch, int start) const
{
    int found = -1;
    forEachCharacter(m_text, clampCount(start, m_text.size()), [&](size_t i, size_t width) {
        // The width test keeps a ch of 0x80 or above from matching a byte inside a multibyte
        // character.
        if (width == 1 && m_text[i] == ch) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

int CString::Find(LPCTSTR sub, int start) const
{
    if (!sub || !*sub)
        return -1;
    int found = -1;
    forEachCharacter(m_text, clampCount(start, m_text.size()), [&](size_t i, size_t) {
        if (wholeMatchAt(m_text, i, sub)) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

int CString::ReverseFind(char ch) const
{
    // Goes through the whole text and keeps overwriting found, so the last match remains.
    int found = -1;
    forEachCharacter(m_text, 0, [&](size_t i, size_t width) {
        if (width == 1 && m_text[i] == ch)
            found = static_cast<int>(i);
        return true;
    });
    return found;
}

int CString::Replace(char oldChar, char newChar)
{
    int replaced = 0;
    forEachCharacter(m_text, 0, [&](size_t i, size_t width) {
        if (width == 1 && m_text[i] == oldChar) {
            m_text[i] = newChar;
            ++replaced;
        }
        return true;
    });
    return replaced;
}

int CString::Replace(LPCTSTR oldText, LPCTSTR newText)
{
    if (!oldText || !*oldText)
        return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string result;
    int replaced = 0;
    // The end of the last match already copied. Later starts before it are skipped, so matches
    // never overlap: "aa" to "b" in "aaa" matches at 0, skips 1 and yields "ba" with a count of 1.
    size_t copiedUpTo = 0;
    forEachCharacter(m_text, 0, [&](size_t i, size_t) {
        if (i < copiedUpTo)
            return true;
        if (wholeMatchAt(m_text, i, from)) {
            result.append(m_text, copiedUpTo, i - copiedUpTo);
            result += to;
            copiedUpTo = i + from.size();
            ++replaced;
        }
        return true;
    });
    if (replaced > 0) {
        result.append(m_text, copiedUpTo, std::string::npos);
        m_text.swap(result);
    }
    return replaced;
}

CString& CString::MakeUpper()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), asciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), asciiLower);
    return *this;
}

CString& CString::TrimLeft()
{
    const size_t first = m_text.find_first_not_of(" \t\r\n");
    // When nothing but blanks is found, npos turns into the full size and the string becomes
    // empty.
    m_text.erase(0, first == std::string::npos ? m_text.size() : first);
    return *this;
}

CString& CString::TrimRight()
{
    const size_t last = m_text.find_last_not_of(" \t\r\n");
    m_text.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

int CString::CompareNoCase(LPCTSTR other) const
{
    // Compares lower-cased copies, so this string stays unchanged and a null other counts as
    // empty. Lower case also decides the order: "_" sorts before "A".
    CString a(*this);
    CString b(other);
    return a.MakeLower().Compare(b.MakeLower());
}

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the first pass gets a copy and the second the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        m_text.clear();
        return;
    }
    // Room for the terminator, cut off again below: "%d" with 42 needs 2 bytes plus 1. The old
    // contents stay until the swap, so an argument may point into this very string.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    m_text.swap(text);
}

BOOL CString::LoadString(UINT id)
{
    const char* text = AfxFindStringResource(id);
    if (!text)
        return FALSE;
    m_text = text;
    return TRUE;
}

LPTSTR CString::GetBuffer(int minLength)
{
    // Only ever grows the string. The added bytes are zeros, and GetLength counts them until
    // ReleaseBuffer cuts them off.
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        m_text.resize(std::strlen(m_text.c_str()));
    else
        m_text.resize(clampCount(newLength, m_text.size()));
}
