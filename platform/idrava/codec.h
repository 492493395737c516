// Internal interface of the file formats: one codec class per format, as
// small image handlers are (canRead, info, read, write).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "cpict_info.h"  // for CPICT_INFO
#include "resolution.h"  // for dpiFromFile
#include "windef.h"      // for HWND

namespace idrava {

// What LookImageInfo reports without reading pixels.
struct ImageFileInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t bitsPerPixel = 0;
    std::int16_t xDpi = 0;
    std::int16_t yDpi = 0;
    std::int16_t paletteCount = 0;
    std::int16_t pageCount = 1;
    std::uint16_t compression = 0;  // TIFF only
};

// Reports rows done to the caller's progress function and remembers a stop.
class Progress {
public:
    using Proc = int (*)(int phase, int done, int total, HWND window, void* progress);
    Progress() = default;
    Progress(Proc proc, HWND window, void* data) : proc_(proc), window_(window), data_(data) {}
    bool begin(int total) { return report(0, 0, total); }
    // Reported once per percent so that a slow callback does not slow the rows.
    bool rows(int done, int total) {
        const int percent = total > 0 ? static_cast<int>(std::int64_t{done} * 100 / total) : 100;
        if (percent == lastPercent_) return !stopped_;
        lastPercent_ = percent;
        return report(1, done, total);
    }
    bool end(int total) { return report(2, total, total); }
    bool stopped() const { return stopped_; }

private:
    bool report(int phase, int done, int total) {
        if (proc_ && !stopped_ && proc_(phase, done, total, window_, data_) == 0) stopped_ = true;
        return !stopped_;
    }
    Proc proc_ = nullptr;
    HWND window_ = nullptr;
    void* data_ = nullptr;
    bool stopped_ = false;
    int lastPercent_ = -1;
};

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // The save type this codec writes and reports for files it reads.
    virtual CPictSaveType saveType() const = 0;
    // Whether the file's first bytes are this format's signature.
    virtual bool canRead(std::span<const std::uint8_t> head) const = 0;
    // Information of one page without reading pixels.
    virtual int readInfo(const char* path, int pageIndex, ImageFileInfo& info) const = 0;
    // Pixels, palette and resolution of one page into out (geometry fields
    // set, others zero); on failure out holds nothing.
    virtual int read(const char* path, int pageIndex, CPICT_INFO& out, Progress& progress) const = 0;
    // The whole image to an open file; settings from image's save fields.
    virtual int write(std::FILE* file, const CPICT_INFO& image, Progress& progress) const = 0;
};

const ImageCodec& bmpCodec();
const ImageCodec& tiffCodec();
const ImageCodec& pngCodec();
const ImageCodec& jpegCodec();

}  // namespace idrava
