// The character-kind dialogs of template fields: of an area (107) and of
// the cells of a table with its "AttrWnd" grid (106).
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runAreaKindBox(HWND parent, AreaKindForm* form);
int runTableKindBox(HWND parent, TableKindForm* form);
// The procedure of the grid windows ("AttrWnd"): made in the open table kind
// dialog, a window gets that dialog's cells; the grid draws them, scrolls
// and takes the clicks.
LRESULT kindGridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ostrane::onscreen
