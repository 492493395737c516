// Speed of component extraction, pixel counting and speckle removal on a
// 600-dpi A4 page, and of the byte-wise run collection against a pixel by
// pixel one. The page is synthesised (strokes on a character grid); set
// VARNEL_BENCH_PAGE to a binary PBM (P4) file to measure a rendered page too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/outline.h"
#include "layout/components/outline_extract.h"
#include "layout/components/outline_extract_runs.h"
#include "layout/components/pixel_count.h"
#include "layout/components/noise_speckle.h"

namespace {

using namespace ostrane;

// Times component extraction, black pixel counting, row run collection and speckle removal on
// bitmaps held in memory. page() builds a synthesised and a file-based page on its first call and
// hands out references to them, so drawing and loading stay outside the timed loops. The two
// row-run benchmarks walk the same synthesised page, so their times can be compared directly. The
// speckle benchmark draws into its own page and times extraction and removal together. Every
// outline list made in a loop is released in the same iteration.
constexpr int kA4Width600 = 4961;
constexpr int kA4Height600 = 7016;
constexpr int kMargin = 470;  // 20 mm at 600 dpi

// Characters of 60 x 60 pixels on a 75 x 110 pitch, each two to five
// strokes 6 pixels thick, some of them touching: about 3600 characters.
BitImage synthesisedPage() {
    // The row length is rounded up to whole 32-bit words: (4961 + 31) / 32 * 4 gives 624 bytes,
    // where 621 would hold the pixels.
    BitImage page(kA4Width600, kA4Height600, (kA4Width600 + 31) / 32 * 4);
    // The fixed seed gives the same page on every run, so timings from different builds measure
    // the same work.
    std::mt19937 random(1);
    for (int top = kMargin; top + 60 < kA4Height600 - kMargin; top += 110) {
        for (int left = kMargin; left + 60 < kA4Width600 - kMargin; left += 75) {
            const int strokes = 2 + static_cast<int>(random() % 4);
            for (int s = 0; s < strokes; ++s) {
                // An offset of at most 53 plus a thickness of 6 ends at pixel 58, inside the
                // 60-pixel cell.
                const int a = static_cast<int>(random() % 54);
                // The start is at most 29 and the end at least 30, so a stroke is never reversed
                // or empty.
                const int from = static_cast<int>(random() % 30);
                const int to = 30 + static_cast<int>(random() % 30);
                if (random() % 2 == 0) {
                    page.fill(left + from, top + a, left + to, top + a + 5);
                } else {
                    page.fill(left + a, top + from, left + a + 5, top + to);
                }
            }
        }
    }
    return page;
}

// A binary PBM (P4): rows padded to whole bytes, a set bit black.
bool readPbm(const char* path, std::vector<std::uint8_t>* bits, int* width, int* height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> *width >> *height;
    // Reading the height stops at the one whitespace byte that ends the header. Exactly that byte
    // is skipped, because the next one may be pixel data that happens to look like whitespace.
    in.get();
    if (!in || magic != "P4") return false;
    bits->resize(static_cast<std::size_t>((*width + 7) / 8) * *height);
    in.read(reinterpret_cast<char*>(bits->data()), static_cast<std::streamsize>(bits->size()));
    // A file shorter than its header promises sets the stream's fail bit, so it is refused here.
    return static_cast<bool>(in);
}

BitImage renderedPage() {
    std::vector<std::uint8_t> bits;
    int width = 0;
    int height = 0;
    const char* path = std::getenv("VARNEL_BENCH_PAGE");
    // Without a usable file an 8 x 1 page stands in, so the benchmark for argument 1 still runs,
    // but its figures then say nothing about a real page.
    if (path == nullptr || !readPbm(path, &bits, &width, &height)) return BitImage(8, 1);
    BitImage page(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask
            // 0x20.
            if (bits[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8))) page.set(x, y);
        }
    }
    return page;
}

BitImage& page(int which) {
    // Both pages are built on the first call, whichever index it asks for. Callers share them by
    // reference, so a change made through one would show up in later benchmarks.
    static BitImage synthesised = synthesisedPage();
    static BitImage rendered = renderedPage();
    return which == 0 ? synthesised : rendered;
}

// The rectangle's edges are inclusive, hence the last column and row.
LayoutRect wholePage(const BitImage& image) { return {0, 0, image.width() - 1, image.height() - 1}; }

void BM_ExtractOutlines(benchmark::State& state) {
    BitImage& image = page(static_cast<int>(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        Outline* list = nullptr;
        extractOutlines(&list, image.info(), wholePage(image), 1, 10, 1000000, 1);
        found = countOutlines(list);
        releaseOutlines(&list);
    }
    state.counters["outlines"] = found;
    // The value is the work of one iteration, which the library multiplies by the iterations and
    // divides by the time. The synthesised page has about 34.8 million pixels, so 10 ms an
    // iteration would show as about 3480.
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(image.width()) * image.height() / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExtractOutlines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CountBlackPixels(benchmark::State& state) {
    BitImage& image = page(0);
    int count = 0;
    for (auto _ : state) {
        countBlackPixelsInRect(&count, image.info(), wholePage(image), 0, 1);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_CountBlackPixels)->Unit(benchmark::kMillisecond);

// Run collection of every row, byte-wise as extraction does it.
void BM_RowRunsByteWise(benchmark::State& state) {
    BitImage& image = page(0);
    std::vector<PixelRun> runs(static_cast<std::size_t>(image.width()));
    for (auto _ : state) {
        int total = 0;
        for (int y = 0; y < image.height(); ++y) total += collectRowRuns(*image.info(), y, 0, image.width() - 1, runs.data());
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RowRunsByteWise)->Unit(benchmark::kMillisecond);

// The same runs found by testing every pixel, for comparison.
void BM_RowRunsPerPixel(benchmark::State& state) {
    BitImage& image = page(0);
    // Runs are separated by at least one white pixel, so a row of 4961 has at most 2481 of them
    // and one entry per pixel is ample.
    std::vector<PixelRun> runs(static_cast<std::size_t>(image.width()));
    for (auto _ : state) {
        int total = 0;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            int start = -1;
            for (int x = 0; x < image.width(); ++x) {
                const bool black = image.black(x, y);
                if (black && start < 0) start = x;
                if (!black && start >= 0) {
                    runs[n++] = {start, x - 1, kNoComponent};
                    start = -1;
                }
            }
            // A run that reaches the right edge meets no white pixel to close it, so it is closed
            // here.
            if (start >= 0) runs[n++] = {start, image.width() - 1, kNoComponent};
            total += n;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RowRunsPerPixel)->Unit(benchmark::kMillisecond);

void BM_ExtractAndRemoveSpeckles(benchmark::State& state) {
    BitImage speckled = page(0);
    std::mt19937 random(2);
    // Positions may repeat or fall on strokes, so 40000 is an upper limit on the added specks.
    for (int k = 0; k < 40000; ++k) {
        speckled.set(static_cast<int>(random() % kA4Width600), static_cast<int>(random() % kA4Height600));
    }
    speckled.info()->effectiveDpi = 600;
    for (auto _ : state) {
        LayoutContext context{};
        context.image = speckled.info();
        // The outlines go into the context's own list because speckle removal is given only the
        // context. The fifth argument is 0 here but 10 in BM_ExtractOutlines, so the two times do
        // not subtract exactly.
        extractOutlines(&context.outlineLists[outlines], speckled.info(), wholePage(speckled), 1, 0, 1000000, 1);
        removeSpeckleNoise(context, wholePage(speckled), 1);
        releaseOutlines(&context.outlineLists[outlines]);
    }
}
BENCHMARK(BM_ExtractAndRemoveSpeckles)->Unit(benchmark::kMillisecond);

}  // namespace
