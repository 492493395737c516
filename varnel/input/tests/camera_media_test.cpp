// A memory card laid out as cameras write it, made in a scratch folder: it
// is found as a camera, its folders and files listed, and the thumbnails of
// its photographs equal what exiftool extracts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/tests/document_fixture.h"
#include "input/camera_media.h"
#include "input/exif_thumbnail.h"

namespace varnel::input {
namespace {

using document::testing::ScratchFolder;

// Runs through the shell and counts only exit status 0 as success, so a missing convert or
// exiftool fails the test that calls it.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A file that cannot be opened reads as an empty string, not as an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The card is built with real tools and then walked as a caller would: roots, folders, files, and
// the thumbnail of each file.
TEST(CameraMedia, ACardIsFoundAndItsThumbnailsEqualExiftools) {
    ScratchFolder work;
    const std::string card = work.file("card"), disk = work.file("disk");
    const std::filesystem::path photos = std::filesystem::path(card) / "DCIM" / "100TEST";
    std::filesystem::create_directories(photos);
    // An empty folder must still be listed, while the one starting with a dot must not.
    std::filesystem::create_directories(std::filesystem::path(card) / "DCIM" / "101EMPTY");
    std::filesystem::create_directories(std::filesystem::path(card) / "DCIM" / ".hidden");
    std::filesystem::create_directories(disk);
    // The photographs are made in reverse order, but the listing is expected sorted by name.
    for (const char* name : {"IMG_0002.JPG", "IMG_0001.JPG"}) {
        const std::string path = (photos / name).string();
        const std::string thumb = work.file(std::string(name) + ".thumb.jpg");
        // The embedded thumbnail is a plasma picture and the photograph a gradient, so a thumbnail
        // scaled down from the photograph would not match.
        ASSERT_TRUE(run("convert -size 320x240 gradient:red-blue " + path + " && convert -size 160x120 plasma: " +
                        "-seed 7 " + thumb + " && exiftool -q -overwrite_original -JFIF:all= \"-ThumbnailImage<=" +
                        thumb + "\" -DateTimeOriginal='2026:12:15 09:00:00' " + path));
    }
    // Files that are not photographs belong in the listing too, but must yield no thumbnail.
    std::ofstream(photos / "MOV_0003.MOV") << "not a photograph";
    std::ofstream(photos / "NOTE") << "no extension";

    // The disk folder has no DCIM folder and so must not count as a camera.
    EXPECT_EQ(CameraRoots({disk, card}), std::vector<std::string>{card});
    EXPECT_EQ(CameraFolders(card), (std::vector<std::string>{"100TEST", "101EMPTY"}));
    EXPECT_TRUE(CameraFiles(card, "101EMPTY").empty());
    const std::vector<std::string> files = CameraFiles(card, "100TEST");
    EXPECT_EQ(files, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "MOV_0003.MOV", "NOTE"}));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string source = CameraFilePath(card, "100TEST", file);
        std::string output, date;
        const ExifResult result = ExtractExifThumbnail(source, file, work.path(), output, date, ExifMode::kThumbnail);
        // The two text files must be answered with kExifNotExif; they have no reference thumbnail
        // to compare.
        if (file.rfind("IMG_", 0) != 0) {
            EXPECT_EQ(result, kExifNotExif);
            continue;
        }
        ASSERT_EQ(result, kExifOk);
        const std::string reference = work.file(file + ".exiftool");
        ASSERT_TRUE(run("exiftool -b -ThumbnailImage " + source + " > " + reference));
        EXPECT_EQ(readBytes(output), readBytes(reference));
        // Two empty files would compare equal above, so the size shows that a thumbnail was really
        // extracted.
        EXPECT_GT(readBytes(output).size(), 100U);
    }
}

// An environment variable points the search at a scratch folder, so the result does not depend on
// the volumes mounted on the machine.
TEST(CameraMedia, TheRemovableVolumesAreTheFoldersOfTheMediaFolder) {
    ScratchFolder work;
    const std::string media = work.file("media");
    for (const char* name : {"SD_CARD", "BACKUP", ".hidden"}) std::filesystem::create_directories(media + "/" + name);
    std::ofstream(media + "/notes.txt") << "a file, not a volume";
    // Only SD_CARD gets a DCIM folder, which separates being a volume from being a camera: BACKUP
    // is the first but not the second.
    std::filesystem::create_directories(media + "/SD_CARD/DCIM/100TEST");
    ASSERT_EQ(setenv("VARNEL_MEDIA_FOLDER", media.c_str(), 1), 0);
    const std::vector<std::string> volumes = RemovableVolumes();
    // The variable is cleared before the checks, so it does not reach later tests in the same
    // process.
    unsetenv("VARNEL_MEDIA_FOLDER");
    // The hidden folder and the plain file are left out, and the rest come sorted with their full
    // paths.
    EXPECT_EQ(volumes, (std::vector<std::string>{media + "/BACKUP", media + "/SD_CARD"}));
    EXPECT_EQ(CameraRoots(volumes), std::vector<std::string>{media + "/SD_CARD"});
}

}  // namespace
}  // namespace varnel::input
