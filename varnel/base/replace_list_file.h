// The replace list file: one pair per line, "search<TAB>replacement", in
// Shift-JIS with CR LF line ends, no header and no count. Reading skips a
// line without a tab or starting with one, cuts each text to 75 bytes and
// stops at the list's limit. The older binary list (".slt": a 16-bit count,
// then 48-byte records of two NUL-terminated 24-byte texts) is converted to
// this form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

struct ReplacePair {
    std::string search;   // Shift-JIS
    std::string replace;  // Shift-JIS
};

// The most bytes of a search or replacement text read from a list.
inline constexpr std::size_t kReplaceTextBytes = 75;
// Profile value of the most pairs a list holds, and its default.
inline constexpr char kTextSearchSection[] = "TextSearch";
inline constexpr char kReplaceListLimitKey[] = "ReplaceListLimit";
inline constexpr int kDefaultReplaceListLimit = 100;

// The largest list file read: 100 pairs of two 75-byte texts take 15 KB, so
// a larger file is not a list (a device, a stray file) and is refused.
inline constexpr std::uintmax_t kReplaceListMaxBytes = 1'048'576;

// Reads at most limit pairs; a missing file is created empty. The number of
// pairs, or -1 when the file cannot be opened or created, is not a regular
// file (a device or a pipe is never opened) or is larger than
// kReplaceListMaxBytes. A pair whose text holds a control byte other than
// the tab is left out: such bytes would stand in the page text for its line,
// area and text ends.
int ReadReplaceList(const std::string& path, int limit, std::vector<ReplacePair>& pairs);
// Writes the pairs (each text at most 150 bytes) in place of the file,
// through a temporary file beside it; the number written, or -1.
int WriteReplaceList(const std::string& path, const std::vector<ReplacePair>& pairs);

// Whether a new pair of the search text may be appended to the list file
// (created when missing): every line counts against the limit, also those
// the reading skips.
enum class NewPairCheck { kOk, kEmptySearch, kAlreadyListed, kListFull, kFileError };
NewPairCheck CheckNewReplacePair(const std::string& path, const std::string& search, int limit);
// Appends the pair as the file's last line (a last line without its line
// end gets one first); false on a file error.
bool AppendReplacePair(const std::string& path, const ReplacePair& pair);

// Converts an old list: the new path is the old one with its last three
// characters "lst"; an existing file of that name is first copied to the
// name followed by ".bak". The new path, empty on a file error.
std::string ConvertOldReplaceList(const std::string& oldPath);
// Whether a list path names the old form (it ends in "slt" or "SLT").
bool IsOldReplaceListPath(const std::string& path);
// Whether a path may name the replace list, wherever it comes from (the
// profile, an automation client): it names a regular file of at most
// kReplaceListMaxBytes, or nothing yet (the list is then made empty).
bool IsReplaceListPath(const std::string& path);

}  // namespace varnel
