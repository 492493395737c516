/*
 * Finds mounted volumes and lists what their camera folder holds by plain directory reads, with no
 * state kept between calls. Paths from RemovableVolumes can be narrowed by CameraRoots; one of
 * those roots and a name from CameraFolders then lead to CameraFiles and CameraFilePath. A folder
 * that cannot be opened counts as empty.
 */
#include "input/camera_media.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace varnel::input {

namespace {

constexpr char kCameraFolder[] = "DCIM";

enum class EntryKind { kFolder, kFile };

// The names of root's entries of that kind that are not hidden, by name.
std::vector<std::string> entries(const std::filesystem::path& folder, EntryKind kind) {
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms do not throw on a missing folder: the loop is then skipped. An error
    // midway ends the listing with the names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate code, so that one entry that cannot be examined is passed over without ending
        // the loop.
        std::error_code ignored;
        const bool wanted = kind == EntryKind::kFolder ? it->is_directory(ignored) : it->is_regular_file(ignored);
        if (wanted) names.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted, by character value.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> RemovableVolumes() {
    std::vector<std::filesystem::path> folders;
    if (const char* own = std::getenv("VARNEL_MEDIA_FOLDER"); own != nullptr && *own != '\0') {
        folders.emplace_back(own);
    } else if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        folders.emplace_back(std::filesystem::path("/media") / user);
        folders.emplace_back(std::filesystem::path("/run/media") / user);
    }
    std::vector<std::string> volumes;
    // Sorting is per folder: names under the first folder all precede those under the second.
    for (const std::filesystem::path& folder : folders)
        for (const std::string& name : entries(folder, EntryKind::kFolder)) volumes.push_back((folder / name).string());
    return volumes;
}

std::vector<std::string> CameraRoots(const std::vector<std::string>& roots) {
    std::vector<std::string> found;
    for (const std::string& root : roots) {
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::path(root) / kCameraFolder, error)) found.push_back(root);
    }
    return found;
}

std::vector<std::string> CameraFolders(const std::string& root) {
    return entries(std::filesystem::path(root) / kCameraFolder, EntryKind::kFolder);
}

std::vector<std::string> CameraFiles(const std::string& root, const std::string& folder) {
    return entries(std::filesystem::path(root) / kCameraFolder / folder, EntryKind::kFile);
}

std::string CameraFilePath(const std::string& root, const std::string& folder, const std::string& file) {
    return (std::filesystem::path(root) / kCameraFolder / folder / file).string();
}

}  // namespace varnel::input
