#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "lasterror.h"

// A module handle is glibc's dlopen handle, which is the library's link_map.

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

// "dir/name.dll" names the file "dir/libname.so" on this platform; a name
// without an extension gets ".dll", as Win32 appends it.
std::string platformFileName(const std::string& name) {
    const auto slash = name.rfind('/');
    const size_t stemStart = slash == std::string::npos ? 0 : slash + 1;
    if (name.find('.', stemStart) == std::string::npos) return platformFileName(name + ".dll");
    const auto dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
    if (dot == std::string::npos || dot < stemStart || strcasecmp(name.c_str() + dot, ".dll") != 0) return name;
    return name.substr(0, stemStart) + "lib" + name.substr(stemStart, dot - stemStart) + ".so";
}

// The link_map of the loaded object whose mapping holds address, or null.
// _dl_find_object looks the address up in the loader's sorted table of
// mappings; dladdr would also search the object's symbol table for the
// nearest symbol, which nothing here needs.
link_map* linkMapOf(const void* address) {
    dl_find_object found{};
    if (_dl_find_object(const_cast<void*>(address), &found) != 0) return nullptr;
    return found.dlfo_link_map;
}

struct HandleSearch {
    const void* handle;
    bool found;
};

// Walks the loader's chain of link_maps (a handle is one of them), comparing
// pointers only. dl_iterate_phdr calls this with the loader's list lock held,
// so no dlopen or dlclose changes the chain during the walk; once is enough.
int searchLinkMaps(dl_phdr_info*, size_t, void* data) {
    auto* search = static_cast<HandleSearch*>(data);
    for (const link_map* map = _r_debug.r_map; map != nullptr && !search->found; map = map->l_next)
        search->found = map == search->handle;
    return 1;
}

// Whether handle names a loaded object, checked without dereferencing it: a
// bad handle must fail, not crash inside the dynamic loader.
bool isLoaded(HMODULE module) {
    if (module == nullptr) return false;
    HandleSearch search{module, false};
    dl_iterate_phdr(searchLinkMaps, &search);
    return search.found;
}

std::string fileNameOf(void* handle) {
    const auto* map = static_cast<const link_map*>(handle);
    // The program's own link map has an empty name.
    if (map->l_name == nullptr || map->l_name[0] == '\0') return programPath();
    return map->l_name;
}

// dlsym also searches a library's dependencies; Win32 finds only what the
// module itself exports. So a symbol counts only when it lies in the module.
void* ownSymbol(void* handle, const char* name) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr || linkMapOf(symbol) != static_cast<link_map*>(handle)) return nullptr;
    return symbol;
}

const char* nameOfOrdinal(void* handle, WORD ordinal) {
    using TableFunction = const OrdinalExport* (*)();
    const auto tableOf = reinterpret_cast<TableFunction>(ownSymbol(handle, VARNEL_ORDINAL_TABLE_SYMBOL));
    const OrdinalExport* table = tableOf != nullptr ? tableOf() : nullptr;
    if (table == nullptr) return nullptr;
    for (const OrdinalExport* e = table; e->name != nullptr; ++e) {
        if (e->ordinal == ordinal) return e->name;
    }
    return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = platformFileName(fileName);
    if (path.find('/') == std::string::npos) {
        path = folderOf(programPath()) + "/" + path;
    } else if (path[0] != '/') {
        // GetModuleFileName gives full paths: make a relative one absolute.
        std::error_code error;
        const auto absolute = std::filesystem::absolute(path, error);
        if (!error) path = absolute.lexically_normal().string();
    }
    // Bound now: a missing symbol fails the load, with the loader's message,
    // rather than ending the program at the first call that needs it. Lazy
    // binding would save little: most of the libraries loaded with an engine
    // ask to be bound at once anyway.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // A file that is there but does not load (a missing dependency or
        // symbol) deserves a word: the code alone says "not found".
        if (access(path.c_str(), F_OK) == 0) std::fprintf(stderr, "LoadLibraryA: %s\n", dlerror());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return fromDl(handle);
}

BOOL FreeLibrary(HMODULE module) {
    if (!isLoaded(module) || dlclose(toDl(module)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR nameOrOrdinal) {
    if (!isLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* handle = toDl(module);
    const char* name = nameOrOrdinal;
    if (IS_INTRESOURCE(nameOrOrdinal)) {
        // Ordinal 0 (a null name) exists nowhere.
        const auto ordinal = static_cast<WORD>(reinterpret_cast<UINT_PTR>(nameOrOrdinal));
        name = ordinal == 0 ? nullptr : nameOfOrdinal(handle, ordinal);
    }
    void* symbol = name == nullptr ? nullptr : ownSymbol(handle, name);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module != nullptr && !isLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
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
    // The object's link_map is its handle; no reference is taken, the module
    // stays loaded by whoever loaded it.
    return reinterpret_cast<HMODULE>(linkMapOf(address));
}

namespace win {

void* windowModuleEntry(const void* addressInLibrary, const char* fileName, const char* entryName) {
    void* widgets = dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (widgets == nullptr) return nullptr;
    dlclose(widgets);
    Dl_info library{};
    if (dladdr(addressInLibrary, &library) == 0 || library.dli_fname == nullptr) return nullptr;
    std::string path = library.dli_fname;
    path = path.substr(0, path.find_last_of('/') + 1) + fileName;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "no windows: %s\n", dlerror());
        return nullptr;
    }
    void* entry = dlsym(module, entryName);
    if (entry == nullptr) std::fprintf(stderr, "no windows: %s has no %s\n", path.c_str(), entryName);
    return entry;
}

}  // namespace win
