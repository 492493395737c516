// The library's window classes: the template preview ("LayGazouWnd", run by
// the exported LayGazoWndProc) and the kind dialog's cell grid ("AttrWnd").
// Their procedures hand the messages to the screen module, which draws.
#pragma once

#include "windef.h"

namespace ostrane {

// Registers both classes for module (a class this library registered
// already stays); false, with neither left registered, when a name is
// held by another procedure.
bool registerWindowClasses(HMODULE module);
void unregisterWindowClasses(HMODULE module);

}  // namespace ostrane
