// Window classes: registered by name with their procedure, windows made of
// a class by its name, refused and unknown classes.
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "afxwin.h"
#include "lasterror.h"

namespace {

// An offset from WM_USER keeps the number out of the range of system messages.
constexpr UINT WM_PROBE = WM_USER + 7;

// Shared by all windows of the probe class, so a test has to clear it before it creates the window
// it wants to follow.
std::vector<UINT> heard;  // messages the probe procedure got, in order

// Records the message before answering it, so heard also shows messages that are passed on.
// WM_PROBE returns twice its wParam, for example 42 for 21, which proves that the answer came from
// here.
LRESULT probeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    heard.push_back(message);
    if (message == WM_PROBE) return static_cast<LRESULT>(wParam) * 2;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returning -1 for WM_CREATE makes the creation of the window fail.
LRESULT refusingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Fills a class description for RegisterClass. The name is kept as a pointer, so it has to stay
// valid while the result is in use; the callers pass literals.
WNDCLASSA classOf(const char* name, WNDPROC procedure) {
    WNDCLASSA c{};
    c.lpfnWndProc = procedure;
    c.cbWndExtra = 8;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour is given as its index plus one, so that index 0 is not mistaken for a null
    // brush.
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszClassName = name;
    return c;
}

}  // namespace

TEST(WindowClass, RegistersOnceAndIsFoundByNameWithoutRegardToCase) {
    const WNDCLASSA probe = classOf("ProbeWnd", probeProcedure);
    ASSERT_NE(RegisterClass(&probe), 0);
    // Differs from the first class in case and in procedure. The refusal must leave the first
    // registration untouched, so the lookup below still finds probeProcedure.
    WNDCLASSA again = classOf("PROBEWND", refusingProcedure);
    EXPECT_EQ(RegisterClass(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSA found{};
    ASSERT_TRUE(GetClassInfo(nullptr, "probewnd", &found));
    EXPECT_EQ(found.lpfnWndProc, &probeProcedure);
    // The extra byte count and the name's original spelling come back as registered, although the
    // lookup used lower case.
    EXPECT_EQ(found.cbWndExtra, 8);
    EXPECT_STREQ(found.lpszClassName, "ProbeWnd");
    struct Bad {
        const char* name;
        WNDPROC procedure;
    };
    // A null name, an empty name and a missing procedure are each refused with the same error.
    for (const Bad& bad : {Bad{nullptr, probeProcedure}, Bad{"", probeProcedure}, Bad{"NoProcedure", nullptr}}) {
        const WNDCLASSA c = classOf(bad.name, bad.procedure);
        EXPECT_EQ(RegisterClass(&c), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Registrations last beyond a single test, so each test removes its class; the next test
    // registers ProbeWnd again.
    EXPECT_TRUE(UnregisterClass("ProbeWnd", nullptr));
    EXPECT_FALSE(GetClassInfo(nullptr, "ProbeWnd", &found));
    EXPECT_FALSE(UnregisterClass("ProbeWnd", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

// A window made by its class's name: the class's procedure hears WM_CREATE
// before anything else and every message after it; what it leaves goes to
// the default handling (WM_CLOSE destroys the window). The window has the
// class's arrow cursor and button-face background.
TEST(WindowClass, AWindowOfARegisteredClassIsRunByItsProcedure) {
    const WNDCLASSA probe = classOf("ProbeWnd", probeProcedure);
    ASSERT_NE(RegisterClass(&probe), 0);
    // Drops whatever earlier windows left, so that front() is the first message of this window.
    heard.clear();
    CWnd window;
    ASSERT_TRUE(window.Create("ProbeWnd", "probe", WS_OVERLAPPED, CRect(0, 0, 80, 60), nullptr, 0));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), WM_CREATE);
    EXPECT_EQ(window.SendMessage(WM_PROBE, 21), 42);
    EXPECT_EQ(heard.back(), WM_PROBE);
    EXPECT_EQ(window.widget()->objectName(), QStringLiteral("ProbeWnd"));
    EXPECT_EQ(window.widget()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(window.widget()->autoFillBackground());
    EXPECT_EQ(window.widget()->palette().color(QPalette::Window), window.widget()->palette().color(QPalette::Button));
    // The handle is kept in a local because the window is gone after WM_CLOSE and could no longer
    // be asked for it.
    const HWND handle = window.GetSafeHwnd();
    window.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(UnregisterClass("ProbeWnd", nullptr));
}

TEST(WindowClass, RefusedAndUnknownClassesMakeNoWindow) {
    const WNDCLASSA refusing = classOf("RefusingWnd", refusingProcedure);
    ASSERT_NE(RegisterClass(&refusing), 0);
    struct Case {
        const char* className;
    };
    // One class exists but refuses WM_CREATE, the other was never registered. Both must end alike:
    // Create returns FALSE and no handle is left behind.
    for (const Case& row : {Case{"RefusingWnd"}, Case{"NeverRegistered"}}) {
        SCOPED_TRACE(row.className);
        CWnd window;
        EXPECT_FALSE(window.Create(row.className, nullptr, WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
        EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    }
    EXPECT_TRUE(UnregisterClass("RefusingWnd", nullptr));
}
