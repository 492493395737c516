// The shell's folder selection dialog: a modal dialog that picks one folder
// of the file system, opened at an initial folder.
#pragma once

#include <cstddef>

#include "windef.h"  // for HWND

enum FolderBrowseResult : int {
    kFolderChosen = 1,
    kFolderBrowseCancelled = 2,
    // The chosen folder does not fit the caller's buffer, or the root cannot be used.
    kFolderBrowseFailed = 3,
};

// Asks for a folder over owner (may be null) with title (UTF-8). The dialog
// opens at initialFolder when one is given (non-empty), else at root; a root
// that is given must be an existing folder. The chosen folder goes into path
// (size bytes, UTF-8).
int AfxBrowseForFolder(HWND owner, const char* title, const char* root, const char* initialFolder, char* path,
                       std::size_t size);
