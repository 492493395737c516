/*
 * Decides which codes recognition may answer, from a kind mask or a table read from disk, with the
 * system default table applied on top. One shared object holds the paths, the default table and
 * the current choice. Setting the system path reads the default table at once; other tables are
 * read on selection or reload, so their paths must be set first. A held table is replaced only
 * after the new one passes its size check.
 */
#include "recog_targets.h"

#include <cstdio>
#include <fstream>

#include "char_kinds.h"  // for kindOfCode
#include "pemblor.h"     // for RecogCharKind, PemblorError

namespace pemblor {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<CharKindTable> readTableFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // One byte past a table's size is enough to tell a longer file: a huge
    // file (or a device) is never read whole.
    CharKindTable table(kTableFileSize + 1);
    file.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
    // Even a file of the right size ends in a failed read, as one byte more was requested, so
    // gcount and not the stream state gives the size.
    table.resize(static_cast<std::size_t>(file.gcount()));
    if (table.size() != kTableFileSize) table.clear();
    return table;
}

std::string tableFilePath(const std::string& userIndexPath, const std::string& systemTablePath, int number) {
    if (number == 0) return systemTablePath;
    char name[32];
    // Number 7 becomes Charkind00007 and -2 becomes Charkind@00002.
    std::snprintf(name, sizeof name, number > 0 ? "Charkind%5.5d" : "Charkind@%5.5d", number > 0 ? number : -number);
    return folderOf(number > 0 ? userIndexPath : systemTablePath) + name;
}

RecogTargets& RecogTargets::instance() {
    static RecogTargets targets;
    return targets;
}

void RecogTargets::setSystemTablePath(std::string path) {
    systemTablePath_ = std::move(path);
    // The default table restricts only when it is a whole table.
    defaultTable_ = readTableFile(systemTablePath_);
    // Left in place, an empty table would make restricts() true and tableAllows index past its
    // end.
    if (defaultTable_ && defaultTable_->empty()) defaultTable_.reset();
}

int RecogTargets::loadTable(std::int16_t tableNumber, std::optional<CharKindTable>& into) const {
    const std::string path = tableFilePath(userIndexPath_, systemTablePath_, tableNumber);
    if (path.empty() || (tableNumber > 0 && userIndexPath_.empty())) return kCharKindFileUnreadable;
    std::optional<CharKindTable> table = readTableFile(path);
    if (!table) return kCharKindFileUnreadable;
    if (table->empty()) return kCharKindFileBroken;
    into = std::move(table);
    return 1;
}

int RecogTargets::select(std::int16_t kinds, std::int16_t tableNumber) {
    const int flags = kinds & 0xFF;
    if (flags & kKindTable) {
        std::optional<CharKindTable> table;
        // Loading into a local keeps the old choice intact on failure; kind flags passed along
        // with kKindTable are ignored.
        if (const int result = loadTable(tableNumber, table); result < 1) return result;
        table_ = std::move(table);
        tableNumber_ = tableNumber;
        kinds_ = 0;
        return 1;
    }
    table_.reset();
    kinds_ = flags & (kKindHiragana | kKindKatakana | kKindKanji | kKindDigits | kKindLetters | kKindSymbols);
    return 1;
}

int RecogTargets::reload(std::int16_t tableNumber) {
    // Another table needs no reading now, because select reads its file afresh.
    if (!table_ || tableNumber != tableNumber_) return 1;
    return loadTable(tableNumber, table_);
}

bool RecogTargets::tableAllows(const CharKindTable& table, std::uint16_t code) {
    // Codes outside the table's range (single-byte characters) are not listed
    // and stay allowed.
    if (code < kTableFirstCode || code > kTableLastCode) return true;
    return table[code - kTableFirstCode] != 0;
}

bool RecogTargets::allows(std::uint16_t code) const {
    // Both must agree: the current choice can narrow the default table but not widen it.
    if (defaultTable_ && !tableAllows(*defaultTable_, code)) return false;
    if (table_) return tableAllows(*table_, code);
    return kinds_ == 0 || (kindOfCode(code) & kinds_) != 0;
}

}  // namespace pemblor
