// Page orientation from samples taken cell by cell over a grid, and the
// reading of one sample in its four orientations that both probes share.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cpict_info.h"
#include "fld_attr.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/driver/driver_services.h"     // for recognitionServices
#include "layout/image/bitimage.h"
#include "layout/image/bitimage_rows.h"
#include "layout/orientation/orientation.h"
#include "layout/orientation/orientation_samples.h"
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/skew/skew.h"                 // for mergeNearOutlines
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Scores of the GBK engine are on a finer scale than the Japanese engine's.
constexpr int kGbkAcceptance = 900;
constexpr int kGbkConfident = 400;
constexpr int kConfident = 500;
// Without a recognition stage attached, the Japanese engine's own limit.
constexpr int kDefaultAcceptance = 1100;

// Grid of the sample cells: columns x rows, each at least 30 mm wide and
// 15 mm high.
constexpr int kGridColumns = 5;
constexpr int kGridRows = 10;
constexpr int kMinCellWidthMm = 30;
constexpr int kMinCellHeightMm = 15;
constexpr int kCellMaxComponents = 100000;
constexpr int kPageMaxComponents = 1000000;
// A cell adds its samples when it holds more than this many.
constexpr int kMinCellSamples = 7;
// Collecting stops past this many contributing cells or samples.
constexpr int kEnoughCells = 50;
constexpr int kEnoughSamples = 70;
// Fewer grid samples: the whole page is sampled instead; fewer than the
// second: undecided.
constexpr int kMinGridSamples = 15;
constexpr int kMinSamples = 8;
// Samples whose sides differ by more than this factor are not characters.
constexpr int kGridAspectLimit = 2;

// Mixing grade of the probe: one script at a time.
constexpr std::uint8_t kProbeMixingGrade = 1;

bool gbkEngine() { return recognitionServices.gbkLanguage != nullptr && recognitionServices.gbkLanguage() != 0; }

// A square crop of whole bytes at the sample's top-left corner.
int cropImageRect(const LayoutRect& sample, CPICT_INFO* crop, const CPICT_INFO* image) {
    const int w = widthOf(sample);
    const int h = heightOf(sample);
    const int side = (std::max(w, h) + 7) / 8 * 8;
    const int left = sample.left;
    const int top = sample.top;
    const int right = std::min(left + side - 1, 8 * image->bytesPerRow - 1);
    const int bottom = std::min(top + side - 1, image->height - 1);
    const int bytesPerRow = (right - left + 8) / 8;
    const int height = bottom - top + 1;
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytesPerRow) * height);
    if (bits == nullptr) return kOutOfMemory;
    *crop = describeImage(*image, bits, 8 * bytesPerRow, bytesPerRow, height, 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitrows::row(crop, y);
        for (int x = 0; x <= right - left; ++x)
            if (bitrows::pixel(image, left + x, top + y)) row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
    return kSuccess;
}

// Where the sample box lies after each clockwise quarter turn of its crop.
LayoutRect boxAfterTurns(int turns, int w, int h, const CPICT_INFO& crop) {
    const int b = 8 * crop.bytesPerRow;
    const int hc = crop.height;
    switch (turns) {
    case 1: return {b - h, 0, b - 1, w - 1};
    case 2: return {b - w, hc - h, b - 1, hc - 1};
    case 3: return {0, hc - w, h - 1, hc - 1};
    default: return {0, 0, w - 1, h - 1};
    }
}

}  // namespace

int acceptanceThreshold() {
    if (gbkEngine()) return kGbkAcceptance;
    return recognitionServices.scoreLimit != nullptr ? recognitionServices.scoreLimit() : kDefaultAcceptance;
}

int confidentLimit() { return gbkEngine() ? kGbkConfident : kConfident; }

int angleOfOrientation(int index) {
    static constexpr std::array<int, 4> kAngles = {0, 270, 180, 90};
    return kAngles[static_cast<std::size_t>(index)];
}

int readInFourOrientations(const CPICT_INFO* image, const Outline& sample, OrientationScores* scores) {
    const auto read = recognitionServices.readSingleBox;
    if (read == nullptr) return kOutOfMemory;  // no engine to read with: the probe fails
    FldAttr attr{};
    attr.mixingGrade = kProbeMixingGrade;
    const LayoutRect box{sample.left, sample.top, sample.right, sample.bottom};
    CPICT_INFO crop{};
    if (cropImageRect(box, &crop, image) != kSuccess) return kOutOfMemory;
    const int w = widthOf(box);
    const int h = heightOf(box);
    for (int turns = 0; turns < 4; ++turns) {
        std::int16_t score = 0;
        if (read(&crop, boxAfterTurns(turns, w, h, crop), attr, false, &score) < 1) {
            ClearCPictInfo(&crop);
            return kOutOfMemory;
        }
        (*scores)[static_cast<std::size_t>(turns)] = score;
        if (turns == 3) break;
        CPICT_INFO turned{};
        if (rotateImage90Cw(&crop, &turned) != kSuccess) {
            ClearCPictInfo(&crop);
            return kOutOfMemory;
        }
        ClearCPictInfo(&crop);
        crop = turned;
    }
    ClearCPictInfo(&crop);
    return kSuccess;
}

bool isSquarish(const Outline& o, int factor) {
    const int w = widthOf(o);
    const int h = heightOf(o);
    return w <= factor * h && h <= factor * w;
}

int extractSampleOutlines(Outline** list, CPICT_INFO* image, const LayoutRect& rect, const SampleSizes& sizes,
                          int maxCount) {
    const int extracted = extractOutlines(list, image, rect, 1, sizes.minComponent, maxCount, 1);
    if (extracted != kSuccess) return extracted;
    if (*list == nullptr) return kSuccess;
    for (Outline* o = (*list)->next; o != *list; o = o->next)
        if (widthOf(*o) > sizes.large || heightOf(*o) > sizes.large) o = removeOutline(o);
    mergeNearOutlines(*list, sizes.mergeSlack);
    for (Outline* o = (*list)->next; o != *list; o = o->next)
        if (widthOf(*o) < sizes.small && heightOf(*o) < sizes.small) o = removeOutline(o);
    return kSuccess;
}

SampleSizes sampleSizesFor(int resolution) {
    auto tenths = [resolution](int t) { return static_cast<int>(resolution * t * 4.0 / 100.0 / 10.0); };
    return {std::max(kMinSampleComponent, tenths(5)), tenths(50), tenths(11), tenths(2)};
}

namespace {

// The grid decision: the orientation with the smallest rejected score sum
// must also have the largest accepted score sum, with at least as many
// accepted as rejected readings.
int probeOrientation(const CPICT_INFO* image, int* angle, const Outline* samples) {
    std::array<int, 4> acceptedCount{};
    std::array<long, 4> acceptedSum{};
    std::array<int, 4> rejectedCount{};
    std::array<long, 4> rejectedSum{};
    const int threshold = acceptanceThreshold();
    for (const Outline* o = samples->next; o != samples; o = o->next) {
        OrientationScores scores{};
        if (readInFourOrientations(image, *o, &scores) != kSuccess) return kOutOfMemory;
        for (std::size_t i = 0; i < 4; ++i) {
            if (scores[i] < threshold) {
                ++acceptedCount[i];
                acceptedSum[i] += scores[i];
            } else {
                ++rejectedCount[i];
                rejectedSum[i] += scores[i];
            }
        }
    }
    const auto bRej = static_cast<std::size_t>(std::min_element(rejectedSum.begin(), rejectedSum.end()) -
                                               rejectedSum.begin());
    const auto bAcc = static_cast<std::size_t>(std::max_element(acceptedSum.begin(), acceptedSum.end()) -
                                               acceptedSum.begin());
    if (bRej != bAcc || acceptedCount[bAcc] < rejectedCount[bRej]) return 0;
    *angle = angleOfOrientation(static_cast<int>(bRej));
    return kSuccess;
}

// Owns an outline list.
struct Samples {
    Outline* head = nullptr;
    ~Samples() { releaseOutlines(&head); }
};

// Keeps the samples of a list that may be characters of a cell.
void keepCellSamples(Outline* list, const LayoutRect& cell, int aspectLimit) {
    for (Outline* o = list->next; o != list; o = o->next) {
        if (!isSquarish(*o, aspectLimit) || cell.left + kSampleEdgeMargin >= o->left ||
            o->right >= cell.right - kSampleEdgeMargin || cell.top + kSampleEdgeMargin >= o->top ||
            o->bottom >= cell.bottom - kSampleEdgeMargin) {
            o = removeOutline(o);
        }
    }
}

int collectPageSamples(CPICT_INFO* image, int* angle) {
    const int r = pageResolution(image);
    const SampleSizes sizes = sampleSizesFor(r);
    const int width = 8 * image->bytesPerRow;
    const int height = image->height;
    const int inset = static_cast<int>(r * 4.0 / 100.0);
    const int minCellWidth = static_cast<int>(r * kMinCellWidthMm * 4.0 / 100.0);
    const int minCellHeight = static_cast<int>(r * kMinCellHeightMm * 4.0 / 100.0);
    int columns = kGridColumns;
    if (minCellWidth > 0 && width / kGridColumns < minCellWidth) columns = std::max(1, width / minCellWidth);
    int rows = kGridRows;
    if (minCellHeight > 0 && height / kGridRows < minCellHeight) rows = std::max(1, height / minCellHeight);
    const int cw = width / columns;
    const int rh = height / rows;

    Samples samples;
    int cells = 0;
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (cells > kEnoughCells || countOutlines(samples.head) > kEnoughSamples) break;
            const LayoutRect cell{inset + c * cw, inset + row * rh, (c + 1) * cw - inset, (row + 1) * rh - inset};
            std::int16_t kind = 0;
            double scoreA = 0;
            double scoreB = 0;
            if (classifyArea(&kind, image, cell, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
            if (isPictureKind(kind)) continue;
            Samples found;
            const int extracted = extractSampleOutlines(&found.head, image, cell, sizes, kCellMaxComponents);
            if (extracted == kOutOfMemory) return kOutOfMemory;
            if (extracted != kSuccess || found.head == nullptr) continue;
            keepCellSamples(found.head, cell, kGridAspectLimit);
            if (countOutlines(found.head) <= kMinCellSamples) continue;
            if (appendOutlineList(&found.head, &samples.head) != kSuccess) return kOutOfMemory;
            ++cells;
        }
    }
    if (countOutlines(samples.head) < kMinGridSamples) {
        releaseOutlines(&samples.head);
        const LayoutRect whole{kSampleEdgeMargin, kSampleEdgeMargin, width, height};
        const int extracted = extractSampleOutlines(&samples.head, image, whole, sizes, kPageMaxComponents);
        if (extracted == kOutOfMemory) return kOutOfMemory;
        if (extracted != kSuccess || samples.head == nullptr) return 0;
        for (Outline* o = samples.head->next; o != samples.head; o = o->next)
            if (!isSquarish(*o, kGridAspectLimit)) o = removeOutline(o);
        if (countOutlines(samples.head) < kMinSamples) return 0;
    }
    if (countOutlines(samples.head) == 0) return 0;
    return probeOrientation(image, angle, samples.head);
}

}  // namespace

int finishOrientation(CPICT_INFO* image, bool applyRotation, int* angle, int collected) {
    if (collected == kOutOfMemory) return kOrientationFailed;
    if (collected != kSuccess) {
        *angle = 0;
        return kOrientationUndecided;
    }
    if (*angle == 0) return kOrientationUpright;
    if (applyRotation && turnImageCounterClockwise(image, *angle) != kSuccess) return kOrientationFailed;
    return kOrientationTurned;
}

int detectAndRotatePage(CPICT_INFO* image, bool applyRotation, int* angle) {
    if (image->bits == nullptr) return kOrientationNoBits;
    *angle = 0;
    return finishOrientation(image, applyRotation, angle, collectPageSamples(image, angle));
}

}  // namespace ostrane
