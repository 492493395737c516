#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "lasterror.h"

namespace {

void* toDl(HMODULE module) { return reinterpret_cast<void*>(module); }
HMODULE fromDl(void* handle) { return reinterpret_cast<HMODULE>(handle); }

std::string programPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "dir/name.dll" names the file "dir/libname.so" on this platform.
std::string platformFileName(const std::string& name) {
    const auto dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
    if (dot == std::string::npos || strcasecmp(name.c_str() + dot, ".dll") != 0) return name;
    const auto slash = name.rfind('/');
    const size_t stemStart = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, stemStart) + "lib" + name.substr(stemStart, dot - stemStart) + ".so";
}

std::string fileNameOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    // The program's own link map has an empty name.
    if (map->l_name == nullptr || map->l_name[0] == '\0') return programPath();
    return map->l_name;
}

const OrdinalExport* ordinalTableOf(void* handle) {
    void* table = dlsym(handle, VARNEL_ORDINAL_TABLE_SYMBOL);
    if (table == nullptr) return nullptr;
    // dlsym also searches the library's dependencies: only a table that lies
    // in the library itself answers for its ordinals.
    Dl_info info{};
    if (dladdr(table, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
    if (reinterpret_cast<ElfW(Addr)>(info.dli_fbase) != map->l_addr) return nullptr;
    return static_cast<const OrdinalExport*>(table);
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = platformFileName(fileName);
    if (path.find('/') == std::string::npos) path = folderOf(programPath()) + "/" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return fromDl(handle);
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || dlclose(toDl(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR nameOrOrdinal) {
    if (module == nullptr || nameOrOrdinal == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* handle = toDl(module);
    const char* name = nameOrOrdinal;
    if (IS_INTRESOURCE(nameOrOrdinal)) {
        const auto ordinal = static_cast<WORD>(reinterpret_cast<UINT_PTR>(nameOrOrdinal));
        name = nullptr;
        if (const OrdinalExport* table = ordinalTableOf(handle)) {
            for (const OrdinalExport* e = table; e->name != nullptr; ++e) {
                if (e->ordinal == ordinal) {
                    name = e->name;
                    break;
                }
            }
        }
        if (name == nullptr) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    const std::string path = module == nullptr ? programPath() : fileNameOf(toDl(module));
    if (path.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return fromDl(dlopen(nullptr, RTLD_NOW));
}

HMODULE moduleOfAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    // RTLD_NOLOAD only finds the module already in memory; the extra
    // reference it takes is dropped at once, the module stays loaded by its
    // own loader.
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    dlclose(handle);
    return fromDl(handle);
}
