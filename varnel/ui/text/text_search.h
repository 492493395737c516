// Finding and replacing in a page's TextChar records: the matching rule
// (lead and code byte only, Latin letters of either case when case does not
// count, half-width never matching full-width, line marks and area ends
// compared like characters), the search for doubtful-character runs, the
// replace list's rule (the nearest match, the earlier entry at the same
// place) and the new text of a replace-all. Plain functions over records;
// the view applies their results through its editing engine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_results.h"  // for StoredCharacters
#include "textchar.h"                // for TextChar

namespace varnel::text {

// One character of a search or replacement text: the lead and code byte of
// a TextChar (a single-byte character has lead 0).
struct SearchCell {
    std::uint8_t lead = 0;
    std::uint8_t code = 0;
    bool operator==(const SearchCell&) const = default;
};
using CellText = std::vector<SearchCell>;

// A search or replacement text holds at most this many characters; the
// dialogs' boxes take at most kMaxSearchBytes bytes of Shift-JIS.
inline constexpr int kMaxSearchCells = 150;
inline constexpr int kMaxSearchBytes = 75;

// What find next looks for.
enum SearchKind : std::uint8_t { kFindText = 0, kFindErrors = 1, kFindRejects = 2 };

// The mark that stands for a character the engine could not read ("〓"):
// what the search for rejected characters looks for.
inline constexpr SearchCell kRejectMark{0x81, 0xAC};

struct TextSearchState {
    CellText search;
    CellText replace;
    // The boxes' texts as the user typed them, which the cells above give
    // in the page's code page: a character the code page lacks is "?" in
    // the cells but stays itself here, and the dialog shows these when it
    // opens again, whatever its code page. The search looks for these in
    // the characters of each area read in its code page (an area keeps the
    // code page of the language it was read in). Empty when the cells were
    // set otherwise (a replace list's pair): the cells are looked for.
    std::u16string searchTyped;
    std::u16string replaceTyped;
    bool searchDown = true;
    SearchKind kind = kFindText;
    bool matchCase = false;
    bool listMode = false;  // the replace list is searched instead of the search text
};

struct ReplaceListEntry {
    CellText search;
    CellText replace;
};

// Shift-JIS text as cells (a carriage return is left out), at most
// kMaxSearchCells; and back.
CellText CellsFromSjis(std::string_view sjis);
std::string SjisFromCells(const CellText& cells);

// Text as cells in a character set: one cell per UTF-16 unit, a character
// the set lacks as "?", at most kMaxSearchCells.
CellText CellsInCharset(std::u16string_view text, int charset);

// The typed texts are looked for in the characters as the window shows
// them, each record decoded in the code page of its area (characters, as
// ReadStoredCharacters gives them); without typed texts, or without the
// characters, the state's cells are looked for as they stand.
//
// The records from p that read as the search text, Latin letters of either
// case when case does not count: their count, 0 when they do not.
int SearchMatchAt(std::span<const TextChar> records, const document::StoredCharacters& characters, int p,
                  const TextSearchState& state);
// The cells a replacement writes at record p: the typed replacement in the
// set of that record, or the state's cells.
CellText ReplacementAt(const TextSearchState& state, const document::StoredCharacters& characters, int p);

// Whether records from p equal cells under the matching rule.
bool MatchesAt(std::span<const TextChar> records, int p, const CellText& cells, bool matchCase);
// The first match from `from` in the direction (each position tried
// forwards); -1 when there is none before either end.
int FindText(std::span<const TextChar> records, int from, const CellText& cells, bool down, bool matchCase);
// The first match of the state's search text (as SearchMatchAt reads it)
// from `from` in its direction, its records in length; -1 when there is none.
int FindSearchText(std::span<const TextChar> records, const document::StoredCharacters& characters, int from,
                   const TextSearchState& state, int& length);
// The next run of doubtful characters (mark byte 1; tabs and structure
// records pass) from `from` in the direction: its first record in text
// order and its length. False when there is none.
bool FindErrorRun(std::span<const TextChar> records, int from, bool down, int& position, int& length);
// The run of the search kind: doubtful characters (kFindErrors, as
// FindErrorRun) or rejected ones (kFindRejects: kRejectMark).
bool FindMarkedRun(std::span<const TextChar> records, int from, bool down, SearchKind kind, int& position,
                   int& length);
// The entry of the list that matches nearest to `from` in the direction
// (exactly, whatever the case rule), the earlier entry at one place; its
// index, or -1. position gets the match's first record.
int FindReplaceListEntry(std::span<const TextChar> records, int from, bool down,
                         const std::vector<ReplaceListEntry>& list, int& position);

// The records a replacement writes: its characters with size 10, the given
// area number and every other field 0.
std::vector<TextChar> BuildReplacementRecords(const CellText& cells, std::int16_t areaNumber = 0);

struct ReplaceAllResult {
    std::vector<TextChar> text;  // without the end record
    int replacements = 0;
    int caret = 0;
};
// The text (its records without the end record) with every match replaced,
// forwards from its start: by the search and replacement texts of state
// (read in the characters as FindSearchText and ReplacementAt take them),
// or by list's entries in list mode. The caret keeps its place in the text
// (a caret inside a match goes to the match's start).
ReplaceAllResult ReplaceAllInText(std::span<const TextChar> text, const TextSearchState& state,
                                  const std::vector<ReplaceListEntry>& list, int caret,
                                  const document::StoredCharacters& characters = {});

}  // namespace varnel::text
