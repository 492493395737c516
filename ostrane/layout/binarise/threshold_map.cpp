// Block threshold map: block statistics, class thresholds, bilinear map and
// the comparison of every pixel against it.
#include "layout/binarise/threshold_map.h"
#include "records/rect.h"  // for widthOf, heightOf
#include "records/status.h"  // for kOutOfMemory

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "layout/binarise/binarise.h"
#include "layout/binarise/binarise_otsu.h"
#include "layout/image/bitimage.h"
#include "idrava_image.h"  // for CheckCPictParameter, ClearCPictInfo
#include "morvash.h"       // for CALLOC, FREE

namespace ostrane {

namespace {

// Resolutions below this are taken as unset.
constexpr int kMinResolutionDpi = 10;
constexpr int kAssumedResolutionDpi = 400;
// Block side: 40/300 inch.
constexpr int kBlockSideNumerator = 40;
constexpr int kBlockSideDenominator = 300;
// Width of a brightness class in levels (deviation / 2 + mean).
constexpr int kClassLevels = 12;
// Share of the distance from the Otsu threshold to the upper class mean by
// which the threshold is raised: keeps faint strokes black.
constexpr double kUpperMeanShare = 0.35;
// Threshold of a class without pixels.
constexpr int kEmptyClassThreshold = 100;
// Class-mean difference in gray levels below which a class has no contrast.
constexpr double kNoContrast = 15.0;
// A class is plain noise (scanner grain on bare paper or on a solid area)
// when Otsu's two halves lie closer than this many times the sum of their
// own spreads: the halves of one bell curve lie 1.6 standard deviations
// apart and spread 0.6 each (ratio 1.33); ink on paper lies several spreads
// apart (ratio 2 for faint print under strong noise, 3 and more usually).
constexpr double kNoiseSpreadRatio = 1.7;
// Noise classes keep their pixels on one side: the threshold lies this many
// standard deviations of the class beyond its mean.
constexpr double kNoiseMargin = 4.0;
// Noise classes with a mean at least this light are paper.
constexpr double kLightClassMean = 128.0;

std::uint8_t* rowOf(const CPICT_INFO* image, int y) {
    return image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
}

// Nodes of one axis of the map: for each node its pixel position and the
// block (row or column index) whose threshold it carries. A single block
// row or column gets two nodes at both ends of the axis, so the map is
// painted over its whole extent with that block's threshold.
struct AxisNodes {
    std::vector<int> position;
    std::vector<int> block;
};

template <typename CentreOf>
AxisNodes axisNodes(int count, int extent, CentreOf centreOf) {
    if (count == 1) return {{0, extent - 1}, {0, 0}};
    AxisNodes nodes;
    for (int i = 0; i < count; ++i) {
        nodes.position.push_back(centreOf(i));
        nodes.block.push_back(i);
    }
    return nodes;
}

int centreOn(int index, int count, int extent, int first, int last) {
    if (index == 0) return 0;
    if (index == count - 1) return extent - 1;
    return (first + last) / 2;
}

struct ClassThreshold {
    int threshold = kEmptyClassThreshold;
    bool noise = false;  // one bell curve of grain: its threshold keeps it on one side
    double lowerMean = 0.0, upperMean = 0.0, lowerWeight = 0.0, upperWeight = 0.0;
};

// Mean and standard deviation of the histogram's levels from..to.
std::pair<double, double> spreadOf(const NormalisedHistogram& p, int from, int to) {
    double weight = 0.0, sum = 0.0, squares = 0.0;
    for (int v = from; v <= to; ++v) {
        weight += p[v];
        sum += p[v] * v;
        squares += p[v] * v * v;
    }
    if (weight <= 0.0) return {0.0, 0.0};
    const double mean = sum / weight;
    return {mean, std::sqrt(std::max(0.0, squares / weight - mean * mean))};
}

// The threshold of a class whose histogram is one bell curve of noise, or
// nothing when it holds two populations.
std::optional<int> noiseThreshold(const NormalisedHistogram& p, int otsu, double contrast) {
    const double spreads = spreadOf(p, 0, otsu).second + spreadOf(p, otsu + 1, 255).second;
    if (contrast >= kNoiseSpreadRatio * spreads) return std::nullopt;
    const auto [mean, deviation] = spreadOf(p, 0, 255);
    const double margin = kNoiseMargin * deviation;
    return static_cast<int>(mean >= kLightClassMean ? mean - margin : mean + margin);
}

ClassThreshold thresholdOfClass(const GrayHistogram& counts, std::int64_t pixels) {
    ClassThreshold result;
    if (pixels == 0) return result;
    const NormalisedHistogram p = normalise(counts);
    double separability = 0.0;
    const int t = findOtsuThreshold(p.data(), 256, &separability, &result.lowerMean, &result.upperMean,
                                    &result.lowerWeight, &result.upperWeight);
    result.threshold = t + static_cast<int>((result.upperMean - t) * kUpperMeanShare);
    // Grain is told from ink by the spread of Otsu's halves, at any contrast:
    // the grain of darker paper under uneven light pools, over a class of
    // blocks, into one wide bell whose halves lie less than kNoContrast apart.
    const double contrast = result.upperMean - result.lowerMean;
    if (const auto noise = noiseThreshold(p, t, contrast)) {
        result.threshold = *noise;
        result.noise = true;
    }
    return result;
}

}  // namespace

int blockSideFor(int dpi, int width, int height) {
    const int side = dpi * kBlockSideNumerator / kBlockSideDenominator;
    return (width < side || height < side) ? std::min(width, height) : side;
}

void layoutBlocks(GrayBlock* blocks, int columns, int rows, int side, int width, int height) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            GrayBlock& block = blocks[r * columns + c];
            block.top = r * side;
            block.bottom = std::min(block.top + side, height - 1);
            block.left = c * side;
            block.right = std::min(block.left + side, width - 1);
            block.centreX = centreOn(c, columns, width, block.left, block.right);
            block.centreY = centreOn(r, rows, height, block.top, block.bottom);
        }
    }
}

int blockStatistics(GrayBlock* block, const CPICT_INFO* gray) {
    // Four partial histograms for neighbouring pixels: in one, a run of
    // equal values (bare paper) would wait on its own last count.
    std::array<std::array<std::int32_t, 256>, 4> parts{};
    for (int y = block->top; y <= block->bottom; ++y) {
        const std::uint8_t* row = rowOf(gray, y);
        int x = block->left;
        for (; x + 3 <= block->right; x += 4) {
            ++parts[0][row[x]];
            ++parts[1][row[x + 1]];
            ++parts[2][row[x + 2]];
            ++parts[3][row[x + 3]];
        }
        for (; x <= block->right; ++x) ++parts[0][row[x]];
    }
    for (int v = 0; v < 256; ++v) block->histogram[v] = parts[0][v] + parts[1][v] + parts[2][v] + parts[3][v];
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int v = 0; v < 256; ++v) {
        sum += static_cast<double>(v) * block->histogram[v];
        sumSquares += static_cast<double>(v) * v * block->histogram[v];
    }
    const int n = widthOf(*block) * heightOf(*block);
    block->pixelCount = n;
    const double mean = n > 0 ? sum / n : 0.0;
    // Rounding may leave a tiny negative sum of squares for a flat block.
    block->deviation = n >= 2 ? std::sqrt(std::max(0.0, (sumSquares - mean * (n * mean)) / (n - 1))) : 0.0;
    block->mean = static_cast<std::int16_t>(std::clamp(static_cast<int>(mean + 0.5), 0, 255));
    block->level = static_cast<std::int16_t>(block->deviation * 0.5 + mean);
    return block->mean;
}

void assignBlockThresholds(GrayBlock* blocks, int columns, int rows) {
    const int count = columns * rows;
    int maxLevel = 0;
    for (int i = 0; i < count; ++i) maxLevel = std::max<int>(maxLevel, blocks[i].level);
    const int classes = maxLevel / kClassLevels + 1;
    for (int i = 0; i < count; ++i) {
        int index = std::max(0, blocks[i].level / kClassLevels);
        if (index >= classes) index = maxLevel / kClassLevels;
        blocks[i].classIndex = index;
    }
    for (int k = 0; k < classes; ++k) {
        GrayHistogram counts{};
        std::int64_t pixels = 0;
        for (int i = 0; i < count; ++i) {
            if (blocks[i].classIndex != k) continue;
            for (int v = 0; v < 256; ++v) counts[v] += blocks[i].histogram[v];
            pixels += blocks[i].pixelCount;
        }
        ClassThreshold cls = thresholdOfClass(counts, pixels);
        const double contrast = cls.upperMean - cls.lowerMean;
        if (contrast < kNoContrast && !cls.noise) {
            // A class without contrast: a mostly dark class moves its threshold
            // up (keeping its pixels black), a mostly light one down.
            const int shift = static_cast<int>(contrast);
            cls.threshold += cls.upperWeight <= cls.lowerWeight ? shift : -shift;
        }
        // Kept within the gray range: a threshold pushed past 255 or below 0
        // must not wrap round to the opposite end.
        const auto threshold = static_cast<std::uint8_t>(std::clamp(cls.threshold, 0, 255));
        for (int i = 0; i < count; ++i)
            if (blocks[i].classIndex == k) blocks[i].threshold = threshold;
    }
}

#if defined(__x86_64__)
namespace {

// Four thresholds of a cell row: start + (x + 1) * step truncated, for the
// four positions of x.
__attribute__((target("avx2"), always_inline)) inline __m128i cellThresholds(__m256d start, __m256d step,
                                                                           __m256d positions) {
    return _mm256_cvttpd_epi32(_mm256_add_pd(start, _mm256_mul_pd(positions, step)));
}

// The cell row eight thresholds at a time, with the scalar code's sum and
// product on every lane (no fused multiply-add). Returns how many it wrote.
__attribute__((target("avx2"))) int fillCellRowAvx2(std::uint8_t* row, int width, double start, double step) {
    const __m256d starts = _mm256_set1_pd(start), steps = _mm256_set1_pd(step), eight = _mm256_set1_pd(8.0);
    __m256d low = _mm256_setr_pd(1.0, 2.0, 3.0, 4.0), high = _mm256_setr_pd(5.0, 6.0, 7.0, 8.0);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // The saturating packs clamp to 0..255.
        const __m128i words = _mm_packs_epi32(cellThresholds(starts, steps, low), cellThresholds(starts, steps, high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(words, words));
        low = _mm256_add_pd(low, eight);
        high = _mm256_add_pd(high, eight);
    }
    return x;
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace
#endif

void fillBilinearCellRow(std::uint8_t* row, int width, int height, int y, int a, int b, int c, int d) {
    const double left = a + y * static_cast<double>(c - a) / height;
    const double right = b + y * static_cast<double>(d - b) / height;
    const double step = (right - left) / width;
    int x = 0;
#if defined(__x86_64__)
    if (hasAvx2()) x = fillCellRowAvx2(row, width, left + 0.5, step);
#endif
    for (; x < width; ++x)
        row[x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(left + 0.5 + (x + 1) * step), 0, 255));
}

namespace {

// Bits of each byte value in reverse order: a comparison mask holds the
// first pixel in its lowest bit, a 1-bit row in the highest.
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1 << bit)) table[v] = static_cast<std::uint8_t>(table[v] | (0x80 >> bit));
    return table;
}();

// One row of the 1-bit page: black where the gray value is below the
// threshold at the same position.
void binarizeRow(const std::uint8_t* in, const std::uint8_t* limit, std::uint8_t* out, int width) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i threshold = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit + x));
        // value >= threshold exactly where the larger of the two is value.
        const __m128i notBelow = _mm_cmpeq_epi8(_mm_max_epu8(value, threshold), value);
        const unsigned black = ~static_cast<unsigned>(_mm_movemask_epi8(notBelow)) & 0xFFFFu;
        out[x >> 3] = kReversedBits[black & 0xFFu];
        out[(x >> 3) + 1] = kReversedBits[black >> 8];
    }
#endif
    for (; x + 8 <= width; x += 8) {
        std::uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte |= static_cast<std::uint8_t>((in[x + i] < limit[x + i]) << (7 - i));
        out[x >> 3] = byte;
    }
    if (x == width) return;
    std::uint8_t last = 0;
    for (int i = 0; x + i < width; ++i) last |= static_cast<std::uint8_t>((in[x + i] < limit[x + i]) << (7 - i));
    out[x >> 3] = last;
}

}  // namespace

void binarizeByBlockThresholds(const CPICT_INFO* gray, CPICT_INFO* binary, const GrayBlock* blocks, int columns,
                               int rows) {
    const int width = gray->width, height = gray->height;
    const AxisNodes across = axisNodes(columns, width, [&](int c) { return blocks[c].centreX; });
    const AxisNodes down = axisNodes(rows, height, [&](int r) { return blocks[r * columns].centreY; });
    auto thresholdAt = [&](std::size_t row, std::size_t column) {
        return blocks[down.block[row] * columns + across.block[column]].threshold;
    };
    // The cells are painted band by band, a band's last row again by the
    // next band: each page row takes the last band over it.
    const std::size_t bands = down.position.size() - 1;
    std::vector<int> bandOfRow(height, -1);
    for (std::size_t i = 0; i < bands; ++i)
        for (int y = down.position[i]; y <= down.position[i + 1]; ++y)
            if (y >= 0 && y < height) bandOfRow[y] = static_cast<int>(i);
    // Where a band's upper and lower thresholds agree, every row of it is
    // the same: (c - a) / height is zero and the row's ends are a and b.
    std::vector<bool> flatBand(bands, true);
    for (std::size_t i = 0; i < bands; ++i)
        for (std::size_t j = 0; j < across.position.size(); ++j)
            if (thresholdAt(i, j) != thresholdAt(i + 1, j)) flatBand[i] = false;

    std::vector<std::uint8_t> limit(width);
    int paintedBand = -1, paintedRow = -1;
    for (int y = 0; y < height; ++y) {
        const int band = bandOfRow[y];
        const int cellRow = y - down.position[band];
        if (band != paintedBand || (!flatBand[band] && cellRow != paintedRow)) {
            const int cellHeight = down.position[band + 1] - down.position[band] + 1;
            // Cells column by column; a cell's last column is painted again
            // by the next cell.
            for (std::size_t j = 0; j + 1 < across.position.size(); ++j) {
                const int x = across.position[j];
                const int cellWidth = across.position[j + 1] - x + 1;
                if (cellWidth <= 0) continue;
                fillBilinearCellRow(limit.data() + x, cellWidth, cellHeight, cellRow, thresholdAt(band, j),
                                    thresholdAt(band, j + 1), thresholdAt(band + 1, j), thresholdAt(band + 1, j + 1));
            }
            paintedBand = band;
            paintedRow = cellRow;
        }
        binarizeRow(rowOf(gray, y), limit.data(), rowOf(binary, y), width);
    }
}

int binariseWithBlockThresholds(CPICT_INFO* gray, CPICT_INFO* binary) {
    const int check = CheckCPictParameter(gray);
    if (check != 1) return check;
    if (gray->bitsPerPixel != 8 || gray->storageFlag != 0) return kUnsuitableImage;
    if (prepareBinaryOutput(gray, binary) != 1) {
        ClearCPictInfo(binary);
        return kOutOfMemory;
    }
    std::int16_t& dpi = pageResolution(gray);
    if (dpi < kMinResolutionDpi) dpi = kAssumedResolutionDpi;

    const int width = gray->width;
    const int height = gray->height;
    const int side = blockSideFor(dpi, width, height);
    const int columns = (width + side - 1) / side;
    const int rows = (height + side - 1) / side;
    const std::size_t blockCount = static_cast<std::size_t>(columns) * rows;

    auto* blocks = static_cast<GrayBlock*>(CALLOC(blockCount, sizeof(GrayBlock)));
    if (!blocks) {
        ClearCPictInfo(binary);
        return kOutOfMemory;
    }
    std::uninitialized_value_construct_n(blocks, blockCount);

    // Gather each block's statistics once.
    layoutBlocks(blocks, columns, rows, side, width, height);
    for (std::size_t i = 0; i < blockCount; ++i) blockStatistics(&blocks[i], gray);
    // One threshold per brightness class, not per block.
    assignBlockThresholds(blocks, columns, rows);
    // Spread the thresholds between block centres; one comparison per pixel.
    binarizeByBlockThresholds(gray, binary, blocks, columns, rows);

    FREE(blocks, blockCount * sizeof(GrayBlock));
    return 1;
}

}  // namespace ostrane
