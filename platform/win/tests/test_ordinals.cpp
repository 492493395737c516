// A library with an ordinal table, loaded by the module tests.
#include "module.h"

extern "C" __attribute__((visibility("default"))) int wintestAnswer() { return 42; }
extern "C" __attribute__((visibility("default"))) int wintestDouble(int x) { return 2 * x; }
// Exported, but not in the table: reachable by name only.
extern "C" __attribute__((visibility("default"))) int wintestByNameOnly() { return 7; }

// wintest_plain exports a function of the same name.
extern "C" __attribute__((visibility("default"))) int wintestCommon() { return 1; }

VARNEL_ORDINAL_TABLE({2, "wintestAnswer"}, {5, "wintestDouble"}, {6, "wintestMissingSymbol"}, {7, "wintestCommon"});
