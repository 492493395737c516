// Character-kind index files: the input is the user catalogue's index; it is
// read, listed with the system catalogue, searched, its first table read, and
// a table is saved into it and deleted again (which rewrites it).
#include <cstdint>
#include <string>
#include <vector>

#include "api/char_kind_files.h"
#include "fuzz_input.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzz::scratchFolder();
    static const std::string index = folder + "/user.csp";
    static const std::string system = folder + "/system.csp";
    static const bool tables = [] {
        // A whole table for entry 1 of either catalogue, and a system index listing it.
        const std::vector<std::uint8_t> table(ostrane::kCharKindFileBytes, 1);
        const std::vector<std::uint8_t> systemIndex = [] {
            std::vector<std::uint8_t> bytes = {1, 0, 1, 0, 1, 0, 'S'};
            bytes.resize(ostrane::kCharKindHeaderBytes + ostrane::kCharKindEntryBytes, 0);
            return bytes;
        }();
        return fuzz::writeFile(folder + "/Charkind00001", table.data(), table.size()) &&
               fuzz::writeFile(folder + "/Charkind@00001", table.data(), table.size()) &&
               fuzz::writeFile(system, systemIndex.data(), systemIndex.size());
    }();
    if (!tables || !fuzz::writeFile(index, data, size)) return 0;
    CharspecSysEntry(system.c_str());
    ostrane::setUserCharKindIndex(index);

    ostrane::CharKindIndex read;
    ostrane::readCharKindIndex(index, read);
    HGLOBAL titles = nullptr;
    if (GetTitleList(index.c_str(), &titles) > 0) GlobalFree(titles);
    GetCharSpecIndex(index.c_str(), "S", 1);
    char title[ostrane::kCharKindTitleBytes];
    GetFirstIndex(0, title);
    ostrane::CharKindTable table;
    ostrane::readCharKindTable(index, 0, false, table);
    table.title = "fuzz";
    if (ostrane::saveCharKindTable(index, table) == ostrane::kCharKindOk)
        ostrane::deleteCharKindTable(index, table.number);
    return 0;
}
