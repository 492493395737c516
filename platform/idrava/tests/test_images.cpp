/*
 * Builds repeatable sample pictures and compares two pictures, either exactly or by colour
 * distance. makeSample fills an Image whose destructor clears the descriptor, and the two
 * comparisons read pixels through the same rowOf and pixelAt helpers, so padding at the end of a
 * row plays no part. Both comparisons walk the bounds of their first argument. The scratch folder
 * and the command runner share no state with the pictures.
 */
#include "test_images.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "idrava_image.h"
#include "image_buffer.h"

namespace idrava_test {

Image::~Image() { ClearCPictInfo(&info); }

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::kBilevel: return "1-bit";
    case Kind::kPalette4: return "4-bit palette";
    case Kind::kGray8: return "8-bit gray";
    case Kind::kPalette8: return "8-bit palette";
    case Kind::kColour24: return "24-bit colour";
    }
    return "?";
}

void makeSample(Kind kind, int width, int height, Image& out, int xDpi, int yDpi) {
    ClearCPictInfo(out.get());
    out->width = width;
    out->height = height;
    out->bitsPerPixel = static_cast<std::int16_t>(kind == Kind::kBilevel ? 1 : kind == Kind::kPalette4 ? 4
                                                 : kind == Kind::kColour24 ? 24 : 8);
    out->xDpi = static_cast<std::int16_t>(xDpi);
    out->yDpi = static_cast<std::int16_t>(yDpi);
    // Size and depth must be set before this call, since the descriptor is its only argument. A
    // failure ends the test program, as no later step could work without pixels.
    if (CreateNewImageToCPictInfo(out.get()) != 1) std::abort();
    const int entries = kind == Kind::kPalette4 ? 16 : kind == Kind::kPalette8 ? 256 : 0;
    if (entries) {
        std::free(out->palette);
        out->palette = static_cast<std::uint16_t*>(std::calloc(3 * entries, sizeof(std::uint16_t)));
        out->paletteCount = static_cast<std::int16_t>(entries);
        for (int i = 0; i < entries; ++i) {
            // Multiplying by 257 repeats a byte in both halves of the 16-bit component: entry 1
            // gets red 37 * 257 = 0x2525. As 37 and 91 are odd, neither red nor green repeats
            // within 256 entries.
            out->palette[3 * i] = static_cast<std::uint16_t>((i * 37 % 256) * 257);
            out->palette[3 * i + 1] = static_cast<std::uint16_t>((i * 91 % 256) * 257);
            out->palette[3 * i + 2] = static_cast<std::uint16_t>((255 - i) * 257);
        }
    }
    // Seeding from the size alone gives the same picture on each run, and one number is drawn per
    // pixel whatever the kind.
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = random();
            std::uint32_t v = 0;
            switch (kind) {
            // About a third of the bits are set; the top left one is forced, so even a 1 x 1
            // picture has a set pixel.
            case Kind::kBilevel: v = (r % 3 == 0) || (x == 0 && y == 0); break;
            case Kind::kPalette4: v = r % 16; break;
            case Kind::kGray8: v = r % 256; break;
            case Kind::kPalette8: v = r % entries; break;
            case Kind::kColour24: v = r & 0xFFFFFF; break;
            }
            idrava::setPixel(idrava::rowOf(out.info, y), x, out->bitsPerPixel, v);
        }
}

std::string differences(const CPICT_INFO& a, const CPICT_INFO& b) {
    std::ostringstream out;
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) {
        out << "geometry " << a.width << "x" << a.height << "x" << a.bitsPerPixel << " vs " << b.width << "x" << b.height
            << "x" << b.bitsPerPixel;
        return out.str();
    }
    if (a.paletteCount != b.paletteCount) {
        out << "palette entries " << a.paletteCount << " vs " << b.paletteCount;
        return out.str();
    }
    // Only the high bytes count, so a palette stored with 8 bits per component still matches:
    // 0x2525 equals 0x2500 here.
    for (int i = 0; i < 3 * a.paletteCount; ++i)
        if ((a.palette[i] >> 8) != (b.palette[i] >> 8)) {
            out << "palette component " << i;
            return out.str();
        }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto va = idrava::pixelAt(idrava::rowOf(a, y), x, a.bitsPerPixel);
            const auto vb = idrava::pixelAt(idrava::rowOf(b, y), x, b.bitsPerPixel);
            if (va != vb) {
                out << "pixel (" << x << ", " << y << ") " << va << " vs " << vb;
                return out.str();
            }
        }
    return {};
}

// Pixels are turned into colours first, so the depths may differ, but b must be at least as large
// as a.
int largestChannelDifference(const CPICT_INFO& a, const CPICT_INFO& b) {
    int largest = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto ca = idrava::colourOf(a, idrava::pixelAt(idrava::rowOf(a, y), x, a.bitsPerPixel));
            const auto cb = idrava::colourOf(b, idrava::pixelAt(idrava::rowOf(b, y), x, b.bitsPerPixel));
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(static_cast<int>((ca >> (8 * c)) & 0xFF) - static_cast<int>((cb >> (8 * c)) & 0xFF)));
        }
    return largest;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "idrava_test.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is taken only afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, remove_all reports file system errors without throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string commandOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace idrava_test
