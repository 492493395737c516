// Loading, turning, shrinking and measuring the skew of a real 300-dpi
// page (3312 x 2550, 1-bit Group 4) and a colour photograph of a spread.
#include <benchmark/benchmark.h>

#include <string>

#include "idrava.h"

namespace {

// The directory comes from the VARNEL_SHARED_PAGES macro. Both paths live for the whole run, which
// loadPage relies on when it stores a path's c_str() in an image.
const std::string kBilevelPage = std::string(VARNEL_SHARED_PAGES) + "/8071_093.3B.tif";
const std::string kColourPage = std::string(VARNEL_SHARED_PAGES) + "/1029114_5.jpg";

// Loads the file into info or stops the benchmark.
bool loadPage(benchmark::State& state, const std::string& path, CPICT_INFO& info) {
    // Must come before fileName is set, since callers hand in a bare local.
    InitCPictInfo(&info);
    info.fileName = const_cast<char*>(path.c_str());
    if (LoadImageFileProc(&info, 0, 0) == kIdravaOk) return true;
    // This marks the run as failed but does not leave the function, so callers return on false
    // before they touch info.
    state.SkipWithError("cannot load the sample page");
    return false;
}

void loadBilevelTiff(benchmark::State& state) {
    for (auto _ : state) {
        CPICT_INFO info;
        if (!loadPage(state, kBilevelPage, info)) return;
        // Clearing inside the loop lets each pass start with a fresh info; its time counts towards
        // the load.
        ClearCPictInfo(&info);
    }
}
BENCHMARK(loadBilevelTiff)->Unit(benchmark::kMillisecond);

void loadColourJpeg(benchmark::State& state) {
    for (auto _ : state) {
        CPICT_INFO info;
        if (!loadPage(state, kColourPage, info)) return;
        ClearCPictInfo(&info);
    }
}
BENCHMARK(loadColourJpeg)->Unit(benchmark::kMillisecond);

// Argument: the quarter turns (1, 2 or 3) applied to the loaded page.
void turnBilevelPage(benchmark::State& state) {
    CPICT_INFO info;
    if (!loadPage(state, kBilevelPage, info)) return;
    // The turn works in place, so each pass turns the result of the one before. With 1 or 3
    // quarter turns the page alternates between upright and lying.
    for (auto _ : state) MIMakeRotatedImage(&info, 90.0 * state.range(0));
    ClearCPictInfo(&info);
}
BENCHMARK(turnBilevelPage)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void rotateBilevelPageByTwoDegrees(benchmark::State& state) {
    CPICT_INFO info, turned;
    if (!loadPage(state, kBilevelPage, info)) return;
    InitCPictInfo(&turned);
    // The load stands outside the loop, so it is not timed. All passes share one target, cleared
    // once at the end.
    for (auto _ : state) MIExtendRotation(&info, &turned, 2.0, kScaleBilinear);
    ClearCPictInfo(&turned);
    ClearCPictInfo(&info);
}
BENCHMARK(rotateBilevelPageByTwoDegrees)->Unit(benchmark::kMillisecond);

void shrinkBilevelPageToGray(benchmark::State& state) {
    CPICT_INFO info, small;
    if (!loadPage(state, kBilevelPage, info)) return;
    InitCPictInfo(&small);
    // A quarter of each side leaves about a sixteenth of the pixels.
    for (auto _ : state) MakeShrink8BitPictFrom1BitPict(&info, &small, 0.25);
    ClearCPictInfo(&small);
    ClearCPictInfo(&info);
}
BENCHMARK(shrinkBilevelPageToGray)->Unit(benchmark::kMillisecond);

void measureSkewOfBilevelPage(benchmark::State& state) {
    CPICT_INFO info;
    if (!loadPage(state, kBilevelPage, info)) return;
    double degrees = 0;
    for (auto _ : state) MIAutoSkewWhole(&info, &degrees);
    // Shows the angle of the last pass beside the timing, so a faster run that measures something
    // else stands out.
    state.counters["degrees"] = degrees;
    ClearCPictInfo(&info);
}
BENCHMARK(measureSkewOfBilevelPage)->Unit(benchmark::kMillisecond);

}  // namespace
