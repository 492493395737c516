// Modules: shared libraries loaded by file name, entry points by name or by
// ordinal, and module file names.
//
// A library built by this project binds ordinals to names with an ordinal
// table (VARNEL_ORDINAL_TABLE below). GetProcAddress with MAKEINTRESOURCE(n)
// looks n up in the table of that very library; a library without a table, or
// a table without n, gives NULL with ERROR_PROC_NOT_FOUND, as a missing export
// does on the original platform.
#pragma once

#include "windef.h"

struct OrdinalExport {
    WORD ordinal;      // 1..65535
    const char* name;  // exported (extern "C") symbol that answers the ordinal
};

// Name of the function under which a library exports its ordinal table: it
// returns an array of OrdinalExport ended by {0, nullptr}. A function rather
// than an exported array, so that libraries loaded together each keep their
// own table (a global of one name in several libraries would be interposed).
#define VARNEL_ORDINAL_TABLE_SYMBOL "varnelOrdinalTable"

// Use once in a library, at namespace scope:
//   VARNEL_ORDINAL_TABLE({2, "Init_TXB_SRV"}, {3, "Term_TXB_SRV"});
#define VARNEL_ORDINAL_TABLE(...)                                                     \
    extern "C" __attribute__((visibility("default"))) const OrdinalExport* varnelOrdinalTable() { \
        static const OrdinalExport table[] = {__VA_ARGS__, {0, nullptr}};            \
        return table;                                                                 \
    }

// Loads a library. "dir/name.dll" stands for "dir/libname.so", the file this
// platform builds. A name without a folder is looked for in the program's
// folder only, never on a search path. NULL with ERROR_MOD_NOT_FOUND when the
// file is missing or does not load.
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
// nameOrOrdinal: an exported name, or MAKEINTRESOURCE(ordinal).
FARPROC GetProcAddress(HMODULE module, LPCSTR nameOrOrdinal);
// module NULL: the program. Returns the length copied (without terminator);
// a buffer too small gets a truncated, terminated path and
// ERROR_INSUFFICIENT_BUFFER, as on the original platform.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// Only NULL (the program) is supported: modules are otherwise named by
// their handle from LoadLibraryA or moduleOfAddress.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// The loaded module that holds an address: how a library finds its own file
// (pass the address of one of its functions). NULL when none does.
HMODULE moduleOfAddress(const void* address);

namespace win {

// The entry named entryName of the window half of a library: the module
// fileName beside the library that holds addressInLibrary, loaded when it is
// first asked for. A library keeps what needs Qt Widgets (boxes, dialogs,
// drawing on windows) in such a half, so that a process without windows
// never loads Qt for it: null in a process that has not loaded Qt Widgets,
// and null with the reason on standard error when the module or its entry
// is missing.
void* windowModuleEntry(const void* addressInLibrary, const char* fileName, const char* entryName);

}  // namespace win

#define LoadLibrary LoadLibraryA
#define GetModuleFileName GetModuleFileNameA
#define GetModuleHandle GetModuleHandleA
