// The modeless boxes of the screen module (see api/screen.h).
#pragma once

#include "windef.h"  // for HWND

class CDialog;

namespace ostrane::onscreen {

CDialog* openStopBox(HWND parent, void (*stopPressed)());
void showStopBoxLanguage(CDialog* box, unsigned iconId, const char* text);

CDialog* openLayoutProgressBox(HWND parent);
void advanceLayoutProgressBox();
void closeLayoutProgressBox();

CDialog* openDeblurBox(HWND parent);
void setDeblurStage(CDialog* box, const char* caption);
void setDeblurPercent(CDialog* box, const char* text);

void closeBox(CDialog* box);

}  // namespace ostrane::onscreen
