#include "api/field_file_images.h"

#include <filesystem>
#include <system_error>

#include "records/library_state.h"  // for libraryState, kImageSetSize
#include "files.h"                 // for win::joinPath
#include "idrava.h"                // for SaveImageFileProc, LoadImageFileProc, ClearCPictInfo

namespace ostrane {

namespace {

constexpr const char* kImageFolder = "Image";

// One image file of a page: its image set and where it lies.
struct PageImageFile {
    CPICT_INFO* set;         // kImageSetSize descriptors; the image is the first
    const char* extension;
    bool inImageFolder;
    int missingFlag;
};

// The files in the order they are written and read.
struct PageImageFiles {
    PageImageFile mask, binary, gray, colour, closed;
};

PageImageFiles pageImageFiles() {
    LibraryState& s = libraryState();
    return {{s.recognisedMask, ".fld.rcg", false, kMissingRecognisedMask},
            {s.binaryImage, ".bpc", true, kMissingBinaryImage},
            {s.grayImage, ".gpc", true, kMissingGrayImage},
            {s.colourImage, ".cpc", true, kMissingColourImage},
            {s.closedImage, ".mpc", true, kMissingColourImage}};
}

std::string imagePath(const std::string& fieldFilePath, const PageImageFile& file) {
    const std::filesystem::path path(fieldFilePath);
    std::string folder = path.parent_path().string();
    if (file.inImageFolder) folder = win::joinPath(folder, kImageFolder);
    return win::joinPath(folder, path.stem().string() + file.extension);
}

bool exists(const CPICT_INFO& image) { return image.bits != nullptr; }

// Saves through a copy of the descriptor, so that the library's image keeps
// its own file name and save settings. TIFF keeps depth, size and both
// resolutions without loss.
bool saveImage(const CPICT_INFO& image, std::string path, bool carryEffectiveDpi) {
    CPICT_INFO copy = image;
    copy.fileName = path.data();
    copy.saveType = kSaveTiff;
    copy.compression = 0;
    // The mask's effective resolution travels in its vertical resolution field.
    if (carryEffectiveDpi) copy.yDpi = copy.effectiveDpi;
    return SaveImageFileProc(&copy) == kIdravaOk;
}

bool saveOrRemove(const std::string& fieldFilePath, const PageImageFile& file, bool removeWhenAbsent) {
    const std::string path = imagePath(fieldFilePath, file);
    if (exists(file.set[0])) return saveImage(file.set[0], path, file.set == libraryState().recognisedMask);
    if (removeWhenAbsent) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return true;
}

bool loadImage(const std::string& fieldFilePath, const PageImageFile& file) {
    for (int i = 0; i < kImageSetSize; ++i) ClearCPictInfo(&file.set[i]);
    std::string path = imagePath(fieldFilePath, file);
    CPICT_INFO& image = file.set[0];
    image.fileName = path.data();
    const bool loaded = LoadImageFileProc(&image, 0, 0) == kIdravaOk;
    image.fileName = nullptr;  // the path dies with this call
    return loaded;
}

}  // namespace

bool saveFieldFileImages(const std::string& fieldFilePath) {
    const PageImageFiles files = pageImageFiles();
    if (!saveOrRemove(fieldFilePath, files.mask, false)) return false;
    const std::filesystem::path folder =
        std::filesystem::path(fieldFilePath).parent_path() / kImageFolder;
    std::error_code ignored;  // a folder that cannot be made fails the first image save
    std::filesystem::create_directory(folder, ignored);
    for (const PageImageFile* file : {&files.binary, &files.gray, &files.colour}) {
        if (!saveOrRemove(fieldFilePath, *file, false)) return false;
    }
    return saveOrRemove(fieldFilePath, files.closed, true);
}

int loadFieldFileImages(const std::string& fieldFilePath) {
    const PageImageFiles files = pageImageFiles();
    int flags = 0;
    for (const PageImageFile* file : {&files.mask, &files.binary, &files.gray, &files.colour, &files.closed}) {
        if (!loadImage(fieldFilePath, *file)) flags |= file->missingFlag;
    }
    LibraryState& state = libraryState();
    if (exists(state.recognisedMask[0])) {
        state.recognisedMask[0].effectiveDpi = state.recognisedMask[0].yDpi;
        state.binaryImage[0].effectiveDpi = state.recognisedMask[0].yDpi;
    }
    return flags;
}

}  // namespace ostrane
