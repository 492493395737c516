// The caller's window bound for the length of one layout or recognition call:
// its device context becomes the library's current one, so that the progress
// marks of the call are drawn on it, and both are released when the call ends.
#pragma once

#include <memory>

#include "windef.h"  // for HWND

class CBrush;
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
    std::unique_ptr<CDC> dc_;
    std::unique_ptr<CBrush> brush_;
    CBrush* previousBrush_ = nullptr;
};

}  // namespace ostrane
