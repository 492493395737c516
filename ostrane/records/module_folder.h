// Paths in the folder of a module: how the library finds the engines,
// dictionaries and the multilingual server that lie beside it.
#pragma once

#include <cstddef>
#include <string>

#include "windef.h"  // for HMODULE

namespace ostrane {

// Longest folder part (separator included) that prependModuleFolder builds on.
inline constexpr std::size_t kMaxModuleFolderLength = 246;

// Replaces the file name in name by the module's folder followed by that name.
//   module: a loaded module (the library's own: libraryModule()).
//   name: in, a file name; out, the absolute path when built.
//   capacity: bytes of name, terminator included.
// Returns true when the path was built; false leaves name unchanged.
// Notes:
//  1. The folder part is the module's file path up to and including its last
//     "/"; a folder part longer than kMaxModuleFolderLength builds nothing.
//  2. A path that would not fit capacity builds nothing, so that the buffer
//     is never overrun and no bare file name is mistaken for a full path.
bool prependModuleFolder(HMODULE module, char* name, std::size_t capacity);

// The module that holds the library's code.
HMODULE libraryModule();
// The folder of the library's module file, without a trailing "/"; empty
// when the module file cannot be named.
std::string libraryFolder();

}  // namespace ostrane
