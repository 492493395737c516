// The library's ordinal table: each ordinal and each name once, and the
// ordinals the program binds by number where it expects them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "module.h"  // for OrdinalExport

extern "C" const OrdinalExport* varnelOrdinalTable();

namespace {

TEST(OrdinalTableTest, EveryOrdinalAndNameOnceAndThePreviewProcedureAt88) {
    std::set<int> ordinals;
    std::set<std::string> names;
    std::string at88;
    int rows = 0;
    for (const OrdinalExport* row = varnelOrdinalTable(); row->name != nullptr; ++row, ++rows) {
        SCOPED_TRACE(row->name);
        if (row->ordinal == 88) at88 = row->name;
        EXPECT_TRUE(ordinals.insert(row->ordinal).second) << "ordinal " << row->ordinal << " twice";
        EXPECT_TRUE(names.insert(row->name).second) << "name twice";
        EXPECT_GT(row->ordinal, 0);
    }
    EXPECT_GT(rows, 70);
    EXPECT_EQ(at88, "LayGazoWndProc");
}

}  // namespace
