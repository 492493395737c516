// Sample images and comparisons shared by the image library tests.
#pragma once

#include <filesystem>
#include <string>

#include "cpict_info.h"

namespace idrava_test {

// A descriptor that clears itself.
struct Image {
    CPICT_INFO info{};
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    CPICT_INFO* operator->() { return &info; }
    CPICT_INFO* get() { return &info; }
};

// Kinds of sample image: depth and, for 8-bit, gray or palette.
enum class Kind { kBilevel, kPalette4, kGray8, kPalette8, kColour24 };
const char* kindName(Kind kind);

// A width x height image of the kind with a pattern that tells every
// pixel from its neighbours (asymmetric, so turns and mirrors show).
void makeSample(Kind kind, int width, int height, Image& out, int xDpi = 300, int yDpi = 200);

// Empty when the images have equal geometry, depth, palette and pixels;
// else a description of the first difference.
std::string differences(const CPICT_INFO& a, const CPICT_INFO& b);
// Largest difference of any colour channel between two images of one geometry.
int largestChannelDifference(const CPICT_INFO& a, const CPICT_INFO& b);

// A fresh folder for the test's files, removed at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Output of a shell command (stdout), for the independent readers.
std::string commandOutput(const std::string& command);

}  // namespace idrava_test
