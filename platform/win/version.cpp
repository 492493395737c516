/*
 * Keeps version resources in a process-wide map from a file's canonical path to one flat byte
 * block, and answers the Win32 version calls from it. Registration serialises a module's tables
 * into the block once. A caller then asks for the size, has the block copied into its own buffer
 * and queries that copy, so VerQueryValueA needs neither the map nor its lock.
 */
#include "version.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "lasterror.h"
#include "module.h"  // for GetModuleFileNameA

// A resource block is laid out as:
//   DWORD total size, VS_FIXEDFILEINFO, DWORD translation count, the
//   translations as (language, code page) word pairs, then one entry per
//   string: "llllcccc\Key" NUL "value" NUL, and a final NUL.
namespace {

constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// Guards the map and the blocks in it. It must be held for as long as a pointer from findBlock is
// used, since another registration may replace the bytes behind it.
std::mutex registryLock;
// Built on first use, so that a module can register from its own static initialiser, whatever the
// order in which those run.
std::map<std::string, std::vector<BYTE>>& resourcesByFile() {
    static std::map<std::string, std::vector<BYTE>> resources;
    return resources;
}

// Resolves links and relative parts, so that different spellings of one path meet in the same key.
// The error_code overload reports a file that does not exist as an empty string instead of
// throwing.
std::string canonicalFile(const char* path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
}

void append(std::vector<BYTE>& block, const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    block.insert(block.end(), bytes, bytes + size);
}

std::vector<BYTE> buildBlock(const VersionResource& resource) {
    // Holds the place of the total size, which is written at the end, when the length is known.
    std::vector<BYTE> block(sizeof(DWORD));
    append(block, &resource.fixed, sizeof resource.fixed);
    const auto count = static_cast<DWORD>(resource.tables.size());
    append(block, &count, sizeof count);
    for (const VersionStringTable& table : resource.tables) {
        append(block, &table.language, sizeof table.language);
        append(block, &table.codePage, sizeof table.codePage);
    }
    // A second pass, because the translation pairs must all lie before the first string: the
    // reader finds the strings from the count alone.
    for (const VersionStringTable& table : resource.tables) {
        char prefix[16];
        // Language 0x0411 with code page 932 (0x03a4) gives "041103a4\", nine characters and the
        // terminator.
        std::snprintf(prefix, sizeof prefix, "%04x%04x\\", table.language, table.codePage);
        for (const VersionStringEntry& entry : table.strings) {
            const std::string key = std::string(prefix) + entry.key;
            append(block, key.c_str(), key.size() + 1);
            append(block, entry.value, std::strlen(entry.value) + 1);
        }
    }
    // Ends the list of entries. A stored key starts with its prefix and so is never empty, which
    // lets VerQueryValueA take a zero byte in a key's place as the end.
    block.push_back(0);
    const auto total = static_cast<DWORD>(block.size());
    std::memcpy(block.data(), &total, sizeof total);
    return block;
}

const std::vector<BYTE>* findBlock(LPCSTR path) {
    if (path == nullptr) return nullptr;
    const auto found = resourcesByFile().find(canonicalFile(path));
    return found == resourcesByFile().end() ? nullptr : &found->second;
}

}  // namespace

namespace win {

void registerVersionResource(HMODULE module, const VersionResource& resource) {
    char file[4096];
    if (GetModuleFileNameA(module, file, sizeof file) == 0) return;
    const std::lock_guard lock(registryLock);
    resourcesByFile()[canonicalFile(file)] = buildBlock(resource);
}

}  // namespace win

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
    if (handle != nullptr) *handle = 0;
    const std::lock_guard lock(registryLock);
    const std::vector<BYTE>* block = findBlock(path);
    if (block == nullptr) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(block->size());
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
    const std::lock_guard lock(registryLock);
    const std::vector<BYTE>* block = findBlock(path);
    if (block == nullptr || data == nullptr) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (size < block->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block->data(), block->size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID data, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (data == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
    const auto* block = static_cast<const BYTE*>(data);
    DWORD total = 0;
    // Numbers are copied out, not read through a cast, so the caller's buffer needs no particular
    // alignment.
    std::memcpy(&total, block, sizeof total);
    const BYTE* end = block + total;
    const BYTE* fixed = block + sizeof(DWORD);
    const BYTE* countAt = fixed + sizeof(VS_FIXEDFILEINFO);
    DWORD count = 0;
    std::memcpy(&count, countAt, sizeof count);
    const BYTE* translations = countAt + sizeof(DWORD);
    // A translation is two WORDs, the size of one DWORD. With one table the strings start at
    // offset 4 + 52 + 4 + 4 = 64.
    const BYTE* strings = translations + count * sizeof(DWORD);
    auto answer = [&](const void* at, UINT size) {
        *buffer = const_cast<void*>(at);
        if (length != nullptr) *length = size;
        return TRUE;
    };
    if (std::strcmp(subBlock, "\\") == 0) return answer(fixed, sizeof(VS_FIXEDFILEINFO));
    if (strcasecmp(subBlock, "\\VarFileInfo\\Translation") == 0) {
        return count == 0 ? FALSE : answer(translations, count * sizeof(DWORD));
    }
    static constexpr char kStrings[] = "\\StringFileInfo\\";
    if (strncasecmp(subBlock, kStrings, sizeof kStrings - 1) != 0) return FALSE;
    // What is left, "llllcccc\Key", has to match a stored key in full, without regard to case.
    const char* wanted = subBlock + sizeof kStrings - 1;
    for (const BYTE* at = strings; at < end && *at != 0;) {
        const auto* key = reinterpret_cast<const char*>(at);
        const char* value = key + std::strlen(key) + 1;
        // The terminator counts, so the value "1.0" has length 4.
        if (strcasecmp(key, wanted) == 0) return answer(value, static_cast<UINT>(std::strlen(value) + 1));
        at = reinterpret_cast<const BYTE*>(value + std::strlen(value) + 1);
    }
    return FALSE;
}
