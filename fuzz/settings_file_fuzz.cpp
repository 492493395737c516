// The settings file: loaded, walked over every key and value, then changed
// and saved.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "registry.h"

namespace {

// Every key is opened and its values read; the walk keeps its own list and
// stops after kMostKeys, so that a walk that cannot end is a hang of the
// reader, not of the target.
constexpr std::size_t kMostKeys = 100000;

void walk() {
    std::vector<std::string> pending = {""};
    std::size_t seen = 0;
    while (!pending.empty() && seen++ < kMostKeys) {
        const std::string path = pending.back();
        pending.pop_back();
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        char name[256];
        BYTE data[64];
        for (DWORD i = 0;; ++i) {
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) == ERROR_NO_MORE_ITEMS) break;
        }
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            pending.push_back(path.empty() ? std::string(name) : path + "\\" + name);
        }
        RegCloseKey(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two folders in turn: the registry reloads whenever its file's path
    // changes, whatever the new file's size and time.
    static int turn = 0;
    const std::string config = fuzz::scratchFolder() + "/config" + std::to_string(turn ^= 1);
    std::filesystem::create_directories(config + "/varnel");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (!fuzz::writeFile(config + "/varnel/registry", data, size)) return 0;
    walk();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const DWORD value = 1;
        RegSetValueExA(key, "changed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    return 0;
}
