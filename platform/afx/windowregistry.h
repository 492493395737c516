// The process-wide table of window handles.
#pragma once

#include <vector>

#include "windef.h"

class CWnd;

HWND addWindowHandle(CWnd* wnd);
void removeWindowHandle(HWND hwnd);
// Points an existing handle at another object (a control bound to a member).
void rebindWindowHandle(HWND hwnd, CWnd* wnd);
CWnd* windowFromHandle(HWND hwnd);
// Every live handle, for walks that may destroy windows on the way.
std::vector<HWND> allWindowHandles();
