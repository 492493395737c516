// A library without an ordinal table whose dependency (wintest_ordinals) has
// one: its ordinals must not be answered from the dependency's table.
extern "C" int wintestAnswer();

extern "C" __attribute__((visibility("default"))) int wintestPlain() { return wintestAnswer() + 1; }
// Also named in the dependency's table, as its ordinal 7.
extern "C" __attribute__((visibility("default"))) int wintestCommon() { return 2; }
