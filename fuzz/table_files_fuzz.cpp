// The table file (.flt) and the area file (.fla): decoded from bytes, and
// read through the path-based loaders the writers and the table view use.
#include <string>
#include <vector>

#include "document/table_file.h"
#include "document/table_model.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::document;
    TableFileContent table;
    if (decodeTableFile(std::span(data, size), table) == kFltOk) encodeTableFile(table);
    std::vector<FlaRecord> areaRecords;
    decodeFlaFile(std::span(data, size), areaRecords);

    const std::string path = fuzz::scratchFolder() + "/TEXT.0001.flt";
    if (!fuzz::writeFile(path, data, size)) return 0;
    std::vector<FltAreaRecord> areas;
    LoadFltAreaRecords(areas, path);
    for (const int filter : {1, 2, -1, 0}) {
        std::vector<SeparatorRecord> separators;
        LoadFltSeparators(separators, path, filter);
    }
    for (const bool normalize : {false, true}) {
        CTableFld cells;
        cells.LoadCells(path, normalize);
    }
    return 0;
}
