// Ticks and sleeps. Timers (SetTimer) belong to the window layer.
#pragma once

#include "windef.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;

// A 64-bit count in Win32's form: QuadPart, or LowPart and HighPart.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

// Milliseconds on a monotonic clock (since boot), wrapping after 49.7 days as
// on Win32: compare ticks by unsigned subtraction.
DWORD GetTickCount();
// The same clock as GetTickCount.
DWORD timeGetTime();
// Sleep(0) yields the rest of the time slice; Sleep(INFINITE) never returns.
void Sleep(DWORD milliseconds);
// Nanoseconds on the monotonic clock; the frequency is 1e9 per second.
// FALSE with ERROR_INVALID_PARAMETER for a null pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
