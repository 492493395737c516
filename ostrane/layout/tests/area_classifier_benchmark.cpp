// Speed of classifying a whole 300-dpi A4 page rectangle (2480 x 3508
// pixels): printed text and an ordered-dithered photograph, the dense worst
// case for runs and components. Built with the tests, not run by ctest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "layout/pictures/area_classifier.h"
#include "cpict_info.h"
#include "layout/layout_context.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kBytesPerRow = kWidth / 8;

struct Page {
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(static_cast<std::size_t>(kBytesPerRow) * kHeight);
    CPICT_INFO info{};
    Page() {
        info.bitsPerPixel = 1;
        info.width = kWidth;
        info.height = kHeight;
        info.bytesPerRow = kBytesPerRow;
        info.xDpi = info.yDpi = info.effectiveDpi = 300;
        info.bits = bits.data();
    }
    void set(int x, int y) { bits[static_cast<std::size_t>(y) * kBytesPerRow + x / 8] |= 0x80 >> (x % 8); }
};

// 10.5-pt characters (44 px cells, 66 px line pitch) inside 20 mm margins,
// each a frame with a cross and a dot, as many strokes as a simple kanji.
const CPICT_INFO& textPage() {
    static Page page;
    static bool drawn = false;
    if (!drawn) {
        for (int top = 236; top + 44 < kHeight - 236; top += 66) {
            for (int left = 236; left + 44 < kWidth - 236; left += 44) {
                for (int i = 4; i < 40; ++i) {
                    for (int w = 0; w < 3; ++w) {
                        page.set(left + i, top + 4 + w);
                        page.set(left + i, top + 37 + w);
                        page.set(left + 4 + w, top + i);
                        page.set(left + 20 + w, top + i);
                        page.set(left + i, top + 20 + w);
                    }
                }
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) page.set(left + 30 + x, top + 28 + y);
            }
        }
        drawn = true;
    }
    return page.info;
}

const CPICT_INFO& ditheredPage() {
    static Page page;
    static bool drawn = false;
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    if (!drawn) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double tone = 0.5 + 0.3 * std::sin(x / 57.0) * std::cos(y / 41.0) + 0.15 * std::sin((x + y) / 23.0);
                if (tone * 16 > bayer[y % 4][x % 4] + 0.5) page.set(x, y);
            }
        drawn = true;
    }
    return page.info;
}

void classify(benchmark::State& state, const CPICT_INFO& page) {
    const ostrane::LayoutRect rect{0, 0, kWidth - 1, kHeight - 1};
    for (auto _ : state) {
        std::int16_t kind = 0;
        double a = 0, b = 0;
        benchmark::DoNotOptimize(ostrane::classifyArea(&kind, &page, rect, &a, &b));
    }
}

void BM_ClassifyTextPage(benchmark::State& state) { classify(state, textPage()); }
void BM_ClassifyDitheredPage(benchmark::State& state) { classify(state, ditheredPage()); }

BENCHMARK(BM_ClassifyTextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyDitheredPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
