// Colour enhancement: per-channel level stretch from the ink level to the
// paper level of the channel's histogram.
#include "phrelton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Fractions of a channel's samples left below the ink level and above the
// paper level, per thousand. A photographed page is lit unevenly, so its
// paper level is taken where a twentieth of the samples lie above it (the
// brightest paper turns white, paper in shade comes closer); a scan only
// has its extreme samples (dust, specks) trimmed.
struct Levels {
    int inkPerMille;
    int paperPerMille;
};
constexpr Levels kCameraLevels{10, 50};
constexpr Levels kScannerLevels{5, 5};

// Levels spanning less than this (of 255) hold no page to tell ink from
// paper in: a plain area, or an image that is all one colour.
constexpr int kLeastSpan = 48;

constexpr int kGrayLevels = 256;
constexpr int kProgressStart = 0;
constexpr int kProgressMeasured = 50;
constexpr int kProgressDone = 100;

using Histogram = std::array<std::uint64_t, kGrayLevels>;
using LevelMap = std::array<std::uint8_t, kGrayLevels>;

std::uint64_t samplesIn(const Histogram& histogram) {
    std::uint64_t total = 0;
    for (const std::uint64_t count : histogram) total += count;
    return total;
}

// The lowest level with at most perMille of the samples above it.
int levelWithAbove(const Histogram& histogram, std::uint64_t total, int perMille) {
    const std::uint64_t wanted = total * static_cast<std::uint64_t>(perMille) / 1000;
    int level = kGrayLevels - 1;
    for (std::uint64_t above = 0; level > 0 && above + histogram[level] <= wanted; --level) above += histogram[level];
    return level;
}

// The map stretching [ink, paper] onto [0, 255]; identity for a flat channel.
LevelMap stretchMap(const Histogram& histogram, const Levels& levels) {
    LevelMap map{};
    for (int v = 0; v < kGrayLevels; ++v) map[v] = static_cast<std::uint8_t>(v);
    const std::uint64_t total = samplesIn(histogram);
    if (total == 0) return map;
    const std::uint64_t inkCount = total * static_cast<std::uint64_t>(levels.inkPerMille) / 1000;
    int ink = 0;
    for (std::uint64_t below = 0; ink < kGrayLevels - 1 && below + histogram[ink] <= inkCount; ++ink)
        below += histogram[ink];
    const int paper = levelWithAbove(histogram, total, levels.paperPerMille);
    if (paper - ink < kLeastSpan) return map;
    for (int v = 0; v < kGrayLevels; ++v)
        map[v] = static_cast<std::uint8_t>(std::clamp((v - ink) * (kGrayLevels - 1) / (paper - ink), 0, kGrayLevels - 1));
    return map;
}

bool stopped(PhreltonProgress progress, int percent) { return progress != nullptr && progress(percent) != 0; }

// A photographed page's light falls off across it: its paper level is
// measured tile by tile and each sample divided by the level where it lies,
// so that shaded paper becomes as white as lit paper. Tiles are a sixteenth
// of the shorter side (several text lines: paper shows in each), at least
// kLeastTile pixels.
constexpr int kTilesOnShorterSide = 16;
constexpr int kLeastTile = 16;
// The paper of a tile: where a tenth of its samples lie above.
constexpr int kTilePaperPerMille = 100;
// A tile darker than this share of the page's paper holds a picture or a
// dark band, not shaded paper: it is divided by no less, so that pictures
// keep their tones.
constexpr int kLeastTilePaperPercent = 40;

// Divides one channel (bytes `step` apart, starting at `offset` of each row)
// by its paper level, interpolated between the tiles' centres.
void flattenLight(std::uint8_t* bits, int width, int height, int bytesPerRow, int step, int offset) {
    const int tile = std::max(kLeastTile, std::min(width, height) / kTilesOnShorterSide);
    const int columns = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
    std::vector<Histogram> histograms(static_cast<std::size_t>(columns) * rows);
    Histogram whole{};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * bytesPerRow + offset;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = row[static_cast<std::size_t>(x) * step];
            ++histograms[static_cast<std::size_t>(y / tile) * columns + x / tile][v];
            ++whole[v];
        }
    }
    const int pagePaper = levelWithAbove(whole, static_cast<std::uint64_t>(width) * height, kTilePaperPerMille);
    const int leastPaper = std::max(1, pagePaper * kLeastTilePaperPercent / 100);
    std::vector<int> paper(histograms.size());
    for (std::size_t i = 0; i < histograms.size(); ++i)
        paper[i] = std::max(leastPaper, levelWithAbove(histograms[i], samplesIn(histograms[i]), kTilePaperPerMille));
    // Bilinear between tile centres; past the outer centres the edge tile's level.
    const auto along = [tile](int position, int count, int& first, double& weight) {
        const double at = (position + 0.5) / tile - 0.5;
        first = std::clamp(static_cast<int>(std::floor(at)), 0, count - 1);
        weight = count == 1 ? 0.0 : std::clamp(at - first, 0.0, 1.0);
    };
    for (int y = 0; y < height; ++y) {
        int top = 0;
        double wy = 0;
        along(y, rows, top, wy);
        const int bottom = std::min(top + 1, rows - 1);
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * bytesPerRow + offset;
        for (int x = 0; x < width; ++x) {
            int left = 0;
            double wx = 0;
            along(x, columns, left, wx);
            const int right = std::min(left + 1, columns - 1);
            const auto at = [&](int r, int c) { return paper[static_cast<std::size_t>(r) * columns + c]; };
            const double level = (1 - wy) * ((1 - wx) * at(top, left) + wx * at(top, right)) +
                                 wy * ((1 - wx) * at(bottom, left) + wx * at(bottom, right));
            std::uint8_t& v = row[static_cast<std::size_t>(x) * step];
            v = static_cast<std::uint8_t>(std::min(255.0, v * 255.0 / level));
        }
    }
}

}  // namespace

extern "C" int CameraImageEnhancementWithCB(const CPICT_INFO* in, CPICT_INFO* out, PhreltonProgress progress,
                                            int mode) {
    if (in == nullptr || out == nullptr || in->bits == nullptr || in->width <= 0 || in->height <= 0 ||
        (mode != kPhreltonCamera && mode != kPhreltonScanner))
        return kPhreltonBadArgument;
    const bool colour = in->bitsPerPixel == 24;
    const bool paletted = in->bitsPerPixel == 8 && in->paletteCount > 0 && in->palette != nullptr;
    if (!colour && in->bitsPerPixel != 8) return kPhreltonBadArgument;
    const Levels& levels = mode == kPhreltonCamera ? kCameraLevels : kScannerLevels;
    if (stopped(progress, kProgressStart)) return kPhreltonStopped;

    // The enhanced copy; freed again unless it is handed out.
    const std::size_t size = static_cast<std::size_t>(in->bytesPerRow) * in->height;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> bits(static_cast<std::uint8_t*>(std::malloc(size)), &std::free);
    std::unique_ptr<std::uint16_t, decltype(&std::free)> palette(
        paletted ? static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 3 * in->paletteCount)) : nullptr,
        &std::free);
    if (bits == nullptr || (paletted && palette == nullptr)) return kPhreltonOutOfMemory;
    std::memcpy(bits.get(), in->bits, size);
    if (paletted) std::memcpy(palette.get(), in->palette, sizeof(std::uint16_t) * 3 * in->paletteCount);

    // Blue, green, red of a colour image; a gray image's one channel; the
    // palette entries' three channels, weighted by their pixels.
    const int channels = colour || paletted ? 3 : 1;
    if (mode == kPhreltonCamera && !paletted)
        for (int c = 0; c < channels; ++c) flattenLight(bits.get(), in->width, in->height, in->bytesPerRow, channels, c);
    if (stopped(progress, kProgressMeasured)) return kPhreltonStopped;

    std::array<Histogram, 3> histograms{};
    for (int y = 0; y < in->height; ++y) {
        const std::uint8_t* row = bits.get() + static_cast<std::size_t>(y) * in->bytesPerRow;
        for (int x = 0; x < in->width; ++x) {
            if (paletted) {
                const int entry = row[x] < in->paletteCount ? row[x] : 0;
                for (int c = 0; c < 3; ++c) ++histograms[c][palette.get()[3 * entry + c] >> 8];
            } else {
                for (int c = 0; c < channels; ++c) ++histograms[c][row[channels * x + c]];
            }
        }
    }
    std::array<LevelMap, 3> maps{};
    for (int c = 0; c < channels; ++c) maps[c] = stretchMap(histograms[c], levels);
    if (paletted) {
        for (int i = 0; i < in->paletteCount; ++i)
            for (int c = 0; c < 3; ++c) {
                std::uint16_t& entry = palette.get()[3 * i + c];
                entry = static_cast<std::uint16_t>(maps[c][entry >> 8] * 257);  // 8 bits spread over 16
            }
    } else {
        for (int y = 0; y < in->height; ++y) {
            std::uint8_t* row = bits.get() + static_cast<std::size_t>(y) * in->bytesPerRow;
            for (int x = 0; x < in->width; ++x)
                for (int c = 0; c < channels; ++c) row[channels * x + c] = maps[c][row[channels * x + c]];
        }
    }
    if (stopped(progress, kProgressDone)) return kPhreltonStopped;
    *out = *in;
    out->fileName = nullptr;
    out->bits = bits.release();
    out->palette = palette.release();
    return kPhreltonOk;
}
