#include "records/module_folder.h"

#include <cstring>
#include <string_view>

#include "module.h"  // for GetModuleFileNameA, moduleOfAddress

namespace ostrane {

namespace {

// The module's file path; empty when it cannot be named or is too long for
// the buffer (a truncated path would name another folder).
std::string moduleFilePath(HMODULE module) {
    char path[4096];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path - 1) return {};
    return std::string(path, length);
}

}  // namespace

bool prependModuleFolder(HMODULE module, char* name, std::size_t capacity) {
    if (name == nullptr || capacity == 0) return false;
    const std::string file = moduleFilePath(module);
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string_view folder(file.data(), slash + 1);
    if (folder.size() > kMaxModuleFolderLength) return false;
    const std::size_t nameLength = strnlen(name, capacity);
    if (nameLength == capacity || folder.size() + nameLength >= capacity) return false;
    std::memmove(name + folder.size(), name, nameLength + 1);
    std::memcpy(name, folder.data(), folder.size());
    return true;
}

HMODULE libraryModule() { return moduleOfAddress(reinterpret_cast<const void*>(&libraryModule)); }

std::string libraryFolder() {
    const std::string file = moduleFilePath(libraryModule());
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace ostrane
