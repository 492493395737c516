#include "tessoran/tessoran.h"

#include "module.h"  // for VARNEL_ORDINAL_TABLE

VARNEL_ORDINAL_TABLE({1, "WEP"});

extern "C" int WEP(int) { return 1; }
