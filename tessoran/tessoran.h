// Exported interface of the multilingual recognition library. Callers load
// the library by name from their own folder and bind these entry points by
// the ordinals given beside them. Results: 0 success, -1 failure.
#pragma once

#include "windef.h"

extern "C" {

// Ordinal 1: kept for callers that bind it; does nothing.
int WEP(int ignored);

}  // extern "C"
