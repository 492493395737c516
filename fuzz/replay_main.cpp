// Runs a fuzz target once over every file given, and every file below every
// folder given: the seed corpus and the hostile files, replayed by the
// normal test build without libFuzzer. A crash or a sanitizer report fails
// the run; the slowest input is named so that a hang shows where it is.
//
// With --truncations first, each file is also fed cut short: a stored file
// cut by a full disk or an interrupted copy must be refused or read whole,
// never read past its end.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace {

// false when the path names nothing: a misspelt input is not a passed run.
bool collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files) {
    if (!std::filesystem::exists(path)) return false;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
        files.push_back(path);
    }
    return true;
}

// Every cut of a file this size or smaller is tried; of a larger one, every
// cut inside its head (where the counts and offsets are) and evenly spaced
// cuts after it, so that a large seed does not make the run minutes long.
constexpr std::size_t kEveryCutUpToBytes = 2048;
constexpr std::size_t kHeadBytes = 512;
constexpr std::size_t kSpacedCuts = 512;

std::vector<std::size_t> cutsOf(std::size_t size) {
    std::vector<std::size_t> cuts;
    if (size <= kEveryCutUpToBytes) {
        for (std::size_t n = 0; n < size; ++n) cuts.push_back(n);
        return cuts;
    }
    for (std::size_t n = 0; n < kHeadBytes; ++n) cuts.push_back(n);
    for (std::size_t i = 0; i < kSpacedCuts; ++i) cuts.push_back(kHeadBytes + (size - kHeadBytes) * i / kSpacedCuts);
    return cuts;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool truncations = argc > 1 && std::string(argv[1]) == "--truncations";
    if (truncations) ++first;
    std::vector<std::filesystem::path> files;
    for (int i = first; i < argc; ++i) {
        if (!collect(argv[i], files)) {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    double slowestMs = 0;
    std::string slowest;
    std::size_t runs = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::size_t> sizes{bytes.size()};
        if (truncations) sizes = cutsOf(bytes.size());
        for (std::size_t size : sizes) {
            // A copy of exactly the cut length, so that reading past it is
            // an overflow the address sanitizer reports.
            const std::vector<std::uint8_t> input(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(input.data(), input.size());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++runs;
            if (ms > slowestMs) {
                slowestMs = ms;
                slowest = path.string() + (truncations ? " cut at " + std::to_string(size) : "");
            }
        }
    }
    std::printf("replay: %zu inputs, %zu runs; slowest %.1f ms: %s\n", files.size(), runs, slowestMs,
                slowest.c_str());
    return 0;
}
