// Right-angle turns of 1-bit images. The quarter turns transpose 8 x 8 pixel
// blocks (one byte column of eight rows) through lookup tables; the half
// turn reverses each row's bytes and mirrors each byte by nibbles.
#include <array>

#include "layout/image/bitimage.h"
#include "records/status.h"  // for kOutOfMemory
#include "layout/image/bitimage_rows.h"

namespace ostrane {

namespace {

using Word = std::uint32_t;
using NibbleTable = std::array<Word, 16>;

// Table k maps a 4-bit value v to the word whose byte i (least significant
// first) holds the bit 0x80 >> k when bit i of v is set.
constexpr std::array<NibbleTable, 8> makeTransposeTables() {
    std::array<NibbleTable, 8> tables{};
    for (int k = 0; k < 8; ++k) {
        for (Word v = 0; v < 16; ++v) {
            Word word = 0;
            for (int i = 0; i < 4; ++i)
                if (v & (1u << i)) word |= (0x80u >> k) << (8 * i);
            tables[k][v] = word;
        }
    }
    return tables;
}
constexpr auto kTranspose = makeTransposeTables();

// The bit order of each 4-bit value reversed.
constexpr std::array<std::uint8_t, 16> kMirrorNibble = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                                          0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

std::uint8_t byteOf(Word word, int i) { return static_cast<std::uint8_t>(word >> (8 * i)); }

// New 1-bit image of the given geometry with fresh white bits.
int makeRotatedImage(const CPICT_INFO* source, int width, int bytesPerRow, int height, CPICT_INFO* rotated) {
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytesPerRow) * height);
    if (!bits) return kOutOfMemory;
    *rotated = describeImage(*source, bits, width, bytesPerRow, height, 1);
    return 1;
}

// Transposes every byte column of every whole group of eight source rows.
// `tableOf(k)` picks the table for source row k of the group; `place(lo, hi,
// column, group)` stores the two words (source bits 0..3 and 4..7).
template <typename Place>
void transposeBlocks(const CPICT_INFO* source, bool clockwise, Place place) {
    const int groups = source->height / 8;
    for (int group = 0; group < groups; ++group) {
        for (int column = 0; column < source->bytesPerRow; ++column) {
            Word lo = 0;
            Word hi = 0;
            for (int k = 0; k < 8; ++k) {
                const std::uint8_t b = bitrows::row(source, 8 * group + k)[column];
                const NibbleTable& table = kTranspose[clockwise ? 7 - k : k];
                lo |= table[b & 0x0F];
                hi |= table[b >> 4];
            }
            place(lo, hi, column, group);
        }
    }
}

int quarterTurnBytesPerRow(const CPICT_INFO* source) { return ((source->height + 31) / 32) * 4; }

}  // namespace

int rotateImage90Ccw(const CPICT_INFO* source, CPICT_INFO* rotated) {
    const int w8 = 8 * source->bytesPerRow;
    CPICT_INFO out;
    if (makeRotatedImage(source, source->height, quarterTurnBytesPerRow(source), w8, &out) != 1) return kOutOfMemory;
    // Source bit m (least significant first) of byte column c lands in result
    // row w8 - 8 - 8c + m.
    transposeBlocks(source, false, [&](Word lo, Word hi, int column, int group) {
        const int base = w8 - 8 - 8 * column;
        for (int i = 0; i < 4; ++i) {
            bitrows::row(&out, base + i)[group] = byteOf(lo, i);
            bitrows::row(&out, base + 4 + i)[group] = byteOf(hi, i);
        }
    });
    *rotated = out;
    return 1;
}

int rotateImage90Cw(const CPICT_INFO* source, CPICT_INFO* rotated) {
    CPICT_INFO out;
    if (makeRotatedImage(source, source->height, quarterTurnBytesPerRow(source), 8 * source->bytesPerRow, &out) != 1)
        return kOutOfMemory;
    // Source bit m of byte column c lands in result row 8c + 7 - m, and row
    // group g in result byte column bytesPerRow - 1 - g.
    transposeBlocks(source, true, [&](Word lo, Word hi, int column, int group) {
        const int byte = out.bytesPerRow - 1 - group;
        for (int i = 0; i < 4; ++i) {
            bitrows::row(&out, 8 * column + 7 - i)[byte] = byteOf(lo, i);
            bitrows::row(&out, 8 * column + 3 - i)[byte] = byteOf(hi, i);
        }
    });
    *rotated = out;
    return 1;
}

int rotateImage180(const CPICT_INFO* source, CPICT_INFO* rotated) {
    CPICT_INFO out;
    if (makeRotatedImage(source, source->width, source->bytesPerRow, source->height, &out) != 1) return kOutOfMemory;
    const int rows = source->height & ~1;
    const int bytes = source->bytesPerRow;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* from = bitrows::row(source, rows - 1 - y);
        std::uint8_t* to = bitrows::row(&out, y);
        for (int i = 0; i < bytes; ++i) {
            const std::uint8_t b = from[bytes - 1 - i];
            to[i] = static_cast<std::uint8_t>((kMirrorNibble[b & 0x0F] << 4) | kMirrorNibble[b >> 4]);
        }
    }
    *rotated = out;
    return 1;
}

}  // namespace ostrane
