// The page images written beside a field file: the recognised-area mask next
// to it, the binary, gray, colour and closed images in its "Image" subfolder.
#pragma once

#include <string>

namespace ostrane {

// Failure flags of loadFieldFileImages, one per file (the colour and the
// closed image share theirs).
enum FieldImageFlag : int {
    kMissingRecognisedMask = 1,
    kMissingBinaryImage = 2,
    kMissingGrayImage = 4,
    kMissingColourImage = 8,
};

// Writes every page image that exists; creates the "Image" folder; deletes
// an old closed-image file when there is no closed image.
// Returns true, or false at the first image that could not be written.
bool saveFieldFileImages(const std::string& fieldFilePath);

// Releases each image set and loads its file into it. Returns the flags of
// the files that are missing or unreadable. After loading, the vertical
// resolution of the mask is the effective resolution of the mask and of the
// binary image.
int loadFieldFileImages(const std::string& fieldFilePath);

}  // namespace ostrane
