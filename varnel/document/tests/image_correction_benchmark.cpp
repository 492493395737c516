// Each image correction on a photographed A4 page at 300 dpi (2480 x 3508
// pixels, 24 bits): the page found and straightened with its lens, the
// perspective crop, the barrel correction, brightness and contrast, the
// colour adjustments, the automatic tone correction, the shake analysis and
// restoration (of a gray and of a colour photograph), and the merging of two
// overlapping photographs of the page.
//
//   image_correction_benchmark   (a Release build, one thread)
//
// The heap is set up as the program's main sets it up: large freed blocks
// kept for reuse, its first stretch on large pages.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "adjust.h"
#include "bezzolt.h"
#include "document/auto_tone.h"
#include "document/dib_pict.h"
#include "document/image_merge.h"
#include "document/manual_corrections.h"
#include "globalmem.h"  // for win::keepFreedHeapForReuse
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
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

// Light on the page: white, or a warm lamp that dims green and more so blue
// (percent of each of blue, green and red).
struct Light {
    int blue, green, red;
};
constexpr Light kWhiteLight{100, 100, 100};
constexpr Light kLampLight{80, 92, 100};

// Rows top..top + height of a light page with rows of dark marks like text
// on a dark desk, lit unevenly.
CPICT_INFO photograph(int top, int height, Light light) {
    CPICT_INFO p{};
    InitCPictInfo(&p);
    p.width = kWidth;
    p.height = height;
    p.bitsPerPixel = 24;
    p.xDpi = p.yDpi = 300;
    CreateNewImageToCPictInfo(&p);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = p.bits + static_cast<std::size_t>(y) * p.bytesPerRow;
        const int py = top + y;
        for (int x = 0; x < kWidth; ++x) {
            int v = 60;
            if (insidePage(x, py)) v = (py % 60 < 30 && x % 40 < 25) ? 30 : 230 - (x + py) / 100;
            row[3 * x] = static_cast<std::uint8_t>(v * light.blue / 100);
            row[3 * x + 1] = static_cast<std::uint8_t>(v * light.green / 100);
            row[3 * x + 2] = static_cast<std::uint8_t>(v * light.red / 100);
        }
    }
    return p;
}

// Made on first use: every benchmark asks for its pictures before its timed
// loop.
const CPICT_INFO& page() {
    static const CPICT_INFO made = photograph(0, kHeight, kWhiteLight);
    return made;
}

const CPICT_INFO& colourPage() {
    static const CPICT_INFO made = photograph(0, kHeight, kLampLight);
    return made;
}

// The page taken in two photographs, its upper and its lower part, each
// three fifths of the page: a fifth of the page is in both.
constexpr int kPartHeight = kHeight * 3 / 5;
const CPICT_INFO& upperPart() {
    static const CPICT_INFO made = photograph(0, kPartHeight, kLampLight);
    return made;
}
const CPICT_INFO& lowerPart() {
    static const CPICT_INFO made = photograph(kHeight - kPartHeight, kPartHeight, kLampLight);
    return made;
}
// The merge's margin: 20 mm at 300 dpi.
constexpr int kMergeMargin = 236;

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
void inPlace(benchmark::State& state, const CPICT_INFO& picture, Correct correct) {
    for (auto _ : state) {
        state.PauseTiming();
        CPICT_INFO copy{};
        MICopyCPictToCPict(&picture, &copy);
        state.ResumeTiming();
        correct(copy);
        state.PauseTiming();
        ClearCPictInfo(&copy);
        state.ResumeTiming();
    }
}

void BrightnessAndContrast(benchmark::State& state) {
    inPlace(state, page(), [](CPICT_INFO& p) {
        adjust::applyBrightness(p, 150);
        adjust::applyContrast(p, 200);
    });
}
BENCHMARK(BrightnessAndContrast)->Unit(benchmark::kMillisecond);

// The colour dialog at its busiest: every one of the nine values set.
void allColourAdjustments(benchmark::State& state, const CPICT_INFO& picture) {
    const varnel::document::ColourAdjustments all{.contrast = 200, .brightness = 100, .saturation = 300,
                                                   .sharpness = 500, .hue = 30, .red = 40, .green = -40,
                                                   .blue = 20, .noise = 6};
    inPlace(state, picture,
            [&](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::ApplyColourAdjustments(p, all)); });
}

void AllColourAdjustments(benchmark::State& state) { allColourAdjustments(state, page()); }
BENCHMARK(AllColourAdjustments)->Unit(benchmark::kMillisecond);

// Under the warm lamp no pixel is gray: the hue turns every one.
void AllColourAdjustmentsLampLight(benchmark::State& state) { allColourAdjustments(state, colourPage()); }
BENCHMARK(AllColourAdjustmentsLampLight)->Unit(benchmark::kMillisecond);

void AutomaticTone(benchmark::State& state) {
    inPlace(state, page(), [](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::AutoTone(p)); });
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
void restoreShake(benchmark::State& state, const CPICT_INFO& picture) {
    const varnel::document::ShakeProgress goOn = [](int) { return false; };
    const varnel::document::ShakeValues shaken{.shake = 5, .direction = 45, .defocus = 1};
    inPlace(state, picture,
            [&](CPICT_INFO& p) { benchmark::DoNotOptimize(varnel::document::RestoreShake(p, shaken, 5, goOn)); });
}

void ShakeRestoration(benchmark::State& state) { restoreShake(state, page()); }
BENCHMARK(ShakeRestoration)->Unit(benchmark::kMillisecond);

// Each of the three channels restored on its own.
void ShakeRestorationColour(benchmark::State& state) { restoreShake(state, colourPage()); }
BENCHMARK(ShakeRestorationColour)->Unit(benchmark::kMillisecond);

// The two photographs joined one below the other on a white canvas.
void MergeCompose(benchmark::State& state) {
    const CPICT_INFO& upper = upperPart();
    const CPICT_INFO& lower = lowerPart();
    for (auto _ : state) {
        varnel::document::ScopedPict merged;
        benchmark::DoNotOptimize(varnel::document::ComposeMergedImage(upper, lower, varnel::document::MergeSide::kBelow,
                                                                      kMergeMargin, 24, merged));
    }
}
BENCHMARK(MergeCompose)->Unit(benchmark::kMillisecond);

// The merge dialog's OK: both photographs loaded from JPEG files, joined and
// written as a PNG file.
class MergeFolder {
public:
    MergeFolder()
        : folder_(std::filesystem::temp_directory_path() / ("varnel_merge_benchmark_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_);
        // Descriptors of the same pixels: saving takes a descriptor it may write to.
        CPICT_INFO upper = upperPart(), lower = lowerPart();
        if (idrava::saveImageAs(upper, upper_, kSaveJpeg) != kIdravaOk ||
            idrava::saveImageAs(lower, lower_, kSaveJpeg) != kIdravaOk) {
            throw std::runtime_error("cannot write the photographs in " + folder_.string());
        }
    }
    ~MergeFolder() { std::filesystem::remove_all(folder_); }
    MergeFolder(const MergeFolder&) = delete;
    MergeFolder& operator=(const MergeFolder&) = delete;

    std::string upper() const { return upper_; }
    std::string lower() const { return lower_; }
    std::string merged() const { return (folder_ / "merged.png").string(); }

private:
    std::filesystem::path folder_;
    std::string upper_ = (folder_ / "upper.jpg").string();
    std::string lower_ = (folder_ / "lower.jpg").string();
};

void MergeFiles(benchmark::State& state) {
    static const MergeFolder files;
    for (auto _ : state) {
        const auto written = varnel::document::WriteMergedImage(files.upper(), files.lower(), 0, 0,
                                                                varnel::document::MergeSide::kBelow, kMergeMargin,
                                                                files.merged());
        if (written != varnel::document::MergeFileResult::kWritten) state.SkipWithError("the merge wrote nothing");
    }
}
BENCHMARK(MergeFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    win::keepFreedHeapForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
