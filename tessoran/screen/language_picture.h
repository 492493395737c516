// The language pictures of the status box and the options dialog.
#pragma once

class CDC;

namespace tessoran {

inline constexpr int kLanguagePictureSize = 32;

// Draws the named picture ("txbEng" ...) with its top left at (x, y);
// unknown names draw nothing.
void drawLanguagePicture(CDC& dc, const char* name, int x, int y);

}  // namespace tessoran
