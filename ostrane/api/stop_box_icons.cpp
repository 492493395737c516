/*
 * Draws a language's square icon, a filled background with a centred label, from the resource
 * table entry with the given id; an unknown id draws nothing.
 */
#include "dc.h"
#include "api/stop_box.h"
#include "res/ostrane_resources.h"

namespace ostrane {

void drawLanguageIcon(CDC& dc, unsigned iconId, int x, int y) {
    for (const res::LanguageIcon& icon : res::languageIcons()) {
        if (icon.id != iconId) continue;
        CRect box(x, y, x + kLanguageIconSize, y + kLanguageIconSize);
        dc.FillSolidRect(&box, icon.background);
        const COLORREF oldColour = dc.SetTextColor(icon.foreground);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(icon.label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Both settings go back so the caller's later text is unaffected.
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        return;
    }
}

}  // namespace ostrane
