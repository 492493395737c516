// Movable global memory blocks: a handle names a block, GlobalLock pins it
// and returns its address, GlobalUnlock releases one lock. Whoever allocates
// frees. Handles are validated: a foreign or freed handle fails cleanly with
// ERROR_INVALID_HANDLE instead of touching memory.
//
// Notes
//  1. A GMEM_FIXED block is named by its address, as on Win32: the handle
//     is the pointer, GlobalLock returns it and its lock count stays 0.
//  2. A GMEM_MOVEABLE handle is an address in a reserved, inaccessible range:
//     dereferencing it instead of locking it faults at once. A freed handle
//     is not given out again until the whole range has been used, so a stale
//     handle is rejected rather than naming someone else's block.
//  3. A block of 0 bytes is valid: GlobalSize gives 0 and GlobalLock gives a
//     usable (empty) address, never NULL.
//  4. GlobalReAlloc keeps the handle, the contents (up to the new size) and
//     the lock count. An unlocked movable block may move. A locked movable
//     block or a fixed block is changed in place only, unless flags hold
//     GMEM_MOVEABLE: then it may move as on Win32 (the locker's old address
//     becomes invalid, and a fixed block gets a new handle, its new address).
//     Growing in place beyond the block's capacity fails with NULL and
//     ERROR_NOT_ENOUGH_MEMORY, the block unchanged. GMEM_ZEROINIT zeroes the
//     grown part. GMEM_MODIFY changes nothing here (no discardable blocks)
//     and returns the handle.
//  5. GlobalFree of a locked movable block is refused: it returns the handle
//     with ERROR_LOCKED and the block stays valid. Windows NT frees it, but
//     whoever still holds the locked address would then write into freed
//     memory; a refused free leaks at worst, and the leak checker names the
//     caller. A warning goes to stderr, since this is always a caller fault.
//  6. Every function may be called from any thread.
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

namespace win {

// Sets the C heap of the calling process for reading pages: freed blocks of
// up to a page image's size stay in the heap and are handed out again
// instead of going back to the system and being faulted in afresh (a page
// run frees and allocates the same large buffers many times: page copies,
// the engines' tables). Threads keep their own arenas: the engines read
// with several threads in the program, and one shared heap would make them
// wait on its lock. The heap's first stretch is backed by large pages: one
// page fault per 2 MB written instead of one per 4 KB. Only a program's main calls this, before its first allocation of note: a
// library never changes its host's allocator.
void keepFreedHeapForReuse();

// The size of the processor's large pages, which the kernel hands out for
// memory that asks for them (transparent huge pages).
constexpr std::size_t kLargePageBytes = 2 << 20;

// Asks for large pages under the whole kLargePageBytes stretches of a buffer
// about to be written for the first time: a page fault costs some
// microseconds (over ten on a virtual machine), one per 4 KB written
// afresh, where a large page takes one per 2 MB. Where the kernel has none
// to give, the buffer keeps small pages.
void askForLargePages(const void* buffer, std::size_t bytes);

}  // namespace win
