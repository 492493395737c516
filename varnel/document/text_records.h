// Plain functions over recognised text records (TextChar): conversion to
// Shift-JIS (CP932) text and back, lines, areas and file names from area
// text. They keep no state. Records come as spans; the "first, last" forms
// take an inclusive range that is clipped to the span.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/record_walk.h"  // lines and areas of the records
#include "textchar.h"  // for TextChar, TextRect

namespace varnel::document {

bool isSjisLeadByte(std::uint8_t byte);
// The length of the longest run of whole characters at the start of the
// Shift-JIS text that leaves room for a terminator in a buffer of size bytes.
std::size_t SjisFittingLength(std::string_view text, std::size_t size);

// Records to Shift-JIS text. Double-byte characters give their two bytes and
// single-byte characters their byte; control records as each function says.
int CopyTextRecordsAsCrLfText(std::span<const TextChar> records, std::string& out);  // bytes
int CopyTextRecordsCrLf(std::span<const TextChar> records, std::string& out);        // bytes
int CopyTextRecordRangeAsString(std::span<const TextChar> records, int first, int last, std::string& out);
// Tabs become spaces; returns the bytes written.
int CopyTextRecordsTabsAsSpaces(std::span<const TextChar> records, std::string& out);
int CopyTextRecordsAsBytes(std::span<const TextChar> records, std::string& out);  // newline as LF
// The characters of first..last up to the first break: leading tabs left
// out, up to a line mark, area end, line feed or later tab. The range is
// narrowed to them; false when there are none.
bool TextUpToBreakRange(std::span<const TextChar> records, int& first, int& last);
void CopyTextUpToBreak(std::span<const TextChar> records, int first, int last, std::string& out);
void CopyTextUpToBlockMark(std::span<const TextChar> records, int first, int last, std::string& out);
// One line per block; characters written (a double-byte character counting 1).
int CopyTextBlocksAsLines(std::span<const TextChar> records, std::string& out);

// Measuring and searching.
int GetTextRecordsByteLength(std::span<const TextChar> records);
int TextByteOffsetToRecordIndex(std::span<const TextChar> records, int bytes);
int CountTextChars(std::string_view sjis);

// Text to records: one record per character, a CR LF pair as one newline.
int TextToRecords(std::string_view sjis, std::vector<TextChar>& out);
// Each UTF-16 unit on its own in the character set's code page (a CR and an
// LF each give a newline); the byte-order mark is left out.
int WideToTextRecords(std::u16string_view text, std::vector<TextChar>& out, int charset);

// Records to UTF-16 in the character set's code page; the number of units.
int ConvertBlockToWide(std::span<const TextChar> records, int first, int last, std::u16string& out, int charset);
int ConvertTextRecordsToWide(std::span<const TextChar> records, int first, int last, std::u16string& out,
                             int charset, bool noLineFeed, bool lineMarkAsBreak);

// Characters.
int ToggleLetterCase(const TextChar& record, std::uint16_t& code);
int IsPunctuationMark(const TextChar& record);

// Character classes of GetCharClass.
enum CharClass : int {
    kClassControl = -1,
    kClassKanji = 0,
    kClassHiragana = 1,
    kClassKatakana = 2,
    kClassCapital = 3,
    kClassDigit = 4,
    kClassSymbol = 5,
    kClassVoicedHiragana = 6,
    kClassHalfVoicedHiragana = 7,
    kClassSmallHiragana = 8,
    kClassVoicedKatakana = 9,
    kClassHalfVoicedKatakana = 10,
    kClassSmallKatakana = 11,
    kClassSmall = 12,
};
int GetCharClass(std::uint16_t character, int length);
// 1 with the estimated font height in both words of out, 0 when the
// character gives no estimate.
int EstimateFontHeightFromCharBox(const TextChar& record, const TextRect& rect, std::int32_t out[2]);

// Language and code page.
int GetCharsetForLanguage(int language);
// The locale name a character set stands for; conversions here go through
// the set's code page (CodePageForCharset, page_results.h) and never switch
// the process locale.
const char* SetCtypeLocaleForCharset(int charset);

}  // namespace varnel::document
