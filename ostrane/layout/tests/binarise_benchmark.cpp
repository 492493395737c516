// Speed of binarising a 600-dpi A4 page (4960 x 7016 pixels) and of the
// 1-bit primitives on the result. Built with the tests, not run by ctest.
#include <benchmark/benchmark.h>

#include "layout/binarise/binarise.h"
#include "layout/image/bitimage.h"
#include "idrava_image.h"
#include "layout/layout_context.h"
#include "layout/binarise/threshold_map.h"  // for binariseWithBlockThresholds
#include "test_images.h"

namespace {

// Times several binarisations and three operations on 1-bit images, all on one synthetic page.
// a4Page builds the page once; the binarise template feeds it to a gray-to-binary call, while
// onBinaryPage first makes a 1-bit page and times only the work on that. Both fetch their input
// before the timing loop, so drawing the page is not measured.
constexpr int kWidth = 4960;
constexpr int kHeight = 7016;
constexpr int kDpi = 600;

// Text-like strokes on a ground lit unevenly from left to right.
const CPICT_INFO& a4Page() {
    static OwnedImage page;
    if (!page->bits) {
        makeGray(page, kWidth, kHeight, 0, kDpi);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The ground falls from 235 at the left to 96 at the right, and ink is 30 % of it:
                // 70 at the left, 28 at the right.
                const int ground = 235 - 140 * x / kWidth;
                const bool ink = (y % 100) >= 40 && (y % 100) < 80 && (x % 60) < 8;
                grayAt(page.info, x, y) = static_cast<std::uint8_t>(ink ? ground * 30 / 100 : ground);
            }
    }
    return page.info;
}

template <typename Binarise>
void binarise(benchmark::State& state, Binarise call) {
    // The calls take a non-const pointer, hence this copy of the header. It is not cleared here,
    // as the pixels belong to the static page.
    CPICT_INFO gray = a4Page();
    for (auto _ : state) {
        CPICT_INFO binary;
        // A fresh output in each pass makes its allocation and release part of the measured time.
        // Without the clearing every pass would leave about 4.3 MB behind (620 bytes x 7016 rows).
        InitCPictInfo(&binary);
        benchmark::DoNotOptimize(call(&gray, &binary));
        ClearCPictInfo(&binary);
    }
}

void BM_OtsuPage(benchmark::State& state) {
    binarise(state, [](CPICT_INFO* g, CPICT_INFO* b) { return ostrane::binarizeGrayAuto(g, b, 0, 0); });
}
void BM_ThresholdMap(benchmark::State& state) {
    binarise(state, [](CPICT_INFO* g, CPICT_INFO* b) { return ostrane::binariseWithBlockThresholds(g, b); });
}
void BM_ChosenMode(benchmark::State& state) {
    binarise(state, [](CPICT_INFO* g, CPICT_INFO* b) { return ostrane::binarizeGrayImage(g, b, 2); });
}
// 1.8 mm at 600 dpi is 42.5 pixels, rounded up to 43.
void BM_Adaptive(benchmark::State& state) {
    // Window half-size of 1.8 mm at 600 dpi, contrast limit 10.
    binarise(state, [](CPICT_INFO* g, CPICT_INFO* b) { return ostrane::binarizeGrayAdaptive(g, b, 43, 10); });
}

template <typename Operation>
void onBinaryPage(benchmark::State& state, Operation operation) {
    CPICT_INFO gray = a4Page();
    OwnedImage binary;
    ostrane::binarizeGrayAuto(&gray, binary.get(), 0, 0);
    // The same page serves every pass, so an operation must write to an image of its own.
    for (auto _ : state) operation(binary.get());
}

void BM_QuarterTurn(benchmark::State& state) {
    onBinaryPage(state, [](CPICT_INFO* page) {
        OwnedImage turned;
        benchmark::DoNotOptimize(ostrane::rotateImage90Cw(page, turned.get()));
    });
}
void BM_HalfTurn(benchmark::State& state) {
    onBinaryPage(state, [](CPICT_INFO* page) {
        OwnedImage turned;
        benchmark::DoNotOptimize(ostrane::rotateImage180(page, turned.get()));
    });
}
// The copy is made inside the timed loop, so its cost is included in the figure for the closing.
void BM_Closing(benchmark::State& state) {
    onBinaryPage(state, [](CPICT_INFO* page) {
        OwnedImage closed;
        ostrane::duplicateImage(page, closed.get());
        benchmark::DoNotOptimize(ostrane::closeInRect(page, closed.get(), {0, 0, kWidth - 1, kHeight - 1}));
    });
}

BENCHMARK(BM_OtsuPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChosenMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adaptive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
