// Result codes of the library, as across its boundary: 1 success, 0 nothing
// done, 99 stopped by the user, negative codes for failures. Steps return an
// int that holds one of these or a code an engine or the image library gave.
#pragma once

namespace ostrane {

enum Status : int {
    kSuccess = 1,
    kNothingDone = 0,
    kStoppedByUser = 99,
    kOutOfMemory = -111,
    // Files: the field file and the library's own settings files.
    kCannotCreateFile = -121,
    kWriteFailed = -122,
    kDamagedFile = -123,
    kCloseFailed = -124,
    // An image that cannot be analysed: not 8 bits per pixel, no pixels, or
    // a storage flag set.
    kUnsuitableImage = -132,
    // A box without a black row, which cannot be shrunk to its ink.
    kNoBlackRow = -150,
    // Folders: a kind the library does not keep, a path too long for the
    // 260-byte buffer with its terminator (the folder keeps its value).
    kBadFolderKind = -1001,
    kFolderPathTooLong = -1002,
    // The page image is missing, or is larger than recognition takes.
    kNoPageImage = -2001,
    kPageTooLarge = -2001,
    // A service that is not there (a library not installed): never success,
    // and the layout goes on by the nearest path without it.
    kNotBuilt = -999,
};

}  // namespace ostrane
