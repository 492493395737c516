/*
 * Finds, makes, empties and copies the folders the program keeps its files in. Environment
 * variables give a base folder, the user data folder is looked up or made below it, the
 * per-version folder below that, and CreateWorkFolders puts the work folder there or falls back to
 * the runtime folder. Separately, one table shared by the whole program maps kinds to paths.
 * InitAppFolderTable must run before SetAppFolderPath can store anything, and the work path
 * helpers give empty strings until the work entry is usable. CreateWorkFolders does not enter its
 * result in that table; its caller has to. Failures are passed on as empty strings, false or
 * result codes.
 */
#include "base/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/file_helpers.h"      // for ForceDeleteFile, FindFileNamePart
#include "base/version_info.h"      // for ProgramVersionString
#include "files.h"                  // for win::joinPath
#include "module.h"                 // for GetModuleFileNameA
#include "registry.h"               // for the user data folder's key
#include "res/program_resources.h"
#include "resources.h"              // for AfxFindStringResource

namespace varnel {
namespace {

// The process umask can take bits away from this mode in mkdir, whereas the chmod in
// claimSharedPlaceFolder sets it exactly.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr const char* kFolderPathKey = "Software\\Kestrow\\Varnel\\FolderPath";
constexpr const char* kUserDataValue = "UserDataFolder";

// The folder table by kind - 1; none before InitAppFolderTable.
std::optional<std::array<std::string, kFolderTableEntries>> folderTable;

// A folder that the table and the stored formats can hold, else empty.
std::string storable(std::string path) { return path.size() <= kMaxStoredPathBytes ? path : std::string(); }

// stat follows links, so a link to a folder counts as a folder here; claimSharedPlaceFolder uses
// lstat because it must tell the two apart.
bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes a folder private to the user; an existing folder is fine.
bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), kPrivateFolderMode) == 0) return true;
    // EEXIST is also reported when a plain file has the name, so the type decides. The mode of a
    // folder that was already there stays as it is.
    return errno == EEXIST && isFolder(path);
}

// Makes every missing folder of path (each private to the user).
bool makeFolders(const std::string& path) {
    if (isFolder(path)) return true;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // Works upwards until a folder exists, then makes the missing ones on the way back: for
    // /home/u/.local/share with just /home/u present, .local is made before share. The root is its
    // own parent and a bare relative name has an empty one; both end the recursion.
    if (!parent.empty() && parent != path && !makeFolders(parent.string())) return false;
    return makeFolder(path);
}

std::string homeFolderJoin(const char* below) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return win::joinPath(home, below);
}

// Names the folder without making it or checking that it exists; callers that need it on disk pass
// the result to makeFolders.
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
            // GetTempPathA ends its result with a separator, which goes so that this path has the
            // same form as the others.
            RemoveTrailingSeparator(path);
            return path;
        }
    }
    return {};
}

// The name comes from the version data, then the string resource, then the literal. It is part of
// the user data folder's path, so a change to any source in use makes GetUserDataFolder look for a
// different folder.
std::string appNameForFolders() {
    std::string name = ProgramVersionString("InternalName");
    if (name.empty()) {
        const char* fallback = AfxFindStringResource(kIdsAppName);
        name = fallback != nullptr ? fallback : "Varnel";
    }
    return name + " User Data";
}

std::string storedUserDataFolder() {
    return win::queryRegistryText(HKEY_CURRENT_USER, kFolderPathKey, kUserDataValue).value_or(std::string());
}

bool storeUserDataFolder(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kFolderPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The size of a REG_SZ value includes the terminating null, so a path of 20 bytes is stored as
    // 21.
    const LSTATUS status = RegSetValueExA(key, kUserDataValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                          static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The work folder followed by a subfolder name; empty without a work folder.
std::string workSubfolder(const char* subfolder) {
    std::string work = GetAppFolderPath(kFolderWork);
    if (work.empty()) return {};
    RemoveTrailingSeparator(work);
    return win::joinPath(work, subfolder);
}

// A folder of ours in a place others can write to: made private, and taken
// only when it is a real folder of this user (not a link someone planted).
bool claimSharedPlaceFolder(const std::string& path) {
    // The result is not needed: the lstat check below judges a new folder and one that was already
    // there alike.
    makeFolder(path);
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) return false;
    return chmod(path.c_str(), kPrivateFolderMode) == 0;
}

}  // namespace

int InitAppFolderTable() {
    std::string program = storable(GetProgramFolder());
    RemoveTrailingSeparator(program);
    folderTable.emplace();
    // A program folder too long to store leaves the entries empty. Calling this again also
    // discards the paths set since the first call.
    folderTable->fill(program);
    return 1;
}

std::string GetAppFolderPath(int kind) {
    if (!folderTable || kind < 1 || kind > kFolderTableEntries) return {};
    // Kinds start at 1, so kFolderWork (8) reads index 7. Kinds 0 and 11 were refused above.
    return (*folderTable)[kind - 1];
}

// The path is stored as given, without a look at the disk. An empty path is accepted, and for
// kFolderWork it means that the work folder is not set.
int SetAppFolderPath(int kind, const std::string& path) {
    if (!folderTable || kind < 1 || kind > kFolderTableEntries || path.size() > kMaxStoredPathBytes) return 0;
    (*folderTable)[kind - 1] = path;
    return 1;
}

int FreeAppFolderTable() {
    folderTable.reset();
    return 1;
}

// Just the part after the last '/' is kept: with the work folder /w/Temp, /in/scan.pdf becomes
// /w/Temp/scan.pdf. Files of the same name from different folders therefore get the same work
// path.
std::string MakeWorkFilePath(const std::string& path) {
    std::string work = GetAppFolderPath(kFolderWork);
    if (work.empty()) return {};
    RemoveTrailingSeparator(work);
    return work + "/" + FindFileNamePart(path.c_str());
}

std::string MakeWorkTiffPath(const std::string& path) {
    return MakeWorkFilePath(GetPathPart(path.c_str(), static_cast<int>(PathPart::Name)) + ".tif");
}

std::string GetWorkFltFolder() { return workSubfolder("FLT"); }
std::string GetWorkFlaFolder() { return workSubfolder("FLA"); }
std::string GetWorkPdfFolder() { return workSubfolder("PDFWORK"); }

std::string GetProgramFolder() {
    char program[4096];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    // A return value equal to the buffer size means that the path was cut, and a cut path would
    // name another folder.
    if (length == 0 || length >= sizeof program) return {};
    return GetPathPart(program, static_cast<int>(PathPart::Folder));
}

std::string PrependProgramFolder(const std::string& name) {
    const std::string folder = GetProgramFolder();
    // The folder already ends in '/', so the name is appended directly.
    return folder.empty() ? std::string() : folder + name;
}

void RemoveTrailingSeparator(std::string& path) {
    // The size test keeps "/" itself. One separator goes per call, so "/a//" becomes "/a/".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
}

std::string GetSpecialFolderPath(SpecialFolder folder, bool create) {
    const std::string path = specialFolder(folder);
    if (path.empty() || (create && !makeFolders(path))) return {};
    return path;
}

std::string GetUserDataFolder() {
    const std::string stored = storedUserDataFolder();
    // A recorded folder that exists wins. If its path is too long to store, the result is empty
    // and the default folders are not tried.
    if (!stored.empty() && isFolder(stored)) return storable(stored);
    // True when a value was recorded but its folder is gone. With no value recorded, the default
    // is used without being written to the profile.
    const bool stale = !stored.empty();
    const std::string base = specialFolder(SpecialFolder::Data);
    if (base.empty() || !makeFolders(base)) return {};
    const std::string name = appNameForFolders();
    std::string result = win::joinPath(base, name);
    // A folder directly below the base is used if it exists but is not created; a new one goes
    // below "kestrow".
    if (!isFolder(result)) {
        const std::string maker = win::joinPath(base, "kestrow");
        result = win::joinPath(maker, name);
        if (!makeFolder(maker) || !makeFolder(result)) return {};
    }
    if (result.size() > kMaxStoredPathBytes) return {};
    // The outdated value has to be replaced before the new folder is handed out; if that fails,
    // the caller gets no folder.
    if (stale && !storeUserDataFolder(result)) return {};
    return result;
}

// Does not check that the folder exists. GetUserDataFolder does so when it reads the value, and
// replaces the value if the folder is missing.
bool SetUserDataFolder(const std::string& path) {
    return path.size() <= kMaxStoredPathBytes && storeUserDataFolder(path);
}

std::string GetVersionAppDataFolder() {
    const std::string version = ProgramVersionString("ProductVersion");
    const std::string userData = GetUserDataFolder();
    if (userData.empty()) return {};
    std::string path = win::joinPath(userData, "_AppData_");
    if (!makeFolder(path)) return {};
    // Without a product version, the "_AppData_" folder itself is the result.
    if (!version.empty()) {
        path = win::joinPath(path, version);
        if (!makeFolder(path)) return {};
    }
    return storable(path);
}

std::string GetMakerAppDataFolder() {
    const std::string cache = specialFolder(SpecialFolder::Cache);
    if (cache.empty() || !makeFolders(cache)) return {};
    const std::string maker = win::joinPath(cache, "Kestrow");
    return makeFolder(maker) ? maker : std::string();
}

bool DeleteFolderContents(const char* folder) {
    DIR* listing = opendir(folder);
    if (listing == nullptr) return false;
    // Entries are collected and the listing closed before anything is deleted, so the folder does
    // not change while it is read and the recursion does not hold one open listing per level.
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = win::joinPath(folder, name);
        struct stat status {};
        // lstat looks at a link itself, so a link to a folder is deleted like a file and the
        // contents of its target stay.
        const bool folderEntry = lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        (folderEntry ? subfolders : files).push_back(path);
    }
    closedir(listing);
    bool everything = true;
    // The deletion stands before && so that it still runs after an earlier failure.
    for (const std::string& file : files) everything = ForceDeleteFile(file.c_str()) == 0 && everything;
    for (const std::string& subfolder : subfolders) {
        if (!DeleteFolderContents(subfolder.c_str())) {
            everything = false;
            continue;
        }
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        // Compares the folders themselves, not the spelling of their paths. Without the move, the
        // process would be left with a current folder that no longer exists.
        if (!error && std::filesystem::equivalent(current, subfolder, error)) {
            std::filesystem::current_path(std::filesystem::path(subfolder).parent_path(), error);
        }
        everything = rmdir(subfolder.c_str()) == 0 && everything;
    }
    return everything;
}

WorkFolders CreateWorkFolders(bool automation, int server) {
    const std::string appData = GetVersionAppDataFolder();
    // Gives "Temp" without automation, whatever the server number; with automation, server 1 gives
    // "Temp2" and server 3 "Temp2-3".
    const std::string name = !automation ? "Temp" : server > 1 ? "Temp2-" + std::to_string(server) : "Temp2";
    WorkFolders work;
    if (!appData.empty()) {
        work.path = storable(win::joinPath(appData, name));
        if (!work.path.empty() && !makeFolder(work.path)) work.path.clear();
    }
    // Reached when there is no application-data folder, its path is too long, or the work folder
    // cannot be made. For user id 1000 the fallback is named "KesTemp-1000".
    if (work.path.empty()) {
        const std::string temporary = specialFolder(SpecialFolder::Runtime);
        work.path = win::joinPath(temporary, "Kes" + name + "-" + std::to_string(getuid()));
        if (!claimSharedPlaceFolder(work.path)) {
            work.path = storable(work.path);
            return work;
        }
    }
    work.path = storable(work.path);
    if (work.path.empty()) return work;
    work.complete = true;
    // "FLD" must come before "FLD/Image", because makeFolder makes just the last folder of a path.
    for (const char* subfolder : {"PRV", "TEXT", "FLT", "FLA", "FLD", "FLD/Image", "PDFWORK"}) {
        work.complete = makeFolder(win::joinPath(work.path, subfolder)) && work.complete;
    }
    return work;
}

}  // namespace varnel

namespace varnel {

int CopyFolderTree(const std::string& destination, const std::string& source, bool flat, int& copied,
                   std::vector<std::string>* failed) {
    std::error_code error;
    std::filesystem::directory_iterator listing(source, error);
    if (error) return kCopySourceUnreadable;
    // Expects source without a final '/', which would make this name empty and leave no subfolder
    // out. Each level compares with its own source: copying /d/A leaves out /d/A/A, and below it
    // /d/A/B leaves out /d/A/B/B.
    const std::string sourceName = std::filesystem::path(source).filename().string();
    for (const std::filesystem::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        const std::string from = entry.path().string();
        const std::string to = win::joinPath(destination, name);
        // A path that is too long ends the copy at this entry; files copied before it stay in the
        // destination.
        if (from.size() > kMaxStoredPathBytes) return kCopySourceUnreadable;
        if (to.size() > kMaxStoredPathBytes) return kCopyDestinationTooLong;
        if (entry.is_directory(error)) {
            // A folder named like the one being copied would nest it into itself.
            if (flat || name == sourceName) continue;
            if (!makeFolder(to)) return kCopyCannotCreate;
            const int result = CopyFolderTree(to, from, false, copied, failed);
            // An error below ends the whole copy, unlike a single file that cannot be copied.
            if (result < 0) return result;
            continue;
        }
        if (std::filesystem::exists(to, error)) {
            // What the destination held moves beside the source file under a free name.
            char displaced[kMaxStoredPathBytes + 1] = {};
            // The length check on from above guarantees that it fits this buffer uncut.
            std::snprintf(displaced, sizeof displaced, "%s", from.c_str());
            // The search starts from the source file's own path, which is taken, so for a.txt the
            // first name tried is a(2).txt.
            if (MakeUniqueFileName(displaced, sizeof displaced) == 1) std::filesystem::rename(to, displaced, error);
        }
        // Counted before the attempt, so copied includes the files that end up in failed: five
        // files with one failure give 5.
        ++copied;
        if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error) &&
            failed != nullptr)
            failed->push_back(from);
    }
    return kCopyDone;
}

int CopySubfolder(const std::string& sourceParent, const std::string& destinationParent, const std::string& name,
                  int& copied, std::vector<std::string>* failed) {
    const std::string from = win::joinPath(sourceParent, name);
    const std::string to = win::joinPath(destinationParent, name);
    if (from.size() > kMaxStoredPathBytes || to.size() > kMaxStoredPathBytes) return kCopySourceUnreadable;
    // Makes the last folder only, so destinationParent must already exist.
    if (!makeFolder(to)) return kCopyCannotCreate;
    CopyFolderTree(to, from, false, copied, failed);
    return kCopyDone;
}

}  // namespace varnel
