// Integer, handle and geometry types of the Windows API as the system's code
// uses them, with Windows' widths on an LP64 platform: LONG and DWORD stay 32
// bits, pointers and handles are native 64-bit.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using CHAR = char;
using UCHAR = unsigned char;
using TCHAR = char;  // multibyte build: text is char, in the system code page
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
// UTF-16 code unit, Windows' width. Never wchar_t, which is 32 bits here.
using WCHAR = char16_t;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;

// Handles are opaque pointers to distinct incomplete types so that one kind
// cannot be passed where another is expected.
#define VARNEL_DECLARE_HANDLE(name) \
    struct name##__;                \
    using name = name##__*
VARNEL_DECLARE_HANDLE(HWND);
VARNEL_DECLARE_HANDLE(HINSTANCE);
VARNEL_DECLARE_HANDLE(HKEY);
VARNEL_DECLARE_HANDLE(HDC);
VARNEL_DECLARE_HANDLE(HMENU);
VARNEL_DECLARE_HANDLE(HICON);
VARNEL_DECLARE_HANDLE(HCURSOR);
VARNEL_DECLARE_HANDLE(HBRUSH);
VARNEL_DECLARE_HANDLE(HPEN);
VARNEL_DECLARE_HANDLE(HFONT);
VARNEL_DECLARE_HANDLE(HBITMAP);
#undef VARNEL_DECLARE_HANDLE
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;

// Entry points fetched from a module are untyped until the caller casts them.
// void (*)() rather than Win32's INT_PTR (*)(): it is the one function type
// that casts to any other without a -Wcast-function-type warning.
using FARPROC = void (*)();

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// Accepted where Win32 takes it; no access control is applied on this platform.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// 100-nanosecond intervals since 1601-01-01 UTC, split in two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

inline WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
inline BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
inline WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
inline LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }

// An ordinal travels in a name pointer whose high bits are zero, as in
// GetProcAddress(module, MAKEINTRESOURCE(5)).
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<UINT_PTR>(p) >> 16) == 0; }

constexpr UINT MAX_PATH = 260;
