// Tesseract routines, and the OpenMP runtime's as Tesseract calls them,
// replaced with cheaper ones of the same effect.
//
// Tesseract calls these routines through the library's symbol table, where a
// definition in an engine library, loaded before Tesseract, comes first. Each definition below carries the routine's symbol name; built
// against a Tesseract whose routines are named otherwise, it only goes unused
// and Tesseract does the work itself again. The engine core is a static
// archive: TessLineReader::open references this file, so that every engine
// library that reads lines carries it.
//
// Some replacements work on Tesseract's objects directly, whose layouts are
// those of Tesseract 5.3.0 (see tess_replacements.h): with any other
// Tesseract they hand every call on to its own routine.

#include "tess_replacements.h"

#include <dlfcn.h>
#include <immintrin.h>
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

std::atomic<int> ambiguityTablesSkipped{0};
std::atomic<int> lineImagesRaw{0};
std::atomic<int> adaptedTemplatesSkipped{0};

// The Tesseract whose object layouts tess_replacements.h and this file mirror.
constexpr char kLayoutVersion[] = "5.3.0";
const bool layoutKnown = std::strcmp(tesseract::TessBaseAPI::Version(), kLayoutVersion) == 0;

// The routine a replacement hands a call on to: the next definition of its
// symbol after this one. Every engine library carries its own copy of this
// file, and Tesseract binds each symbol to the first copy in its lookup
// order; a copy that does not take a call hands it to the next copy, and the
// last to Tesseract's or the OpenMP runtime's own routine. So a call reaches
// the copy whose state it needs (the engine library that opened a reader in
// a LineModelOnlyInit) wherever that copy stands in the order.
template <typename Function>
Function ownRoutine(const char* symbol) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

// Tesseract's Init fills a table of character ambiguities ("rn" read for
// "m" and the like) from a list built into the library, for every language,
// whatever the engine mode. Only its legacy classifier and word stopper ever
// look the table up; every Tesseract this program opens reads with the line
// model alone (OEM_LSTM_ONLY, and the installed language data carry no legacy
// model), and a Tesseract built without the legacy engine never fills it.
// Filling it is most of Init: some 400 million instructions, a quarter of a
// small English page's reading. The table stays as Init made it, empty, and
// the line model's readings do not change.
extern "C" __attribute__((visibility("default"))) void varnelSkipUniversalAmbiguities(void*, const void*, void*) __asm__(
    "_ZN9tesseract13UnicharAmbigs13LoadUniversalERKNS_10UNICHARSETEPS1_");
extern "C" void varnelSkipUniversalAmbiguities(void*, const void*, void*) {
    ambiguityTablesSkipped.fetch_add(1, std::memory_order_relaxed);
}

// Tesseract hands each line to its line model in an ImageData, which keeps
// the line's image as the bytes of a PNG file (its routine falls back to PNM
// where PNG fails) and decodes them again before scaling the line for the
// model: a deflate and an inflate of every line, a twentieth of the reading
// of a page of vertical old print. The bytes never leave the process; they
// are kept here as the image's own rows, and read back from either form.
extern "C" __attribute__((visibility("default"))) void varnelStoreLineImage(Pix* pix, std::vector<char>* bytes) __asm__(
    "_ZN9tesseract9ImageData14SetPixInternalENS_5ImageEPSt6vectorIcSaIcEE");
extern "C" void varnelStoreLineImage(Pix* pix, std::vector<char>* bytes) {
    lineImagesRaw.fetch_add(1, std::memory_order_relaxed);
    engine::storeLineImage(pix, bytes);
}

extern "C" __attribute__((visibility("default"))) Pix* varnelLoadLineImage(const std::vector<char>& bytes) __asm__(
    "_ZN9tesseract9ImageData14GetPixInternalERKSt6vectorIcSaIcEE");
extern "C" Pix* varnelLoadLineImage(const std::vector<char>& bytes) { return engine::loadLineImage(bytes); }

// Tesseract's Init builds its legacy classifier's adapted templates, one
// class per character of the language with its own class pruner share:
// some 15 MB written afresh for Japanese, a twentieth of reading a small page. A
// Tesseract that reads with its line model alone never adapts: it only asks
// whether the templates are empty or full, and deletes them. An Init held in
// a LineModelOnlyInit makes them empty, as a Tesseract whose templates hold
// no class yet; every other construction is Tesseract's own.
namespace {

thread_local int lineModelOnlyInits = 0;

// ADAPT_TEMPLATES_STRUCT: the class table of the integer templates, the
// counts of its classes, and each class's adapted state.
constexpr int kMaxClasses = 32767;
constexpr std::size_t kIntTemplatesBytes = 0x42000;  // sizeof(INT_TEMPLATES_STRUCT)
struct AdaptedTemplatesLayout {
    void* templates;
    int nonEmptyClasses;
    std::uint8_t permanentClasses;
    void* classes[kMaxClasses];
};

}  // namespace

#define INT_TEMPLATES_CONSTRUCTOR "_ZN9tesseract20INT_TEMPLATES_STRUCTC1Ev"
extern "C" void tesseractIntTemplates(void* self) __asm__(INT_TEMPLATES_CONSTRUCTOR);

#define ADAPT_TEMPLATES_CONSTRUCTOR "_ZN9tesseract22ADAPT_TEMPLATES_STRUCTC1ERNS_10UNICHARSETE"
extern "C" __attribute__((visibility("default"))) void varnelAdaptedTemplates(AdaptedTemplatesLayout*, void*) __asm__(
    ADAPT_TEMPLATES_CONSTRUCTOR);
extern "C" void varnelAdaptedTemplates(AdaptedTemplatesLayout* self, void* unicharset) {
    if (!layoutKnown || lineModelOnlyInits == 0) {
        static const auto own = ownRoutine<decltype(&varnelAdaptedTemplates)>(ADAPT_TEMPLATES_CONSTRUCTOR);
        return own(self, unicharset);
    }
    adaptedTemplatesSkipped.fetch_add(1, std::memory_order_relaxed);
    // Deleted by Tesseract's destructor with the size it allocates.
    self->templates = ::operator new(kIntTemplatesBytes);
    tesseractIntTemplates(self->templates);
    self->nonEmptyClasses = 0;
    self->permanentClasses = 0;
    std::fill(std::begin(self->classes), std::end(self->classes), nullptr);
}

namespace engine {

bool tesseractLayoutKnown() { return layoutKnown; }
int universalAmbiguityLoadsSkipped() { return ambiguityTablesSkipped.load(std::memory_order_relaxed); }
int lineImagesKeptRaw() { return lineImagesRaw.load(std::memory_order_relaxed); }
int adaptedTemplatesLeftEmpty() { return adaptedTemplatesSkipped.load(std::memory_order_relaxed); }

LineModelOnlyInit::LineModelOnlyInit() { ++lineModelOnlyInits; }
LineModelOnlyInit::~LineModelOnlyInit() { --lineModelOnlyInits; }

namespace {

constexpr char kRawMagic[8] = {'V', 'R', 'N', 'L', 'R', 'A', 'W', '1'};

// What a raw image's bytes start with; its rows of wordsPerLine 32-bit words
// follow, as leptonica keeps them.
struct RawHeader {
    char magic[sizeof kRawMagic];
    std::int32_t width, height, depth, samplesPerPixel, xResolution, yResolution, wordsPerLine;
};

bool isRawDepth(int depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32; }

// Tesseract's own form: PNG, else PNM; nothing where both fail.
void storeEncoded(Pix* pix, std::vector<char>* bytes) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMem(&data, &size, pix, IFF_PNG) != 0 && pixWriteMem(&data, &size, pix, IFF_PNM) != 0) {
        bytes->clear();
        return;
    }
    bytes->assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    lept_free(data);
}

}  // namespace

void storeLineImage(Pix* pix, std::vector<char>* bytes) {
    if (!pix) {
        bytes->clear();
        return;
    }
    // A colour map stays with the encoded form, which keeps it.
    if (pixGetColormap(pix) || !isRawDepth(pixGetDepth(pix))) {
        storeEncoded(pix, bytes);
    } else {
        RawHeader header{};
        std::memcpy(header.magic, kRawMagic, sizeof kRawMagic);
        header.width = pixGetWidth(pix);
        header.height = pixGetHeight(pix);
        header.depth = pixGetDepth(pix);
        header.samplesPerPixel = pixGetSpp(pix);
        header.xResolution = pixGetXRes(pix);
        header.yResolution = pixGetYRes(pix);
        header.wordsPerLine = pixGetWpl(pix);
        const std::size_t rows = static_cast<std::size_t>(header.height) * header.wordsPerLine * sizeof(l_uint32);
        bytes->resize(sizeof header + rows);
        std::memcpy(bytes->data(), &header, sizeof header);
        std::memcpy(bytes->data() + sizeof header, pixGetData(pix), rows);
    }
    pixDestroy(&pix);
}

Pix* loadLineImage(const std::vector<char>& bytes) {
    if (bytes.empty()) return nullptr;
    RawHeader header{};
    if (bytes.size() < sizeof header || std::memcmp(bytes.data(), kRawMagic, sizeof kRawMagic) != 0)
        return pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size());
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.width <= 0 || header.height <= 0 || !isRawDepth(header.depth) ||
        header.wordsPerLine != (static_cast<std::int64_t>(header.width) * header.depth + 31) / 32)
        return nullptr;
    const std::size_t rows = static_cast<std::size_t>(header.height) * header.wordsPerLine * sizeof(l_uint32);
    if (bytes.size() != sizeof header + rows) return nullptr;
    Pix* pix = pixCreateNoInit(header.width, header.height, header.depth);
    if (!pix) return nullptr;
    pixSetSpp(pix, header.samplesPerPixel);
    pixSetResolution(pix, header.xResolution, header.yResolution);
    std::memcpy(pixGetData(pix), bytes.data() + sizeof header, rows);
    return pix;
}

}  // namespace engine

// Reading a line, Tesseract's network walks its input and every layer's
// output one position at a time through tiny routines of its library:
// stepping a position (StrideMap::Index), copying, max-pooling and writing
// one time step (NetworkIO). Each is a call through the symbol table, several
// of them call one another the same way (the first convolution makes a dozen
// such calls for every pixel of the line), and the byte conversion of an
// integer model's outputs is a scalar loop: together a sixth of the reading
// of a page of vertical old print. Done here, each as Tesseract's does it, to
// the byte; the convolution's loop too, so that its steps are no calls.
// Tesseract's own routines that the convolution below calls as Tesseract's
// does: the output sized as the input, and a window's part off the image
// filled from the layer's random numbers (the same numbers in the same order).
extern "C" void tesseractResizeToMap(engine::tess_network::NetworkIOLayout* io, bool intMode,
                                     const engine::tess_network::StrideMapLayout* map, int features)
    __asm__("_ZN9tesseract9NetworkIO11ResizeToMapEbRKNS_9StrideMapEi");
extern "C" void tesseractRandomize(engine::tess_network::NetworkIOLayout* io, int t, int offset, int count,
                                   void* random) __asm__("_ZN9tesseract9NetworkIO9RandomizeEiiiPNS_5TRandE");

namespace engine::tess_network {

namespace {

// An integer model keeps a value of [-1, 1] as a byte: the value times 127,
// rounded half away from zero, clipped to ±127.
constexpr float kByteScale = 127.0f;
constexpr int kByteLimit = 127;

// Tesseract's own rounding of one value. The conversion of a value out of
// int's range (or not a number) gives INT_MIN as the processor's does for
// Tesseract, which the clip then makes -127.
std::int8_t scaledByte(float value) {
    const float scaled = value * kByteScale;
    const bool positive = scaled >= 0.0f;
    const int truncated = _mm_cvtt_ss2si(_mm_set_ss(positive ? scaled + 0.5f : 0.5f - scaled));
    const int rounded = positive ? truncated : static_cast<int>(0u - static_cast<unsigned>(truncated));
    return static_cast<std::int8_t>(std::clamp(rounded, -kByteLimit, kByteLimit));
}

__attribute__((target("avx2"))) void writeBytesAvx2(const float* input, int count, std::int8_t* out) {
    const __m256 scale = _mm256_set1_ps(kByteScale), half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    const __m256i lowest = _mm256_set1_epi32(-kByteLimit), highest = _mm256_set1_epi32(kByteLimit);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 scaled = _mm256_mul_ps(_mm256_loadu_ps(input + i), scale);
        const __m256 positive = _mm256_cmp_ps(scaled, zero, _CMP_GE_OQ);
        const __m256 magnitude = _mm256_blendv_ps(_mm256_sub_ps(half, scaled), _mm256_add_ps(scaled, half), positive);
        const __m256i truncated = _mm256_cvttps_epi32(magnitude);
        __m256i rounded = _mm256_blendv_epi8(_mm256_sub_epi32(_mm256_setzero_si256(), truncated), truncated,
                                             _mm256_castps_si256(positive));
        rounded = _mm256_min_epi32(_mm256_max_epi32(rounded, lowest), highest);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi16(words, words));
    }
    for (; i < count; ++i) out[i] = scaledByte(input[i]);
}

__attribute__((target("avx2"))) void maxpoolBytesAvx2(std::int8_t* dest, const std::int8_t* source, int count,
                                                      int sourceT, int* maxLine) {
    const __m256i sourceTs = _mm256_set1_epi32(sourceT);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i kept = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest + i)));
        const __m256i offered = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i)));
        const __m256i larger = _mm256_cmpgt_epi32(offered, kept);
        const __m256i best = _mm256_max_epi32(kept, offered);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i), _mm_packs_epi16(words, words));
        auto* where = reinterpret_cast<__m256i*>(maxLine + i);
        _mm256_storeu_si256(where, _mm256_blendv_epi8(_mm256_loadu_si256(where), sourceTs, larger));
    }
    for (; i < count; ++i)
        if (dest[i] < source[i]) {
            dest[i] = source[i];
            maxLine[i] = sourceT;
        }
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

template <typename T>
T* row(const Array2dLayout<T>& table, int t) {
    return table.array + static_cast<std::ptrdiff_t>(t) * table.dim2;
}

void setTFromIndices(StrideIndexLayout& index) {
    index.t = 0;
    for (int d = 0; d < DimensionCount; ++d) index.t += index.map->tIncrements[d] * index.indices[d];
}

bool isLast(const StrideIndexLayout& index, int dimension) {
    return maxIndexOfDim(index, dimension) == index.indices[dimension];
}

}  // namespace

int maxIndexOfDim(const StrideIndexLayout& index, int dimension) {
    const StrideMapLayout& map = *index.map;
    const int last = map.shape[dimension] - 1;
    if (dimension == Batch) return last;
    const auto batch = static_cast<std::size_t>(index.indices[Batch]);
    const std::vector<int>& sizes = dimension == Height ? map.heights : map.widths;
    if (batch >= sizes.size() || sizes[batch] > last) return last;
    return sizes[batch] - 1;
}

bool isValid(const StrideIndexLayout& index) {
    for (int d = 0; d < DimensionCount; ++d)
        if (index.indices[d] < 0) return false;
    for (int d = 0; d < DimensionCount; ++d)
        if (index.indices[d] > maxIndexOfDim(index, d)) return false;
    return true;
}

bool addOffset(StrideIndexLayout& index, int offset, int dimension) {
    index.indices[dimension] += offset;
    setTFromIndices(index);
    return isValid(index);
}

bool increment(StrideIndexLayout& index) {
    for (int d = DimensionCount - 1; d >= 0; --d) {
        if (!isLast(index, d)) {
            index.t += index.map->tIncrements[d];
            ++index.indices[d];
            return true;
        }
        index.t -= index.map->tIncrements[d] * index.indices[d];
        index.indices[d] = 0;
    }
    return false;
}

void writeTimeStepPart(NetworkIOLayout& io, int t, int offset, int count, const float* input) {
    if (io.intMode) {
        std::int8_t* out = row(io.bytes, t) + offset;
        if (hasAvx2())
            writeBytesAvx2(input, count, out);
        else
            for (int i = 0; i < count; ++i) out[i] = scaledByte(input[i]);
    } else if (count > 0) {
        std::memcpy(row(io.floats, t) + offset, input, static_cast<std::size_t>(count) * sizeof(float));
    }
}

void maxpoolTimeStep(NetworkIOLayout& io, int destT, const NetworkIOLayout& source, int sourceT, int* maxLine) {
    if (io.intMode) {
        std::int8_t* dest = row(io.bytes, destT);
        const std::int8_t* offered = row(source.bytes, sourceT);
        if (hasAvx2()) {
            maxpoolBytesAvx2(dest, offered, io.bytes.dim2, sourceT, maxLine);
            return;
        }
        for (int i = 0; i < io.bytes.dim2; ++i)
            if (dest[i] < offered[i]) {
                dest[i] = offered[i];
                maxLine[i] = sourceT;
            }
    } else {
        float* dest = row(io.floats, destT);
        const float* offered = row(source.floats, sourceT);
        for (int i = 0; i < io.floats.dim2; ++i)
            if (dest[i] < offered[i]) {
                dest[i] = offered[i];
                maxLine[i] = sourceT;
            }
    }
}

static_assert(offsetof(ConvolveLayout, inputs) == 0x18 && offsetof(ConvolveLayout, randomizer) == 0x58 &&
              offsetof(ConvolveLayout, halfY) == 0x64);
static_assert(offsetof(NetworkIOLayout, intMode) == 0x40 && offsetof(NetworkIOLayout, strideMap) == 0x48);

void copyTimeStep(NetworkIOLayout& io, int destT, int destOffset, int count, const NetworkIOLayout& source,
                  int sourceT, int sourceOffset) {
    if (count <= 0) return;
    if (io.intMode)
        std::memcpy(row(io.bytes, destT) + destOffset, row(source.bytes, sourceT) + sourceOffset,
                    static_cast<std::size_t>(count));
    else
        std::memcpy(row(io.floats, destT) + destOffset, row(source.floats, sourceT) + sourceOffset,
                    static_cast<std::size_t>(count) * sizeof(float));
}

void convolveForward(const ConvolveLayout& layer, const NetworkIOLayout& input, NetworkIOLayout& output) {
    tesseractResizeToMap(&output, input.intMode, &input.strideMap, layer.outputs);
    const int column = 2 * layer.halfY + 1;  // inputs stacked per x of the window
    StrideIndexLayout at{&output.strideMap, 0, {}};
    do {
        int outX = 0;
        for (int x = -layer.halfX; x <= layer.halfX; ++x, outX += column * layer.inputs) {
            StrideIndexLayout atX = at;
            if (!addOffset(atX, x, Width)) {
                tesseractRandomize(&output, at.t, outX, column * layer.inputs, layer.randomizer);
                continue;
            }
            int outY = outX;
            for (int y = -layer.halfY; y <= layer.halfY; ++y, outY += layer.inputs) {
                StrideIndexLayout atY = atX;
                if (addOffset(atY, y, Height))
                    copyTimeStep(output, at.t, outY, layer.inputs, input, atY.t, 0);
                else
                    tesseractRandomize(&output, at.t, outY, layer.inputs, layer.randomizer);
            }
        }
    } while (increment(at));
}

}  // namespace engine::tess_network


// The steps under Tesseract's symbol names. Tesseract checks that the two
// sides of a copy or a max-pool are both integer or both float, and stops
// with its error where they are not: that case is left to its own routine.

using engine::tess_network::NetworkIOLayout;
using engine::tess_network::StrideIndexLayout;
namespace steps = engine::tess_network;

#define MAX_INDEX_OF_DIM "_ZNK9tesseract9StrideMap5Index13MaxIndexOfDimENS_14FlexDimensionsE"
extern "C" __attribute__((visibility("default"))) int varnelMaxIndexOfDim(const StrideIndexLayout*, int) __asm__(MAX_INDEX_OF_DIM);
extern "C" int varnelMaxIndexOfDim(const StrideIndexLayout* index, int dimension) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelMaxIndexOfDim)>(MAX_INDEX_OF_DIM);
        return own(index, dimension);
    }
    return steps::maxIndexOfDim(*index, dimension);
}

#define IS_VALID "_ZNK9tesseract9StrideMap5Index7IsValidEv"
extern "C" __attribute__((visibility("default"))) bool varnelIsValid(const StrideIndexLayout*) __asm__(IS_VALID);
extern "C" bool varnelIsValid(const StrideIndexLayout* index) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelIsValid)>(IS_VALID);
        return own(index);
    }
    return steps::isValid(*index);
}

#define IS_LAST "_ZNK9tesseract9StrideMap5Index6IsLastENS_14FlexDimensionsE"
extern "C" __attribute__((visibility("default"))) bool varnelIsLast(const StrideIndexLayout*, int) __asm__(IS_LAST);
extern "C" bool varnelIsLast(const StrideIndexLayout* index, int dimension) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelIsLast)>(IS_LAST);
        return own(index, dimension);
    }
    return steps::isLast(*index, dimension);
}

#define ADD_OFFSET "_ZN9tesseract9StrideMap5Index9AddOffsetEiNS_14FlexDimensionsE"
extern "C" __attribute__((visibility("default"))) bool varnelAddOffset(StrideIndexLayout*, int, int) __asm__(ADD_OFFSET);
extern "C" bool varnelAddOffset(StrideIndexLayout* index, int offset, int dimension) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelAddOffset)>(ADD_OFFSET);
        return own(index, offset, dimension);
    }
    return steps::addOffset(*index, offset, dimension);
}

#define SET_T_FROM_INDICES "_ZN9tesseract9StrideMap5Index15SetTFromIndicesEv"
extern "C" __attribute__((visibility("default"))) void varnelSetTFromIndices(StrideIndexLayout*) __asm__(SET_T_FROM_INDICES);
extern "C" void varnelSetTFromIndices(StrideIndexLayout* index) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelSetTFromIndices)>(SET_T_FROM_INDICES);
        return own(index);
    }
    steps::setTFromIndices(*index);
}

#define INCREMENT "_ZN9tesseract9StrideMap5Index9IncrementEv"
extern "C" __attribute__((visibility("default"))) bool varnelIncrement(StrideIndexLayout*) __asm__(INCREMENT);
extern "C" bool varnelIncrement(StrideIndexLayout* index) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelIncrement)>(INCREMENT);
        return own(index);
    }
    return steps::increment(*index);
}

#define WRITE_TIME_STEP_PART "_ZN9tesseract9NetworkIO17WriteTimeStepPartEiiiPKf"
extern "C" __attribute__((visibility("default"))) void varnelWriteTimeStepPart(NetworkIOLayout*, int, int, int, const float*) __asm__(WRITE_TIME_STEP_PART);
extern "C" void varnelWriteTimeStepPart(NetworkIOLayout* io, int t, int offset, int count, const float* input) {
    if (!layoutKnown) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelWriteTimeStepPart)>(WRITE_TIME_STEP_PART);
        return own(io, t, offset, count, input);
    }
    steps::writeTimeStepPart(*io, t, offset, count, input);
}

#define COPY_TIME_STEP_GENERAL "_ZN9tesseract9NetworkIO19CopyTimeStepGeneralEiiiRKS0_ii"
extern "C" __attribute__((visibility("default"))) void varnelCopyTimeStepGeneral(NetworkIOLayout*, int, int, int, const NetworkIOLayout*, int, int)
    __asm__(COPY_TIME_STEP_GENERAL);
extern "C" void varnelCopyTimeStepGeneral(NetworkIOLayout* io, int destT, int destOffset, int count,
                                          const NetworkIOLayout* source, int sourceT, int sourceOffset) {
    if (!layoutKnown || io->intMode != source->intMode) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelCopyTimeStepGeneral)>(COPY_TIME_STEP_GENERAL);
        return own(io, destT, destOffset, count, source, sourceT, sourceOffset);
    }
    steps::copyTimeStep(*io, destT, destOffset, count, *source, sourceT, sourceOffset);
}

// A convolution layer's forward pass: for each position of the output, the
// window of inputs around it stacked, x by x and y by y.
#define CONVOLVE_FORWARD "_ZN9tesseract8Convolve7ForwardEbRKNS_9NetworkIOEPKNS_15TransposedArrayEPNS_14NetworkScratchEPS1_"
extern "C" __attribute__((visibility("default"))) void varnelConvolveForward(const steps::ConvolveLayout*, bool, const NetworkIOLayout*,
                                                                            const void*, void*, NetworkIOLayout*) __asm__(CONVOLVE_FORWARD);
extern "C" void varnelConvolveForward(const steps::ConvolveLayout* layer, bool debug, const NetworkIOLayout* input,
                                      const void* transposed, void* scratch, NetworkIOLayout* output) {
    // Tesseract's own draws the layer's output in a debug window.
    if (!layoutKnown || debug) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelConvolveForward)>(CONVOLVE_FORWARD);
        return own(layer, debug, input, transposed, scratch, output);
    }
    steps::convolveForward(*layer, *input, *output);
}

#define MAXPOOL_TIME_STEP "_ZN9tesseract9NetworkIO15MaxpoolTimeStepEiRKS0_iPi"
extern "C" __attribute__((visibility("default"))) void varnelMaxpoolTimeStep(NetworkIOLayout*, int, const NetworkIOLayout*, int, int*) __asm__(MAXPOOL_TIME_STEP);
extern "C" void varnelMaxpoolTimeStep(NetworkIOLayout* io, int destT, const NetworkIOLayout* source, int sourceT,
                                      int* maxLine) {
    if (!layoutKnown || io->intMode != source->intMode) [[unlikely]] {
        static const auto own = ownRoutine<decltype(&varnelMaxpoolTimeStep)>(MAXPOOL_TIME_STEP);
        return own(io, destT, source, sourceT, maxLine);
    }
    steps::maxpoolTimeStep(*io, destT, *source, sourceT, maxLine);
}

// The line model opens an OpenMP parallel region for every time step of
// every recurrent layer (its four gates as sections) and for its fully
// connected layers. Where the team would be this thread alone (a thread
// limit of 1, or one thread asked for) the OpenMP runtime still builds the
// team and ends it with a barrier that wakes waiters through a system call:
// some 30,000 calls for a small Japanese page, a twelfth of its reading. A
// region that would run alone outside any other runs here as a plain call,
// its sections in order, as the runtime's team of one runs them; every other
// region, and every section of one, is the runtime's own.
namespace {

std::atomic<int> regionsAlone{0};

// The sections of the region this thread runs alone: the next to hand out,
// 1-based as the runtime counts them, and how many there are.
struct SectionsAlone {
    unsigned next = 1;
    unsigned count = 0;
};
thread_local SectionsAlone* sectionsAlone = nullptr;

// While the runtime runs a region opened inside one run alone, its sections
// are the runtime's to hand out, not those of the region around it.
class RuntimeRegion {
public:
    RuntimeRegion() : outer_(std::exchange(sectionsAlone, nullptr)) {}
    ~RuntimeRegion() { sectionsAlone = outer_; }
    RuntimeRegion(const RuntimeRegion&) = delete;
    RuntimeRegion& operator=(const RuntimeRegion&) = delete;

private:
    SectionsAlone* const outer_;
};

bool wouldRunAlone(unsigned requestedThreads) {
    if (omp_get_level() != 0) return false;
    if (omp_get_thread_limit() == 1) return true;
    return (requestedThreads != 0 ? requestedThreads : static_cast<unsigned>(omp_get_max_threads())) == 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GOMP_parallel(void (*body)(void*), void* data, unsigned threads,
                                                                    unsigned flags) {
    if (wouldRunAlone(threads)) {
        regionsAlone.fetch_add(1, std::memory_order_relaxed);
        body(data);
        return;
    }
    static const auto own = ownRoutine<decltype(&GOMP_parallel)>("GOMP_parallel");
    const RuntimeRegion region;
    own(body, data, threads, flags);
}

extern "C" __attribute__((visibility("default"))) void GOMP_parallel_sections(void (*body)(void*), void* data,
                                                                             unsigned threads, unsigned count,
                                                                             unsigned flags) {
    if (wouldRunAlone(threads)) {
        regionsAlone.fetch_add(1, std::memory_order_relaxed);
        SectionsAlone sections{1, count};
        SectionsAlone* const outer = std::exchange(sectionsAlone, &sections);
        body(data);
        sectionsAlone = outer;
        return;
    }
    static const auto own = ownRoutine<decltype(&GOMP_parallel_sections)>("GOMP_parallel_sections");
    const RuntimeRegion region;
    own(body, data, threads, count, flags);
}

extern "C" __attribute__((visibility("default"))) unsigned GOMP_sections_next() {
    if (SectionsAlone* sections = sectionsAlone) return sections->next <= sections->count ? sections->next++ : 0;
    static const auto own = ownRoutine<decltype(&GOMP_sections_next)>("GOMP_sections_next");
    return own();
}

extern "C" __attribute__((visibility("default"))) void GOMP_sections_end_nowait() {
    if (sectionsAlone) return;
    static const auto own = ownRoutine<decltype(&GOMP_sections_end_nowait)>("GOMP_sections_end_nowait");
    own();
}

namespace engine {

int parallelRegionsRunAlone() { return regionsAlone.load(std::memory_order_relaxed); }

}  // namespace engine
