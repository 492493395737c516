// Files and paths. Paths on this platform are UTF-8 with "/" separators; the
// "A" functions below take and give such paths (not CP932). Code that builds a
// path joins its parts with win::joinPath and never pastes a separator.
#pragma once

#include <string>
#include <string_view>

#include "windef.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

namespace win {

// folder + "/" + name, with exactly one "/" between them.
// Notes
//  1. An empty folder gives name; an empty name gives folder.
//  2. An absolute name ("/...") is returned as it is, as std::filesystem does.
//  3. Backslashes are not separators here and are kept as they are.
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace win

// Each returns FALSE and sets the last error on failure: ERROR_ALREADY_EXISTS
// (CreateDirectoryA, MoveFileA), ERROR_FILE_EXISTS (CopyFileA with
// failIfExists), ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_INVALID_PARAMETER.
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// Files only: a folder gives ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR path);
// The copy appears complete or not at all (written beside the target, then
// renamed), with the source's permissions and modification time.
BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists);
// Renames a file or folder; never replaces an existing newPath. A file moves
// across file systems by copy and delete, a folder does not.
BOOL MoveFileA(LPCSTR existingPath, LPCSTR newPath);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (no write permission for
// the owner) or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when there is nothing.
DWORD GetFileAttributesA(LPCSTR path);
// $TMPDIR or /tmp, with a trailing "/" as Win32 gives a trailing separator.
// Both return the length without terminator, or when size is too small the
// size needed including the terminator (buffer untouched); 0 on failure.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// The current folder, without a trailing "/".
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// Free space of the file system that holds path (a folder or a file):
// bytes the caller may use, total bytes and free bytes (each may be NULL).
union ULARGE_INTEGER {
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;
BOOL GetDiskFreeSpaceExA(LPCSTR path, PULARGE_INTEGER freeBytesForCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes);

#define CreateDirectory CreateDirectoryA
#define GetDiskFreeSpaceEx GetDiskFreeSpaceExA
#define DeleteFile DeleteFileA
#define CopyFile CopyFileA
#define MoveFile MoveFileA
#define GetFileAttributes GetFileAttributesA
#define GetTempPath GetTempPathA
#define GetCurrentDirectory GetCurrentDirectoryA
