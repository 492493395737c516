/*
 * Turns the caller's 1-bit page into a BMP in the work folder and loads that file into the engine
 * as server().page. loadPageImage drops the previous page, writes headers and rows through
 * writePageBmp, then opens, loads and closes the file through the kernel's calls. The engine page
 * and the file on disk belong together: releasePageImage gives up both, and it also clears the way
 * before a new page is written.
 */
#include "page_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "kernel.h"
#include "server_state.h"

namespace tessoran {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kPaletteBytes = 8;
constexpr int kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteBytes;  // 62
// Largest side the 16-bit page geometry of the callers can describe.
constexpr int kMaxSide = 32767;

// Low byte first whatever the host's byte order, as BMP fields require: 300 is stored as 0x2C,
// 0x01.
void put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::vector<std::uint8_t> bmpHeaders(int width, int height, int dpi) {
    std::vector<std::uint8_t> h;
    h.push_back('B');
    h.push_back('M');
    // Width 17 and height 2 give rows of 4 bytes, so the size field holds 4 * 2 + 62 = 70.
    put32(h, static_cast<std::uint32_t>(fileRowBytes(width)) * static_cast<std::uint32_t>(height) + kPixelOffset);
    put32(h, 0);  // two reserved words
    put32(h, kPixelOffset);
    put32(h, kInfoHeaderBytes);
    put32(h, static_cast<std::uint32_t>(width));
    put32(h, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(h, 1);                                   // planes
    put16(h, 1);                                   // bits per pixel
    put32(h, 0);                                   // no compression
    put32(h, 0);                                   // image size
    // Dots per inch to dots per metre in whole numbers, an inch being 0.0254 m: 300 dpi gives
    // 3000000 / 254 = 11811.
    const std::uint32_t pixelsPerMetre = static_cast<std::uint32_t>(dpi) * 10000u / 254u;
    put32(h, pixelsPerMetre);
    put32(h, pixelsPerMetre);
    put32(h, 2);  // colours used
    put32(h, 2);  // important colours
    put32(h, 0x00000000);  // colour 0 black
    put32(h, 0x00FFFFFF);  // colour 1 white
    return h;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// Width 33 needs three 16-bit words, 6 bytes; the file's row is padded to a multiple of 4, so 8.
int sourceRowBytes(int width) { return (width + 15) / 16 * 2; }
int fileRowBytes(int width) { return (sourceRowBytes(width) + 3) / 4 * 4; }

bool writePageBmp(const std::string& path, const std::uint8_t* bits, int width, int height, int dpi) {
    // Never through a link: a link planted in the folder must not redirect
    // the user's page elsewhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const std::vector<std::uint8_t> headers = bmpHeaders(width, height, dpi);
    bool ok = writeAll(fd, headers.data(), headers.size());
    const int sourceBytes = sourceRowBytes(width);
    // Starts as zeros, and the loop below fills just the source bytes, so the padding stays 0 in
    // every row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileRowBytes(width)));
    for (int y = height - 1; ok && y >= 0; --y) {
        const std::uint8_t* source = bits + static_cast<std::size_t>(y) * sourceBytes;
        // Colour 0 is black: the caller's ink bits are inverted.
        for (int i = 0; i < sourceBytes; ++i) row[i] = static_cast<std::uint8_t>(~source[i]);
        ok = writeAll(fd, row.data(), row.size());
    }
    // close runs even after a failed write, and its own failure counts too, since a late write
    // error can surface there.
    return ::close(fd) == 0 && ok;
}

int loadPageImage(const std::uint8_t* bits, int width, int height, int dpi) {
    // A refused size returns before the release, so the page loaded earlier stays in use.
    if (bits == nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return -2;
    // Must come before the write: it deletes the file at the very path the new page is written to.
    releasePageImage();
    const std::string path = workFilePath(pageImageFileName());
    if (path.empty()) return -1;
    // A write that fails shows as the engine failing to load the file.
    writePageBmp(path, bits, width, height, dpi);
    const Kernel& k = kernel();
    HIMGFILE file = nullptr;
    if (k.openImgFile(path.c_str(), &file, 0, 39) != REC_OK) return -1;
    int pages = 0;
    k.getImgFilePageCount(file, &pages);
    HPAGE page = nullptr;
    const RECERR loaded = k.loadImg(0, file, &page, -1);
    k.closeImgFile(file);
    if (loaded == REC_OK) {
        server().page = page;
        return 0;
    }
    if (page != nullptr) k.freeImg(page);
    return loaded == REC_IMAGE_SIZE_ERR || loaded == REC_IMAGE_TOO_LARGE_ERR ? -2 : -1;
}

void releasePageImage() {
    if (server().page != nullptr) kernel().freeImg(server().page);
    server().page = nullptr;
    const std::string path = workFilePath(pageImageFileName());
    if (!path.empty()) std::remove(path.c_str());
}

}  // namespace tessoran
