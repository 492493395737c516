// Character-kind tables on disk. A catalogue is an index file listing
// numbered, titled tables (i16 count, i16 last number handed out, then one
// 257-byte entry per table: i16 number, a 255-byte NUL-terminated Shift-JIS
// title); each table's bytes live beside the index in a file of its own,
// one byte per double-byte code from 0x8141 to 0xEAA5 (1 = a recognition
// target). There are two catalogues: the system one of predefined tables and
// the user's. Numbers are never reused while an index lives: the last number
// only grows.
//
// Every rewrite of an index or a table goes through a file beside it that
// takes its place by a rename, so that a failure leaves the old file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrane {

// Result codes of the catalogue functions.
enum CharKindStatus : int {
    kCharKindOk = 0,
    kCharKindNoMemory = -1000,
    kCharKindCannotOpen = -1001,
    // A read failed, or the file is not a whole index or table (truncated,
    // oversized, a negative count, an entry without its terminator, a number
    // that is not positive).
    kCharKindReadError = -1002,
    kCharKindWriteError = -1003,
    // The position is not below the entry count, or the number is not listed.
    kCharKindNoEntry = -1101,
    // Every 16-bit number has been handed out: no new table can be added.
    kCharKindNumbersUsedUp = -1102,
    // The title is empty or does not fit its 255 bytes in Shift-JIS.
    kCharKindBadTitle = -1103,
};

inline constexpr std::size_t kCharKindTitleBytes = 255;  // with the terminator
inline constexpr std::size_t kCharKindEntryBytes = 2 + kCharKindTitleBytes;
inline constexpr std::size_t kCharKindHeaderBytes = 4;
inline constexpr std::uint16_t kCharKindFirstCode = 0x8140;  // the editor's first code, no byte in the file
inline constexpr std::uint16_t kCharKindLastCode = 0xEAA5;
// Bytes of a table file: codes 0x8141 to 0xEAA5.
inline constexpr std::size_t kCharKindFileBytes = kCharKindLastCode - kCharKindFirstCode;  // 26981
// Codes of a table as the editor holds it: 0x8140 to 0xEAA5.
inline constexpr std::size_t kCharKindCodes = kCharKindFileBytes + 1;  // 26982
// The table buffer of the exported form: number, title, then the codes.
inline constexpr std::size_t kCharKindBufferBytes = 2 + kCharKindTitleBytes + kCharKindCodes;  // 27239
// Paths are held in 260-byte buffers with their terminator.
inline constexpr std::size_t kCharKindPathMax = 259;

// One entry of an index. The title is kept as stored (Shift-JIS bytes up to
// the terminator), so that rewriting an index never changes another entry.
struct CharKindEntry {
    std::int16_t number = 0;  // positive as stored; negated for system tables in title lists
    std::string storedTitle;

    std::string title() const;  // UTF-8
};

struct CharKindIndex {
    std::int16_t lastNumber = 0;
    std::vector<CharKindEntry> entries;

    // The position of the first entry with that stored title, or -1.
    int find(const std::string& storedTitle) const;
    int findNumber(std::int16_t number) const;
};

// A table as the editor holds it: targets[i] is the byte of code 0x8140 + i
// (1 = a target); code 0x8140 is always 0 after reading.
struct CharKindTable {
    std::int16_t number = 0;
    std::string title;  // UTF-8
    std::vector<std::uint8_t> targets = std::vector<std::uint8_t>(kCharKindCodes, 0);

    bool isTarget(std::uint16_t code) const;
    void setTarget(std::uint16_t code, bool target);
};

// The stored (Shift-JIS) form of a UTF-8 title: empty when the title is
// empty or longer than 254 bytes in Shift-JIS.
std::string storedCharKindTitle(const std::string& title);

// The path of a table file: the folder of the index (up to its last '/' or
// '\') and "Charkind" for a negative number, "Charkind%05d" for a user table
// and "Charkind@%05d" for a system table. Empty when the index path has no
// separator after its first character.
std::string charKindTablePath(const std::string& indexPath, int number, bool system);

// Reads an index whole and checks it. kCharKindOk, kCharKindCannotOpen when it
// does not open, kCharKindReadError when it is damaged.
int readCharKindIndex(const std::string& indexPath, CharKindIndex& index);
// Reads a table file: kCharKindOk, kCharKindCannotOpen, or kCharKindReadError
// when it is not exactly a table's size.
int readCharKindTableFile(const std::string& path, std::vector<std::uint8_t>& targets);

// Reads the entry at a position of an index with its table file.
// kCharKindOk, kCharKindCannotOpen, kCharKindReadError, kCharKindNoEntry.
int readCharKindTable(const std::string& indexPath, int position, bool system, CharKindTable& table);

// Saves a user table: a title already listed keeps its number and its entry
// is rewritten in place; a new title gets the next number and is appended
// (a missing index is created). The table file is written first, then the
// index, so that no listed table is ever without its file; on failure both
// are as they were. table.number is set to the number used.
// kCharKindOk, kCharKindBadTitle, kCharKindCannotOpen, kCharKindReadError
// (the index is damaged and is left alone), kCharKindWriteError,
// kCharKindNumbersUsedUp.
int saveCharKindTable(const std::string& indexPath, CharKindTable& table);

// Deletes the user table of that number (asking the user first is the
// caller's): the index is rewritten without its entry (the last number
// stays), then its table file is removed.
// kCharKindOk, kCharKindNoEntry, kCharKindCannotOpen, kCharKindReadError,
// kCharKindWriteError.
int deleteCharKindTable(const std::string& indexPath, std::int16_t number);

// The catalogues the library knows: the system index set by CharspecSysEntry,
// the user index of the table editor's last opening.
void setSystemCharKindIndex(const std::string& path);
void setUserCharKindIndex(const std::string& path);
const std::string& userCharKindIndex();
const std::string& systemCharKindIndex();

}  // namespace ostrane
