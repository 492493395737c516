// The character-kind dialogs of template fields: of an area (107) and of
// the cells of a table with its "AttrWnd" grid (106).
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runAreaKindBox(HWND parent, AreaKindForm* form);
int runTableKindBox(HWND parent, TableKindForm* form);

}  // namespace ostrane::onscreen
