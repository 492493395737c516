// Fixed-threshold binarisation of gray images, eight pixels to a byte.
#include <algorithm>
#include <array>

#include "layout/binarise/binarise.h"
#include "records/status.h"  // for kOutOfMemory
#include "layout/image/bitimage.h"
#include "idrava_image.h"  // for CalculateCje

namespace ostrane {

namespace {

// Writes every byte that holds pixels of a row (padding bytes are left
// alone), black where `black[value]` is set.
void thresholdRows(const CPICT_INFO* gray, CPICT_INFO* binary, const std::array<std::uint8_t, 256>& black) {
    // The smaller of the two sizes bounds both loops, so images of different size are processed
    // over their common top left part.
    const int width = std::min(gray->width, binary->width);
    const int fullBytes = width / 8;
    for (int y = 0; y < std::min(gray->height, binary->height); ++y) {
        const std::uint8_t* in = gray->bits + static_cast<std::ptrdiff_t>(y) * gray->bytesPerRow;
        std::uint8_t* out = binary->bits + static_cast<std::ptrdiff_t>(y) * binary->bytesPerRow;
        for (int byte = 0; byte < fullBytes; ++byte, in += 8) {
            out[byte] = static_cast<std::uint8_t>(black[in[0]] << 7 | black[in[1]] << 6 | black[in[2]] << 5 |
                                                  black[in[3]] << 4 | black[in[4]] << 3 | black[in[5]] << 2 |
                                                  black[in[6]] << 1 | black[in[7]]);
        }
        // With width 13 there is one full byte and a rest of 5: the leftover pixels fill bits 7 to
        // 3, and the low three bits become 0. The inner loop has already moved `in` to the first
        // of them.
        const int rest = width % 8;
        // A width divisible by 8 has no partial byte; storing one would write past the row's
        // pixels.
        if (rest == 0) continue;
        std::uint8_t last = 0;
        for (int i = 0; i < rest; ++i) last |= static_cast<std::uint8_t>(black[in[i]] << (7 - i));
        out[fullBytes] = last;
    }
}

// Entries must be exactly 0 or 1, because thresholdRows shifts them into bit positions. Thresholds
// outside 0..255 still work: -1 with belowOrEqual marks no value, 255 marks all.
std::array<std::uint8_t, 256> blackTable(int threshold, bool belowOrEqual) {
    std::array<std::uint8_t, 256> black{};
    for (int v = 0; v < 256; ++v) black[v] = (belowOrEqual ? v <= threshold : v > threshold) ? 1 : 0;
    return black;
}

}  // namespace

int prepareBinaryOutput(const CPICT_INFO* gray, CPICT_INFO* binary) {
    const int bytesPerRow = CalculateCje(gray->width, 1);
    // The height must not be negative, since the unsigned product would become huge.
    const std::size_t size = static_cast<std::size_t>(bytesPerRow) * gray->height;
    std::uint8_t* bits = binary->bits;
    if (bits) {
        // Capacity is judged by total bytes, not shape: 100 bytes by 50 rows can take 40 by 120. A
        // smaller buffer is refused and the descriptor stays unchanged.
        if (static_cast<std::size_t>(binary->bytesPerRow) * binary->height < size) return kOutOfMemory;
    } else {
        bits = allocImageBuffer(size);
        if (!bits) return kOutOfMemory;
    }
    // The descriptor's other fields (file name, save settings) stay.
    CPICT_INFO out = *binary;
    out.bits = bits;
    out.width = gray->width;
    out.height = gray->height;
    out.bytesPerRow = bytesPerRow;
    out.bitsPerPixel = 1;
    out.xDpi = gray->xDpi;
    out.yDpi = gray->yDpi;
    out.effectiveDpi = gray->effectiveDpi;
    *binary = out;
    return 1;
}

void thresholdBelowOrEqual(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold) {
    thresholdRows(gray, binary, blackTable(threshold, true));
}

void thresholdAbove(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold) {
    thresholdRows(gray, binary, blackTable(threshold, false));
}

int binarizeByThreshold(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold) {
    // These inputs also return 1, with `binary` left untouched, so 1 does not prove that a page
    // was written.
    if (gray->height <= 0 || !gray->bits || gray->storageFlag != 0) return 1;
    // Bits the descriptor already holds are reused rather than lost.
    const int result = prepareBinaryOutput(gray, binary);
    if (result != 1) return result;
    thresholdBelowOrEqual(gray, binary, threshold);
    return 1;
}

}  // namespace ostrane
