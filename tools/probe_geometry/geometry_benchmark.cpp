// Speed of skew measurement and of orientation detection on one page through
// the exports (run by hand on a Release build, one thread):
//
//   OMP_THREAD_LIMIT=1 geometry_benchmark PAGE.tif
//
// A4 at 300 dpi is the page the program meets most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "globalmem.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "module.h"
#include "page_client.h"

namespace {

// Export ordinals, passed to GetProcAddress in place of names.
constexpr int kAutoRotateEx = 98;
constexpr int kAutoRotatePaper = 99;
constexpr int kGetLayoutImage = 61;

// Both strings are set in main before the benchmarks run, since library() reads them on its first
// call.
std::string pagePath;
std::string libraryFolder;

// The opened library with one page, shared by both benchmarks so that loading is paid for once.
struct Library {
    probe_page::OstraneClient client;
    HMODULE module = nullptr;
    decltype(&AutoRotateEx) autoRotateEx = nullptr;
    decltype(&AutoRotatePaper) autoRotatePaper = nullptr;
    decltype(&GetLayoutImage) layoutImage = nullptr;
    HGLOBAL bits = nullptr;  // the page as AutoRotateEx takes it
    int width = 0, height = 0;

    // Sets the page through the client, then reads it back through layoutImage and copies its bits
    // into a global memory block. Returns false at the first step that fails.
    bool open() {
        if (!client.open(libraryFolder)) return false;
        module = LoadLibraryA((libraryFolder + "/ostrane.dll").c_str());
        autoRotateEx = reinterpret_cast<decltype(autoRotateEx)>(GetProcAddress(module, MAKEINTRESOURCE(kAutoRotateEx)));
        autoRotatePaper =
            reinterpret_cast<decltype(autoRotatePaper)>(GetProcAddress(module, MAKEINTRESOURCE(kAutoRotatePaper)));
        layoutImage = reinterpret_cast<decltype(layoutImage)>(GetProcAddress(module, MAKEINTRESOURCE(kGetLayoutImage)));
        if (!autoRotateEx || !autoRotatePaper || !layoutImage) return false;
        std::vector<char> name(pagePath.begin(), pagePath.end());
        name.push_back('\0');
        CPICT_INFO image{};
        image.fileName = name.data();
        if (LoadImageFileProc(&image, 0, 0) != 1) return false;
        const int set = client.setPage(image);
        // The loaded image can go now: what follows uses the page that the library hands out.
        ClearCPictInfo(&image);
        if (set != 0) return false;
        const CPICT_INFO& page = *layoutImage();
        width = page.width;
        height = page.height;
        // Rows are rounded up to whole 16-bit words: 2480 pixels take 155 words or 310 bytes, 2481
        // take 156 words or 312 bytes.
        const int rowBytes = (width + 15) / 16 * 2;
        // GHND asks for movable, zeroed memory, so the block has to be locked to get an address.
        bits = GlobalAlloc(GHND, static_cast<SIZE_T>(rowBytes) * height);
        auto* rows = static_cast<std::uint8_t*>(GlobalLock(bits));
        for (int y = 0; y < height; ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * rowBytes,
                        page.bits + static_cast<std::size_t>(y) * page.bytesPerRow, rowBytes);
        GlobalUnlock(bits);
        return true;
    }
};

// Closed in main, before the libraries' own statics go at exit.
std::unique_ptr<Library> opened;

// Opens on first use and returns the same object afterwards. A failed open is reported once and
// not tried again.
Library& library() {
    if (!opened) {
        opened = std::make_unique<Library>();
        if (!opened->open()) std::fprintf(stderr, "geometry_benchmark: cannot open the library or the page\n");
    }
    return *opened;
}

void BM_SkewMeasurement(benchmark::State& state) {
    // Fetched ahead of the loop, which keeps opening and loading out of the measured time.
    Library& lib = library();
    for (auto _ : state) {
        int tenths = 0, cx = 0, cy = 0;
        benchmark::DoNotOptimize(lib.autoRotateEx(lib.bits, lib.width, lib.height, nullptr, 0, nullptr, &tenths, &cx, &cy));
    }
}
BENCHMARK(BM_SkewMeasurement)->Unit(benchmark::kMillisecond);

// AutoRotateEx made the page's bits the library's page: the orientation is
// detected on that page.
void BM_Orientation(benchmark::State& state) {
    Library& lib = library();
    for (auto _ : state) benchmark::DoNotOptimize(lib.autoRotatePaper());
}
// Benchmarks run in the order of registration, so this one has to stay below the skew measurement.
BENCHMARK(BM_Orientation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Takes the benchmark library's own flags out of argv, so that argv[1] is the page afterwards.
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: geometry_benchmark PAGE\n");
        return 2;
    }
    pagePath = argv[1];
    const std::string self = argv[0];
    libraryFolder = self.substr(0, self.find_last_of('/'));
    benchmark::RunSpecifiedBenchmarks();
    // Still null if no benchmark ran, for instance when a filter matched none.
    if (opened) {
        GlobalFree(opened->bits);
        FreeLibrary(opened->module);
        opened.reset();
    }
    return 0;
}
