#include "base/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_helpers.h"  // for ForceDeleteFile, FindFileNamePart
#include "base/version_info.h"  // for ProgramVersionString
#include "files.h"             // for win::joinPath
#include "module.h"    // for GetModuleFileNameA
#include "registry.h"  // for the user data folder's key
#include "res/program_resources.h"
#include "resources.h"  // for AfxFindStringResource

namespace varnel {
namespace {

constexpr size_t kEntryBytes = MAX_PATH;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr const char* kFolderPathKey = "Software\\Kestrow\\Varnel\\FolderPath";
constexpr const char* kUserDataValue = "UserDataFolder";

// The folder of each kind (kind 1 first), between InitAppFolderTable and
// FreeAppFolderTable. An entry holds at most kEntryBytes with its terminator.
std::optional<std::array<std::string, kFolderTableEntries>> folderTable;

// Writes text into buffer when it fits size bytes with its terminator.
int copyFitting(char* buffer, size_t size, const std::string& text) {
    if (buffer == nullptr || text.size() + 1 > size) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes a folder private to the user; an existing folder is fine.
bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), kPrivateFolderMode) == 0) return true;
    return errno == EEXIST && isFolder(path);
}

// Makes every missing folder of path (each private to the user).
bool makeFolders(const std::string& path) {
    if (isFolder(path)) return true;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && parent != path && !makeFolders(parent.string())) return false;
    return makeFolder(path);
}

std::string homeFolderJoin(const char* below) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return win::joinPath(home, below);
}

std::string specialFolder(SpecialFolder folder) {
    auto fromEnvironment = [](const char* variable) -> std::string {
        const char* value = std::getenv(variable);
        // The XDG rules ignore a relative value.
        return value != nullptr && value[0] == '/' ? value : "";
    };
    switch (folder) {
        case SpecialFolder::Data: {
            std::string data = fromEnvironment("XDG_DATA_HOME");
            return data.empty() ? homeFolderJoin(".local/share") : data;
        }
        case SpecialFolder::Cache: {
            std::string cache = fromEnvironment("XDG_CACHE_HOME");
            return cache.empty() ? homeFolderJoin(".cache") : cache;
        }
        case SpecialFolder::Runtime: {
            std::string runtime = fromEnvironment("XDG_RUNTIME_DIR");
            if (!runtime.empty()) return runtime;
            char temporary[MAX_PATH];
            if (GetTempPathA(sizeof temporary, temporary) == 0) return {};
            std::string path = temporary;
            RemoveTrailingSeparator(path.data());
            return path.c_str();
        }
    }
    return {};
}

std::string appNameForFolders() {
    std::string name = ProgramVersionString("InternalName");
    if (name.empty()) {
        const char* fallback = AfxFindStringResource(kIdsAppName);
        name = fallback != nullptr ? fallback : "Varnel";
    }
    return name + " User Data";
}

std::string storedUserDataFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kFolderPathKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    char value[MAX_PATH] = {};
    DWORD size = sizeof value - 1;
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExA(key, kUserDataValue, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

bool storeUserDataFolder(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kFolderPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = RegSetValueExA(key, kUserDataValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                          static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::string* tableEntry(int kind) {
    if (!folderTable || kind < 1 || kind > kFolderTableEntries) return nullptr;
    return &(*folderTable)[static_cast<size_t>(kind - 1)];
}

// The work folder followed by a subfolder name, into buffer.
int workSubfolder(char* buffer, size_t size, const char* subfolder) {
    char work[MAX_PATH] = {};
    if (!GetAppFolderPath(kFolderWork, work, sizeof work) || work[0] == '\0') return 0;
    RemoveTrailingSeparator(work);
    return copyFitting(buffer, size, win::joinPath(work, subfolder));
}

// A folder of ours in a place others can write to: made private, and taken
// only when it is a real folder of this user (not a link someone planted).
bool claimSharedPlaceFolder(const std::string& path) {
    makeFolder(path);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) return false;
    return chmod(path.c_str(), kPrivateFolderMode) == 0;
}

}  // namespace

int InitAppFolderTable() {
    if (!folderTable) folderTable.emplace();
    char program[MAX_PATH] = {};
    if (!GetProgramFolder(program, sizeof program)) program[0] = '\0';
    RemoveTrailingSeparator(program);
    for (std::string& entry : *folderTable)
        if (std::strlen(program) + 1 <= kEntryBytes) entry = program;
    return 1;
}

int GetAppFolderPath(int kind, char* buffer, size_t size) {
    const std::string* entry = tableEntry(kind);
    if (entry == nullptr) return 0;
    return copyFitting(buffer, size, *entry);
}

int SetAppFolderPath(int kind, const char* path) {
    if (path == nullptr || std::strlen(path) + 1 > kEntryBytes) return 0;
    std::string* entry = tableEntry(kind);
    if (entry == nullptr) return 0;
    *entry = path;
    return 1;
}

int FreeAppFolderTable() {
    folderTable.reset();
    return 1;
}

int MakeWorkFilePath(char* path, size_t size) {
    char work[MAX_PATH] = {};
    if (!GetAppFolderPath(kFolderWork, work, sizeof work) || work[0] == '\0') return 0;
    RemoveTrailingSeparator(work);
    const std::string result = std::string(work) + "/" + FindFileNamePart(path);
    return copyFitting(path, size, result);
}

int MakeWorkTiffPath(char* path, size_t size) {
    std::string name = GetPathPart(path, static_cast<int>(PathPart::Name)) + ".tif";
    if (name.size() + 1 > size) return 0;
    std::string work = name;
    work.resize(size);
    if (!MakeWorkFilePath(work.data(), size)) return 0;
    return copyFitting(path, size, work.c_str());
}

int GetWorkFltFolder(char* buffer, size_t size) { return workSubfolder(buffer, size, "FLT"); }
int GetWorkFlaFolder(char* buffer, size_t size) { return workSubfolder(buffer, size, "FLA"); }
int GetWorkPdfFolder(char* buffer, size_t size) { return workSubfolder(buffer, size, "PDFWORK"); }

int GetProgramFolder(char* buffer, size_t size) {
    char program[4096];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length == 0 || length >= sizeof program) return 0;
    return copyFitting(buffer, size, GetPathPart(program, static_cast<int>(PathPart::Folder)));
}

int PrependProgramFolder(char* name, size_t size) {
    char folder[MAX_PATH];
    if (!GetProgramFolder(folder, sizeof folder)) return 0;
    return copyFitting(name, size, std::string(folder) + name);
}

void RemoveTrailingSeparator(char* path) {
    const size_t length = std::strlen(path);
    if (length > 1 && path[length - 1] == '/') path[length - 1] = '\0';
}

int GetSpecialFolderPath(char* buffer, size_t size, SpecialFolder folder, bool create) {
    const std::string path = specialFolder(folder);
    if (path.empty() || (create && !makeFolders(path))) return 0;
    return copyFitting(buffer, size, path);
}

int GetUserDataFolder(char* buffer, size_t size) {
    const std::string stored = storedUserDataFolder();
    if (!stored.empty() && isFolder(stored)) return copyFitting(buffer, size, stored);
    const bool stale = !stored.empty();
    const std::string base = specialFolder(SpecialFolder::Data);
    if (base.empty() || !makeFolders(base)) return 0;
    const std::string name = appNameForFolders();
    std::string result = win::joinPath(base, name);
    if (!isFolder(result)) {
        const std::string maker = win::joinPath(base, "kestrow");
        result = win::joinPath(maker, name);
        if (!makeFolder(maker) || !makeFolder(result)) return 0;
    }
    if (result.size() + 1 > size) return 0;
    if (stale && !storeUserDataFolder(result)) return 0;
    return copyFitting(buffer, size, result);
}

int GetVersionAppDataFolder(char* buffer, size_t size) {
    const std::string version = ProgramVersionString("ProductVersion");
    char userData[MAX_PATH];
    if (!GetUserDataFolder(userData, sizeof userData)) return 0;
    std::string path = win::joinPath(userData, "_AppData_");
    if (!makeFolder(path)) return 0;
    if (!version.empty()) {
        path = win::joinPath(path, version);
        if (!makeFolder(path)) return 0;
    }
    return copyFitting(buffer, size, path);
}

int GetMakerAppDataFolder(std::string& path) {
    const std::string cache = specialFolder(SpecialFolder::Cache);
    if (cache.empty() || !makeFolders(cache)) return 0;
    const std::string maker = win::joinPath(cache, "Kestrow");
    if (!makeFolder(maker)) return 0;
    path = maker;
    return 1;
}

bool DeleteFolderContents(const char* folder) {
    DIR* listing = opendir(folder);
    if (listing == nullptr) return false;
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = win::joinPath(folder, name);
        struct stat status {};
        const bool folderEntry = lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        (folderEntry ? subfolders : files).push_back(path);
    }
    closedir(listing);
    bool everything = true;
    for (const std::string& file : files) everything = ForceDeleteFile(file.c_str()) == 0 && everything;
    for (const std::string& subfolder : subfolders) {
        if (!DeleteFolderContents(subfolder.c_str())) {
            everything = false;
            continue;
        }
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error && std::filesystem::equivalent(current, subfolder, error)) {
            std::filesystem::current_path(std::filesystem::path(subfolder).parent_path(), error);
        }
        everything = rmdir(subfolder.c_str()) == 0 && everything;
    }
    return everything;
}

int CreateWorkFolders(char* buffer, size_t size, bool automation) {
    char appData[MAX_PATH];
    std::string work;
    if (GetVersionAppDataFolder(appData, sizeof appData)) {
        work = win::joinPath(appData, automation ? "Temp2" : "Temp");
        if (work.size() + 1 > size || !makeFolder(work)) work.clear();
    }
    if (work.empty()) {
        const std::string temporary = specialFolder(SpecialFolder::Runtime);
        work = win::joinPath(temporary, std::string(automation ? "KesTemp2-" : "KesTemp-") + std::to_string(getuid()));
        if (!claimSharedPlaceFolder(work)) {
            copyFitting(buffer, size, work);
            return 0;
        }
    }
    if (!copyFitting(buffer, size, work)) return 0;
    bool complete = true;
    for (const char* subfolder : {"PRV", "TEXT", "FLT", "FLA", "FLD", "FLD/Image", "PDFWORK"}) {
        complete = makeFolder(win::joinPath(work, subfolder)) && complete;
    }
    return complete ? 1 : 0;
}

}  // namespace varnel
