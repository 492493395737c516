/*
 * Stores catalogues of titled code tables on disk, each an index file with numbered table files
 * beside it. The readers take a file whole into memory and check it before the caller's object is
 * changed, and writes go through a replacing file. Saving and deleting read the index afresh,
 * change it in memory and write it back, so no copy of it is kept between calls. The only lasting
 * state is the pair of index paths, which the setters fill and callers hand back as arguments.
 */
#include "api/char_kind_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis
#include "idrava_result.h"
#include "records/le_bytes.h"
#include "replacing_file.h"  // for idrava::ReplacingFile

namespace ostrane {

namespace {

namespace fs = std::filesystem;

// The largest index a 16-bit count can describe; anything longer is not an index.
constexpr std::uintmax_t kMaxIndexBytes = kCharKindHeaderBytes + 32767 * kCharKindEntryBytes;

// A function-local static is built on first use, so the path can be set or read even while other
// globals are still being initialized.
std::string& systemIndexPath() {
    static std::string path;
    return path;
}

std::string& userIndexPath() {
    static std::string path;
    return path;
}

// Reads a file of at most limit bytes whole: kCharKindOk, kCharKindCannotOpen,
// or kCharKindReadError for a larger file or a failed read.
int readFile(const std::string& path, std::uintmax_t limit, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kCharKindCannotOpen;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // The limit is checked before the buffer is sized, so an oversized file is refused without
    // being loaded.
    if (error || size > limit) {
        std::fclose(file);
        return kCharKindReadError;
    }
    bytes.assign(static_cast<std::size_t>(size), 0);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that grew since its size was taken is not read in part.
    const bool whole = got == bytes.size() && std::fgetc(file) == EOF && std::ferror(file) == 0;
    std::fclose(file);
    return whole ? kCharKindOk : kCharKindReadError;
}

int writeReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    idrava::ReplacingFile file(path.c_str());
    if (file.stream() == nullptr) return kCharKindCannotOpen;
    // Returning before commit leaves the old file in place; only commit puts the new bytes under
    // path.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) return kCharKindWriteError;
    return file.commit() == kIdravaOk ? kCharKindOk : kCharKindWriteError;
}

std::vector<std::uint8_t> encodeIndex(const CharKindIndex& index) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kCharKindHeaderBytes + index.entries.size() * kCharKindEntryBytes);
    ByteWriter out(bytes);
    out.i16(static_cast<std::int16_t>(index.entries.size()));
    out.i16(index.lastNumber);
    for (const CharKindEntry& entry : index.entries) {
        out.i16(entry.number);
        for (const char c : entry.storedTitle) out.u8(static_cast<std::uint8_t>(c));
        // Pads the title to its 255-byte field. A stored title has at most 254 bytes, so at least
        // one zero follows as its terminator.
        out.zeros(kCharKindTitleBytes - entry.storedTitle.size());
    }
    return bytes;
}

// The number a new table gets: past the last number handed out and past every
// listed one, so that a damaged last number never makes a table overwrite
// another's file.
int nextNumber(const CharKindIndex& index) {
    // With a last number of 7 and a listed 9 the result is 10. At 32767 the answer is 0, which no
    // table may carry and which saving reports as numbers used up.
    int highest = index.lastNumber;
    for (const CharKindEntry& entry : index.entries) highest = std::max<int>(highest, entry.number);
    return highest >= 32767 ? 0 : highest + 1;
}

}  // namespace

std::string CharKindEntry::title() const { return win::sjisToUtf8(storedTitle); }

int CharKindIndex::find(const std::string& storedTitle) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].storedTitle == storedTitle) return static_cast<int>(i);
    return -1;
}

int CharKindIndex::findNumber(std::int16_t number) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].number == number) return static_cast<int>(i);
    return -1;
}

bool CharKindTable::isTarget(std::uint16_t code) const {
    // The range test comes first and keeps the subscript inside a table of kCharKindCodes bytes:
    // 0x8140 is element 0, 0x8141 element 1.
    return code >= kCharKindFirstCode && code <= kCharKindLastCode && targets[code - kCharKindFirstCode] != 0;
}

void CharKindTable::setTarget(std::uint16_t code, bool target) {
    if (code >= kCharKindFirstCode && code <= kCharKindLastCode) targets[code - kCharKindFirstCode] = target ? 1 : 0;
}

std::string storedCharKindTitle(const std::string& title) {
    std::string stored = win::utf8ToSjis(title);
    // An embedded NUL is refused too, because reading an index back stops at the first one and
    // would yield a shorter title.
    if (stored.empty() || stored.size() >= kCharKindTitleBytes || stored.find('\0') != std::string::npos) return {};
    return stored;
}

std::string charKindTablePath(const std::string& indexPath, int number, bool system) {
    const std::size_t separator = indexPath.find_last_of("/\\");
    // For the index C:/kinds/user.idx, table 12 is C:/kinds/Charkind00012, or
    // C:/kinds/Charkind@00012 in the system catalogue. A lone leading separator, as in /user.idx,
    // gives no path.
    if (separator == std::string::npos || separator == 0) return {};
    char name[24];
    if (number < 0)
        std::snprintf(name, sizeof name, "Charkind");
    else
        std::snprintf(name, sizeof name, system ? "Charkind@%5.5d" : "Charkind%5.5d", number);
    return indexPath.substr(0, separator + 1) + name;
}

int readCharKindIndex(const std::string& indexPath, CharKindIndex& index) {
    std::vector<std::uint8_t> bytes;
    if (const int result = readFile(indexPath, kMaxIndexBytes, bytes); result != kCharKindOk) return result;
    ByteReader in(bytes);
    if (!in.has(kCharKindHeaderBytes)) return kCharKindReadError;
    const std::int16_t count = in.i16();
    CharKindIndex read;
    read.lastNumber = in.i16();
    // The size must match the count exactly: 2 entries need 4 + 2 * 257 = 518 bytes. A negative
    // count is tested first, before the cast would turn it into a huge size. The match also lets
    // the loop below read without further bounds checks.
    if (count < 0 || bytes.size() != kCharKindHeaderBytes + static_cast<std::size_t>(count) * kCharKindEntryBytes)
        return kCharKindReadError;
    read.entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CharKindEntry entry;
        entry.number = in.i16();
        const auto* title = reinterpret_cast<const char*>(bytes.data() + in.position());
        const std::size_t length = strnlen(title, kCharKindTitleBytes);
        // A title fills its field only when its terminator is missing.
        if (entry.number <= 0 || length == kCharKindTitleBytes) return kCharKindReadError;
        entry.storedTitle.assign(title, length);
        in.skip(kCharKindTitleBytes);
        read.entries.push_back(std::move(entry));
    }
    // The caller's index is replaced only here, so a damaged file leaves it as it was.
    index = std::move(read);
    return kCharKindOk;
}

int readCharKindTableFile(const std::string& path, std::vector<std::uint8_t>& targets) {
    std::vector<std::uint8_t> bytes;
    if (const int result = readFile(path, kCharKindFileBytes, bytes); result != kCharKindOk) return result;
    if (bytes.size() != kCharKindFileBytes) return kCharKindReadError;
    targets.assign(kCharKindCodes, 0);
    // File byte 0 belongs to code 0x8141 and lands in element 1; element 0, for 0x8140, keeps its
    // zero.
    std::copy(bytes.begin(), bytes.end(), targets.begin() + 1);
    return kCharKindOk;
}

int readCharKindTable(const std::string& indexPath, int position, bool system, CharKindTable& table) {
    CharKindIndex index;
    if (const int result = readCharKindIndex(indexPath, index); result != kCharKindOk) return result;
    // The position counts entries from 0 in the index as it is on disk now and is not a table
    // number; a delete shifts the positions of the entries behind it.
    if (position < 0 || static_cast<std::size_t>(position) >= index.entries.size()) return kCharKindNoEntry;
    const CharKindEntry& entry = index.entries[static_cast<std::size_t>(position)];
    const std::string path = charKindTablePath(indexPath, entry.number, system);
    if (path.empty()) return kCharKindCannotOpen;
    std::vector<std::uint8_t> targets;
    if (const int result = readCharKindTableFile(path, targets); result != kCharKindOk) return result;
    table.number = entry.number;
    table.title = entry.title();
    table.targets = std::move(targets);
    return kCharKindOk;
}

int saveCharKindTable(const std::string& indexPath, CharKindTable& table) {
    const std::string stored = storedCharKindTitle(table.title);
    // A table of the wrong size is also answered with kCharKindBadTitle; the check is what makes
    // begin() + 1 below valid.
    if (stored.empty() || table.targets.size() != kCharKindCodes) return kCharKindBadTitle;
    CharKindIndex index;
    const int read = readCharKindIndex(indexPath, index);
    if (read == kCharKindCannotOpen) {
        std::error_code error;
        // A missing index is an empty catalogue; one that exists but does not
        // open is an error, and is never replaced.
        if (fs::exists(indexPath, error) || error) return kCharKindCannotOpen;
        index = CharKindIndex{};
    } else if (read != kCharKindOk) {
        return read;
    }
    const int position = index.find(stored);
    const bool added = position < 0;
    int number = added ? nextNumber(index) : index.entries[static_cast<std::size_t>(position)].number;
    if (number == 0) return kCharKindNumbersUsedUp;
    const std::string path = charKindTablePath(indexPath, number, false);
    if (path.empty()) return kCharKindCannotOpen;

    // Element 0 has no byte in the file, so 26982 codes become 26981 bytes.
    std::vector<std::uint8_t> bytes(table.targets.begin() + 1, table.targets.end());
    if (const int result = writeReplacing(path, bytes); result != kCharKindOk) return result;
    if (added) {
        index.entries.push_back({static_cast<std::int16_t>(number), stored});
        index.lastNumber = static_cast<std::int16_t>(number);
    }
    if (const int result = writeReplacing(indexPath, encodeIndex(index)); result != kCharKindOk) {
        // A new table file that no index lists would be found by no one.
        std::error_code ignored;
        // Only a file made for a new title is removed; the file of a listed title belongs to an
        // entry still in the index.
        if (added) fs::remove(path, ignored);
        return result;
    }
    table.number = static_cast<std::int16_t>(number);
    return kCharKindOk;
}

int deleteCharKindTable(const std::string& indexPath, std::int16_t number) {
    CharKindIndex index;
    if (const int result = readCharKindIndex(indexPath, index); result != kCharKindOk) return result;
    const int position = index.findNumber(number);
    if (position < 0) return kCharKindNoEntry;
    // The last number is left alone: with tables 1 to 3 and last number 3, deleting 3 still makes
    // the next table 4.
    index.entries.erase(index.entries.begin() + position);
    if (const int result = writeReplacing(indexPath, encodeIndex(index)); result != kCharKindOk) return result;
    // Once the index is written the delete counts as done, even if the table file cannot be
    // removed.
    std::error_code ignored;
    fs::remove(charKindTablePath(indexPath, number, false), ignored);
    return kCharKindOk;
}

// The path is stored unchecked. The getters return references to these same strings, so a later
// set changes what an earlier reference shows.
void setSystemCharKindIndex(const std::string& path) { systemIndexPath() = path; }
void setUserCharKindIndex(const std::string& path) { userIndexPath() = path; }
const std::string& userCharKindIndex() { return userIndexPath(); }
const std::string& systemCharKindIndex() { return systemIndexPath(); }

}  // namespace ostrane
