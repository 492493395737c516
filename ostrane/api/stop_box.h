// The modeless stop box of long recognition runs: it tells which language is
// being read and lets the user stop. Recognition loops poll CheckStopPress
// (exported, in ostrane.h), which keeps the windows alive meanwhile. The box
// is the screen module's (api/screen.h): without a screen there is none.
#pragma once

#include <cstdint>

#include "windef.h"  // for HWND

namespace ostrane {

// Clears the stop request; while the stop box is enabled (libraryState()
// .stopBoxEnabled) shows the box centred on parent (may be null). An open box
// is kept rather than doubled. Returns 1.
int openStopBox(HWND parent);
// Shows the icon and text of a language in the open box: 0 Japanese, 2
// English, 100 simplified and 200 traditional Chinese, 300 Korean, any other
// Japanese with European (multilingual server loaded and not English only)
// or English text. Does nothing without an open box.
void setStopBoxLanguage(std::int16_t language);
// 1 when an open box was destroyed, else 0.
int closeStopBox();

// Makes the stop box, the warning boxes and the caller's window recognition's
// monitor (recognition/recognition_monitor.h).
void installStopBoxMonitor();

// The text and icon id the box shows for a language, with the library's
// current state.
struct StopBoxLanguage {
    unsigned iconId;
    const char* text;  // UTF-8
};
StopBoxLanguage stopBoxLanguage(std::int16_t language);

}  // namespace ostrane
