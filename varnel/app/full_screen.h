// What the main window keeps while it shows the picture window full screen.
#pragma once

#include <vector>

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace varnel {

struct FullScreenState {
    bool on = false;
    bool overlaySwitchedOn = false;  // entering put the text over the picture
    bool wasMaximized = false;
    QRect normalGeometry;  // of a window that was not maximised
    std::vector<QPointer<QWidget>> hiddenBars;  // menu bar, tool bars and panes hidden on entry
};

}  // namespace varnel
