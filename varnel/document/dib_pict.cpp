/*
 * Moves page images between packed DIBs and the image library's descriptors, and changes them on
 * the way. The DIB functions unpack into a ScopedPict, let the library work on it and pack the
 * result again through CreateDibFromPict. Intermediate pictures are ScopedPicts as well, so an
 * early return clears them. The colour conversions work in place and copy their result over the
 * caller's picture last.
 */
#include "document/dib_pict.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"     // for BITMAPINFOHEADER
#include "globalmem.h"  // for GlobalLock: the image library hands its DIB header out in a block
#include "idrava.h"     // for the conversions and image files

namespace varnel::document {

namespace {

// Pages are written with PackBits so that every depth is kept without loss.
constexpr std::uint16_t kTiffPackBits = 32773;

}  // namespace

ScopedPict::ScopedPict() : CPICT_INFO{} { InitCPictInfo(this); }
ScopedPict::~ScopedPict() { ClearCPictInfo(this); }

// Joins the library's header block and the pixels in one buffer: a block of 1064 bytes and a
// biSizeImage of 5000 give 6064. The pixel count comes from biSizeImage, so picture->bits must
// hold at least that many bytes.
PackedDib CreateDibFromPict(CPICT_INFO* picture) {
    HGLOBAL header = nullptr;
    if (ConvertCPictToDIB(picture, &header) != kIdravaOk) return {};
    const std::size_t headerBytes = GlobalSize(header);
    const auto* info = static_cast<const std::uint8_t*>(GlobalLock(header));
    const std::size_t imageBytes = reinterpret_cast<const BITMAPINFOHEADER*>(info)->biSizeImage;
    std::vector<std::uint8_t> bytes(headerBytes + imageBytes);
    std::memcpy(bytes.data(), info, headerBytes);
    std::memcpy(bytes.data() + headerBytes, picture->bits, imageBytes);
    GlobalUnlock(header);
    MIClearDIBHeader(&header);
    return PackedDib(std::move(bytes));
}

int ConvertDibToPict(const PackedDib& dib, CPICT_INFO* picture) {
    // The rows must lie inside the image before the library reads them.
    if (!picture || !dib.rowsFit()) return 0;
    return ConvertDIBToCPict(picture, dib.header(), dib.bits()) == kIdravaOk ? 1 : 0;
}

// Works in two stages, first to 8-bit gray and then to two colours. A picture that already has 1
// bit per pixel is left as it is; depths other than 1, 4, 8 and 24 answer 0.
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
        // An 8-bit picture without a palette is taken as gray already and goes straight to the
        // second stage.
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
    // binary replaces picture at the end, so it has to carry the resolution over.
    binary.xDpi = picture->xDpi;
    binary.yDpi = picture->yDpi;
    if (MakeBinDataFromGrayscaleData(source, &binary, 0, 0) != kIdravaOk) return 0;
    return MICopyCPictToCPict(&binary, picture) == kIdravaOk ? 1 : 0;
}

int ConvertPictColorMode(CPICT_INFO* picture, int mode) {
    if (!picture) return 0;
    if (mode == kColorBinary) return ConvertPictToBinary(picture);
    // kColorFull ends here as well, with 0 and the picture unchanged.
    if (mode != kColor256) return 0;
    // Depths other than 24 bits count as done and are not touched.
    if (picture->bitsPerPixel != 24) return 1;
    ScopedPict reduced;
    if (Convert24BitColorImageTo8BitColorImage(picture, &reduced) != kIdravaOk) return 0;
    return MICopyCPictToCPict(&reduced, picture) == kIdravaOk ? 1 : 0;
}

PackedDib CropAndShrinkDib(const PackedDib& dib, const RECT& rect, double factor) {
    ScopedPict whole;
    if (!ConvertDibToPict(dib, &whole)) return {};
    ScopedPict cut;
    cut.xDpi = whole.xDpi;
    cut.yDpi = whole.yDpi;
    if (MakeSubPictImageFromPict(&whole, &rect, &cut) != kIdravaOk) return {};
    // A factor outside this range is no failure: the cut comes back at its own size.
    if (factor > 0.0 && factor < 1.0) {
        ScopedPict small;
        small.xDpi = cut.xDpi;
        small.yDpi = cut.yDpi;
        if (MakeShrinkImageFromPict(&cut, &small, factor, 1) != kIdravaOk) return {};
        return CreateDibFromPict(&small);
    }
    return CreateDibFromPict(&cut);
}

int SavePageImageFile(const char* path, const PackedDib& dib) {
    ScopedPict picture;
    if (!path || !ConvertDibToPict(dib, &picture)) return 0;
    picture.compression = kTiffPackBits;
    return idrava::saveImageAs(picture, path, kSaveTiff) == kIdravaOk ? 1 : 0;
}

PackedDib LoadPageImageFile(const char* path) {
    ScopedPict picture;
    if (!path) return {};
    // fileName takes a writable pointer, hence the copy of the path.
    std::string name(path);
    picture.fileName = name.data();
    if (LoadImageFileProc(&picture, 0, 0) != kIdravaOk) return {};
    return CreateDibFromPict(&picture);
}

}  // namespace varnel::document
