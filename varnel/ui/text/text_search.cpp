/*
 * Finds and replaces text in a page's records without changing them; results come back as
 * positions, lengths or a new record vector. Two ways of matching exist side by side: by the
 * stored lead and code bytes, or by the decoded characters when the user's typed text and those
 * characters are both at hand. SearchMatchAt and ReplacementAt make that choice by the same test,
 * so a search and its replacement agree. The finders step through positions from a start record,
 * and ReplaceAllInText runs them forwards over the source while it builds the result.
 */
#include "ui/text/text_search.h"

#include <algorithm>
#include <memory>
#include <string>

#include <QChar>

#include "base/file_helpers.h"      // for SplitIntoCharCodes, JoinCharCodes
#include "document/text_records.h"  // for ToggleLetterCase, WideToTextRecords

namespace varnel::text {

namespace {

// Mark byte of a doubtful (error) character.
constexpr std::uint8_t kDoubtfulMark = 1;
// Size value of characters a replacement writes.
constexpr std::int16_t kReplacedCharSize = 10;

bool sameCell(const TextChar& r, const SearchCell& c) { return r.leadByte == c.lead && r.codeByte == c.code; }

// The cell's other-case form (Latin letters, half- and full-width); false
// for every other character.
bool otherCase(const SearchCell& c, SearchCell& out) {
    // ToggleLetterCase works on a record, so the cell is put into an otherwise empty one. The code
    // it gives back has the lead byte on top: 0x8281 splits into lead 0x82 and code 0x81.
    TextChar probe{};
    probe.leadByte = c.lead;
    probe.codeByte = c.code;
    std::uint16_t code = 0;
    if (document::ToggleLetterCase(probe, code) == 0) return false;
    out.lead = static_cast<std::uint8_t>(code >> 8);
    out.code = static_cast<std::uint8_t>(code & 0xFF);
    return true;
}

bool cellMatches(const TextChar& r, const SearchCell& c, bool matchCase) {
    // The exact comparison comes first and settles most cells without a case conversion; the other
    // case is tried only when case does not count.
    if (sameCell(r, c)) return true;
    SearchCell other;
    return !matchCase && otherCase(c, other) && sameCell(r, other);
}

bool isStructure(const TextChar& r) {
    return r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd);
}
bool isDoubtful(const TextChar& r) {
    return r.markByte == kDoubtfulMark && !isStructure(r) && !(r.leadByte == 0 && r.codeByte == kTextTab);
}
bool isRejected(const TextChar& r) { return r.leadByte == kRejectMark.lead && r.codeByte == kRejectMark.code; }

// The next run of records that pass the test, from `from` in the direction:
// its first record in text order and its length.
template <typename Test>
bool findRun(std::span<const TextChar> records, int from, bool down, Test test, int& position, int& length) {
    // Going up, p stops at the run's last record and end walks to its first, hence the min and
    // abs. With records 4 to 6 passing and a start at 9 upwards, p is 6, end is 4, position 4 and
    // length 3. A start inside a run reports only the part from there on in the direction.
    const int n = static_cast<int>(records.size());
    const int step = down ? 1 : -1;
    int p = from;
    while (p >= 0 && p < n && !test(records[static_cast<std::size_t>(p)])) p += step;
    // position and length keep their old values when nothing is found or the start lies outside
    // the records.
    if (p < 0 || p >= n) return false;
    int end = p;
    while (end + step >= 0 && end + step < n && test(records[static_cast<std::size_t>(end + step)])) end += step;
    position = std::min(p, end);
    length = std::abs(end - p) + 1;
    return true;
}

// Whether the search reads the characters instead of the cells.
bool readsCharacters(const TextSearchState& state, const document::StoredCharacters& characters) {
    // Both halves are needed: a typed text to look for and decoded characters to look in.
    // Otherwise the cells are compared.
    return !state.searchTyped.empty() && !characters.texts.empty();
}

bool sameUnits(std::u16string_view a, std::u16string_view b, bool matchCase) {
    // Compares UTF-16 units one by one. The length test also fails a record's text that reaches
    // past the end of the typed text, since substr then gives fewer units.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && (matchCase || QChar::toCaseFolded(char32_t{a[i]}) != QChar::toCaseFolded(char32_t{b[i]})))
            return false;
    return true;
}

// The records from p whose characters read as typed: their count, or 0.
int typedLengthAt(std::span<const std::u16string> characters, int p, std::u16string_view typed, bool matchCase) {
    // Two counters run side by side, as one record may decode to more than one unit. unit moves
    // through the typed text by each record's length and record moves by one, so the result counts
    // records and not characters.
    std::size_t unit = 0;
    int record = p;
    while (unit < typed.size()) {
        if (record < 0 || record >= static_cast<int>(characters.size())) return 0;
        const std::u16string& c = characters[static_cast<std::size_t>(record)];
        // A record without text ends the match; skipping it would let a match reach across it.
        if (c.empty() || !sameUnits(typed.substr(unit, c.size()), c, matchCase)) return 0;
        unit += c.size();
        ++record;
    }
    return record - p;
}

int listEntryAt(std::span<const TextChar> records, int p, const std::vector<ReplaceListEntry>& list) {
    // List order decides between entries that match at one place. An empty search text is passed
    // over, and the match is exact whatever the state's case setting.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].search.empty() && MatchesAt(records, p, list[i].search, true)) return static_cast<int>(i);
    return -1;
}

}  // namespace

CellText CellsFromSjis(std::string_view sjis) {
    const std::string text(sjis);
    // A character takes at least one byte, so the byte count is enough for the cells, with one to
    // spare.
    const auto buffer = std::make_unique<std::uint8_t[][2]>(text.size() + 1);
    const int n = std::min(SplitIntoCharCodes(text.c_str(), buffer.get()), kMaxSearchCells);
    CellText cells;
    for (int i = 0; i < n; ++i) cells.push_back({buffer[i][0], buffer[i][1]});
    return cells;
}

std::string SjisFromCells(const CellText& cells) {
    const auto buffer = std::make_unique<std::uint8_t[][2]>(cells.size() + 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        buffer[i][0] = cells[i].lead;
        buffer[i][1] = cells[i].code;
    }
    // Two bytes per cell and a terminator are the most that can be needed. Single-byte characters
    // use less, so the string is cut at its first zero byte afterwards.
    std::string text(cells.size() * 2 + 1, '\0');
    JoinCharCodes(buffer.get(), static_cast<int>(cells.size()), text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

CellText CellsInCharset(std::u16string_view text, int charset) {
    std::vector<TextChar> records;
    // The text is cut before the conversion, so the limit counts UTF-16 units.
    document::WideToTextRecords(text.substr(0, kMaxSearchCells), records, charset);
    CellText cells;
    for (const TextChar& r : records) cells.push_back({r.leadByte, r.codeByte});
    return cells;
}

int SearchMatchAt(std::span<const TextChar> records, const document::StoredCharacters& characters, int p,
                  const TextSearchState& state) {
    if (readsCharacters(state, characters))
        return typedLengthAt(characters.texts, p, std::u16string_view(state.searchTyped).substr(0, kMaxSearchCells),
                             state.matchCase);
    return MatchesAt(records, p, state.search, state.matchCase) ? static_cast<int>(state.search.size()) : 0;
}

CellText ReplacementAt(const TextSearchState& state, const document::StoredCharacters& characters, int p) {
    // p may be -1, as ReplaceAllInText asks before it tests whether anything was found; the
    // state's cells are returned then.
    if (!readsCharacters(state, characters) || p < 0 || p >= static_cast<int>(characters.charsets.size()))
        return state.replace;
    return CellsInCharset(state.replaceTyped, characters.charsets[static_cast<std::size_t>(p)]);
}

bool MatchesAt(std::span<const TextChar> records, int p, const CellText& cells, bool matchCase) {
    // A match has to lie wholly inside the records, so near the end a longer text fails here and
    // the loop needs no bound check.
    if (cells.empty() || p < 0 || p + static_cast<int>(cells.size()) > static_cast<int>(records.size())) return false;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!cellMatches(records[static_cast<std::size_t>(p) + k], cells[k], matchCase)) return false;
    return true;
}

int FindText(std::span<const TextChar> records, int from, const CellText& cells, bool down, bool matchCase) {
    const int n = static_cast<int>(records.size());
    if (cells.empty()) return -1;
    for (int p = from; p >= 0 && p < n; p += down ? 1 : -1)
        if (MatchesAt(records, p, cells, matchCase)) return p;
    return -1;
}

int FindSearchText(std::span<const TextChar> records, const document::StoredCharacters& characters, int from,
                   const TextSearchState& state, int& length) {
    const int n = static_cast<int>(records.size());
    // The match length is taken over in the test itself, so it is the number of records from the
    // returned position. An upward search only changes the order of positions; at each one the
    // text is still compared forwards.
    for (int p = from; p >= 0 && p < n; p += state.searchDown ? 1 : -1)
        if ((length = SearchMatchAt(records, characters, p, state)) > 0) return p;
    return -1;
}

bool FindErrorRun(std::span<const TextChar> records, int from, bool down, int& position, int& length) {
    return findRun(records, from, down, isDoubtful, position, length);
}

bool FindMarkedRun(std::span<const TextChar> records, int from, bool down, SearchKind kind, int& position,
                   int& length) {
    return kind == kFindRejects ? findRun(records, from, down, isRejected, position, length)
                                : FindErrorRun(records, from, down, position, length);
}

int FindReplaceListEntry(std::span<const TextChar> records, int from, bool down,
                         const std::vector<ReplaceListEntry>& list, int& position) {
    const int n = static_cast<int>(records.size());
    // Position comes before list order: an entry that matches at the nearer record wins over an
    // earlier entry that matches further on.
    for (int p = from; p >= 0 && p < n; p += down ? 1 : -1) {
        if (const int entry = listEntryAt(records, p, list); entry >= 0) {
            position = p;
            return entry;
        }
    }
    return -1;
}

std::vector<TextChar> BuildReplacementRecords(const CellText& cells, std::int16_t areaNumber) {
    std::vector<TextChar> out;
    out.reserve(cells.size());
    for (const SearchCell& c : cells) {
        TextChar r{};
        r.leadByte = c.lead;
        r.codeByte = c.code;
        r.areaNo = areaNumber;
        r.charSize = kReplacedCharSize;
        out.push_back(r);
    }
    return out;
}

ReplaceAllResult ReplaceAllInText(std::span<const TextChar> text, const TextSearchState& state,
                                  const std::vector<ReplaceListEntry>& list, int caret,
                                  const document::StoredCharacters& characters) {
    ReplaceAllResult result;
    result.caret = caret;
    const int n = static_cast<int>(text.size());
    int p = 0;
    // The caller's state may be set to search upwards, but the copying below needs matches in
    // rising order.
    TextSearchState forwards = state;
    forwards.searchDown = true;
    while (p < n) {
        CellText replace;
        int at = -1;
        int length = 0;
        if (state.listMode) {
            const int entry = FindReplaceListEntry(text, p, true, list, at);
            if (entry >= 0) {
                length = static_cast<int>(list[static_cast<std::size_t>(entry)].search.size());
                replace = list[static_cast<std::size_t>(entry)].replace;
            }
        } else {
            at = FindSearchText(text, characters, p, forwards, length);
            replace = ReplacementAt(state, characters, at);
        }
        // A length of 0 must end the loop, as p would not move on.
        if (at < 0 || length == 0) break;
        result.text.insert(result.text.end(), text.begin() + p, text.begin() + at);
        // A text replace-all gives the new characters the area of what follows them.
        const std::int16_t area = !state.listMode && at + length < n ? text[static_cast<std::size_t>(at + length)].areaNo : 0;
        const std::vector<TextChar> written = BuildReplacementRecords(replace, area);
        result.text.insert(result.text.end(), written.begin(), written.end());
        // caret, at and length count in the source, while result.caret gathers the shifts. With
        // the caret at 10, a match of 3 at record 2 replaced by 5 moves it to 12; a match of 4 at
        // record 8 then holds the caret and adds 8 - 10, giving 10, the start of that match in the
        // new text.
        if (at + length <= caret) result.caret += static_cast<int>(replace.size()) - length;
        else if (at < caret) result.caret += at - caret;
        ++result.replacements;
        // The search goes on in the source behind the match, so written characters are not
        // searched again and a replacement holding the search text does not repeat itself.
        p = at + length;
    }
    if (p < n) result.text.insert(result.text.end(), text.begin() + p, text.end());
    return result;
}

}  // namespace varnel::text
