// The exported readers of the character-kind catalogues (see char_kind_files.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "api/char_kind_files.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"

namespace ostrane {
namespace {

// Reads an index that may be absent: kCharKindOk with no entries when it
// does not open.
int readOptionalIndex(const std::string& path, CharKindIndex& index) {
    if (path.empty()) return kCharKindOk;
    const int result = readCharKindIndex(path, index);
    // Only absence is forgiven; a damaged index keeps its error, so a title list is refused rather
    // than returned without some of its tables.
    return result == kCharKindCannotOpen ? kCharKindOk : result;
}

// The capacity includes the terminator and must be at least 1, since capacity - 1 would wrap on
// zero.
void copyBounded(char* out, const std::string& text, std::size_t capacity) {
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace
}  // namespace ostrane

using namespace ostrane;

extern "C" int CharspecSysEntry(const char* path) {
    // The old path is cleared first, so a null or overlong path leaves no system catalogue set
    // instead of the previous one.
    setSystemCharKindIndex(std::string());
    if (path == nullptr || std::strlen(path) > kCharKindPathMax) return -1;
    setSystemCharKindIndex(path);
    return 0;
}

// Builds a user table's path beside the index; out needs room for 260 bytes. When the index path
// yields no folder, out gets that path itself, and a result over 259 bytes gives an empty string;
// both return 0.
extern "C" int MakeSpecdataFilename(const char* indexPath, std::int16_t number, char* out) {
    if (out == nullptr) return 0;
    const std::string path = indexPath == nullptr ? std::string() : std::string(indexPath);
    const std::string table = charKindTablePath(path, number, false);
    if (table.empty() || table.size() > kCharKindPathMax) {
        copyBounded(out, table.empty() ? path : std::string(), kCharKindPathMax + 1);
        return 0;
    }
    copyBounded(out, table, kCharKindPathMax + 1);
    return 1;
}

// Packs the titles of both catalogues into one global memory block of 257-byte entries, system
// tables first with their numbers negated. On success the caller owns the unlocked handle; without
// any tables the result is 0 and the handle stays null.
extern "C" int GetTitleList(const char* userIndexPath, HGLOBAL* titles) {
    if (titles == nullptr) return -1;
    *titles = nullptr;
    CharKindIndex system, user;
    if (readOptionalIndex(systemCharKindIndex(), system) != kCharKindOk) return -1;
    if (readOptionalIndex(userIndexPath == nullptr ? std::string() : userIndexPath, user) != kCharKindOk) return -1;
    const std::size_t count = system.entries.size() + user.entries.size();
    if (count == 0) return 0;
    HGLOBAL block = GlobalAlloc(GHND, count * kCharKindEntryBytes);
    if (block == nullptr) return kCharKindNoMemory;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    std::uint8_t* p = bytes;
    auto put = [&p](std::int16_t number, const std::string& title) {
        // The number is stored low byte first: system table 5 arrives as -5, or 0xFFFB, and is
        // written as FB FF.
        const auto value = static_cast<std::uint16_t>(number);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        std::memcpy(p + 2, title.data(), title.size());  // the rest stays zero
        p += kCharKindEntryBytes;
    };
    for (const CharKindEntry& entry : system.entries) put(static_cast<std::int16_t>(-entry.number), entry.storedTitle);
    for (const CharKindEntry& entry : user.entries) put(entry.number, entry.storedTitle);
    GlobalUnlock(block);
    *titles = block;
    return static_cast<int>(count);
}

// Looks a title up by its stored Shift-JIS bytes, without conversion. A flag of 0 or less searches
// the system index and ignores indexPath; only a negative flag also negates the number, so table
// 12 gives 12 for flag 0 and -12 for flag -1.
extern "C" int GetCharSpecIndex(const char* indexPath, const char* title, std::int16_t flag) {
    const std::string path = flag <= 0 ? systemCharKindIndex() : std::string(indexPath == nullptr ? "" : indexPath);
    CharKindIndex index;
    if (const int result = readCharKindIndex(path, index); result != kCharKindOk) return result;
    const int position = index.find(title == nullptr ? std::string() : std::string(title));
    if (position < 0) return -1;
    const int number = index.entries[static_cast<std::size_t>(position)].number;
    return flag < 0 ? -number : number;
}

extern "C" std::int16_t GetFirstIndex(int, char* title) {
    CharKindIndex index;
    bool system = false;
    int result = userCharKindIndex().empty() ? kCharKindCannotOpen : readCharKindIndex(userCharKindIndex(), index);
    // The system catalogue stands in only when the user index does not open; a user index without
    // entries still counts, and a damaged one ends in -1.
    if (result == kCharKindCannotOpen && !systemCharKindIndex().empty()) {
        system = true;
        result = readCharKindIndex(systemCharKindIndex(), index);
    }
    if (result == kCharKindCannotOpen) return static_cast<std::int16_t>(kCharKindCannotOpen);
    if (result != kCharKindOk) return -1;
    // An index without entries names table 0 with an empty title.
    const CharKindEntry first = index.entries.empty() ? CharKindEntry{} : index.entries.front();
    if (title != nullptr) copyBounded(title, first.storedTitle, kCharKindTitleBytes);
    return static_cast<std::int16_t>(system ? -first.number : first.number);
}
