#include "api/window_classes.h"

#include "api/screen.h"
#include "ostrane/ostrane.h"  // for LayGazoWndProc
#include "res/ostrane_resources.h"
#include "windowclass.h"

namespace ostrane {
namespace {

// Each window keeps this many bytes of its own, as the classes were made.
constexpr int kWindowExtraBytes = 8;

LRESULT kindGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const ScreenCalls* calls = screen();
    return calls != nullptr ? calls->kindGridProcedure(window, message, wParam, lParam) : 0;
}

struct LibraryClass {
    const char* name;
    WNDPROC procedure;
};
constexpr LibraryClass kClasses[] = {
    {res::kPreviewWindowClass, LayGazoWndProc},
    {res::kKindGridWindowClass, kindGridWndProc},
};

}  // namespace

bool registerWindowClasses(HMODULE module) {
    for (const LibraryClass& c : kClasses) {
        WNDCLASSA windowClass{};
        windowClass.style = 0;
        windowClass.lpfnWndProc = c.procedure;
        windowClass.cbWndExtra = kWindowExtraBytes;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = c.name;
        if (RegisterClassA(&windowClass) != 0) continue;
        // Registered by an earlier attach of this library (tests attach
        // more than once): the class is in place.
        WNDCLASSA registered{};
        if (GetClassInfoA(module, c.name, &registered) && registered.lpfnWndProc == c.procedure) continue;
        unregisterWindowClasses(module);
        return false;
    }
    return true;
}

void unregisterWindowClasses(HMODULE module) {
    for (const LibraryClass& c : kClasses) {
        WNDCLASSA registered{};
        // Only the classes of this library: a name another module holds stays.
        if (GetClassInfoA(module, c.name, &registered) && registered.lpfnWndProc == c.procedure)
            UnregisterClassA(c.name, module);
    }
}

}  // namespace ostrane

extern "C" LRESULT LayGazoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const ostrane::ScreenCalls* calls = ostrane::screen();
    return calls != nullptr ? calls->templatePreviewProcedure(window, message, wParam, lParam) : 0;
}
