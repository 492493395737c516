// The character-kind table dialog of the screen module.
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runCharKindBox(HWND parent, CharKindForm* form);

}  // namespace ostrane::onscreen
