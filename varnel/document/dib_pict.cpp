#include "document/dib_pict.h"

#include <cstring>
#include <string>

#include "bitmap.h"     // for BITMAPINFOHEADER
#include "globalmem.h"  // for GlobalAlloc, GlobalLock
#include "idrava.h"     // for the conversions and image files

namespace varnel::document {

namespace {

// Pages are written with PackBits so that every depth is kept without loss.
constexpr std::uint16_t kTiffPackBits = 32773;

// A locked DIB with its header validated against the block's size.
class LockedDib {
public:
    explicit LockedDib(HGLOBAL dib) : dib_(dib) {
        if (!dib) return;
        auto* p = static_cast<std::uint8_t*>(GlobalLock(dib));
        if (!p) return;
        const SIZE_T size = GlobalSize(dib);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
        if (size < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size) {
            GlobalUnlock(dib);
            return;
        }
        const std::size_t bitsOffset = h->biSize + 4u * static_cast<std::size_t>(GetDibColorCount(*h));
        if (bitsOffset > size) {
            GlobalUnlock(dib);
            return;
        }
        header_ = h;
        bits_ = p + bitsOffset;
    }
    ~LockedDib() {
        if (header_) GlobalUnlock(dib_);
    }
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;

    const BITMAPINFOHEADER* header() const { return header_; }
    const std::uint8_t* bits() const { return bits_; }

private:
    HGLOBAL dib_;
    const BITMAPINFOHEADER* header_ = nullptr;
    const std::uint8_t* bits_ = nullptr;
};

}  // namespace

ScopedPict::ScopedPict() : CPICT_INFO{} { InitCPictInfo(this); }
ScopedPict::~ScopedPict() { ClearCPictInfo(this); }

int GetDibBitCount(HGLOBAL dib) {
    LockedDib locked(dib);
    return locked.header() ? locked.header()->biBitCount : 0;
}

HGLOBAL CreateDibFromPict(CPICT_INFO* picture) {
    HGLOBAL header = nullptr;
    if (ConvertCPictToDIB(picture, &header) != kIdravaOk) return nullptr;
    const SIZE_T headerBytes = GlobalSize(header);
    const auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(header));
    const std::size_t imageBytes = info->biSizeImage;
    HGLOBAL dib = GlobalAlloc(GHND, headerBytes + imageBytes);
    if (dib) {
        auto* p = static_cast<std::uint8_t*>(GlobalLock(dib));
        std::memcpy(p, info, headerBytes);
        std::memcpy(p + headerBytes, picture->bits, imageBytes);
        GlobalUnlock(dib);
    }
    GlobalUnlock(header);
    MIClearDIBHeader(&header);
    return dib;
}

int ConvertDibToPict(HGLOBAL dib, CPICT_INFO* picture) {
    LockedDib locked(dib);
    if (!locked.header() || !picture) return 0;
    // The rows must lie inside the block before the library reads them.
    const auto* h = locked.header();
    const long long rowBytes = (static_cast<long long>(h->biWidth) * h->biBitCount + 31) / 32 * 4;
    const long long rows = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
    const auto* start = reinterpret_cast<const std::uint8_t*>(h);
    if (h->biCompression != BI_RGB || rowBytes <= 0 ||
        locked.bits() - start + rowBytes * rows > static_cast<long long>(GlobalSize(dib)))
        return 0;
    return ConvertDIBToCPict(picture, h, locked.bits()) == kIdravaOk ? 1 : 0;
}

int ConvertPictToBinary(CPICT_INFO* picture) {
    if (!picture) return 0;
    if (picture->bitsPerPixel == 1) return 1;
    ScopedPict gray;
    const CPICT_INFO* source = picture;
    int result = kIdravaOk;
    if (picture->bitsPerPixel == 4) {
        result = Convert4BitColorImageTo8BitGrayscaleImage(picture, &gray);
        source = &gray;
    } else if (picture->bitsPerPixel == 8 && picture->paletteCount > 0) {
        result = Convert8BitColorImageTo8BitGrayscaleImage(picture, &gray);
        source = &gray;
    } else if (picture->bitsPerPixel == 24) {
        result = Convert24BitColorImageTo8BitGrayscaleImage(picture, &gray);
        source = &gray;
    } else if (picture->bitsPerPixel != 8) {
        return 0;
    }
    if (result != kIdravaOk) return 0;
    ScopedPict binary;
    binary.xDpi = picture->xDpi;
    binary.yDpi = picture->yDpi;
    if (MakeBinDataFromGrayscaleData(source, &binary, 0, 0) != kIdravaOk) return 0;
    return MICopyCPictToCPict(&binary, picture) == kIdravaOk ? 1 : 0;
}

int ConvertPictColorMode(CPICT_INFO* picture, int mode) {
    if (!picture) return 0;
    if (mode == kColorBinary) return ConvertPictToBinary(picture);
    if (mode != kColor256) return 0;
    if (picture->bitsPerPixel != 24) return 1;
    ScopedPict reduced;
    if (Convert24BitColorImageTo8BitColorImage(picture, &reduced) != kIdravaOk) return 0;
    return MICopyCPictToCPict(&reduced, picture) == kIdravaOk ? 1 : 0;
}

HGLOBAL CropAndShrinkDib(HGLOBAL dib, const RECT& rect, double factor) {
    ScopedPict whole;
    if (!ConvertDibToPict(dib, &whole)) return nullptr;
    ScopedPict cut;
    cut.xDpi = whole.xDpi;
    cut.yDpi = whole.yDpi;
    if (MakeSubPictImageFromPict(&whole, &rect, &cut) != kIdravaOk) return nullptr;
    if (factor > 0.0 && factor < 1.0) {
        ScopedPict small;
        small.xDpi = cut.xDpi;
        small.yDpi = cut.yDpi;
        if (MakeShrinkImageFromPict(&cut, &small, factor, 1) != kIdravaOk) return nullptr;
        return CreateDibFromPict(&small);
    }
    return CreateDibFromPict(&cut);
}

int SavePageImageFile(const char* path, HGLOBAL dib) {
    ScopedPict picture;
    if (!path || !ConvertDibToPict(dib, &picture)) return 0;
    picture.compression = kTiffPackBits;
    return idrava::saveImageAs(picture, path, kSaveTiff) == kIdravaOk ? 1 : 0;
}

HGLOBAL LoadPageImageFile(const char* path) {
    ScopedPict picture;
    if (!path) return nullptr;
    std::string name(path);
    picture.fileName = name.data();
    if (LoadImageFileProc(&picture, 0, 0) != kIdravaOk) return nullptr;
    return CreateDibFromPict(&picture);
}

HGLOBAL CopyGlobalBlock(HGLOBAL block) {
    if (block == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (copy == nullptr) return nullptr;
    const void* from = GlobalLock(block);
    void* to = GlobalLock(copy);
    if (from == nullptr || to == nullptr) {
        if (from != nullptr) GlobalUnlock(block);
        if (to != nullptr) GlobalUnlock(copy);
        GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to, from, size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    return copy;
}

}  // namespace varnel::document
