/*
 * Keeps the one state object that the server's calls share and builds the paths of its work files.
 * A work folder set in that state is used first; otherwise a private cache folder is made. An
 * empty path means that no folder could be had.
 */
#include "server_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "module.h"  // for moduleOfAddress, GetModuleFileNameA

namespace tessoran {

namespace {

// The server's own folder under the user's cache folder, readable by the
// user only: the page image is the user's document.
std::string privateFolder() {
    std::filesystem::path base;
    // Relative values are ignored, so the folder never depends on the current directory.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".cache";
    } else {
        return {};
    }
    const std::filesystem::path folder = base / "varnel" / "tessoran";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Errors from creating the folder surface here, as chmod fails on a missing one. It also
    // narrows the rights of an existing folder.
    if (::chmod(folder.c_str(), S_IRWXU) != 0) return {};
    return folder.string();
}

}  // namespace

ServerState& server() {
    static ServerState state = [] {
        ServerState s;
        s.font.lfHeight = 10;
        std::snprintf(s.font.lfFaceName, sizeof s.font.lfFaceName, "%s", "system");
        return s;
    }();
    return state;
}

std::string workFilePath(const std::string& name) {
    const std::string folder = server().workFolder.empty() ? privateFolder() : server().workFolder;
    if (folder.empty()) return {};
    return folder + "/" + name;
}

// The process id keeps servers running side by side from sharing one file.
std::string pageImageFileName() { return "temDib-" + std::to_string(::getpid()) + ".bmp"; }

std::string moduleFolder() {
    char path[kPathCapacity] = {};
    const DWORD length = GetModuleFileNameA(moduleOfAddress(reinterpret_cast<const void*>(&moduleFolder)), path,
                                            sizeof path);
    // A length that fills the buffer means a truncated path, which is refused.
    if (length == 0 || length >= sizeof path) return {};
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace tessoran
