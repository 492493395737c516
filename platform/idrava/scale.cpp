// Scaling by real factors: nearest pixel, bilinear interpolation, and area
// averaging for reductions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

enum class Sampling { kNearest, kBilinear, kArea };

struct ScaleRequest {
    double xFactor;
    double yFactor;
    Sampling sampling;
    int outputBitsPerPixel;  // the source's depth, or 8 for 1-bit into gray
    int threshold;           // bilinear 1-bit: black below this gray level
    double minBlackShare;    // area 1-bit: black when this share of the area is black
};

bool isPalette(const CPICT_INFO& image) { return image.paletteCount > 0; }

std::int16_t scaledDpi(std::int16_t dpi, double factor) {
    return static_cast<std::int16_t>(std::clamp(std::lround(dpi * factor), 0L, 32767L));
}

// Source span [first, last) covered by each target position along one axis.
struct Spans {
    std::vector<std::int32_t> first, last;
};

Spans coveredSpans(std::int32_t sourceLength, std::int32_t targetLength, double factor) {
    Spans s;
    s.first.resize(targetLength);
    s.last.resize(targetLength);
    for (std::int32_t i = 0; i < targetLength; ++i) {
        auto a = static_cast<std::int32_t>(std::floor(i / factor));
        auto b = static_cast<std::int32_t>(std::floor((i + 1) / factor));
        a = std::clamp(a, 0, sourceLength - 1);
        b = std::clamp(b, a + 1, sourceLength);
        s.first[i] = a;
        s.last[i] = b;
    }
    return s;
}

// Black pixels of each byte value, by table: without a processor flag for
// it, __builtin_popcount is a library call.
constexpr std::array<std::uint8_t, 256> kBlackInByte = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int bit = 0; bit < 8; ++bit) table[b] = static_cast<std::uint8_t>(table[b] + ((b >> bit) & 1));
    return table;
}();

// Black pixels of a 1-bit row in [x0, x1), a byte at a time.
std::int64_t blackInSpan(const std::uint8_t* row, std::int32_t x0, std::int32_t x1) {
    std::int64_t black = 0;
    while (x0 < x1) {
        const int bit = x0 & 7;
        const int take = std::min(8 - bit, x1 - x0);
        const auto mask = static_cast<unsigned>((0xFFu >> bit) & (0xFFu << (8 - bit - take)));
        black += kBlackInByte[row[x0 >> 3] & mask];
        x0 += take;
    }
    return black;
}

std::uint32_t areaPixel(const CPICT_INFO& src, const ScaleRequest& r, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                        std::int32_t y1) {
    const int bpp = src.bitsPerPixel;
    const double count = static_cast<double>(x1 - x0) * (y1 - y0);
    if (bpp == 1 && r.outputBitsPerPixel == 1) {
        // Black from the fewest black pixels that make the share: counting
        // stops there (the test only grows with the count).
        auto enough = [&](std::int64_t black) { return black / count >= r.minBlackShare && black > 0; };
        const auto pixels = static_cast<std::int64_t>(count);
        std::int64_t needed = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(r.minBlackShare * count)) - 1);
        while (needed <= pixels && !enough(needed)) ++needed;
        if (needed > pixels) return 0u;
        std::int64_t black = 0;
        for (std::int32_t y = y0; y < y1 && black < needed; ++y) black += blackInSpan(rowOf(src, y), x0, x1);
        return black >= needed ? 1u : 0u;
    }
    if (bpp == 1) {
        std::int64_t black = 0;
        for (std::int32_t y = y0; y < y1; ++y) black += blackInSpan(rowOf(src, y), x0, x1);
        return static_cast<std::uint32_t>(std::lround(255 * (1 - black / count)));
    }
    double sum[3] = {0, 0, 0};
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::uint32_t v = pixelAt(rowOf(src, y), x, bpp);
            for (int c = 0; c < 3; ++c) sum[c] += (v >> (8 * c)) & 0xFF;
        }
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= static_cast<std::uint32_t>(std::lround(sum[c] / count)) << (8 * c);
    return out;
}

// Gray (1-bit as 0/255) or colour value, interpolated between four pixels.
std::uint32_t bilinearPixel(const CPICT_INFO& src, const ScaleRequest& r, double sx, double sy) {
    sx = std::clamp(sx, 0.0, src.width - 1.0);
    sy = std::clamp(sy, 0.0, src.height - 1.0);
    const auto x0 = static_cast<std::int32_t>(sx);
    const auto y0 = static_cast<std::int32_t>(sy);
    const std::int32_t x1 = std::min(x0 + 1, src.width - 1);
    const std::int32_t y1 = std::min(y0 + 1, src.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    const int bpp = src.bitsPerPixel;
    auto channels = [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t v = pixelAt(rowOf(src, y), x, bpp);
        return bpp == 1 ? (v ? 0u : 255u) : v;
    };
    const std::uint32_t p[4] = {channels(x0, y0), channels(x1, y0), channels(x0, y1), channels(x1, y1)};
    std::uint32_t out = 0;
    const int channelCount = bpp == 24 ? 3 : 1;
    for (int c = 0; c < channelCount; ++c) {
        auto at = [&](int i) { return static_cast<double>((p[i] >> (8 * c)) & 0xFF); };
        const double v = (at(0) * (1 - fx) + at(1) * fx) * (1 - fy) + (at(2) * (1 - fx) + at(3) * fx) * fy;
        out |= static_cast<std::uint32_t>(std::lround(v)) << (8 * c);
    }
    if (bpp == 1) return static_cast<int>(out) < r.threshold ? 1u : 0u;
    return out;
}

// Source positions of bilinear sampling along one axis: the two pixels
// each target position lies between and its share of the second.
struct BilinearAxis {
    std::vector<std::int32_t> low, high;
    std::vector<double> fraction;
};

BilinearAxis bilinearAxis(std::int32_t sourceLength, std::int32_t targetLength, double step) {
    BilinearAxis axis;
    axis.low.resize(targetLength);
    axis.high.resize(targetLength);
    axis.fraction.resize(targetLength);
    for (std::int32_t i = 0; i < targetLength; ++i) {
        const double s = std::clamp((i + 0.5) * step - 0.5, 0.0, sourceLength - 1.0);
        axis.low[i] = static_cast<std::int32_t>(s);
        axis.high[i] = std::min(axis.low[i] + 1, sourceLength - 1);
        axis.fraction[i] = s - axis.low[i];
    }
    return axis;
}

// std::lround of a value in 0..255 without the library call: the whole part
// and whether the rest reaches a half (taking the whole part off a double
// is exact).
std::uint8_t roundedByte(double value) {
    const auto whole = static_cast<std::int32_t>(value);
    return static_cast<std::uint8_t>(whole + (value - whole >= 0.5 ? 1 : 0));
}

// The columns of a 1-bit enlargement, eight to a target byte with the
// byte's last pixel first: the shifts of each pixel's left and right source
// pixels in the byte's 24-bit window of source bits, and their weights
// 1 - fx and fx. Pixels past the row's end have shift 0 and weight 0.
struct BitColumns {
    std::vector<std::uint8_t> leftShift, rightShift;
    std::vector<double> leftWeight, rightWeight;
};

#if defined(__x86_64__)
// Four values of mixRows: products, sum, truncation and the test of the
// rest against a half as in roundedByte, lane by lane (no fused
// multiply-add, so every lane rounds as the scalar code does).
__attribute__((target("avx2"), always_inline)) inline __m128i roundedFour(const double* above, const double* below,
                                                                         __m256d upperWeight, __m256d lowerWeight) {
    const __m256d value = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(above), upperWeight),
                                        _mm256_mul_pd(_mm256_loadu_pd(below), lowerWeight));
    const __m256d whole = _mm256_round_pd(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d rest = _mm256_sub_pd(value, whole);
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(0.5), _CMP_GE_OQ), _mm256_set1_pd(1.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(whole, up));
}

// mixRows eight values at a time. Returns how many values it wrote.
__attribute__((target("avx2"))) std::size_t mixRowsAvx2(const double* above, const double* below, double fy,
                                                        std::uint8_t* dst, std::size_t count) {
    const __m256d upperWeight = _mm256_set1_pd(1 - fy), lowerWeight = _mm256_set1_pd(fy);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Values are 0..255: the saturating packs keep them as they are.
        const __m128i words = _mm_packs_epi32(roundedFour(above + i, below + i, upperWeight, lowerWeight),
                                              roundedFour(above + i + 4, below + i + 4, upperWeight, lowerWeight));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(words, words));
    }
    return i;
}

// mixColumns<3> a pixel at a time: its three channels (and the next byte,
// whose value the next pixel overwrites) from each source pixel, widened to
// doubles and weighted. out holds one value more than the row. Pixels
// whose fourth byte lies past the row's last source pixel are left to the
// caller; returns how many pixels it mixed.
__attribute__((target("avx2"))) std::size_t mixPixelsAvx2(const std::uint8_t* src, std::ptrdiff_t lastFullOffset,
                                                          const std::ptrdiff_t* left, const std::ptrdiff_t* right,
                                                          const double* leftWeight, const double* rightWeight,
                                                          std::size_t count, double* out) {
    std::size_t x = 0;
    for (; x < count && left[x] <= lastFullOffset && right[x] <= lastFullOffset; ++x) {
        std::int32_t leftBytes, rightBytes;
        std::memcpy(&leftBytes, src + left[x], sizeof leftBytes);
        std::memcpy(&rightBytes, src + right[x], sizeof rightBytes);
        const __m256d l = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(leftBytes)));
        const __m256d r = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(rightBytes)));
        _mm256_storeu_pd(out + 3 * x, _mm256_add_pd(_mm256_mul_pd(l, _mm256_set1_pd(leftWeight[x])),
                                                    _mm256_mul_pd(r, _mm256_set1_pd(rightWeight[x]))));
    }
    return x;
}

// spreadGray sixteen pixels at a time, each gray byte shuffled into the
// three bytes of its pixel. Returns how many pixels it wrote.
__attribute__((target("avx2"))) std::size_t spreadGrayAvx2(const std::uint8_t* gray, std::size_t count,
                                                           std::uint8_t* dst) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gray + i));
        auto* out = reinterpret_cast<__m128i*>(dst + 3 * i);
        _mm_storeu_si128(out, _mm_shuffle_epi8(values, first));
        _mm_storeu_si128(out + 1, _mm_shuffle_epi8(values, second));
        _mm_storeu_si128(out + 2, _mm_shuffle_epi8(values, third));
    }
    return i;
}

// 255.0 in each lane whose pixel (at the lane's shift in the window of
// source bits) is white, 0.0 where it is black.
__attribute__((target("avx2"), always_inline)) inline __m256d whiteLevels(__m256i window, __m256i shifts) {
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i black = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_srlv_epi64(window, shifts), one), one);
    return _mm256_andnot_pd(_mm256_castsi256_pd(black), _mm256_set1_pd(255.0));
}

// Four lanes of the 1-bit enlargement's arithmetic: each source row's left
// and right pixels mixed as gray levels, the two rows mixed, and the lanes
// below blackBelow as the low four bits.
__attribute__((target("avx2"), always_inline)) inline int fourBlackBits(__m256i above, __m256i below,
                                                                     const BitColumns& columns, std::size_t at,
                                                                     __m256d upperWeight, __m256d lowerWeight,
                                                                     __m256d blackBelow) {
    std::int32_t leftBytes, rightBytes;
    std::memcpy(&leftBytes, columns.leftShift.data() + at, sizeof leftBytes);
    std::memcpy(&rightBytes, columns.rightShift.data() + at, sizeof rightBytes);
    const __m256i leftShifts = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(leftBytes));
    const __m256i rightShifts = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(rightBytes));
    const __m256d leftWeight = _mm256_loadu_pd(columns.leftWeight.data() + at);
    const __m256d rightWeight = _mm256_loadu_pd(columns.rightWeight.data() + at);
    const __m256d upper = _mm256_add_pd(_mm256_mul_pd(whiteLevels(above, leftShifts), leftWeight),
                                        _mm256_mul_pd(whiteLevels(above, rightShifts), rightWeight));
    const __m256d lower = _mm256_add_pd(_mm256_mul_pd(whiteLevels(below, leftShifts), leftWeight),
                                        _mm256_mul_pd(whiteLevels(below, rightShifts), rightWeight));
    const __m256d value = _mm256_add_pd(_mm256_mul_pd(upper, upperWeight), _mm256_mul_pd(lower, lowerWeight));
    return _mm256_movemask_pd(_mm256_cmp_pd(value, blackBelow, _CMP_LT_OQ));
}

// One target byte of the 1-bit enlargement from the windows of its upper
// and lower source rows: the columns are stored last pixel first, so that
// the lanes' bits fall into place.
__attribute__((target("avx2"))) std::uint8_t blackByteAvx2(std::uint32_t aboveBits, std::uint32_t belowBits,
                                                          const BitColumns& columns, std::int32_t byte, double fy,
                                                          double blackBelow) {
    const __m256i above = _mm256_set1_epi64x(aboveBits), below = _mm256_set1_epi64x(belowBits);
    const __m256d upperWeight = _mm256_set1_pd(1 - fy), lowerWeight = _mm256_set1_pd(fy);
    const __m256d limit = _mm256_set1_pd(blackBelow);
    const std::size_t at = 8 * static_cast<std::size_t>(byte);
    const int last = fourBlackBits(above, below, columns, at, upperWeight, lowerWeight, limit);
    const int first = fourBlackBits(above, below, columns, at + 4, upperWeight, lowerWeight, limit);
    return static_cast<std::uint8_t>(last | first << 4);
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// Each of count gray values into the three channels of a 24-bit pixel.
void spreadGray(const std::uint8_t* gray, std::size_t count, std::uint8_t* dst) {
    std::size_t i = 0;
#if defined(__x86_64__)
    if (hasAvx2()) i = spreadGrayAvx2(gray, count, dst);
#endif
    for (; i < count; ++i) dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = gray[i];
}

// dst[i] = roundedByte(above[i] * (1 - fy) + below[i] * fy), several values
// at a time where the processor allows: the same operations on each lane
// (IEEE products and sums, truncation, the test of the rest against a half).
void mixRows(const double* above, const double* below, double fy, std::uint8_t* dst, std::size_t count) {
    std::size_t i = 0;
#if defined(__x86_64__)
    if (hasAvx2()) i = mixRowsAvx2(above, below, fy, dst, count);
#endif
#if defined(__SSE2__)
    const __m128d upperWeight = _mm_set1_pd(1 - fy), lowerWeight = _mm_set1_pd(fy), half = _mm_set1_pd(0.5);
    for (; i + 2 <= count; i += 2) {
        const __m128d value = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(above + i), upperWeight),
                                         _mm_mul_pd(_mm_loadu_pd(below + i), lowerWeight));
        __m128i whole = _mm_cvttpd_epi32(value);  // two 32-bit wholes in the low lanes
        const __m128d rest = _mm_sub_pd(value, _mm_cvtepi32_pd(whole));
        // All ones (minus one) per 64-bit lane where the rest reaches a half,
        // moved to the two low 32-bit lanes and subtracted: plus one.
        const __m128i roundUp = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(rest, half)), _MM_SHUFFLE(3, 3, 2, 0));
        whole = _mm_sub_epi32(whole, roundUp);
        dst[i] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(whole));
        dst[i + 1] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(whole, 4)));
    }
#endif
    for (; i < count; ++i) dst[i] = roundedByte(above[i] * (1 - fy) + below[i] * fy);
}

// The horizontal step of bilinear byte scaling: per target column the
// offsets of its two source pixels and their weights, 1 - fx and fx.
struct MixColumns {
    std::vector<std::ptrdiff_t> left, right;
    std::vector<double> leftWeight, rightWeight;
};

MixColumns mixColumnsFor(const BilinearAxis& xs, int channels) {
    MixColumns columns;
    const std::size_t count = xs.low.size();
    columns.left.resize(count);
    columns.right.resize(count);
    columns.leftWeight.resize(count);
    columns.rightWeight.resize(count);
    for (std::size_t x = 0; x < count; ++x) {
        columns.left[x] = static_cast<std::ptrdiff_t>(xs.low[x]) * channels;
        columns.right[x] = static_cast<std::ptrdiff_t>(xs.high[x]) * channels;
        columns.leftWeight[x] = 1 - xs.fraction[x];
        columns.rightWeight[x] = xs.fraction[x];
    }
    return columns;
}

// out[x * Channels + c] = src[left + c] * (1 - fx) + src[right + c] * fx,
// from pixel `from` on.
template <int Channels>
void mixColumns(const std::uint8_t* src, const MixColumns& columns, double* out, std::size_t from = 0) {
    const std::size_t count = columns.left.size();
    for (std::size_t x = from; x < count; ++x) {
        const std::uint8_t* left = src + columns.left[x];
        const std::uint8_t* right = src + columns.right[x];
        const double leftWeight = columns.leftWeight[x], rightWeight = columns.rightWeight[x];
        for (int c = 0; c < Channels; ++c)
            out[x * Channels + c] = static_cast<double>(left[c]) * leftWeight + static_cast<double>(right[c]) * rightWeight;
    }
}

// mixColumns for a row of 24-bit pixels `width` pixels wide.
void mixColourColumns(const std::uint8_t* src, std::int32_t width, const MixColumns& columns, double* out) {
    std::size_t from = 0;
#if defined(__x86_64__)
    // Four bytes are read at each pixel: up to the last but one pixel.
    if (hasAvx2())
        from = mixPixelsAvx2(src, 3 * (static_cast<std::ptrdiff_t>(width) - 2), columns.left.data(),
                             columns.right.data(), columns.leftWeight.data(), columns.rightWeight.data(),
                             columns.left.size(), out);
#endif
    mixColumns<3>(src, columns, out, from);
}

// Whether every pixel of a 24-bit image has three equal channels: a gray
// page stored in colour.
bool channelsAgree(const CPICT_INFO& image) {
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = rowOf(image, y);
        for (std::int32_t x = 0; x < image.width; ++x, row += 3)
            if (row[0] != row[1] || row[0] != row[2]) return false;
    }
    return true;
}

// Bilinear scaling of gray and 24-bit colour, byte by byte: the same
// arithmetic as bilinearPixel with the positions worked out once per row
// and column (enlarging a page took longer than laying it out). The
// horizontal step of a source row, (left * (1 - fx) + right * fx), is the
// same for every target row that reads it: it is kept for the two source
// rows in use, so that an enlarged row mostly only mixes two kept rows.
// A colour image whose channels agree everywhere gives the same value in
// every channel: its first channel is scaled alone and copied to the others.
void scaleBilinearBytes(const CPICT_INFO& source, CPICT_INFO& made, double xStep, double yStep) {
    const int channels = source.bitsPerPixel / 8;
    const bool grayColour = channels == 3 && channelsAgree(source);
    const int mixedChannels = grayColour ? 1 : channels;
    const BilinearAxis xs = bilinearAxis(source.width, made.width, xStep);
    const BilinearAxis ys = bilinearAxis(source.height, made.height, yStep);
    const MixColumns columns = mixColumnsFor(xs, channels);
    const std::size_t rowValues = static_cast<std::size_t>(made.width) * mixedChannels;
    struct MixedRow {
        std::int32_t source = -1;
        std::vector<double> values;
    };
    MixedRow kept[2];
    // One value more than the row: the colour columns write a fourth
    // channel past each pixel.
    for (MixedRow& row : kept) row.values.resize(rowValues + 1);
    auto mixedRow = [&](std::int32_t sourceRow, int preferredSlot) -> const double* {
        for (MixedRow& row : kept)
            if (row.source == sourceRow) return row.values.data();
        MixedRow& row = kept[preferredSlot];
        if (mixedChannels == 3) mixColourColumns(rowOf(source, sourceRow), source.width, columns, row.values.data());
        else mixColumns<1>(rowOf(source, sourceRow), columns, row.values.data());
        row.source = sourceRow;
        return row.values.data();
    };
    std::vector<std::uint8_t> grayRow(grayColour ? made.width : 0);
    for (std::int32_t y = 0; y < made.height; ++y) {
        // The slot not holding the lower row is free for the upper one and
        // the other way round.
        const int aboveSlot = kept[1].source == ys.high[y] ? 0 : 1;
        const double* above = mixedRow(ys.low[y], aboveSlot);
        const double* below = mixedRow(ys.high[y], kept[0].source == ys.low[y] ? 1 : 0);
        if (!grayColour) {
            mixRows(above, below, ys.fraction[y], rowOf(made, y), rowValues);
            continue;
        }
        mixRows(above, below, ys.fraction[y], grayRow.data(), rowValues);
        spreadGray(grayRow.data(), grayRow.size(), rowOf(made, y));
    }
}

// Bilinear scaling of a 1-bit image into 1 bit: bilinearPixel with the
// positions worked out once, and without arithmetic where the four pixels
// agree (mixing equal values gives that value back within far less than a
// half, so rounding returns it). The horizontal mix of two source pixels
// has only four outcomes per target column, worked out once.
void scaleBilinearBits(const CPICT_INFO& source, CPICT_INFO& made, double xStep, double yStep, int threshold) {
    const BilinearAxis xs = bilinearAxis(source.width, made.width, xStep);
    const BilinearAxis ys = bilinearAxis(source.height, made.height, yStep);
    const std::uint32_t whiteOut = 255 < threshold ? 1u : 0u;
    const std::uint32_t blackOut = 0 < threshold ? 1u : 0u;
    // mixed[4 * x + (left << 1 | right)]: the left and right pixels of
    // column x (1 black) mixed as gray levels.
    std::vector<double> mixed(4 * static_cast<std::size_t>(made.width));
    for (std::int32_t x = 0; x < made.width; ++x) {
        const double fx = xs.fraction[x];
        for (int pair = 0; pair < 4; ++pair) {
            const double left = (pair & 2) ? 0.0 : 255.0, right = (pair & 1) ? 0.0 : 255.0;
            mixed[4 * static_cast<std::size_t>(x) + pair] = left * (1 - fx) + right * fx;
        }
    }
    // The source bytes each target byte reads: where they are white in both
    // source rows, so is the target byte (left white). They may hold pixels
    // the target byte does not read, which only makes the test stricter.
    const std::int32_t targetBytes = (made.width + 7) / 8;
    std::vector<std::int32_t> firstByte(targetBytes), lastByte(targetBytes);
    for (std::int32_t b = 0; b < targetBytes; ++b) {
        firstByte[b] = xs.low[8 * b] >> 3;
        lastByte[b] = xs.high[std::min(8 * b + 7, made.width - 1)] >> 3;
    }
    auto all = [](std::uint8_t value, const std::uint8_t* row, std::int32_t first, std::int32_t last) {
        for (std::int32_t i = first; i <= last; ++i)
            if (row[i] != value) return false;
        return true;
    };
    // Likewise a whole target byte over black source bytes is black.
    const std::int32_t wholeBytes = made.width / 8;
    // Source rows without a black byte: a target row between two of them
    // stays white (left white) when white stays white.
    std::vector<bool> blankRow(source.height);
    const std::int32_t sourceBytes = (source.width + 7) / 8;
    for (std::int32_t y = 0; y < source.height; ++y) blankRow[y] = all(0x00, rowOf(source, y), 0, sourceBytes - 1);
    // roundedByte(v) < threshold exactly where v < threshold - 0.5: the
    // rounding adds one where the rest past the whole reaches a half.
    const double blackBelow = threshold - 0.5;
    // Where a target byte reads at most three source bytes (enlargements),
    // they are taken as one 24-bit window per source row, and each pixel's
    // left and right source pixels lie at fixed shifts in it.
    constexpr std::int32_t kWindowBytes = 3;
    BitColumns columns;
    const std::size_t slots = 8 * static_cast<std::size_t>(targetBytes);
    columns.leftShift.resize(slots);
    columns.rightShift.resize(slots);
    columns.leftWeight.resize(slots);
    columns.rightWeight.resize(slots);
    auto slotOf = [](std::int32_t x) { return 8 * static_cast<std::size_t>(x >> 3) + 7 - (x & 7); };
    for (std::int32_t x = 0; x < made.width; ++x) {
        const std::int32_t windowStart = 8 * firstByte[x >> 3];
        const std::size_t slot = slotOf(x);
        columns.leftShift[slot] = static_cast<std::uint8_t>(8 * kWindowBytes - 1 - (xs.low[x] - windowStart));
        columns.rightShift[slot] = static_cast<std::uint8_t>(8 * kWindowBytes - 1 - (xs.high[x] - windowStart));
        columns.leftWeight[slot] = 1 - xs.fraction[x];
        columns.rightWeight[slot] = xs.fraction[x];
    }
#if defined(__x86_64__)
    // The wide path mixes every pixel, those of four equal source pixels
    // too: two white pixels mix to within a few units in the last place of
    // 255, which lies above any threshold less a half up to 255 and below
    // any from 256; black ones mix to 0 exactly. So it decides as the
    // shortcuts below do.
    const bool wide = hasAvx2();
#endif
    auto window = [](const std::uint8_t* row, std::int32_t first, std::int32_t last) {
        std::uint32_t bits = 0;
        for (std::int32_t i = first; i <= last; ++i) bits |= std::uint32_t{row[i]} << (8 * (kWindowBytes - 1 - (i - first)));
        return bits;
    };
    for (std::int32_t y = 0; y < made.height; ++y) {
        // Each row starts white: black pixels are set into it.
        std::uint8_t* dst = rowOf(made, y);
        std::memset(dst, 0, static_cast<std::size_t>(made.bytesPerRow));
        if (whiteOut == 0 && blankRow[ys.low[y]] && blankRow[ys.high[y]]) continue;
        const std::uint8_t* above = rowOf(source, ys.low[y]);
        const std::uint8_t* below = rowOf(source, ys.high[y]);
        const double fy = ys.fraction[y];
        bool windowed = false;
        std::uint32_t aboveBits = 0, belowBits = 0;
        for (std::int32_t x = 0; x < made.width; ++x) {
            if ((x & 7) == 0) {
                const std::int32_t b = x >> 3;
                const std::int32_t first = firstByte[b], last = lastByte[b];
                if (whiteOut == 0 && all(0x00, above, first, last) && all(0x00, below, first, last)) {
                    x += 7;
                    continue;
                }
                if (blackOut == 1 && b < wholeBytes && all(0xFF, above, first, last) && all(0xFF, below, first, last)) {
                    dst[b] = 0xFF;
                    x += 7;
                    continue;
                }
                windowed = last - first < kWindowBytes;
                if (windowed) {
                    aboveBits = window(above, first, last);
                    belowBits = window(below, first, last);
#if defined(__x86_64__)
                    if (wide) {
                        // Pixels past the row's end stay white.
                        const std::int32_t inRow = std::min(8, made.width - x);
                        dst[b] = static_cast<std::uint8_t>(
                            blackByteAvx2(aboveBits, belowBits, columns, b, fy, blackBelow) & (0xFF00u >> inRow));
                        x += 7;
                        continue;
                    }
#endif
                }
            }
            std::uint32_t top, bottom;
            if (windowed) {
                const std::size_t slot = slotOf(x);
                const unsigned leftShift = columns.leftShift[slot], rightShift = columns.rightShift[slot];
                top = ((aboveBits >> leftShift) & 1u) << 1 | ((aboveBits >> rightShift) & 1u);
                bottom = ((belowBits >> leftShift) & 1u) << 1 | ((belowBits >> rightShift) & 1u);
            } else {
                const std::int32_t left = xs.low[x], right = xs.high[x];
                top = pixelAt(above, left, 1) << 1 | pixelAt(above, right, 1);
                bottom = pixelAt(below, left, 1) << 1 | pixelAt(below, right, 1);
            }
            std::uint32_t out;
            if (top == 3 && bottom == 3) {
                out = blackOut;
            } else if (top == 0 && bottom == 0) {
                out = whiteOut;
            } else {
                const double* column = &mixed[4 * static_cast<std::size_t>(x)];
                out = column[top] * (1 - fy) + column[bottom] * fy < blackBelow ? 1u : 0u;
            }
            if (out != 0) dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (0x80u >> (x & 7)));
        }
    }
}

// Nearest-pixel scaling of 8- and 24-bit images into their own depth,
// whole pixels copied.
void scaleNearestBytes(const CPICT_INFO& source, CPICT_INFO& made, double xStep, double yStep) {
    const int channels = source.bitsPerPixel / 8;
    std::vector<std::ptrdiff_t> from(made.width);
    for (std::int32_t x = 0; x < made.width; ++x)
        from[x] = static_cast<std::ptrdiff_t>(std::min(static_cast<std::int32_t>((x + 0.5) * xStep), source.width - 1)) *
                  channels;
    std::int32_t previousSource = -1;
    for (std::int32_t y = 0; y < made.height; ++y) {
        const std::int32_t sourceRow = std::min(static_cast<std::int32_t>((y + 0.5) * yStep), source.height - 1);
        std::uint8_t* dst = rowOf(made, y);
        // An enlarged row repeats the row above when both take the same
        // source row.
        if (sourceRow == previousSource) {
            std::memcpy(dst, dst - made.bytesPerRow, static_cast<std::size_t>(made.width) * channels);
            continue;
        }
        previousSource = sourceRow;
        const std::uint8_t* src = rowOf(source, sourceRow);
        if (channels == 1) {
            for (std::int32_t x = 0; x < made.width; ++x) dst[x] = src[from[x]];
        } else {
            for (std::int32_t x = 0; x < made.width; ++x)
                for (int c = 0; c < channels; ++c) dst[static_cast<std::ptrdiff_t>(x) * channels + c] = src[from[x] + c];
        }
    }
}

// The scaled image's resolutions follow its size.
void setScaledResolutions(const CPICT_INFO& source, CPICT_INFO& made) {
    made.xDpi = scaledDpi(source.xDpi, made.width / static_cast<double>(source.width));
    made.yDpi = scaledDpi(source.yDpi, made.height / static_cast<double>(source.height));
    made.effectiveDpi = scaledDpi(source.effectiveDpi, made.height / static_cast<double>(source.height));
}

// Checks the request and works out the size of the image it makes; palette
// images are sampled by the nearest pixel.
int scaledSize(const CPICT_INFO* source, ScaleRequest& r, std::int32_t& width, std::int32_t& height) {
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (!(r.xFactor > 0) || !(r.yFactor > 0) || !std::isfinite(r.xFactor) || !std::isfinite(r.yFactor))
        return kIdravaBadParameter;
    const double w = std::max(1.0, std::round(source->width * r.xFactor));
    const double h = std::max(1.0, std::round(source->height * r.yFactor));
    if (w > kMaxSide || h > kMaxSide) return kIdravaTooLarge;
    // Indices cannot be averaged or interpolated.
    if (isPalette(*source) || source->bitsPerPixel == 4) r.sampling = Sampling::kNearest;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return kIdravaOk;
}

// Fills made (the scaled image's geometry and depth, the ends of its rows
// cleared) from source as the checked request asks, every pixel of every
// row, and gives it its resolutions.
void scalePixels(const CPICT_INFO* source, CPICT_INFO& made, const ScaleRequest& r) {
    setScaledResolutions(*source, made);
    const double xStep = static_cast<double>(source->width) / made.width;
    const double yStep = static_cast<double>(source->height) / made.height;
    const bool byteChannels = (source->bitsPerPixel == 8 || source->bitsPerPixel == 24) &&
                              r.outputBitsPerPixel == source->bitsPerPixel;
    if (r.sampling == Sampling::kBilinear && byteChannels) return scaleBilinearBytes(*source, made, xStep, yStep);
    if (r.sampling == Sampling::kNearest && byteChannels) return scaleNearestBytes(*source, made, xStep, yStep);
    if (r.sampling == Sampling::kBilinear && source->bitsPerPixel == 1 && r.outputBitsPerPixel == 1)
        return scaleBilinearBits(*source, made, xStep, yStep, r.threshold);
    const Spans xs = coveredSpans(source->width, made.width, made.width / static_cast<double>(source->width));
    const Spans ys = coveredSpans(source->height, made.height, made.height / static_cast<double>(source->height));
    // Area reduction of a 1-bit image: the OR of the source rows of a target
    // row shows the target pixels without a black pixel, which need no count.
    const bool areaBits = r.sampling == Sampling::kArea && source->bitsPerPixel == 1;
    std::vector<std::uint8_t> anyBlack(areaBits ? static_cast<std::size_t>(source->bytesPerRow) : 0);
    const std::uint32_t areaWhite = r.outputBitsPerPixel == 8 ? 255u : 0u;
    for (std::int32_t y = 0; y < made.height; ++y) {
        std::uint8_t* dst = rowOf(made, y);
        if (areaBits) {
            std::fill(anyBlack.begin(), anyBlack.end(), std::uint8_t{0});
            for (std::int32_t sy = ys.first[y]; sy < ys.last[y]; ++sy) {
                const std::uint8_t* row = rowOf(*source, sy);
                for (std::size_t i = 0; i < anyBlack.size(); ++i) anyBlack[i] |= row[i];
            }
        }
        const std::uint8_t* nearestRow = rowOf(*source, std::min(static_cast<std::int32_t>((y + 0.5) * yStep), source->height - 1));
        for (std::int32_t x = 0; x < made.width; ++x) {
            std::uint32_t v = 0;
            switch (r.sampling) {
            case Sampling::kNearest: {
                const auto sx = std::min(static_cast<std::int32_t>((x + 0.5) * xStep), source->width - 1);
                v = pixelAt(nearestRow, sx, source->bitsPerPixel);
                if (r.outputBitsPerPixel != source->bitsPerPixel) v = grayOf(*source, v);
                break;
            }
            case Sampling::kBilinear:
                v = bilinearPixel(*source, r, (x + 0.5) * xStep - 0.5, (y + 0.5) * yStep - 0.5);
                break;
            case Sampling::kArea:
                v = areaBits && blackInSpan(anyBlack.data(), xs.first[x], xs.last[x]) == 0
                        ? areaWhite
                        : areaPixel(*source, r, xs.first[x], xs.last[x], ys.first[y], ys.last[y]);
                break;
            }
            setPixel(dst, x, r.outputBitsPerPixel, v);
        }
    }
}

int scale(const CPICT_INFO* source, CPICT_INFO* target, ScaleRequest r) {
    if (!target) return kIdravaBadParameter;
    std::int32_t width = 0, height = 0;
    int result = scaledSize(source, r, width, height);
    if (result != kIdravaOk) return result;
    CPICT_INFO made{};
    result = makeImageToFill(*source, width, height, r.outputBitsPerPixel, made);
    if (result == kIdravaOk && r.outputBitsPerPixel == source->bitsPerPixel) result = copyPalette(*source, made);
    if (result != kIdravaOk) {
        std::free(made.bits);
        return result;
    }
    scalePixels(source, made, r);
    replaceImage(*target, made);
    return kIdravaOk;
}

ScaleRequest shrinkRequest(const CPICT_INFO* source, double factor, int smooth) {
    const Sampling sampling = !smooth ? Sampling::kNearest : (factor < 1 ? Sampling::kArea : Sampling::kBilinear);
    const int bpp = source ? source->bitsPerPixel : 0;
    return {factor, factor, sampling, bpp, 128, 0.5};
}

Sampling methodSampling(int method) { return method == kScaleNearest ? Sampling::kNearest : Sampling::kBilinear; }

int thresholdOrDefault(int threshold) { return threshold > 0 ? threshold : 128; }

}  // namespace

int MakeShrinkImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double factor, int smooth) {
    return scale(source, target, shrinkRequest(source, factor, smooth));
}

namespace idrava {

int shrunkSize(const CPICT_INFO* source, double factor, std::int32_t* width, std::int32_t* height) {
    if (!width || !height) return kIdravaBadParameter;
    ScaleRequest r = shrinkRequest(source, factor, 1);
    return scaledSize(source, r, *width, *height);
}

int shrinkImageInto(const CPICT_INFO* source, double factor, int smooth, std::uint8_t* pixels, CPICT_INFO* made,
                    const CPICT_INFO* scaledGray) {
    if (!pixels || !made) return kIdravaBadParameter;
    ScaleRequest r = shrinkRequest(source, factor, smooth);
    std::int32_t width = 0, height = 0;
    int result = scaledSize(source, r, width, height);
    if (result != kIdravaOk) return result;
    CPICT_INFO image = *source;
    image.bits = pixels;
    image.palette = nullptr;
    image.paletteCount = 0;
    image.width = width;
    image.height = height;
    image.bytesPerRow = CalculateCje(width, source->bitsPerPixel);
    result = copyPalette(*source, image);
    if (result != kIdravaOk) return result;
    clearRowEnds(image);
    // The gray page, enlarged bilinearly at the same size, holds the
    // luminance of each pixel, which for three equal channels is the first
    // channel: exactly what the bilinear scaling gives a gray page in colour.
    const bool fromGray = scaledGray != nullptr && r.sampling == Sampling::kBilinear && source->bitsPerPixel == 24 &&
                          scaledGray->bitsPerPixel == 8 && scaledGray->paletteCount == 0 && scaledGray->bits &&
                          scaledGray->width == width && scaledGray->height == height && channelsAgree(*source);
    if (fromGray) {
        setScaledResolutions(*source, image);
        for (std::int32_t y = 0; y < height; ++y)
            spreadGray(rowOf(*scaledGray, y), static_cast<std::size_t>(width), rowOf(image, y));
    } else {
        scalePixels(source, image, r);
    }
    *made = image;
    return kIdravaOk;
}

}  // namespace idrava

int MakeShrink8BitPictFrom1BitPict(const CPICT_INFO* source, CPICT_INFO* target, double factor) {
    if (source && source->bitsPerPixel != 1) return kIdravaBadDepth;
    return scale(source, target, {factor, factor, Sampling::kArea, 8, 128, 0.5});
}

int MIMakeAliasingShrink1BitPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor,
                                 double minBlackShare) {
    if (source && source->bitsPerPixel != 1) return kIdravaBadDepth;
    if (xFactor > 1 || yFactor > 1 || !(minBlackShare >= 0)) return kIdravaBadParameter;
    return scale(source, target, {xFactor, yFactor, Sampling::kArea, 1, 128, minBlackShare});
}

int MakeExpandImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double factor, int method, int threshold) {
    return MakeXYExpandImageFromPict(source, target, factor, factor, method, threshold);
}

int MakeXYExpandImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor,
                              int method, int threshold) {
    const int bpp = source ? source->bitsPerPixel : 0;
    return scale(source, target, {xFactor, yFactor, methodSampling(method), bpp, thresholdOrDefault(threshold), 0.5});
}

int MakeXYScalingImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor, int,
                               int method, int threshold) {
    return MakeXYExpandImageFromPict(source, target, xFactor, yFactor, method, threshold);
}
