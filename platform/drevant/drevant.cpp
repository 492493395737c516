// Estimation of the blur by search: a page is ink on paper, so the right
// blur, undone, leaves nearly two levels only (ink and paper); too little
// leaves grey edges, too much rings past both levels.
#include "drevant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "blur_model.h"
#include "fft.h"

namespace drevant {

namespace {

// Tiles of the restoration: a core of pixels written and a margin on each
// side that keeps the edges of the core free of wrap-around.
constexpr int kTileSize = 256;
constexpr int kTileMargin = 32;
constexpr int kTileCore = kTileSize - 2 * kTileMargin;
// The square the blur is judged on (with the same margin round it).
constexpr int kPatchCore = kTileCore;
constexpr int kPatchStep = kPatchCore / 2;
// Share of a tile's pixels darker than its paper level, and than its ink level.
constexpr double kTilePaperShare = 0.9;
constexpr double kTileInkShare = 0.01;
// Restored values within this share of the ink-to-paper contrast below the
// paper level are paper.
constexpr float kPaperBand = 0.25f;
// Noise-to-signal ratio of the search: a little above the restoration's,
// so that noise does not decide between neighbouring blurs.
constexpr double kSearchRatio = 0.01;
// Share of patch pixels brighter than the paper level (noise and glare).
constexpr double kPaperPercentile = 0.99;
// Searched blurs: shake lengths and directions, defocus radii (pixels, degrees).
constexpr std::array<double, 14> kShakeLengths = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr double kAngleStep = 15;
constexpr std::array<double, 11> kDefocusRadii = {0, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 6};
// Refinement around the best coarse blur.
constexpr std::array<double, 5> kLengthOffsets = {-1, -0.5, 0, 0.5, 1};
constexpr std::array<double, 5> kAngleOffsets = {-10, -5, 0, 5, 10};
constexpr std::array<double, 3> kRadiusOffsets = {-0.5, 0, 0.5};
// Blurs below these are no blur worth restoring (pixels).
constexpr double kMinShake = 1.5;
constexpr double kMinDefocus = 0.75;

// Gray levels against which the restoration's detail is given: a detail of
// 1 is a contrast of this many levels. Chosen on rendered pages read after
// restoration: a stronger filter sharpens more but rings, and the ripples
// read as ink.
constexpr double kDetailScale = 80.0;

struct Stopped {};

// Reports progress; throws Stopped when the caller asks to stop.
struct Progress {
    DrevantProgress callback;
    void* context;
    void report(int percent) const {
        if (callback != nullptr && callback(context, std::clamp(percent, 0, 100)) != 0) throw Stopped{};
    }
};

int mirror(int i, int n) {
    if (n == 1) return 0;
    while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
    return i;
}

// One plane of the image read straight from its rows (a whole page in
// floats would take four times the image's memory): a colour channel, or the
// gray of the three.
class Plane {
public:
    static constexpr int kGray = -1;
    Plane(const std::uint8_t* rows, int width, int height, int channel)
        : rows_(rows), width_(width), height_(height), channel_(channel) {}
    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const {
        const std::uint8_t* p = rows_ + 3 * (static_cast<std::size_t>(y) * width_ + x);
        if (channel_ != kGray) return p[channel_];
        return 0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2];
    }

private:
    const std::uint8_t* rows_;
    int width_;
    int height_;
    int channel_;
};

// Fills a tile from the plane at (left - margin, top - margin), mirrored at
// the plane's edges.
void fillTile(float* tile, const Plane& plane, int left, int top) {
    std::array<int, kTileSize> columns{};
    for (int x = 0; x < kTileSize; ++x)
        columns[static_cast<std::size_t>(x)] = mirror(left - kTileMargin + x, plane.width());
    for (int y = 0; y < kTileSize; ++y) {
        const int sy = mirror(top - kTileMargin + y, plane.height());
        float* row = tile + static_cast<std::size_t>(y) * kTileSize;
        for (int x = 0; x < kTileSize; ++x) row[x] = plane.at(columns[static_cast<std::size_t>(x)], sy);
    }
}

// Multiplies the transform's spectrum by the filter and transforms back.
void applyFilter(TileTransform& transform, const std::vector<float>& filter) {
    Complex* spectrum = transform.spectrum();
    for (std::size_t i = 0; i < filter.size(); ++i) spectrum[i] *= filter[i];
    transform.inverse();
}

// The patch with the most contrast: its top-left corner.
std::pair<int, int> busiestPatch(const Plane& gray) {
    const int width = gray.width();
    const int height = gray.height();
    double best = -1;
    std::pair<int, int> corner{0, 0};
    const int size = std::min({kPatchCore, width, height});
    for (int top = 0; top + size <= height; top += kPatchStep) {
        for (int left = 0; left + size <= width; left += kPatchStep) {
            double sum = 0;
            double squares = 0;
            for (int y = top; y < top + size; ++y) {
                for (int x = left; x < left + size; ++x) {
                    const double v = gray.at(x, y);
                    sum += v;
                    squares += v * v;
                }
            }
            const double n = static_cast<double>(size) * size;
            const double variance = squares / n - (sum / n) * (sum / n);
            if (variance > best) {
                best = variance;
                corner = {left, top};
            }
        }
    }
    return corner;
}

// How far the patch, restored under the blur, is from a page of two levels:
// black ink and the paper level.
class BlurJudge {
public:
    explicit BlurJudge(const Plane& gray) : transform_(kTileSize) {
        const auto [left, top] = busiestPatch(gray);
        float* tile = transform_.tile();
        fillTile(tile, gray, left, top);
        std::vector<float> values;
        for (int y = kTileMargin; y < kTileMargin + kPatchCore; ++y)
            for (int x = kTileMargin; x < kTileMargin + kPatchCore; ++x)
                values.push_back(tile[static_cast<std::size_t>(y) * kTileSize + x]);
        std::sort(values.begin(), values.end());
        paper_ = values[static_cast<std::size_t>(kPaperPercentile * (values.size() - 1))];
        transform_.forward();
        spectrum_.assign(transform_.spectrum(),
                         transform_.spectrum() + static_cast<std::size_t>(kTileSize) * transform_.spectrumWidth());
    }

    // Restores in the transform's buffers: one judge judges one blur at a time.
    double distance(const Blur& blur) {
        std::copy(spectrum_.begin(), spectrum_.end(), transform_.spectrum());
        applyFilter(transform_, wienerFilter(blur, kTileSize, kSearchRatio));
        const float* restored = transform_.tile();
        double sum = 0;
        for (int y = kTileMargin; y < kTileMargin + kPatchCore; ++y) {
            for (int x = kTileMargin; x < kTileMargin + kPatchCore; ++x) {
                const double u = restored[static_cast<std::size_t>(y) * kTileSize + x];
                sum += std::min(u * u, (u - paper_) * (u - paper_));
            }
        }
        return sum / (static_cast<double>(kPatchCore) * kPatchCore);
    }

private:
    TileTransform transform_;
    std::vector<Complex> spectrum_;  // of the patch, kept for every blur
    double paper_ = 255;
};

// Paper and ink levels of a tile before restoration. The restoration leaves
// faint ripples along the blur's direction where the page was plain: values
// close to the paper become paper and values past the ink become ink, so that
// a binarisation that follows local contrast does not take ripples for ink.
struct Levels {
    float paper = 255;
    float ink = 0;
    float settle(float v) const {
        if (v > paper - kPaperBand * (paper - ink)) return paper;
        return std::max(v, ink);
    }
};

// The levels of a tile of one channel's bytes, from the histogram of its
// core: the value with the given share of the core's pixels below it.
Levels levelsOf(const float* tile) {
    std::array<int, 256> histogram{};
    for (int y = kTileMargin; y < kTileMargin + kTileCore; ++y)
        for (int x = kTileMargin; x < kTileMargin + kTileCore; ++x)
            ++histogram[static_cast<std::size_t>(tile[static_cast<std::size_t>(y) * kTileSize + x])];
    constexpr int kCorePixels = kTileCore * kTileCore;
    const auto at = [&histogram](double share) {
        const auto k = static_cast<int>(share * (kCorePixels - 1));
        int below = 0;
        std::size_t level = 0;
        while (below + histogram[level] <= k) below += histogram[level++];
        return static_cast<float>(level);
    };
    Levels levels;
    levels.paper = at(kTilePaperShare);
    levels.ink = at(kTileInkShare);
    return levels;
}

struct Candidate {
    Blur blur;
    double distance;
};

Candidate searchBlur(BlurJudge& judge, const Progress& progress) {
    Candidate best{{}, judge.distance({})};
    auto consider = [&](Candidate& winner, const Blur& blur) {
        if (blur.shakeLength < 0 || blur.defocusRadius < 0) return;
        const double d = judge.distance(blur);
        if (d < winner.distance) winner = {blur, d};
    };
    const int directions = static_cast<int>(180 / kAngleStep);
    // Every shake over a given defocus radius.
    auto searchShakes = [&](Candidate& winner, double radius, int percentFrom, int percentTo) {
        for (std::size_t i = 1; i < kShakeLengths.size(); ++i) {
            for (int a = 0; a < directions; ++a) consider(winner, {kShakeLengths[i], a * kAngleStep, radius});
            progress.report(percentFrom + static_cast<int>((percentTo - percentFrom) * i / kShakeLengths.size()));
        }
    };
    auto searchRadii = [&](Candidate& winner, double length, double angle) {
        for (double r : kDefocusRadii) consider(winner, {length, angle, r});
    };
    // A shake explains part of a defocus and the other way round: both are
    // searched first, each completed by the other, and the better kept.
    Candidate shakeFirst = best;
    searchShakes(shakeFirst, 0, 0, 40);
    searchRadii(shakeFirst, shakeFirst.blur.shakeLength, shakeFirst.blur.shakeAngle);
    Candidate defocusFirst = best;
    searchRadii(defocusFirst, 0, 0);
    if (defocusFirst.blur.defocusRadius > 0) searchShakes(defocusFirst, defocusFirst.blur.defocusRadius, 40, 80);
    best = shakeFirst.distance <= defocusFirst.distance ? shakeFirst : defocusFirst;
    // Both refined together.
    const Blur coarse = best.blur;
    for (double dl : kLengthOffsets)
        for (double da : kAngleOffsets)
            if (coarse.shakeLength > 0) consider(best, {coarse.shakeLength + dl, coarse.shakeAngle + da, coarse.defocusRadius});
    const Blur refined = best.blur;
    for (double dr : kRadiusOffsets) consider(best, {refined.shakeLength, refined.shakeAngle, refined.defocusRadius + dr});
    progress.report(100);
    return best;
}

}  // namespace

}  // namespace drevant

using namespace drevant;

extern "C" int DrevantGetPSF(const std::uint8_t* rows, int width, int height, double* shakeLength, double* shakeAngle,
                             double* defocusRadius, DrevantProgress callback, void* context) {
    if (rows == nullptr || width <= 0 || height <= 0 || shakeLength == nullptr || shakeAngle == nullptr ||
        defocusRadius == nullptr) {
        return kDrevantBadArgument;
    }
    *shakeLength = *shakeAngle = *defocusRadius = 0;
    try {
        const Progress progress{callback, context};
        progress.report(0);
        BlurJudge judge(Plane(rows, width, height, Plane::kGray));
        Candidate found = searchBlur(judge, progress);
        if (found.blur.shakeLength < kMinShake) found.blur.shakeLength = 0;
        if (found.blur.defocusRadius < kMinDefocus) found.blur.defocusRadius = 0;
        if (found.blur.none()) return kDrevantNoBlur;
        *shakeLength = found.blur.shakeLength;
        *shakeAngle = std::fmod(found.blur.shakeLength > 0 ? found.blur.shakeAngle + 180 : 0, 180.0);
        *defocusRadius = found.blur.defocusRadius;
        return kDrevantOk;
    } catch (const std::bad_alloc&) {
        return kDrevantOutOfMemory;
    } catch (const Stopped&) {
        return kDrevantStopped;
    }
}

extern "C" int DrevantGetImage(const std::uint8_t* rows, std::uint8_t* out, int width, int height, double shakeLength,
                               double shakeAngle, double defocusRadius, double noiseLevel, double detail,
                               DrevantProgress callback, void* context) {
    if (rows == nullptr || out == nullptr || width <= 0 || height <= 0 || shakeLength < 0 || defocusRadius < 0 ||
        noiseLevel < 0 || detail <= 0) {
        return kDrevantBadArgument;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    const Blur blur{shakeLength, shakeAngle, defocusRadius};
    try {
        const Progress progress{callback, context};
        progress.report(0);
        if (blur.none()) {
            std::memcpy(out, rows, bytes);
            progress.report(100);
            return kDrevantOk;
        }
        const double ratio = std::pow(noiseLevel / (kDetailScale * detail), 2);
        const std::vector<float> filter = wienerFilter(blur, kTileSize, ratio);
        // A grey picture in colour rows is restored once for all three channels.
        bool gray = true;
        for (std::size_t i = 0; i < bytes && gray; i += 3) gray = rows[i] == rows[i + 1] && rows[i] == rows[i + 2];
        const int channels = gray ? 1 : 3;
        const int tilesAcross = (width + kTileCore - 1) / kTileCore;
        const int tilesDown = (height + kTileCore - 1) / kTileCore;
        const int totalTiles = channels * tilesAcross * tilesDown;
        int done = 0;
        TileTransform transform(kTileSize);
        float* tile = transform.tile();
        for (int c = 0; c < channels; ++c) {
            const Plane plane(rows, width, height, c);
            for (int ty = 0; ty < tilesDown; ++ty) {
                for (int tx = 0; tx < tilesAcross; ++tx) {
                    const int left = tx * kTileCore;
                    const int top = ty * kTileCore;
                    fillTile(tile, plane, left, top);
                    const Levels levels = levelsOf(tile);
                    transform.forward();
                    applyFilter(transform, filter);
                    for (int y = top; y < std::min(top + kTileCore, height); ++y) {
                        for (int x = left; x < std::min(left + kTileCore, width); ++x) {
                            const float v = tile[static_cast<std::size_t>(y - top + kTileMargin) * kTileSize +
                                                 (x - left + kTileMargin)];
                            const auto level = static_cast<std::uint8_t>(std::clamp(std::lround(levels.settle(v)), 0L, 255L));
                            const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
                            if (gray) {
                                out[at] = out[at + 1] = out[at + 2] = level;
                            } else {
                                out[at + static_cast<std::size_t>(c)] = level;
                            }
                        }
                    }
                    progress.report(100 * ++done / totalTiles);
                }
            }
        }
        return kDrevantOk;
    } catch (const std::bad_alloc&) {
        return kDrevantOutOfMemory;
    } catch (const Stopped&) {
        return kDrevantStopped;
    }
}
