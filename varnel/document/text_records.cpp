/*
 * Converts between arrays of text records and Shift-JIS strings, and finds or counts lines, areas
 * and characters in the records. A character or a control code takes one record; line boundary and
 * area end marks sit among the text but are not part of it, so most scans must skip them. The
 * copying functions choose a Rules set and pass it to convert, which does the work. Positions are
 * record indexes, ranges include their last record, and range clips them to the array. No state is
 * kept between calls, and MarkLineRectRanges alone changes records in place.
 */
#include "document/text_records.h"

#include <algorithm>
#include <cstring>


namespace varnel::document {

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

// The lead byte must be tested too, since codeByte also holds the second byte of a double-byte
// character.
bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }
bool isMark(const TextChar& r) { return isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd); }
void appendChar(std::string& out, const TextChar& r) {
    if (r.leadByte != 0) out += static_cast<char>(r.leadByte);
    out += static_cast<char>(r.codeByte);
}

// What a conversion does with each control record.
enum class Act { kByte, kDrop, kStop, kCrLf, kLf, kSpace, kSkipLeadingElseStop };

// The defaults give plain CR LF text: marks vanish, while tabs and the end record go out as their
// own byte. Each caller overrides only what differs.
struct Rules {
    Act lineMark = Act::kDrop, blockMark = Act::kDrop, newline = Act::kCrLf, tab = Act::kByte, end = Act::kByte;
    bool blocksAsLines = false;  // single bytes without a rectangle and unplaced spaces are left out
};

struct Converted {
    int bytes = 0;
    int chars = 0;  // a double-byte character counts 1, CR LF pairs not at all
};

// Clips an inclusive range to the records.
std::span<const TextChar> range(std::span<const TextChar> records, int first, int last) {
    // With 10 records, 5 to 20 becomes 5 to 9. An empty array makes last -1 and so gives an empty
    // range.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(records.size()) - 1);
    if (last < first) return {};
    return records.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
}

Converted convert(std::span<const TextChar> records, const Rules& rules, std::string& out) {
    out.clear();
    Converted done;
    // Becomes true once a byte, character or space has been written; line breaks do not set it.
    bool started = false;
    for (const TextChar& r : records) {
        Act act = Act::kByte;
        if (r.leadByte == 0) {
            switch (r.codeByte) {
            case kTextLineBoundary: act = rules.lineMark; break;
            case kTextAreaEnd: act = rules.blockMark; break;
            case kTextLineFeed: act = rules.newline; break;
            case kTextTab: act = rules.tab; break;
            case kTextEnd: act = rules.end; break;
            default:
                // A negative rectIndex drops any ordinary single byte, but index 0 drops only a
                // space, so a letter with index 0 stays. Double-byte characters are not tested.
                if (rules.blocksAsLines && (r.rectIndex < 0 || (r.codeByte == ' ' && r.rectIndex == 0)))
                    act = Act::kDrop;
                break;
            }
        }
        // Resolved before the switch, because the answer depends on whether text has already been
        // written.
        if (act == Act::kSkipLeadingElseStop) act = started ? Act::kStop : Act::kDrop;
        switch (act) {
        case Act::kDrop: continue;
        case Act::kStop: return done.bytes = static_cast<int>(out.size()), done;
        // Line breaks continue past the counter below, so they add to bytes but not to chars.
        case Act::kCrLf: out += "\r\n"; continue;
        case Act::kLf: out += static_cast<char>(kLf); continue;
        case Act::kSpace: out += ' '; break;
        default: appendChar(out, r); break;
        }
        started = true;
        ++done.chars;
    }
    done.bytes = static_cast<int>(out.size());
    return done;
}

const Rules kCrLfText{};

}  // namespace

// Bytes 0xA0 to 0xDF between the two ranges are not lead bytes; half-width katakana lie there as
// single bytes.
bool isSjisLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One byte of size is kept for a terminator. Two double-byte characters with size 4 give 2: the
// second would end at 4 and leave no room.
std::size_t SjisFittingLength(std::string_view text, std::size_t size) {
    std::size_t n = 0;
    while (n < text.size()) {
        const std::size_t width = isSjisLeadByte(static_cast<std::uint8_t>(text[n])) ? 2 : 1;
        if (n + width >= size) break;
        n += width;
    }
    return n;
}

int CopyTextRecordsAsCrLfText(std::span<const TextChar> records, std::string& out) {
    return convert(records, kCrLfText, out).bytes;
}

int CopyTextRecordsCrLf(std::span<const TextChar> records, std::string& out) {
    return convert(records, kCrLfText, out).bytes;
}

// The result counts a terminator that is not in out, so an empty range returns 1.
int CopyTextRecordRangeAsString(std::span<const TextChar> records, int first, int last, std::string& out) {
    return convert(range(records, first, last), kCrLfText, out).bytes + 1;
}

int CopyTextRecordsTabsAsSpaces(std::span<const TextChar> records, std::string& out) {
    Rules rules;
    rules.tab = Act::kSpace;
    return convert(records, rules, out).bytes;
}

// With a newline as a single LF, each record other than a mark gives one or two bytes, so the
// length equals GetTextRecordsByteLength.
int CopyTextRecordsAsBytes(std::span<const TextChar> records, std::string& out) {
    Rules rules;
    rules.newline = Act::kLf;
    return convert(records, rules, out).bytes;
}

// Narrows first and last in place to the text after any leading tabs and before the next mark,
// newline or tab. For tab, A, B, tab, C the range 0 to 4 becomes 1 to 2. False means that nothing
// is left.
bool TextUpToBreakRange(std::span<const TextChar> records, int& first, int& last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(records.size()) - 1);
    while (first <= last && isControl(records[static_cast<std::size_t>(first)], kTextTab)) ++first;
    int end = first;
    for (; end <= last; ++end) {
        const TextChar& r = records[static_cast<std::size_t>(end)];
        if (isMark(r) || isControl(r, kTextLineFeed) || isControl(r, kTextTab)) break;
    }
    last = end - 1;
    return first <= last;
}

// first and last are copies here, so the caller's range does not change.
void CopyTextUpToBreak(std::span<const TextChar> records, int first, int last, std::string& out) {
    out.clear();
    if (TextUpToBreakRange(records, first, last)) convert(range(records, first, last), kCrLfText, out);
}

// Joins lines by dropping newlines, skips leading tabs and stops at an area end or at a tab after
// text: tab, A, newline, B, tab, C gives "AB".
void CopyTextUpToBlockMark(std::span<const TextChar> records, int first, int last, std::string& out) {
    Rules rules;
    rules.blockMark = Act::kStop;
    rules.newline = Act::kDrop;
    rules.tab = Act::kSkipLeadingElseStop;
    convert(range(records, first, last), rules, out);
}

// Returns characters, not bytes: a placed A, a double-byte character and an area end write 5 bytes
// but return 2.
int CopyTextBlocksAsLines(std::span<const TextChar> records, std::string& out) {
    Rules rules;
    rules.blockMark = Act::kCrLf;
    rules.newline = rules.tab = Act::kDrop;
    rules.end = Act::kStop;
    rules.blocksAsLines = true;
    return convert(records, rules, out).chars;
}

// A newline counts 1 here but takes 2 bytes in the CR LF copies, so this must not size a buffer
// for those.
int GetTextRecordsByteLength(std::span<const TextChar> records) {
    int bytes = 0;
    for (const TextChar& r : records)
        if (!isMark(r)) bytes += r.leadByte != 0 ? 2 : 1;
    return bytes;
}

// Offsets count as in GetTextRecordsByteLength. An offset inside a double-byte character gives the
// next record that is not a mark: for a double-byte character followed by B, offsets 1 and 2 both
// give 1. An offset at or past the end gives the record count.
int TextByteOffsetToRecordIndex(std::span<const TextChar> records, int bytes) {
    int counted = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (isMark(records[i])) continue;
        if (counted >= bytes) return static_cast<int>(i);
        counted += records[i].leadByte != 0 ? 2 : 1;
    }
    return static_cast<int>(records.size());
}

// Splits the text just as TextToRecords does, so the result equals the number of records made from
// the same string.
int CountTextChars(std::string_view sjis) {
    int chars = 0;
    for (std::size_t i = 0; i < sjis.size(); ++chars) {
        const auto b = static_cast<std::uint8_t>(sjis[i]);
        if (isSjisLeadByte(b) && i + 1 < sjis.size()) i += 2;
        else if (b == kCr && i + 1 < sjis.size() && sjis[i + 1] == '\n') i += 2;
        else ++i;
    }
    return chars;
}

// The search includes start itself; to go on from a hit, pass its index plus one.
int FindNextBlockMark(std::span<const TextChar> records, int start) {
    for (int i = std::max(start, 0); i < static_cast<int>(records.size()); ++i)
        if (isControl(records[static_cast<std::size_t>(i)], kTextAreaEnd)) return i;
    return -1;
}

int FindNextLineMark(std::span<const TextChar> records, int start) {
    for (int i = std::max(start, 0); i < static_cast<int>(records.size()); ++i)
        if (isControl(records[static_cast<std::size_t>(i)], kTextLineBoundary)) return i;
    return -1;
}

int CountLineMarks(std::span<const TextChar> records) {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const TextChar& r) { return isControl(r, kTextLineBoundary); }));
}

// If last is itself a newline, the line after it is already counted: for A, LF, B with last 1 the
// result is 2.
int CountTextLines(std::span<const TextChar> records, int last) {
    if (records.empty()) return -1;
    const auto lines = range(records, 0, last);
    return 1 + static_cast<int>(
                   std::count_if(lines.begin(), lines.end(), [](const TextChar& r) { return isControl(r, kLf); }));
}

int CountLineChars(std::span<const TextChar> records, int last, int start) {
    if (records.empty()) return -1;
    int chars = 0;
    for (const TextChar& r : range(records, start, last)) {
        if (isControl(r, kLf)) break;
        if (!isMark(r)) ++chars;
    }
    return chars;
}

// Gives as many starts as CountTextLines counts lines. A newline in the last record adds a start
// equal to the record count, so check a start before using it as an index.
int GetLineStartPositions(std::span<const TextChar> records, int last, std::vector<int>& starts) {
    if (records.empty()) return -1;
    starts.assign(1, 0);
    const auto lines = range(records, 0, last);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isControl(lines[i], kLf)) starts.push_back(static_cast<int>(i) + 1);
    return static_cast<int>(starts.size());
}

// Index 0 means no rectangle, and a negative index is used by its magnitude. The mean is
// truncated, so heights 20 and 21 give 20; a line without usable rectangles gives 0.
int GetAverageCharHeightOfLine(std::span<const TextChar> records, int last, int start,
                               std::span<const TextRect> rects) {
    if (records.empty() || rects.empty()) return -1;
    long long sum = 0;
    int counted = 0;
    for (const TextChar& r : range(records, start, last)) {
        if (isControl(r, kLf)) break;
        if (isMark(r) || r.rectIndex == 0) continue;
        const auto index = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        if (index >= rects.size()) continue;
        sum += rects[index].bottom - rects[index].top;
        ++counted;
    }
    return counted > 0 ? static_cast<int>(sum / counted) : 0;
}

// Finds the k-th area end, counted from 1, whose rectIndex has both bytes equal to 1, and returns
// its line or 0xFFFF.
int FindLineOfBlock(std::span<const TextChar> records, int k) {
    if (records.empty()) return -1;
    int line = 1, seen = 0;
    // True while nothing but line boundaries has followed the newline. An area end met then closes
    // text on the line before: for A, LF, area end the result is 1, not 2.
    bool onlyMarksSinceNewline = true;
    for (const TextChar& r : records) {
        if (isControl(r, kLf)) {
            ++line;
            onlyMarksSinceNewline = true;
            continue;
        }
        const auto bytes = static_cast<std::uint16_t>(r.rectIndex);
        if (isControl(r, kTextAreaEnd) && (bytes & 0xFF) == 1 && (bytes >> 8) == 1 && ++seen == k)
            return onlyMarksSinceNewline ? line - 1 : line;
        if (!isControl(r, kTextLineBoundary)) onlyMarksSinceNewline = false;
    }
    return 0xFFFF;
}

int GetMaxAreaNumber(std::span<const TextChar> records) {
    if (records.empty()) return -1;
    int largest = 0;
    for (const TextChar& r : records) largest = std::max<int>(largest, static_cast<std::uint16_t>(r.areaNo));
    return largest;
}

// The range starts after the last other area's end before the first match, or at 0, and ends at
// the last match. With ends of area 1 at 4 and of area 2 at 9 and 14, neither having the high bit,
// area 2 gives 5 to 14.
int FindAreaRecordRange(int area, std::span<const TextChar> records, int& first, int& last) {
    first = last = -1;
    bool met = false;
    const int n = static_cast<int>(records.size());
    for (int i = 0; i < n; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (!isControl(r, kTextAreaEnd)) continue;
        if (r.areaNo == area) {
            met = true;
            last = i;
            if (first == -1) first = 0;
            // The column byte's high bit marks an area outside a table.
            if ((static_cast<std::uint16_t>(r.rectIndex) >> 8) & 0x80) break;
        } else if (!met && i + 1 < n) {
            first = i + 1;
        }
    }
    if (!met) first = -1;
    return met ? 1 : 0;
}

// CR LF becomes one newline record, and a lead byte with nothing after it is stored as a single
// byte. No end record is added.
int TextToRecords(std::string_view sjis, std::vector<TextChar>& out) {
    out.clear();
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        TextChar r{};
        const auto b = static_cast<std::uint8_t>(sjis[i]);
        if (isSjisLeadByte(b) && i + 1 < sjis.size()) {
            r.leadByte = b;
            r.codeByte = static_cast<std::uint8_t>(sjis[++i]);
        } else if (b == kCr && i + 1 < sjis.size() && sjis[i + 1] == '\n') {
            r.codeByte = kTextLineFeed;
            ++i;
        } else {
            r.codeByte = b;
        }
        out.push_back(r);
    }
    return static_cast<int>(out.size());
}

// Leaves the record alone and puts the result in code, which holds the unchanged character when 0
// is returned. Full-width letters lie 0x21 apart: 0x8260 becomes 0x8281.
int ToggleLetterCase(const TextChar& record, std::uint16_t& code) {
    constexpr std::uint16_t kWideA = 0x8260, kWideZ = 0x8279, kWideSmallA = 0x8281, kWideSmallZ = 0x829A;
    code = record.leadByte != 0 ? static_cast<std::uint16_t>(record.leadByte << 8 | record.codeByte) : record.codeByte;
    if (code >= kWideA && code <= kWideZ) code = static_cast<std::uint16_t>(code + (kWideSmallA - kWideA));
    else if (code >= kWideSmallA && code <= kWideSmallZ) code = static_cast<std::uint16_t>(code - (kWideSmallA - kWideA));
    else if (record.leadByte == 0 && code >= 'A' && code <= 'Z') code = static_cast<std::uint16_t>(code + 32);
    else if (record.leadByte == 0 && code >= 'a' && code <= 'z') code = static_cast<std::uint16_t>(code - 32);
    else return 0;
    return 1;
}

int IsPunctuationMark(const TextChar& record) {
    // strchr also finds the string's terminator, so a zero codeByte has to be excluded separately.
    if (record.leadByte == 0) return std::strchr("\"',-.=", record.codeByte) && record.codeByte ? 1 : 0;
    const int code = record.leadByte << 8 | record.codeByte;
    return (code >= 0x8141 && code <= 0x8145) || (code >= 0x814A && code <= 0x8151) ||
                   (code >= 0x8163 && code <= 0x8168)
               ? 1
               : 0;
}

// Stores in each line boundary the first and last rectangle of the characters before it, in record
// order. With base 300 and rectangles 5 to 9, rectIndex becomes 305 and 309 is split into userByte
// 53 and markByte 1. A line without rectangles stores base - 1 for both.
void MarkLineRectRanges(std::span<TextChar> records, int base, bool clearMarks) {
    int first = -1, last = -1;
    for (TextChar& r : records) {
        if (isControl(r, kTextLineBoundary)) {
            r.rectIndex = static_cast<std::int16_t>(base + first);
            const auto lastRect = static_cast<std::uint16_t>(base + last);
            r.userByte = static_cast<std::uint8_t>(lastRect & 0xFF);
            r.markByte = static_cast<std::uint8_t>(lastRect >> 8);
            first = last = -1;
        } else if (!isControl(r, kTextAreaEnd)) {
            if (r.rectIndex != 0) {
                const int i = std::abs(static_cast<int>(r.rectIndex));
                if (first < 0) first = i;
                last = i;
            }
            // Cleared in every ordinary record, while markByte is cleared only on request. Their
            // rectIndex stays, so a second run with the same base gives the same ranges.
            r.userByte = 0;
            if (clearMarks) r.markByte = 0;
        }
    }
}

}  // namespace varnel::document
