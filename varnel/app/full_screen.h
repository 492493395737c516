// What the main window keeps while it shows the picture window full screen.
#pragma once

#include <QRect>

namespace varnel {

// The tool bars and panes go back as the profile section "MainBarPos" keeps
// them; the rest is kept here.
struct FullScreenState {
    bool on = false;
    bool overlaySwitchedOn = false;  // entering put the text over the picture
    bool wasMaximized = false;
    QRect normalGeometry;  // of a window that was not maximised
};

}  // namespace varnel
