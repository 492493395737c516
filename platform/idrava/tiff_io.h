// libtiff plumbing shared by the TIFF codec and multi-page writing: opening
// with errors collected instead of printed, and writing one page.
#pragma once

#include <memory>
#include <string>

#include <tiffio.h>

#include "codec.h"        // for Progress
#include "cpict_info.h"   // for CPICT_INFO

namespace idrava {

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens path ("r") or a duplicate of fd ("w") with libtiff's messages kept
// in lastError instead of going to stderr.
class TiffOpener {
public:
    TiffOpener();
    ~TiffOpener();
    TiffOpener(const TiffOpener&) = delete;
    TiffOpener& operator=(const TiffOpener&) = delete;
    TiffPtr openForReading(const char* path);
    TiffPtr openForWriting(int fd);
    const std::string& lastError() const { return lastError_; }
    // libtiff skips a tag whose value lies past the end of a cut file with
    // only a warning; the file is damaged all the same.
    bool sawShortRead() const { return sawShortRead_; }

private:
    static int collect(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int watchWarning(TIFF*, void* self, const char* module, const char* format, va_list args);
    TIFFOpenOptions* options_;
    std::string lastError_;
    bool sawShortRead_ = false;
};

// Writes image as the current directory of tiff and closes the directory;
// image->compression chooses the coding (0: Group 4 for 1-bit, LZW otherwise).
int writeTiffPage(TIFF* tiff, const CPICT_INFO& image, Progress& progress);

}  // namespace idrava
