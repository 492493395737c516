/*
 * Creates image files through the image library, collects the output of a shell command, and pads
 * a page store with entries that have no image, so that tests start from known files and page
 * counts.
 */
#include "document/tests/picture_fixture.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "document/dib_pict.h"  // for ScopedPict

namespace varnel::document::testing {

void writeImage(const std::string& path, int width, int height, int bits, int xDpi, int yDpi, CPictSaveType type,
                std::uint16_t compression) {
    ScopedPict picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = static_cast<std::int16_t>(bits);
    ASSERT_EQ(CreateNewImageToCPictInfo(&picture), kIdravaOk);
    for (int y = 0; y < height; y += 3) std::memset(picture.bits + y * picture.bytesPerRow, 0x5A, picture.bytesPerRow);
    picture.xDpi = static_cast<std::int16_t>(xDpi);
    picture.yDpi = static_cast<std::int16_t>(yDpi);
    std::string name = path;
    picture.fileName = name.data();
    picture.saveType = type;
    picture.compression = compression;
    ASSERT_EQ(SaveImageFileProc(&picture), kIdravaOk) << path;
    // The string name is declared after picture and so is destroyed first; clearing the pointer
    // keeps picture from holding a dangling one during its own teardown.
    picture.fileName = nullptr;
}

std::string runTool(const std::string& command) {
    // After a failed popen the pointer is null, so pclose is not called and the result is an empty
    // string.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

void PictureFixture::fillStore(int count) {
    // The count is read afresh each round, so a store that already has pages is just topped up.
    while (pages.entryCount() < count)
        pages.AddPage({}, 1, 1, 0, "filler" + std::to_string(pages.entryCount()) + ".bmp", 0, kSourceImageFile, 0);
}

}  // namespace varnel::document::testing
