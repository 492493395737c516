/*
 * Converts between packed DIBs in movable global memory and CPICT_INFO images, with each lock
 * confined to a LockedBlock's lifetime. Reading proves the block large enough before the image
 * library touches its rows. Both writers size one block for header plus rows and fill it under
 * lock. They hand it out through *bitmap as their last step, so a failed call leaves the caller
 * nothing to free.
 */
#include "api/page_image_dib.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "bitmap.h"       // for BITMAPINFOHEADER
#include "dib_layout.h"   // for idrava::parseDibHeader, DibGeometry
#include "records/status.h"
#include "globalmem.h"
#include "idrava_dib.h"   // for ConvertDIBToCPict, ConvertCPictToDIB, MIClearDIBHeader
#include "idrava_image.h"      // for CalculateCje
#include "idrava_result.h"
#include "idrava_transform.h"  // for idrava::shrunkSize, idrava::shrinkImageInto

namespace ostrane {

namespace {

bool isPageDepth(int bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24; }

}  // namespace

int readPageBitmap(HGLOBAL bitmap, CPICT_INFO* image) {
    const LockedBlock block(bitmap);
    if (block.bytes() == nullptr) return kBadBitmap;
    const std::size_t available = block.size();
    idrava::DibGeometry dib;
    if (idrava::parseDibHeader(block.bytes(), available, dib) != kIdravaOk) return kBadBitmap;
    // The size sum below counts plain rows of rowBytes() each, so it holds only for uncompressed
    // data.
    if (!isPageDepth(dib.bitCount) || dib.compression != BI_RGB) return kBadBitmap;
    // The colour count and the geometry come from the caller's header: the
    // block must hold all they announce before a byte of it is read.
    const std::uint64_t bitsOffset = dib.headerSize + std::uint64_t{dib.colourTableBytes()};
    // Summed in 64 bits, since a large width and height could wrap a 32-bit product and pass the
    // check. With a 40-byte header, no colour table and 10 rows of 32 bytes, needed is 40 + 0 +
    // 320 = 360, and a 359-byte block is refused.
    const std::uint64_t needed = bitsOffset + std::uint64_t{dib.rowBytes()} * static_cast<std::uint32_t>(dib.height);
    if (dib.headerSize > available || needed > available) return kBadBitmap;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.bytes());
    const int converted = ConvertDIBToCPict(image, header, block.bytes() + bitsOffset);
    if (converted == kIdravaOk) return kSuccess;
    return converted == kIdravaOutOfMemory ? kOutOfMemory : kBadBitmap;
}

int writePageBitmap(CPICT_INFO* image, HGLOBAL* bitmap) {
    HGLOBAL header = nullptr;
    const int converted = ConvertCPictToDIB(image, &header);
    if (converted != kIdravaOk) return converted;
    const std::size_t headerBytes = GlobalSize(header);
    const std::size_t rowBytes = static_cast<std::size_t>(image->bytesPerRow) * image->height;
    // Header and rows fill the whole block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, headerBytes + rowBytes);
    if (block == nullptr) {
        MIClearDIBHeader(&header);
        return kOutOfMemory;
    }
    {
        // The inner scope drops both locks before the header block is released and the new block
        // is handed out.
        const LockedBlock source(header);
        const LockedBlock target(block);
        std::memcpy(target.bytes(), source.bytes(), headerBytes);
        std::memcpy(target.bytes() + headerBytes, image->bits, rowBytes);
    }
    MIClearDIBHeader(&header);
    *bitmap = block;
    return kSuccess;
}

int writeScaledPageBitmap(const CPICT_INFO* image, double factor, int smooth, HGLOBAL* bitmap, CPICT_INFO* scaled,
                          const CPICT_INFO* scaledGray) {
    std::int32_t width = 0, height = 0;
    int result = idrava::shrunkSize(image, factor, &width, &height);
    if (result != kIdravaOk) return result;
    // A shallow copy that still points at the unscaled pixels; it serves only to learn the
    // header's size.
    CPICT_INFO sized = *image;
    sized.width = width;
    sized.height = height;
    const std::size_t headerBytes = idrava::dibHeaderFor(sized, true).size();
    const std::size_t rowBytes =
        static_cast<std::size_t>(CalculateCje(width, image->bitsPerPixel)) * static_cast<std::size_t>(height);
    // Header and scaled rows fill the whole block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, headerBytes + rowBytes);
    if (block == nullptr) return kOutOfMemory;
    CPICT_INFO made{};
    {
        const LockedBlock target(block);
        // Rows go in first because the final header is built from made, which the scaling fills
        // in. That header must come out exactly headerBytes long, or it would overlap the rows or
        // leave a gap before them.
        result = target.bytes() == nullptr ? kOutOfMemory
                                           : idrava::shrinkImageInto(image, factor, smooth,
                                                                     target.bytes() + headerBytes, &made, scaledGray);
        if (result == kIdravaOk) {
            const std::vector<std::uint8_t> header = idrava::dibHeaderFor(made, true);
            std::memcpy(target.bytes(), header.data(), header.size());
        }
    }
    if (result != kIdravaOk) {
        GlobalFree(block);
        return result;
    }
    // Once unlocked, a movable block may change address, so the pointer must not outlive the lock.
    made.bits = nullptr;  // the block's rows
    *scaled = made;
    *bitmap = block;
    return kSuccess;
}

}  // namespace ostrane
