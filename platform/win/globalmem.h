// Movable global memory blocks: a handle names a block, GlobalLock pins it
// and returns its address, GlobalUnlock releases one lock. Whoever allocates
// frees. Handles are validated: a foreign or freed handle fails cleanly with
// ERROR_INVALID_HANDLE instead of touching memory.
#pragma once

#include "windef.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// NULL on success; the handle itself when it cannot be freed.
HGLOBAL GlobalFree(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
// TRUE while locks remain; FALSE with ERROR_SUCCESS when the last lock went,
// FALSE with ERROR_NOT_LOCKED when the block was not locked.
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL block);
// The handle of a block from the address GlobalLock returned.
HGLOBAL GlobalHandle(LPCVOID address);
