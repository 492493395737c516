/*
 * Reads, checks, extends and rewrites the list of search and replacement pairs, and turns the old
 * binary list into the text form. Reading, checking and appending all go through readLines, which
 * refuses unsuitable paths and creates a missing file, so even a check can leave a new empty file.
 * AppendReplacePair tests neither duplicates nor the limit; a caller that wants those rules kept
 * calls CheckNewReplacePair first. Nothing is cached: each call works on the file as it is then.
 */
#include "base/replace_list_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "base/file_helpers.h"  // for IsRegularFileOfAtMost

namespace varnel {

namespace {

// Twice kReplaceTextBytes: a text of 100 bytes is written whole, but ReadReplaceList gives back
// its first 75.
constexpr std::size_t kWrittenTextBytes = 150;
constexpr std::size_t kOldRecordBytes = 48;
constexpr std::size_t kOldFieldBytes = 24;
constexpr char kLineEnd[] = "\r\n";

std::string cutAt(std::string text, std::size_t bytes) {
    if (text.size() > bytes) text.resize(bytes);
    return text;
}

// The lines of a file (line ends removed); false when it cannot be opened
// or created, or is no list file (see ReadReplaceList).
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    // Tested before any open, since opening a pipe could block.
    if (!IsReplaceListPath(path)) return false;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        std::ofstream created(path, std::ios::binary);
        if (!created) return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode leaves the CR in place. Lines ending in LF alone are read as well, and so is
        // a last line without an end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// Control bytes other than the tab, and DEL: in the page text codes 1, 2
// and 26 are structure records (line boundary, area end, end of text), and
// none of the others is a character. No Shift-JIS trail byte falls among them.
bool holdsControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a Shift-JIS lead byte such as 0x82 would be negative and pass for
        // a control byte.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// A text that fills all 24 bytes has no NUL, so the length is bounded as well.
std::string fieldText(const char* field) {
    std::size_t length = 0;
    while (length < kOldFieldBytes && field[length] != '\0') ++length;
    return std::string(field, length);
}

}  // namespace

int ReadReplaceList(const std::string& path, int limit, std::vector<ReplacePair>& pairs) {
    // Cleared before anything can fail, so after -1 the caller holds no old pairs.
    pairs.clear();
    std::vector<std::string> lines;
    if (!readLines(path, lines)) return -1;
    for (const std::string& line : lines) {
        // Only pairs kept count here; skipped lines do not use up the limit.
        if (static_cast<int>(pairs.size()) >= limit) break;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        // The first tab divides the line: "a<TAB>b<TAB>c" gives "a" and "b<TAB>c". An empty
        // replacement is valid.
        ReplacePair pair{cutAt(line.substr(0, tab), kReplaceTextBytes), cutAt(line.substr(tab + 1), kReplaceTextBytes)};
        // Tested after the cut, so a control byte beyond the first 75 bytes does not reject the
        // pair.
        if (holdsControlByte(pair.search) || holdsControlByte(pair.replace)) continue;
        pairs.push_back(std::move(pair));
    }
    return static_cast<int>(pairs.size());
}

int WriteReplaceList(const std::string& path, const std::vector<ReplacePair>& pairs) {
    std::string text;
    for (const ReplacePair& pair : pairs)
        text += cutAt(pair.search, kWrittenTextBytes) + '\t' + cutAt(pair.replace, kWrittenTextBytes) + kLineEnd;
    // In the same folder, so the rename stays within one file system and replaces the list in one
    // step.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out write errors, such as a full disk, while the old list is still
        // untouched. The stream closes at the end of this block, before the rename.
        if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return -1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return -1;
    }
    return static_cast<int>(pairs.size());
}

NewPairCheck CheckNewReplacePair(const std::string& path, const std::string& search, int limit) {
    if (search.empty()) return NewPairCheck::kEmptySearch;
    std::vector<std::string> lines;
    if (!readLines(path, lines)) return NewPairCheck::kFileError;
    int read = 0;
    for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        // The whole text before the tab must match byte for byte.
        if (tab != std::string::npos && line.compare(0, tab, search) == 0 && tab == search.size())
            return NewPairCheck::kAlreadyListed;
        if (++read >= limit) return NewPairCheck::kListFull;
    }
    return NewPairCheck::kOk;
}

bool AppendReplacePair(const std::string& path, const ReplacePair& pair) {
    std::vector<std::string> lines;  // read to create a missing file
    if (!readLines(path, lines)) return false;
    // Opened at the end, so tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    // Stands for an empty file, which needs no line end before its first pair.
    char last = '\n';
    if (size > 0) {
        in.seekg(size - 1);
        in.get(last);
    }
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    // Without this the new pair would run on in the unfinished last line.
    if (last != '\n') out << kLineEnd;
    out << cutAt(pair.search, kReplaceTextBytes) << '\t' << cutAt(pair.replace, kReplaceTextBytes) << kLineEnd;
    return static_cast<bool>(out.flush());
}

bool IsReplaceListPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    // status follows links, so a link to a missing target also counts as nothing yet.
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) return true;
    return IsRegularFileOfAtMost(path, kReplaceListMaxBytes);
}

bool IsOldReplaceListPath(const std::string& path) {
    // The case must be uniform: "Slt" is not recognised.
    return path.size() >= 3 && (path.ends_with("slt") || path.ends_with("SLT"));
}

std::string ConvertOldReplaceList(const std::string& oldPath) {
    if (oldPath.size() < 3) return {};
    const std::string newPath = oldPath.substr(0, oldPath.size() - 3) + "lst";
    std::error_code error;
    if (std::filesystem::exists(newPath, error))
        std::filesystem::copy_file(newPath, newPath + ".bak", std::filesystem::copy_options::overwrite_existing, error);
    // A failed backup ends the conversion before the existing list is overwritten.
    if (error) return {};
    std::ifstream in(oldPath, std::ios::binary);
    std::vector<ReplacePair> pairs;
    if (in) {
        unsigned char countBytes[2] = {};
        if (in.read(reinterpret_cast<char*>(countBytes), 2)) {
            // Low byte first: 2C 01 means 300 records.
            const int count = countBytes[0] | countBytes[1] << 8;
            char record[kOldRecordBytes];
            // A count larger than the file holds is harmless; reading ends at the first incomplete
            // record.
            for (int i = 0; i < count && in.read(record, kOldRecordBytes); ++i)
                pairs.push_back({fieldText(record), fieldText(record + kOldFieldBytes)});
        }
    }
    return WriteReplaceList(newPath, pairs) < 0 ? std::string() : newPath;
}

}  // namespace varnel
