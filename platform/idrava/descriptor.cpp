// Descriptor lifetime, row sizes and the parameter check.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"

using namespace idrava;

// Overwrites the fields without freeing anything, so it suits a descriptor that owns no memory
// yet; ClearCPictInfo is the one that releases.
void InitCPictInfo(CPICT_INFO* info) {
    if (info) *info = CPICT_INFO{};
}

void ClearCPictInfo(CPICT_INFO* info) {
    if (!info) return;
    std::free(info->bits);
    std::free(info->palette);
    *info = CPICT_INFO{};
}

// Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, which round up to 8
// words or 32 bytes. Zero stands for a width or depth that has no usable row size, so callers must
// not take it for a length.
int CalculateCje(int width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) return 0;
    const std::int64_t bytes = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
    return bytes > kMaxImageBytes - 1 ? 0 : static_cast<int>(bytes);
}

int CheckCPictParameter(const CPICT_INFO* info) {
    if (!info || !info->bits || info->width <= 0 || info->height <= 0) return kIdravaBadParameter;
    const int bpp = info->bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return kIdravaBadDepth;
    // This is the least a row can occupy, without padding: 10 pixels at 1 bit need 2 bytes. Longer
    // rows are accepted, so code that walks an image must step by bytesPerRow.
    const std::int64_t packed = (std::int64_t{info->width} * bpp + 7) / 8;
    if (info->bytesPerRow < packed) return kIdravaBadParameter;
    if (std::int64_t{info->bytesPerRow} * info->height > kMaxImageBytes) return kIdravaTooLarge;
    // The palette rules by depth: 4-bit needs 1 to 16 entries, 8-bit may have up to 256 or none,
    // which means gray, and 1-bit and 24-bit must have none.
    if (info->paletteCount < 0 || (info->paletteCount > 0 && !info->palette)) return kIdravaBadParameter;
    if (bpp == 4 && info->paletteCount == 0) return kIdravaBadParameter;
    if (info->paletteCount > (bpp >= 8 ? 256 : (1 << bpp))) return kIdravaBadParameter;
    if (bpp != 4 && bpp != 8 && info->paletteCount != 0) return kIdravaBadParameter;
    return kIdravaOk;
}

// info is both request and result: its width, height and depth are read first, and it is replaced
// only when the new image is complete.
int CreateNewImageToCPictInfo(CPICT_INFO* info) {
    if (!info) return kIdravaBadParameter;
    CPICT_INFO made{};
    const int result = makeImage(*info, info->width, info->height, info->bitsPerPixel, made);
    if (result != kIdravaOk) return result;
    if (made.bitsPerPixel == 4) {
        // A 4-bit image needs a palette to mean anything: 16 gray levels, black first.
        if (allocatePalette(made, 16) != kIdravaOk) {
            std::free(made.bits);
            return kIdravaOutOfMemory;
        }
        // Multiplying by 0x1111 repeats the 4-bit level in all four hex digits, so level 15
        // becomes 0xFFFF, full white.
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c) made.palette[3 * i + c] = static_cast<std::uint16_t>(i * 0x1111);
    }
    replaceImage(*info, made);
    return kIdravaOk;
}

int MICopyCPictToCPict(const CPICT_INFO* source, CPICT_INFO* target) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (source == target) return kIdravaOk;
    // When size, depth and row length all agree, target's pixel memory is reused and only the
    // palette is allocated anew.
    const bool sameGeometry = target->bits && target->width == source->width && target->height == source->height &&
                              target->bitsPerPixel == source->bitsPerPixel &&
                              target->bytesPerRow == source->bytesPerRow;
    CPICT_INFO made{};
    if (sameGeometry) {
        // The assignment also copies source's pointers, so both are replaced at once; otherwise
        // two descriptors would own the same memory.
        made = *source;
        made.bits = target->bits;
        made.palette = nullptr;
        made.paletteCount = 0;
        if (copyPalette(*source, made) != kIdravaOk) return kIdravaOutOfMemory;
        // The buffer now belongs to made alone. This waits until the palette copy has succeeded,
        // so that a failure above leaves target whole.
        target->bits = nullptr;
    } else {
        const int result = makeImageToFill(*source, source->width, source->height, source->bitsPerPixel, made);
        if (result != kIdravaOk) return result;
        if (copyPalette(*source, made) != kIdravaOk) {
            std::free(made.bits);
            return kIdravaOutOfMemory;
        }
    }
    // Row lengths may differ in padding, and the shorter one keeps the copy inside both buffers.
    const auto rowBytes = static_cast<std::size_t>(std::min(source->bytesPerRow, made.bytesPerRow));
    for (std::int32_t y = 0; y < source->height; ++y) std::memcpy(rowOf(made, y), rowOf(*source, y), rowBytes);
    replaceImage(*target, made);
    return kIdravaOk;
}
