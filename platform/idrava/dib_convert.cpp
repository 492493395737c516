// Descriptors to and from device-independent bitmaps in global memory.
#include <cstdint>
#include <cstring>

#include "dib_layout.h"
#include "globalmem.h"  // for GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree
#include "idrava_dib.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"

using namespace idrava;

int ConvertDIBToCPict(CPICT_INFO* info, const BITMAPINFOHEADER* header, const BYTE* bits) {
    if (!info || !header || !bits) return kIdravaBadParameter;
    const auto* start = reinterpret_cast<const std::uint8_t*>(header);
    // The caller's block is as large as its header says; only the header size is read first.
    DibGeometry dib;
    int result = parseDibHeader(start, header->biSize, dib);
    if (result != kIdravaOk) return result;
    CPICT_INFO made{};
    result = imageFromDib(dib, start + dib.headerSize, bits, dib.rowBytes() * dib.height, made);
    if (result != kIdravaOk) return result;
    replacePixels(*info, made);
    return kIdravaOk;
}

int ConvertCPictToDIB(CPICT_INFO* info, HGLOBAL* out) {
    if (!out) return kIdravaBadParameter;
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    // The header promises DIB rows; rows of another size cannot be described.
    if (info->bytesPerRow != CalculateCje(info->width, info->bitsPerPixel)) return kIdravaBadParameter;
    const std::vector<std::uint8_t> header = dibHeaderFor(*info, true);
    HGLOBAL block = GlobalAlloc(GHND, header.size());
    if (!block) return kIdravaOutOfMemory;
    void* address = GlobalLock(block);
    if (!address) {
        GlobalFree(block);
        return kIdravaOutOfMemory;
    }
    std::memcpy(address, header.data(), header.size());
    GlobalUnlock(block);
    *out = block;
    return kIdravaOk;
}

int MIClearDIBHeader(HGLOBAL* header) {
    if (!header) return kIdravaBadParameter;
    if (*header && GlobalFree(*header)) return kIdravaBadParameter;
    *header = nullptr;
    return kIdravaOk;
}

int MIFreeMemory(HGLOBAL block) {
    if (block && GlobalFree(block)) return kIdravaBadParameter;
    return kIdravaOk;
}
