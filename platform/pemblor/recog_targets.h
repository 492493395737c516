// The current choice of recognition targets: coarse kinds, or a
// character-kind table, on top of the system default table. A table file
// holds one byte per code from 0x8141 to 0xEAA5 (1 = target).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemblor {

constexpr std::uint16_t kTableFirstCode = 0x8141;
constexpr std::uint16_t kTableLastCode = 0xEAA5;
constexpr std::size_t kTableFileSize = kTableLastCode - kTableFirstCode + 1;  // 26981

using CharKindTable = std::vector<std::uint8_t>;  // kTableFileSize bytes

// Reads a table file: nothing when it does not open; an empty table when its
// size is wrong.
std::optional<CharKindTable> readTableFile(const std::string& path);

// The file of a table: user tables (positive) beside the user index file
// "Charkind%05d", system tables (negative) beside the system default table
// "Charkind@%05d", number 0 the system default table itself.
std::string tableFilePath(const std::string& userIndexPath, const std::string& systemTablePath, int number);

class RecogTargets {
public:
    static RecogTargets& instance();

    void setUserIndexPath(std::string path) { userIndexPath_ = std::move(path); }
    void setSystemTablePath(std::string path);
    // 1, or a PemblorError.
    int select(std::int16_t kinds, std::int16_t tableNumber);
    int reload(std::int16_t tableNumber);

    bool allows(std::uint16_t code) const;
    bool restricts() const { return kinds_ != 0 || table_ || defaultTable_; }

private:
    int loadTable(std::int16_t tableNumber, std::optional<CharKindTable>& into) const;
    static bool tableAllows(const CharKindTable& table, std::uint16_t code);

    std::string userIndexPath_;
    std::string systemTablePath_;
    std::optional<CharKindTable> defaultTable_;
    int kinds_ = 0;                       // RecogCharKind flags without kKindTable; 0 all
    std::optional<CharKindTable> table_;  // with kKindTable
    std::int16_t tableNumber_ = 0;
};

}  // namespace pemblor
