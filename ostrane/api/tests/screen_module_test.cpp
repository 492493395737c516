// In a program with windows the library loads its screen module beside it
// at the first drawing: the separators of the exported DisplaySeparator are
// drawn by it (the pen it makes is deleted: 1). A process without windows
// never loads it (see the exports test).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "afxwin.h"
#include "module.h"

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

}  // namespace
