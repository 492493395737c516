// Character-kind tables: the system default table and a user table.
#include "fuzz_input.h"
#include "pemblor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzz::scratchFolder();
    static const std::string table = folder + "/Charkind00001";
    static const std::string system = folder + "/Charkind";
    // The same bytes become both the user and the system table, so one input goes through both; a
    // failed write skips it.
    if (!fuzz::writeFile(table, data, size) || !fuzz::writeFile(system, data, size)) return 0;
    SetCharspecFilename((folder + "/user.csp").c_str());
    SetSysCharspecFilename(system.c_str());
    setRecogCharKind(kKindTable, 1);
    UpdateCharSpecTable(1);
    for (std::uint16_t code : {0x20, 0x8140, 0x8141, 0x944C, 0xEAA4, 0xEAA5, 0xFFFF}) isRecogTargetCode(code);
    // These settings outlive the call, so they are put back before the next input runs in the same
    // process.
    setRecogCharKind(0, 0);
    SetSysCharspecFilename("");
    return 0;
}
