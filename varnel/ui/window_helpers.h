// Helpers for windows and the system's file dialogs: the main window's saved
// placement, placing a dialog in a window's top right corner, the
// open-file dialog and the folder browser.
#pragma once

#include <cstddef>

#include "afxtypes.h"  // for RECT, POINT

class CWnd;

namespace varnel {

// The fields of the original window-placement record, in its order.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
inline constexpr UINT kWindowPlacementLength = 44;

// Writes the ten numbers to the profile, "Settings"/"WindowPos".
void SaveWindowPlacement(const WINDOWPLACEMENT& placement);
// 1 with the placement filled (length 44) when the profile holds all ten
// numbers; 0 with it unchanged otherwise.
int LoadWindowPlacement(WINDOWPLACEMENT& placement);

// Moves window into the top right corner of reference's client area.
void MoveWindowToTopRight(CWnd* window, CWnd* reference);

// The open-file dialog: path holds the initial folder on entry (a buffer of
// size bytes, at least 256) and the chosen file on success. The filter
// string is "name|pattern|name|pattern"; allowNew lets a file that does not
// exist yet be named. A chosen path that does not fit is refused with
// "ファイルが開けません。" and path is cleared.
bool ShowOpenFileDialog(CWnd* owner, char* path, size_t size, UINT titleId, UINT filterId, bool allowNew);

}  // namespace varnel
