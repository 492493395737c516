// Exported interface of the layout and recognition-driver library.
// Status codes: 1 success, 0 nothing done, negative codes for failures
// (-111 out of memory, -121..-125 file errors, -1001 bad folder kind),
// 99 stopped by the user. No exception leaves the library.
#pragma once

#include "windef.h"

extern "C" {

// Sets the library's message switch and returns it: while it is 0 the
// library shows no warning box and no progress window.
int ShowMessage(int enabled);

}  // extern "C"
