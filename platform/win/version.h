// Version resources: the version information a module carries (its fixed
// version numbers and string tables per language), read with the Win32
// functions. An ELF file has no such resource, so a module registers its own
// at start-up; every other file has none.
#pragma once

#include <span>

#include "windef.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

struct VersionStringEntry {
    const char* key;    // "ProductName", "ProductVersion", ...
    const char* value;  // UTF-8
};

// One "\StringFileInfo\llllcccc" block: the strings of one language and code page.
struct VersionStringTable {
    WORD language;
    WORD codePage;
    std::span<const VersionStringEntry> strings;
};

struct VersionResource {
    VS_FIXEDFILEINFO fixed;
    // In "\VarFileInfo\Translation" order.
    std::span<const VersionStringTable> tables;
};

namespace win {

// Gives module (nullptr: the program) its version resource. The tables are
// copied; a second registration for the same module replaces the first.
void registerVersionResource(HMODULE module, const VersionResource& resource);

}  // namespace win

// The size of path's version resource (0 with ERROR_RESOURCE_TYPE_NOT_FOUND
// when it has none); *handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// Copies the resource into data (size bytes, from GetFileVersionInfoSizeA).
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// subBlock "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the
// array of (language, code page) word pairs, "\StringFileInfo\llllcccc\Key"
// the zero-terminated string (length in characters with the terminator).
// FALSE when the block holds no such entry. *buffer points into data.
BOOL VerQueryValueA(LPCVOID data, LPCSTR subBlock, LPVOID* buffer, UINT* length);

#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA
