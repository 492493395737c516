// The library's warning boxes, titled "ﾚｲｱｳﾄ処理". While the message switch
// (ShowMessage) is off they are not shown and report 1.
#pragma once

#include "windef.h"  // for HWND, UINT

namespace ostrane {

// A warning box with text (CP932) over the window of the running call;
// returns the box's result.
int showLayoutWarning(const char* text);
// A warning box over window with the text of stringId from the library's
// string table, or "処理中にエラーが発生しました" when there is none; returns
// the box's result.
int showLayoutError(HWND window, UINT stringId);

}  // namespace ostrane
