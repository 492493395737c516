/*
 * Copies a caller's folder path into the library state buffer that the kind number selects, after
 * checking kind, null and length, so that a refused call changes nothing.
 */
#include <cstring>

#include "records/library_state.h"
#include "records/status.h"  // for kBadFolderKind, kFolderPathTooLong
#include "ostrane/ostrane.h"

namespace {

// The folder buffer of a kind; null for a kind outside 1..4.
char* folderOfKind(std::int16_t kind) {
    ostrane::LibraryState& state = ostrane::libraryState();
    switch (kind) {
        case 1:
            return state.folderKind1;
        case 2:
        case 3:
            return state.workDataFolder;
        case 4:
            return state.templateFolder;
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" int SetFolderPath(std::int16_t kind, const char* path) {
    char* folder = folderOfKind(kind);
    if (folder == nullptr) return ostrane::kBadFolderKind;
    if (path == nullptr) return ostrane::kFolderPathTooLong;
    // The bounded scan stops at the capacity, so 259 characters pass and are copied with their
    // terminator as 260 bytes, while 260 are refused.
    const std::size_t length = strnlen(path, ostrane::kPathCapacity);
    if (length == ostrane::kPathCapacity) return ostrane::kFolderPathTooLong;
    std::memcpy(folder, path, length + 1);
    return 0;
}
