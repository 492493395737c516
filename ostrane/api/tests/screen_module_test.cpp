// In a program with windows the library loads its screen module beside it
// at the first drawing: the separators of the exported DisplaySeparator are
// drawn by it (the pen it makes is deleted: 1). A process without windows
// never loads it (see the exports test).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "afxwin.h"
#include "module.h"
#include "windowclass.h"

namespace {

using DisplaySeparatorFn = int (*)(CDC* dc, int scrollX, int scrollY, std::int16_t zoom, DWORD colour);

TEST(ScreenModuleTest, TheLibraryLoadsItsScreenModuleInAProgramWithWindows) {
    const char* folder = std::getenv("VARNEL_BIN_DIR");
    ASSERT_NE(folder, nullptr);
    HMODULE library = LoadLibraryA((std::string(folder) + "/ostrane.dll").c_str());
    ASSERT_NE(library, nullptr);
    const auto displaySeparator = reinterpret_cast<DisplaySeparatorFn>(GetProcAddress(library, "DisplaySeparator"));
    ASSERT_NE(displaySeparator, nullptr);
    EXPECT_EQ(dlopen("libostrane_screen.so", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "not before it is needed";
    CBitmap bitmap;
    bitmap.CreateBitmap(20, 20, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    EXPECT_EQ(displaySeparator(&dc, 0, 0, 1, RGB(255, 0, 0)), 1);
    void* screen = dlopen("libostrane_screen.so", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(screen, nullptr);
    if (screen != nullptr) dlclose(screen);
    FreeLibrary(library);
}

// Loaded, the library has registered its window classes: a window of
// "LayGazouWnd" is made by the class's name and run by the procedure the
// library exports with ordinal 88; "AttrWnd" is there too. Both classes go
// with the library.
TEST(ScreenModuleTest, TheLibraryRegistersItsWindowClassesAndExportsThePreviewProcedure) {
    const char* folder = std::getenv("VARNEL_BIN_DIR");
    ASSERT_NE(folder, nullptr);
    HMODULE library = LoadLibraryA((std::string(folder) + "/ostrane.dll").c_str());
    ASSERT_NE(library, nullptr);
    const FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(88));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal, GetProcAddress(library, "LayGazoWndProc"));
    for (const char* name : {"LayGazouWnd", "AttrWnd"}) {
        SCOPED_TRACE(name);
        WNDCLASSA registered{};
        ASSERT_TRUE(GetClassInfoA(library, name, &registered));
        EXPECT_EQ(registered.style, 0u);
        EXPECT_EQ(registered.cbWndExtra, 8);
        EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(registered.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        EXPECT_EQ(registered.hIcon, nullptr);
    }
    WNDCLASSA preview{};
    ASSERT_TRUE(GetClassInfoA(library, "LayGazouWnd", &preview));
    EXPECT_EQ(reinterpret_cast<FARPROC>(preview.lpfnWndProc), byOrdinal);
    {
        CWnd window;
        ASSERT_TRUE(window.Create("LayGazouWnd", nullptr, WS_OVERLAPPED, CRect(0, 0, 120, 90), nullptr, 0));
        EXPECT_EQ(window.widget()->objectName(), QStringLiteral("LayGazouWnd"));
        // Without a template dialog open the preview has nothing to show:
        // the messages take their default course (WM_CLOSE destroys it).
        const HWND handle = window.GetSafeHwnd();
        const auto procedure = reinterpret_cast<WNDPROC>(byOrdinal);
        EXPECT_EQ(procedure(handle, WM_PAINT, 0, 0), 0);
        procedure(handle, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(handle));
    }
    FreeLibrary(library);
    if (dlopen("libostrane.so", RTLD_LAZY | RTLD_NOLOAD) == nullptr) {
        WNDCLASSA gone{};
        EXPECT_FALSE(GetClassInfoA(nullptr, "LayGazouWnd", &gone)) << "unregistered when the library is unloaded";
    }
}

}  // namespace
