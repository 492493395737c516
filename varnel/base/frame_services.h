// Small conversions and file-system questions that views, dialogs and
// workflows ask of the main window, kept apart from the window so that they
// can be used (and tested) without one.
#pragma once

#include <span>

#include "afxtypes.h"  // for COLORREF

namespace varnel {

// Recognition language codes 1002..1056 and 1100 and their menu commands
// (kCmdLangEuropeanFirst..kCmdLangEuropeanDialogLast, kCmdLangEuropeanMulti);
// -1 for any other value.
int LanguageCodeToCommandId(int code);
int CommandIdToLanguageCode(int id);

// Text zoom commands 33945..33953 and their divisors 1, 2, 3, 4, 5, 6, 8, 12,
// 16; another command gives 1, another divisor the 1/1 command.
int TextZoomCommandToDivisor(UINT id);
UINT TextZoomDivisorToCommandId(int divisor);
// One step along the divisors: towards smaller text when direction is 0 or
// less, towards larger text otherwise, staying at the ends; a divisor
// outside the sequence comes back unchanged.
int StepTextZoomDivisor(int divisor, int direction);

// A comma list of decimal numbers into values (empty items skipped); the
// count of values filled.
int ParseShortList(const char* text, std::span<short> values);

// The two colours of a window colour scheme (1..10): the top and the bottom
// of the bars' gradient. Any other scheme gives the menu colour twice.
void GetColorSchemeColors(int scheme, COLORREF& top, COLORREF& bottom);

// 1 when path names a folder.
int IsFolder(const char* path);
// Files and subfolders in folder; -99 when it cannot be listed.
int CountFolderEntries(const char* folder);

}  // namespace varnel
