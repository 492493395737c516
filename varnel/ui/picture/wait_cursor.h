// The wait cursor over the whole application while an object of this class
// lives (image work, page runs).
#pragma once

#include <QApplication>

namespace varnel::picture {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace varnel::picture
