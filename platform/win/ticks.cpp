/*
 * Serves the Win32 tick and performance counters from one monotonic reading in nanoseconds, so
 * that setting the system time does not move them. Sleep is built on nanosleep, taken up again
 * after a signal.
 */
#include "ticks.h"

#include <sched.h>

#include <cerrno>
#include <ctime>

#include "lasterror.h"  // for SetLastError and the error codes

namespace {

std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

// The division comes before the cut to 32 bits, so the count runs up to 4294967295 ms and then
// starts again at 0.
DWORD GetTickCount() { return static_cast<DWORD>(static_cast<std::uint64_t>(monotonicNanoseconds() / 1000000)); }

DWORD timeGetTime() { return GetTickCount(); }

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    for (;;) {
        timespec rest{};
        // INFINITE is slept an hour at a time in the endless loop; 1500 ms becomes 1 s and
        // 500000000 ns, as tv_nsec must stay below a full second.
        rest.tv_sec = milliseconds == INFINITE ? 3600 : milliseconds / 1000;
        rest.tv_nsec = milliseconds == INFINITE ? 0 : static_cast<long>(milliseconds % 1000) * 1000000;
        // A signal cuts nanosleep short: sleep what is left.
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
        if (milliseconds != INFINITE) return;
    }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = monotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    frequency->QuadPart = 1000000000;
    return TRUE;
}
