// The caller's window bound for the length of one layout or recognition call:
// its device context becomes the library's current one, so that the progress
// marks of the call are drawn on it, and both are released when the call ends.
// Without a screen (api/screen.h) the window is noted and nothing is drawn.
#pragma once

#include "windef.h"  // for HWND

class CDC;

namespace ostrane {

class DisplayBinding {
public:
    // Binds window (nothing for null or an unknown handle). With withMarkingBrush
    // the brush that marks recognised areas is selected into its device context.
    explicit DisplayBinding(HWND window, bool withMarkingBrush = false);
    ~DisplayBinding();
    DisplayBinding(const DisplayBinding&) = delete;
    DisplayBinding& operator=(const DisplayBinding&) = delete;

    bool bound() const { return dc_ != nullptr; }
    // Invalidates and repaints the bound window at once.
    void repaint() const;

private:
    HWND window_ = nullptr;
    HWND previousWindow_;
    CDC* previousDc_;
    CDC* dc_ = nullptr;  // the screen module's, with the marking brush when asked
};

}  // namespace ostrane
