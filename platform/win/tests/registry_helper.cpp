// A second process for the registry tests.
//   win_registry_helper write <subkey> <prefix> <count>
//       sets the REG_DWORD values <prefix>0 .. <prefix><count-1> = 0 .. count-1
//       of HKEY_CURRENT_USER\<subkey>, one RegSetValueExA each
//   win_registry_helper dump <subkey>
//       prints the subkeys ("key <name>") and the values ("<name> <type> <hex>")
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "registry.h"

namespace {

int write(const char* subKey, const char* prefix, int count) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) return 1;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const DWORD value = static_cast<DWORD>(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) != 0) {
            return 2;
        }
    }
    return RegCloseKey(key) == ERROR_SUCCESS ? 0 : 3;
}

int dump(const char* subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != 0) return 1;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::printf("key %s\n", name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, type = 0;
        BYTE data[1024];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        std::printf("%s %u ", name, type);
        for (DWORD b = 0; b < dataSize; ++b) std::printf("%02x", data[b]);
        std::printf("\n");
    }
    RegCloseKey(key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write") == 0) return write(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2]);
    std::fprintf(stderr, "usage: %s write <subkey> <prefix> <count> | dump <subkey>\n", argv[0]);
    return 64;
}
