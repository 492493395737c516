// Virtual-key codes and Qt keys, both ways.
#pragma once

#include "windef.h"

UINT virtualKeyFromQt(int qtKey);  // 0 when the key has no code
int qtKeyFromVirtualKey(UINT virtualKey);  // Qt::Key_unknown when none
