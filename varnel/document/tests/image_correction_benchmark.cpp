// Each image correction on a photographed A4 page at 300 dpi (2480 x 3508
// pixels, 24 bits): the page found and straightened with its lens, the
// perspective crop, the barrel correction, brightness and contrast, the
// colour adjustments, the automatic tone correction, and the shake analysis
// and restoration.
//
//   image_correction_benchmark   (a Release build, one thread)
#include <benchmark/benchmark.h>

#include <cstdint>

#include "adjust.h"
#include "bezzolt.h"
#include "document/auto_tone.h"
#include "document/manual_corrections.h"
#include "idrava_image.h"
#include "quorvane.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
// The page's corners in the photograph.
constexpr int kCornerX[4] = {250, 2250, 2350, 120};
constexpr int kCornerY[4] = {200, 300, 3300, 3200};

bool insidePage(int x, int y) {
    for (int i = 0; i < 4; ++i) {
        const int ax = kCornerX[i], ay = kCornerY[i], bx = kCornerX[(i + 1) % 4], by = kCornerY[(i + 1) % 4];
        if (static_cast<long>(bx - ax) * (y - ay) - static_cast<long>(by - ay) * (x - ax) < 0) return false;
    }
    return true;
}

// A light page with rows of dark marks like text on a dark desk, lit
// unevenly.
CPICT_INFO photograph() {
    CPICT_INFO p{};
    InitCPictInfo(&p);
    p.width = kWidth;
    p.height = kHeight;
    p.bitsPerPixel = 24;
    p.xDpi = p.yDpi = 300;
    CreateNewImageToCPictInfo(&p);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        for (int x = 0; x < kWidth; ++x) {
            int v = 60;
            if (insidePage(x, y)) v = (y % 60 < 30 && x % 40 < 25) ? 30 : 230 - (x + y) / 100;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<std::uint8_t>(v);
        }
    }
    return p;
}

// Made on first use: every benchmark asks for it before its timed loop.
const CPICT_INFO& page() {
    static const CPICT_INFO made = photograph();
    return made;
}

void AutoDistortion(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CPICT_INFO copy{};
        MICopyCPictToCPict(&page(), &copy);
        state.ResumeTiming();
        benchmark::DoNotOptimize(AutoDistortionCorrection(&copy));
        state.PauseTiming();
        ClearCPictInfo(&copy);
        state.ResumeTiming();
    }
}
BENCHMARK(AutoDistortion)->Unit(benchmark::kMillisecond);

void CornerSearch(benchmark::State& state) {
    int x[4], y[4];
    const CPICT_INFO& photo = page();
    for (auto _ : state) benchmark::DoNotOptimize(searchTransformCoordinatesSmart(&photo, x, y, 0.0, 0));
}
BENCHMARK(CornerSearch)->Unit(benchmark::kMillisecond);

void PerspectiveCrop(benchmark::State& state) {
    const CPICT_INFO& photo = page();
    for (auto _ : state) {
        CPICT_INFO target{};
        benchmark::DoNotOptimize(perspectiveDistortionCorrectionAndCrop(&photo, &target, kCornerX, kCornerY, 5, 0));
        ClearCPictInfo(&target);
    }
}
BENCHMARK(PerspectiveCrop)->Unit(benchmark::kMillisecond);

void Barrel(benchmark::State& state) {
    const int region[4] = {0, 0, kWidth, kHeight};
    const CPICT_INFO& photo = page();
    for (auto _ : state) {
        CPICT_INFO target{};
        benchmark::DoNotOptimize(BarrelDistortionCorrection(&photo, &target, 4.0, region));
        ClearCPictInfo(&target);
    }
}
BENCHMARK(Barrel)->Unit(benchmark::kMillisecond);

// The in-place corrections work on a copy made outside the timing.
template <class Correct>
void inPlace(benchmark::State& state, Correct correct) {
    for (auto _ : state) {
        state.PauseTiming();
        CPICT_INFO copy{};
        MICopyCPictToCPict(&page(), &copy);
        state.ResumeTiming();
        correct(copy);
        state.PauseTiming();
        ClearCPictInfo(&copy);
        state.ResumeTiming();
    }
}

void BrightnessAndContrast(benchmark::State& state) {
    inPlace(state, [](CPICT_INFO& p) {
        adjust::applyBrightness(p, 150);
        adjust::applyContrast(p, 200);
    });
}
BENCHMARK(BrightnessAndContrast)->Unit(benchmark::kMillisecond);

// The colour dialog at its busiest: every one of the nine values set.
void AllColourAdjustments(benchmark::State& state) {
    const varnel::document::ColourAdjustments all{.contrast = 200, .brightness = 100, .saturation = 300,
                                                   .sharpness = 500, .hue = 30, .red = 40, .green = -40,
                                                   .blue = 20, .noise = 6};
    inPlace(state, [&](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::ApplyColourAdjustments(p, all)); });
}
BENCHMARK(AllColourAdjustments)->Unit(benchmark::kMillisecond);

void AutomaticTone(benchmark::State& state) {
    inPlace(state, [](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::AutoTone(p)); });
}
BENCHMARK(AutomaticTone)->Unit(benchmark::kMillisecond);

}  // namespace

void ShakeAnalysis(benchmark::State& state) {
    const varnel::document::ShakeProgress goOn = [](int) { return false; };
    const CPICT_INFO& photo = page();
    for (auto _ : state) {
        varnel::document::ShakeValues values;
        benchmark::DoNotOptimize(varnel::document::AnalyseShake(photo, values, goOn));
    }
}
BENCHMARK(ShakeAnalysis)->Unit(benchmark::kMillisecond);

// A 5-pixel diagonal shake with a little defocus, at the dialog's middle
// strength.
void ShakeRestoration(benchmark::State& state) {
    const varnel::document::ShakeProgress goOn = [](int) { return false; };
    const varnel::document::ShakeValues shaken{.shake = 5, .direction = 45, .defocus = 1};
    inPlace(state, [&](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::RestoreShake(p, shaken, 5, goOn)); });
}
BENCHMARK(ShakeRestoration)->Unit(benchmark::kMillisecond);
