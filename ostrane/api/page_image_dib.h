// The page bitmap in global memory: a packed DIB (information or core header,
// colour table, rows) read into an image, and an image written back as one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "globalmem.h"  // for GlobalLock, GlobalUnlock, GlobalSize
#include "windef.h"     // for HGLOBAL

struct CPICT_INFO;

namespace ostrane {

// Holds one lock on a block for the lifetime of the object.
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL block) : block_(block), address_(block ? GlobalLock(block) : nullptr) {}
    ~LockedBlock() {
        if (address_ != nullptr) GlobalUnlock(block_);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(address_); }
    std::size_t size() const { return GlobalSize(block_); }

private:
    HGLOBAL block_;
    void* address_;
};

// A bitmap the page calls cannot take.
inline constexpr int kBadBitmap = -1;

// Copies the packed DIB in bitmap into image (1, 4, 8 or 24 bits per pixel,
// uncompressed). The header, the colour table it announces and every row are
// checked against the block's size before anything is read.
// Returns 1, kBadBitmap (a block that cannot be locked, a header that does
// not fit or that the block cannot hold, another depth), or -111.
int readPageBitmap(HGLOBAL bitmap, CPICT_INFO* image);

// A new movable block holding image as a packed DIB (header,
// colour table, top-down rows). Returns 1 with *bitmap set, or the image
// library's error (-111 when memory is short), *bitmap untouched.
int writePageBitmap(CPICT_INFO* image, HGLOBAL* bitmap);

// The block writePageBitmap would write for image scaled by factor
// (MakeShrinkImageFromPict with smooth), the scaled rows written straight
// into it instead of into an image of their own first. *scaled receives the
// scaled image's descriptor without pixels: size, resolutions and its own
// palette. scaledGray (may be null): image's gray page already enlarged
// smoothly at factor, which spares enlarging a gray page in colour again.
// Returns 1 with *bitmap set, or the image library's error (-111 when memory
// is short), *bitmap and *scaled untouched.
int writeScaledPageBitmap(const CPICT_INFO* image, double factor, int smooth, HGLOBAL* bitmap, CPICT_INFO* scaled,
                          const CPICT_INFO* scaledGray = nullptr);

}  // namespace ostrane
