// Tesseract routines replaced by the engine libraries: each still does what
// Tesseract's own does, byte for byte where Tesseract's can be called beside
// it, and Tesseract goes through them when the line reader reads.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

#include <leptonica/allheaders.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "binary_page.h"        // for renderText
#include "rendered_line_ink.h"  // for inkOf
#include "tess_line_reader.h"
#include "tess_replacements.h"

using namespace engine;
using namespace engine::tess_network;

// The OpenMP runtime's entry points that a compiler's parallel regions call.
extern "C" {
void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags);
void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads, unsigned count, unsigned flags);
unsigned GOMP_sections_next();
void GOMP_sections_end_nowait();
}

namespace {

constexpr int kDpi = 300;

// Tesseract's own routine under a symbol name: the definition after this
// test's own, which is the replacement.
template <typename Function>
Function tesseractOwn(const char* symbol) {
    auto own = reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
    EXPECT_NE(own, nullptr) << symbol;
    return own;
}

}  // namespace

// The replacements that work on Tesseract's objects are written for
// Tesseract 5.3.0, the one this system runs on; with any other they stand
// aside, and the reading only gets slower.
TEST(TessReplacements, KnowTheInstalledTesseract) {
    EXPECT_TRUE(tesseractLayoutKnown()) << "Tesseract " << tesseract::TessBaseAPI::Version()
                                        << ": its routines are no longer replaced";
}

// Tesseract's Init fills a table of character ambiguities that only its
// legacy classifier reads, most of the cost of opening a reader: the line
// model's readers open without it. Where the library's entry for it is
// named otherwise (another Tesseract build), the table is filled again.
TEST(TessReplacements, InitSkipsTheLegacyAmbiguityTable) {
    const int skippedBefore = universalAmbiguityLoadsSkipped();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    EXPECT_EQ(universalAmbiguityLoadsSkipped(), skippedBefore + 1);
}

// Tesseract keeps each line's image as a PNG file in memory on its way to
// the line model; the reader's library keeps it raw instead. The image must
// come back exactly, at every depth, odd width and resolution, and bytes in
// Tesseract's own forms must still read; bytes that are neither or cut
// short give no image.
TEST(TessReplacements, KeepsLineImagesRawAndGetsThemBackExactly) {
    ensureGuiApplication();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    const RenderedText line = renderText("raw line", "DejaVu Sans", 10.5, kDpi, false);
    const int keptBefore = lineImagesKeptRaw();
    EXPECT_EQ(reader->read(inkOf(line, kDpi, 0), kDpi, 1.0).characters, U"rawline");
    EXPECT_GT(lineImagesKeptRaw(), keptBefore);

    struct Case {
        const char* name;
        int depth, samples, width;
        bool colourMap;
    };
    for (const Case& c : {Case{"1 bit", 1, 1, 29, false}, Case{"8 bit", 8, 1, 29, false}, Case{"rgb", 32, 3, 7, false},
                          Case{"rgba", 32, 4, 7, false}, Case{"colour map", 8, 1, 13, true}}) {
        SCOPED_TRACE(c.name);
        Pix* pix = pixCreate(c.width, 5, c.depth);
        ASSERT_TRUE(pix);
        pixSetSpp(pix, c.samples);
        pixSetResolution(pix, 157, 143);
        if (c.colourMap) {
            PixColormap* map = pixcmapCreateLinear(8, 256);
            pixSetColormap(pix, map);
        }
        // Every word of the rows gets a pattern, the padding past the last
        // pixel of a row too: the model's scaling reads whole words.
        l_uint32* data = pixGetData(pix);
        for (int i = 0; i < pixGetWpl(pix) * pixGetHeight(pix); ++i) data[i] = 0x9e3779b9u * (i + 1);
        if (c.samples == 3) pixSetComponentArbitrary(pix, L_ALPHA_CHANNEL, 255);
        std::vector<char> bytes;
        storeLineImage(pixClone(pix), &bytes);
        Pix* back = loadLineImage(bytes);
        ASSERT_TRUE(back);
        l_int32 same = 0;
        pixEqual(pix, back, &same);
        EXPECT_TRUE(same);
        EXPECT_EQ(pixGetSpp(back), c.samples);
        EXPECT_EQ(pixGetXRes(back), 157);
        EXPECT_EQ(pixGetYRes(back), 143);
        if (!c.colourMap) {
            EXPECT_EQ(std::memcmp(pixGetData(back), data, sizeof(l_uint32) * pixGetWpl(pix) * pixGetHeight(pix)), 0);
            std::vector<char> cut(bytes.begin(), bytes.end() - 1);
            EXPECT_EQ(loadLineImage(cut), nullptr);
        }
        pixDestroy(&back);
        // Tesseract's own forms.
        for (const l_int32 format : {IFF_PNG, IFF_PNM}) {
            l_uint8* encoded = nullptr;
            size_t size = 0;
            if (c.samples == 4 && format == IFF_PNM) continue;  // PNM has no alpha
            ASSERT_EQ(pixWriteMem(&encoded, &size, pix, format), 0);
            Pix* decoded = loadLineImage(std::vector<char>(encoded, encoded + size));
            lept_free(encoded);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(pixGetWidth(decoded), c.width);
            pixDestroy(&decoded);
        }
        pixDestroy(&pix);
    }
    EXPECT_EQ(loadLineImage({}), nullptr);
    EXPECT_EQ(loadLineImage(std::vector<char>(64, 'x')), nullptr);
}

// Init builds a set of adapted templates for the legacy classifier, one
// class per character; a reader that reads with the line model alone gets an
// empty set, and reads as before. Any other Init builds them as Tesseract
// does, and both kinds are deleted without fault.
TEST(TessReplacements, LineModelReadersOpenWithEmptyAdaptedTemplates) {
    ensureGuiApplication();
    ASSERT_TRUE(tesseractLayoutKnown());
    const int emptyBefore = adaptedTemplatesLeftEmpty();
    auto reader = TessLineReader::open("eng", false);
    ASSERT_TRUE(reader) << "Tesseract's eng data is missing";
    EXPECT_EQ(adaptedTemplatesLeftEmpty(), emptyBefore + 1);
    const RenderedText line = renderText("adapted nothing", "DejaVu Sans", 10.5, kDpi, false);
    EXPECT_EQ(reader->read(inkOf(line, kDpi, 0), kDpi, 1.0).characters, U"adaptednothing");
    reader.reset();

    tesseract::TessBaseAPI other;
    ASSERT_EQ(other.Init(findTessdata("eng").c_str(), "eng", tesseract::OEM_LSTM_ONLY), 0);
    EXPECT_EQ(adaptedTemplatesLeftEmpty(), emptyBefore + 1);
    other.End();
}

// Positions in a network input of two images (a batch), stepped and moved
// as Tesseract's convolutions and poolings do, by ours and by Tesseract's:
// the same positions, the same validity, to the last step.
TEST(TessReplacements, StepsPositionsAsTesseractDoes) {
    using MaxIndex = int (*)(const StrideIndexLayout*, int);
    using IsValid = bool (*)(const StrideIndexLayout*);
    using AddOffset = bool (*)(StrideIndexLayout*, int, int);
    using Increment = bool (*)(StrideIndexLayout*);
    const auto ownMaxIndex = tesseractOwn<MaxIndex>("_ZNK9tesseract9StrideMap5Index13MaxIndexOfDimENS_14FlexDimensionsE");
    const auto ownIsValid = tesseractOwn<IsValid>("_ZNK9tesseract9StrideMap5Index7IsValidEv");
    const auto ownAddOffset = tesseractOwn<AddOffset>("_ZN9tesseract9StrideMap5Index9AddOffsetEiNS_14FlexDimensionsE");
    const auto ownIncrement = tesseractOwn<Increment>("_ZN9tesseract9StrideMap5Index9IncrementEv");
    ASSERT_TRUE(ownMaxIndex && ownIsValid && ownAddOffset && ownIncrement);

    // Two images of 4x9 and 3x6 in a batch padded to 4x9; the sizes of a
    // third image, absent from the batch, are not asked for.
    StrideMapLayout map;
    const int shape[DimensionCount] = {2, 4, 9};
    std::copy(std::begin(shape), std::end(shape), map.shape);
    map.tIncrements[Width] = 1;
    map.tIncrements[Height] = shape[Width];
    map.tIncrements[Batch] = shape[Width] * shape[Height];
    map.heights = {4, 3};
    map.widths = {9, 6};

    StrideIndexLayout ours{&map, 0, {0, 0, 0}}, theirs = ours;
    int steps = 0;
    bool more = true;
    while (more) {
        SCOPED_TRACE(testing::Message() << "at " << ours.indices[Batch] << "," << ours.indices[Height] << ","
                                        << ours.indices[Width]);
        for (int d = 0; d < DimensionCount; ++d) EXPECT_EQ(maxIndexOfDim(ours, d), ownMaxIndex(&theirs, d));
        for (const int dimension : {Height, Width})
            for (const int offset : {-2, -1, 1, 2, 7}) {
                StrideIndexLayout movedOurs = ours, movedTheirs = theirs;
                EXPECT_EQ(addOffset(movedOurs, offset, dimension), ownAddOffset(&movedTheirs, offset, dimension));
                EXPECT_EQ(movedOurs.t, movedTheirs.t);
                EXPECT_EQ(isValid(movedOurs), ownIsValid(&movedTheirs));
            }
        more = increment(ours);
        EXPECT_EQ(more, ownIncrement(&theirs));
        EXPECT_EQ(ours.t, theirs.t);
        EXPECT_EQ(std::memcmp(ours.indices, theirs.indices, sizeof ours.indices), 0);
        ++steps;
    }
    // Every position of both images once: 4x9 and 3x6.
    EXPECT_EQ(steps, 4 * 9 + 3 * 6);
}

// A time step written from floats into an integer model's bytes: each value
// times 127, rounded half away from zero, clipped to ±127, exactly as
// Tesseract's routine writes it, at every length (the vector body and the
// remainder) and offset; a float model's step is copied as it stands.
TEST(TessReplacements, WritesTimeStepsAsTesseractDoes) {
    using Write = void (*)(NetworkIOLayout*, int, int, int, const float*);
    const auto own = tesseractOwn<Write>("_ZN9tesseract9NetworkIO17WriteTimeStepPartEiiiPKf");
    ASSERT_TRUE(own);
    // Values on and beside the rounding edges, out of [-1, 1], and zeros of
    // both signs, then a run of random ones.
    std::vector<float> values = {0.0f, -0.0f, 0.5f / 127, -0.5f / 127, 1.5f / 127, -1.5f / 127, 126.5f / 127,
                                 -126.5f / 127, 1.0f, -1.0f, 1.25f, -3.0f, 1e-7f, -1e-7f, 0.25f, -0.75f};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1.1f, 1.1f);
    while (values.size() < 64) values.push_back(spread(random));

    constexpr int kSteps = 3, kWidth = 80;
    for (const bool intMode : {true, false})
        for (const int count : {1, 7, 8, 9, 16, 31, 64})
            for (const int offset : {0, 3}) {
                SCOPED_TRACE(testing::Message() << (intMode ? "bytes" : "floats") << " count " << count << " offset "
                                                << offset);
                std::vector<std::int8_t> ourBytes(kSteps * kWidth, 99), theirBytes = ourBytes;
                std::vector<float> ourFloats(kSteps * kWidth, 9.0f), theirFloats = ourFloats;
                NetworkIOLayout ours, theirs;
                for (auto [io, bytes, floats] : {std::tuple{&ours, &ourBytes, &ourFloats}, {&theirs, &theirBytes, &theirFloats}}) {
                    io->intMode = intMode;
                    io->bytes = {nullptr, bytes->data(), 0, kSteps, kWidth, kSteps * kWidth};
                    io->floats = {nullptr, floats->data(), 0.0f, kSteps, kWidth, kSteps * kWidth};
                }
                writeTimeStepPart(ours, 1, offset, count, values.data());
                own(&theirs, 1, offset, count, values.data());
                EXPECT_EQ(ourBytes, theirBytes);
                EXPECT_EQ(ourFloats, theirFloats);
            }
}

// A convolution over an integer model's input of two images in a batch,
// the second lower and narrower than the first: a window's part off its
// image is filled from the layer's random numbers. Ours and Tesseract's give
// the same output and use the same random numbers, for windows of several
// shapes.
TEST(TessReplacements, ConvolvesAsTesseractDoes) {
    using Forward = void (*)(const ConvolveLayout*, bool, const NetworkIOLayout*, const void*, void*, NetworkIOLayout*);
    const auto own = tesseractOwn<Forward>(
        "_ZN9tesseract8Convolve7ForwardEbRKNS_9NetworkIOEPKNS_15TransposedArrayEPNS_14NetworkScratchEPS1_");
    // Tesseract's arrays call their own virtual members: they need their
    // virtual tables (past the offset and type entries).
    const auto tableOf = [](const char* symbol) {
        const void* table = dlsym(RTLD_DEFAULT, symbol);
        EXPECT_NE(table, nullptr) << symbol;
        return static_cast<const char*>(table) + 2 * sizeof(void*);
    };
    const void* byteTable = tableOf("_ZTVN9tesseract16GENERIC_2D_ARRAYIaEE");
    const void* floatTable = tableOf("_ZTVN9tesseract16GENERIC_2D_ARRAYIfEE");
    ASSERT_TRUE(own);

    constexpr int kImages = 2, kHeight = 4, kWidth = 9, kPositions = kImages * kHeight * kWidth;
    NetworkIOLayout input;
    input.intMode = true;
    input.strideMap.shape[Batch] = kImages;
    input.strideMap.shape[Height] = kHeight;
    input.strideMap.shape[Width] = kWidth;
    input.strideMap.tIncrements[Width] = 1;
    input.strideMap.tIncrements[Height] = kWidth;
    input.strideMap.tIncrements[Batch] = kWidth * kHeight;
    input.strideMap.heights = {kHeight, 3};
    input.strideMap.widths = {kWidth, 6};
    std::vector<std::int8_t> pixels(kPositions);
    for (int i = 0; i < kPositions; ++i) pixels[i] = static_cast<std::int8_t>((i * 29) % 255 - 127);
    input.bytes = {byteTable, pixels.data(), 0, kPositions, 1, kPositions};
    input.floats.virtualTable = floatTable;

    for (const auto [halfX, halfY] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 2}}) {
        SCOPED_TRACE(testing::Message() << "window half " << halfX << "x" << halfY);
        std::minstd_rand ourRandom(3), theirRandom(3);  // Tesseract's TRand is one of these
        ConvolveLayout ourLayer;
        ourLayer.inputs = 1;
        ourLayer.outputs = (2 * halfX + 1) * (2 * halfY + 1);
        ourLayer.halfX = halfX;
        ourLayer.halfY = halfY;
        ConvolveLayout theirLayer = ourLayer;
        ourLayer.randomizer = &ourRandom;
        theirLayer.randomizer = &theirRandom;
        NetworkIOLayout ours, theirs;
        for (NetworkIOLayout* io : {&ours, &theirs}) {
            io->bytes.virtualTable = byteTable;
            io->floats.virtualTable = floatTable;
        }

        convolveForward(ourLayer, input, ours);
        own(&theirLayer, false, &input, nullptr, nullptr, &theirs);

        ASSERT_EQ(ours.bytes.dim1, kPositions);
        ASSERT_EQ(ours.bytes.dim2, ourLayer.outputs);
        ASSERT_EQ(theirs.bytes.dim1, ours.bytes.dim1);
        ASSERT_EQ(theirs.bytes.dim2, ours.bytes.dim2);
        EXPECT_EQ(std::memcmp(ours.bytes.array, theirs.bytes.array, std::size_t{kPositions} * ourLayer.outputs), 0);
        EXPECT_EQ(ourRandom, theirRandom);
        delete[] ours.bytes.array;
        delete[] theirs.bytes.array;
    }
}

// Max-pooling a time step into another: each value that the offered step
// beats is taken, and the offered step's time noted for it; ties and smaller
// values keep what was there. Lengths round the vector width.
TEST(TessReplacements, MaxpoolsTimeStepsByValue) {
    for (const int count : {1, 8, 13, 40}) {
        SCOPED_TRACE(count);
        std::vector<std::int8_t> kept(2 * count), offered(2 * count);
        for (int i = 0; i < count; ++i) {
            kept[count + i] = static_cast<std::int8_t>((i * 37) % 255 - 127);
            offered[i] = static_cast<std::int8_t>((i * 53 + 11) % 255 - 127);
        }
        offered[0] = kept[count];  // a tie keeps its time
        NetworkIOLayout dest, source;
        dest.intMode = source.intMode = true;
        dest.bytes = {nullptr, kept.data(), 0, 2, count, 2 * count};
        source.bytes = {nullptr, offered.data(), 0, 2, count, 2 * count};
        std::vector<int> times(count, -1);

        maxpoolTimeStep(dest, 1, source, 0, times.data());

        for (int i = 0; i < count; ++i) {
            const int before = (i * 37) % 255 - 127, offer = offered[i];
            EXPECT_EQ(kept[count + i], std::max(before, offer)) << i;
            EXPECT_EQ(times[i], offer > before ? 0 : -1) << i;
        }
    }
}

namespace {

// What a parallel region's body saw: how many times it ran, on how many
// threads, and which sections it was handed.
struct RegionLog {
    std::mutex mutex;
    int runs = 0;
    int teamSize = 0;
    std::vector<unsigned> sections;
};

void logRun(void* data) {
    auto& log = *static_cast<RegionLog*>(data);
    const std::lock_guard lock(log.mutex);
    ++log.runs;
    log.teamSize = omp_get_num_threads();
}

// The body the compiler makes of a region of sections: take sections until
// none is left, then leave without waiting.
void logSections(void* data) {
    auto& log = *static_cast<RegionLog*>(data);
    for (unsigned section = GOMP_sections_next(); section != 0; section = GOMP_sections_next()) {
        const std::lock_guard lock(log.mutex);
        log.sections.push_back(section);
    }
    GOMP_sections_end_nowait();
    logRun(data);
}

}  // namespace

// A region whose team is this thread alone runs as a plain call, its
// sections each once and in order; a region of more threads, or one inside
// another region, is the OpenMP runtime's, and its sections are still each
// handed out once.
TEST(TessReplacements, RunsParallelRegionsOfOneThreadAsPlainCalls) {
    struct Case {
        const char* name;
        unsigned threads, sections;
        bool nested, alone;
    };
    for (const Case& c : {Case{"one thread", 1, 0, false, true}, Case{"one thread, sections", 1, 4, false, true},
                          Case{"two threads", 2, 0, false, false}, Case{"three threads, sections", 3, 5, false, false},
                          Case{"one thread inside a region", 1, 3, true, false}}) {
        SCOPED_TRACE(c.name);
        if ((c.threads > 1 || c.nested) && omp_get_thread_limit() < 2) continue;  // no team of two to be had
        RegionLog log;
        const int aloneBefore = parallelRegionsRunAlone();
        auto run = [&] {
            if (c.sections == 0)
                GOMP_parallel(logRun, &log, c.threads, 0);
            else
                GOMP_parallel_sections(logSections, &log, c.threads, c.sections, 0);
        };
        if (c.nested) {
            struct Outer {
                decltype(run)* inner;
            } outer{&run};
            // An outer team of two, of which one thread opens the region.
            GOMP_parallel(
                [](void* data) {
                    if (omp_get_thread_num() == 0) (*static_cast<Outer*>(data)->inner)();
                },
                &outer, 2, 0);
        } else {
            run();
        }
        EXPECT_EQ(parallelRegionsRunAlone() - aloneBefore, c.alone ? 1 : 0);
        EXPECT_EQ(log.runs, static_cast<int>(c.threads));
        EXPECT_EQ(log.teamSize, static_cast<int>(c.threads));
        std::vector<unsigned> expected(c.sections);
        std::iota(expected.begin(), expected.end(), 1u);
        std::sort(log.sections.begin(), log.sections.end());
        EXPECT_EQ(log.sections, expected);
    }
}

// A region of several threads opened inside a section of a region run
// alone: the runtime hands out the inner region's sections, each once, and
// the outer region's sections go on after it, each once.
TEST(TessReplacements, HandsOutTheSectionsOfARegionInsideOneRunAlone) {
    if (omp_get_thread_limit() < 2) GTEST_SKIP() << "no team of two to be had";
    struct Outer {
        RegionLog inner;
        std::vector<unsigned> sections;
    } outer;
    GOMP_parallel_sections(
        [](void* data) {
            auto& log = *static_cast<Outer*>(data);
            for (unsigned section = GOMP_sections_next(); section != 0; section = GOMP_sections_next()) {
                log.sections.push_back(section);
                if (section == 1) GOMP_parallel_sections(logSections, &log.inner, 2, 3, 0);
            }
            GOMP_sections_end_nowait();
        },
        &outer, 1, 2, 0);
    EXPECT_EQ(outer.sections, (std::vector<unsigned>{1, 2}));
    std::sort(outer.inner.sections.begin(), outer.inner.sections.end());
    EXPECT_EQ(outer.inner.sections, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(outer.inner.runs, 2);
}
