/*
 * Finds a language's picture by name in the resource table and paints it as a coloured square with
 * a centred label.
 */
#include "screen/language_picture.h"

#include <cstring>

#include "dc.h"
#include "res/tessoran_resources.h"

namespace tessoran {

void drawLanguagePicture(CDC& dc, const char* name, int x, int y) {
    if (name == nullptr) return;
    for (const res::LanguagePicture& picture : res::languagePictures()) {
        if (std::strcmp(picture.name, name) != 0) continue;
        CRect box(x, y, x + kLanguagePictureSize, y + kLanguagePictureSize);
        dc.FillSolidRect(&box, picture.background);
        const COLORREF oldColour = dc.SetTextColor(picture.foreground);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(picture.label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The device context belongs to the caller, so its mode and text colour are put back
        // before returning.
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        return;
    }
}

}  // namespace tessoran
