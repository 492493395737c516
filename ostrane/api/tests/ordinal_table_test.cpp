// The library's ordinal table: each ordinal and each name once, and the
// ordinals of exports not built yet left free.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api/exports_ordinals.h"
#include "module.h"  // for OrdinalExport

extern "C" const OrdinalExport* varnelOrdinalTable();

namespace {

TEST(OrdinalTableTest, EveryOrdinalAndNameOnceAndTheReservedOnesFree) {
    std::set<int> ordinals;
    std::set<std::string> names;
    int rows = 0;
    for (const OrdinalExport* row = varnelOrdinalTable(); row->name != nullptr; ++row, ++rows) {
        SCOPED_TRACE(row->name);
        EXPECT_TRUE(ordinals.insert(row->ordinal).second) << "ordinal " << row->ordinal << " twice";
        EXPECT_TRUE(names.insert(row->name).second) << "name twice";
        EXPECT_GT(row->ordinal, 0);
    }
    EXPECT_GT(rows, 70);
    for (const int reserved : ostrane::kReservedOrdinals) {
        EXPECT_EQ(ordinals.count(reserved), 0u) << "ordinal " << reserved << " belongs to an export not built yet";
    }
}

}  // namespace
