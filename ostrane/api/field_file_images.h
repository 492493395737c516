// The page images written beside a field file: the recognised-area mask next
// to it, the binary, gray, colour and closed images in its "Image" subfolder.
#pragma once

#include <string>

#include "cpict_info.h"  // for CPICT_INFO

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

// The page images of a field file, read but not yet the library's: in the
// order mask, binary, gray, colour, closed.
inline constexpr int kFieldFileImages = 5;
enum StagedImage : int { kStagedMask, kStagedBinary, kStagedGray, kStagedColour, kStagedClosed };
struct StagedFieldFileImages {
    StagedFieldFileImages() = default;
    ~StagedFieldFileImages();
    StagedFieldFileImages(const StagedFieldFileImages&) = delete;
    StagedFieldFileImages& operator=(const StagedFieldFileImages&) = delete;
    CPICT_INFO images[kFieldFileImages]{};
    int missingFlags = 0;  // FieldImageFlag of the files missing or unreadable
};

// Reads every page image beside the field file into staged. Returns false
// when an image that was read does not fit the page: the binary image must
// be 1-bit, the mask and the closed image 1-bit and the gray and colour
// images 8-bit, all of the binary image's size; without a binary image there
// may be no other. Nothing of the library changes.
bool readFieldFileImages(const std::string& fieldFilePath, StagedFieldFileImages& staged);

// Releases each image set and moves the staged image into it. After this the
// vertical resolution of the mask is the effective resolution of the mask
// and of the binary image.
void installFieldFileImages(StagedFieldFileImages& staged);

}  // namespace ostrane
