// Camera media: mounted volumes that follow the camera file layout (a
// "DCIM" folder in their root holding one folder per camera folder), their
// camera folders and the files in each.
#pragma once

#include <string>
#include <vector>

namespace varnel::input {

// The volumes that may be camera media: the folders the desktop mounts
// removable volumes in ("/media/USER" and "/run/media/USER", or the one
// folder VARNEL_MEDIA_FOLDER names), by name.
std::vector<std::string> RemovableVolumes();

// The roots among roots (mounted volumes) that hold a "DCIM" folder, in
// the order given.
std::vector<std::string> CameraRoots(const std::vector<std::string>& roots);

// The camera folders in root's "DCIM": plain folders, not hidden, by name.
std::vector<std::string> CameraFolders(const std::string& root);
// The files of a camera folder: plain files, not hidden, by name.
std::vector<std::string> CameraFiles(const std::string& root, const std::string& folder);
// The path of a file of a camera folder.
std::string CameraFilePath(const std::string& root, const std::string& folder, const std::string& file);

}  // namespace varnel::input
