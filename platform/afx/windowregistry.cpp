/*
 * Maps window handles to CWnd objects in one process-wide table, created on first use, whose lock
 * is held only while entries are read or changed and so does not cover the objects themselves.
 */
#include "windowregistry.h"

#include <mutex>
#include <unordered_map>

namespace {

// Other threads post to windows by handle, so lookups are guarded.
struct Registry {
    std::mutex lock;
    std::unordered_map<HWND, CWnd*> windows;
    UINT_PTR nextHandle = 0x10000;  // handles are numbers, never reused
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

HWND addWindowHandle(CWnd* wnd)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const auto hwnd = reinterpret_cast<HWND>(r.nextHandle);
    // The first handles are 0x10000, 0x10004 and 0x10008; counting starts well above 0, which
    // callers use for no window.
    r.nextHandle += 4;
    r.windows[hwnd] = wnd;
    return hwnd;
}

void removeWindowHandle(HWND hwnd)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.windows.erase(hwnd);
}

void rebindWindowHandle(HWND hwnd, CWnd* wnd)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (const auto it = r.windows.find(hwnd); it != r.windows.end())
        it->second = wnd;
}

CWnd* windowFromHandle(HWND hwnd)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.windows.find(hwnd);
    return it == r.windows.end() ? nullptr : it->second;
}

std::vector<HWND> allWindowHandles()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // The copy is in no particular order, and a handle in it may be unknown by the time the caller
    // reaches it.
    std::vector<HWND> handles;
    handles.reserve(r.windows.size());
    for (const auto& entry : r.windows)
        handles.push_back(entry.first);
    return handles;
}
