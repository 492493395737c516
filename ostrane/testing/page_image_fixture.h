// Page bitmaps for the page image and layout entry tests: packed DIBs in
// movable global blocks written here independently of the library, pages
// rendered with text by render_pages.py, and a library state prepared for
// layout without the engines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>  // for getpid

#include "bitmap.h"
#include "cpict_info.h"
#include "globalmem.h"
#include "idrava_file.h"  // for LoadImageFileProc

namespace page_fixture {

// Pixel value of a DIB at (x, y), y counted from the top: an index for
// palette depths, blue | green << 8 | red << 16 for 24 bits.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;

// A packed DIB (information header, `colours` table entries, bottom-up rows).
//   colourCountField: written into biClrUsed (the table still has `colours` entries)
inline HGLOBAL makeDib(int bitCount, int width, int height, const std::vector<std::uint32_t>& colours,
                       const PixelFunction& pixel, int dpi = 300, int colourCountField = -1,
                       std::size_t missingBytes = 0) {
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t tableBytes = colours.size() * 4;
    const std::size_t size = sizeof(BITMAPINFOHEADER) + tableBytes + stride * height - missingBytes;
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = header.biYPelsPerMeter = static_cast<LONG>(dpi * 10000 / 254);
    header.biClrUsed = colourCountField >= 0 ? static_cast<DWORD>(colourCountField)
                                             : static_cast<DWORD>(colours.size());
    std::memcpy(bytes, &header, sizeof header);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t c = colours[i];
        const std::uint8_t entry[4] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                       static_cast<std::uint8_t>(c >> 16), 0};
        std::memcpy(bytes + sizeof header + 4 * i, entry, 4);
    }
    std::uint8_t* bits = bytes + sizeof header + tableBytes;
    for (int y = 0; y < height; ++y) {
        const std::size_t rowOffset = static_cast<std::size_t>(height - 1 - y) * stride;
        if (rowOffset + stride > size - sizeof header - tableBytes) continue;
        std::uint8_t* row = bits + rowOffset;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (bitCount) {
            case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            case 16: row[2 * x] = static_cast<std::uint8_t>(v); break;
            default:
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            }
        }
    }
    GlobalUnlock(block);
    return block;
}

inline std::vector<std::uint32_t> grayRamp(int levels) {
    std::vector<std::uint32_t> ramp;
    for (int i = 0; i < levels; ++i) {
        const std::uint32_t g = static_cast<std::uint32_t>(i * 255 / (levels - 1));
        ramp.push_back(g | g << 8 | g << 16);
    }
    return ramp;
}

// A character-like glyph ("日"): a frame with a middle bar, strokes of 4 pixels.
inline bool glyphPixel(int x, int y, int size) {
    const int stroke = 4;
    const bool frame = x < stroke || x >= size - stroke || y < stroke || y >= size - stroke;
    const bool bar = y >= size / 2 - stroke / 2 && y < size / 2 + stroke / 2;
    return frame || bar;
}

// Rows of glyphs of `size` pixels with a quarter of it between them,
// leaving a margin of two glyphs; true where a glyph is black.
inline bool textPagePixel(int x, int y, int size) {
    const int pitchX = size + size / 4;
    const int pitchY = size + size / 2;
    const int gx = x - 2 * size;
    const int gy = y - 2 * size;
    if (gx < 0 || gy < 0) return false;
    return gx % pitchX < size && gy % pitchY < size && glyphPixel(gx % pitchX, gy % pitchY, size);
}

struct RenderedPage {
    std::string png;  // 8-bit gray
    std::string tif;  // 1-bit
    std::string text;
};

inline std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// Renders a page with render_pages.py; empty paths on failure. Test cases
// run as parallel processes and may render the same page: each renders into
// a folder of its own and renames the files into place, so that no reader
// ever sees a half-written file.
// An image file read by the image library (the test fails when it cannot be).
inline CPICT_INFO loadImage(const std::string& path) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    CPICT_INFO image{};
    image.fileName = name.data();
    EXPECT_EQ(LoadImageFileProc(&image, 0, 0), 1) << path;
    image.fileName = nullptr;
    return image;
}

inline RenderedPage renderPage(const std::string& name, const std::string& options) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(env("VARNEL_BIN_DIR")) / "pageio_pages";
    const fs::path work = dir / ("rendering-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string command = "/usr/bin/python3 " + env("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --out " + work.string() + " --name " + name +
                                " " + options + " >/dev/null 2>&1";
    RenderedPage page;
    const bool rendered = std::system(command.c_str()) == 0;
    std::error_code error;
    for (const fs::directory_entry& file : fs::directory_iterator(work, error))
        fs::rename(file.path(), dir / file.path().filename(), error);
    fs::remove_all(work, error);
    if (!rendered) return page;
    page.png = (dir / (name + ".png")).string();
    page.tif = (dir / (name + ".tif")).string();
    std::ifstream in(dir / (name + ".txt"));
    page.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return page;
}

}  // namespace page_fixture
