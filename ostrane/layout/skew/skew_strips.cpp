// Strip method of skew measurement: the centres of character-sized
// components, collected cell by cell over a grid, lie on the text lines.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cpict_info.h"
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/image/bitimage.h"              // for pageResolution
#include "layout/orientation/orientation.h"     // for imageDirection
#include "layout/pictures/area_classifier.h"    // for classifyArea
#include "layout/skew/skew.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Largest component count one cell's extraction takes.
constexpr int kMaxCellComponents = 100000;
// Components closer than this to a cell's edge may be cut by it (px).
constexpr int kCellEdgeMargin = 16;
// Collecting stops once this many components are held.
constexpr int kEnoughOutlines = 400;
// Fewer components than this give no angle.
constexpr int kMinOutlines = 10;
// Cells: columns x rows of horizontal writing (vertical: the other way round),
// each at least the given millimetres wide and high.
constexpr int kCellsAcross = 5;
constexpr int kCellsDown = 10;
constexpr int kMinCellWidthMm = 40;   // horizontal writing; vertical: kMinCellHeightMm
constexpr int kMinCellHeightMm = 20;  // horizontal writing; vertical: kMinCellWidthMm
// Inset of each cell (tenths of a millimetre).
constexpr int kCellInsetTenths = 6;
// Components must overlap by more than this to merge (tenths of a millimetre).
constexpr int kMergeOverlapTenths = 3;
// The estimators' search range (degrees): any turn up to 30 either way;
// the step of the first.
constexpr double kSearchFrom = 60.0;
constexpr double kSearchTo = 120.0;
constexpr double kSearchStep = 0.1;
// Vertical text stands on a square grid: its characters form rows across the
// columns too. A row angle further than this (degrees) from the columns' is
// no grid's (characters of unequal size, too few rows) and is not counted.
constexpr double kMaxShearDegrees = 1.5;
// Bands across a line per character size: the centres of a line's
// characters (small kana, marks, letters with and without ascenders) stand
// within about a quarter of a character of each other.
constexpr int kBandsPerCharacter = 4;

int mm(int resolution, int millimetres) { return static_cast<int>(resolution * millimetres * 4.0 / 100.0); }
int tenths(int resolution, int t) { return static_cast<int>(resolution * t * 4.0 / 100.0 / 10.0); }

// Count of cells along one side: `wanted`, fewer when a cell would be
// narrower than `minimum`, at least 1.
int cellCount(int length, int wanted, int minimum) {
    int count = wanted;
    if (minimum > 0 && length / count < minimum) count = length / minimum;
    if (length < minimum || count <= 0) count = 1;
    return count;
}

// Drops the outlines whose width and height both exceed `limit`.
void dropLarger(Outline* list, int limit) {
    for (Outline* o = list->next; o != list; o = o->next)
        if (widthOf(*o) > limit && heightOf(*o) > limit) o = removeOutline(o);
}

}  // namespace

void mergeNearOutlines(Outline* list, int g) {
    if (list == nullptr) return;
    sortOutlineByY(list);
    for (Outline* a = list->next; a != list; a = a->next) {
        for (Outline* b = a->next; b != list;) {
            if (b->right >= a->left - g && a->right + g >= b->left && b->bottom >= a->top - g &&
                a->bottom + g >= b->top) {
                a->left = std::min(a->left, b->left);
                a->top = std::min(a->top, b->top);
                a->right = std::max(a->right, b->right);
                a->bottom = std::max(a->bottom, b->bottom);
                a->pixelCount += b->pixelCount;
                removeOutline(b);
                b = a->next;  // a has grown: search again behind it
            } else {
                b = b->next;
            }
        }
    }
}

int getSlopeLetterRect(Outline** list, CPICT_INFO* image, const LayoutRect& rect, double s) {
    std::int16_t kind = 0;
    double scoreA = 0;
    double scoreB = 0;
    if (classifyArea(&kind, image, rect, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
    if (isPictureKind(kind)) return 0;
    const int factor = std::max(1, static_cast<int>(s));
    const int extracted = extractOutlines(list, image, rect, factor, slopeThreshold(2), kMaxCellComponents, 1);
    if (extracted != kSuccess) return extracted == kOutOfMemory ? kOutOfMemory : 0;
    if (countOutlines(*list) == 0) return 0;
    dropLarger(*list, slopeThreshold(1));
    mergeNearOutlines(*list, -tenths(pageResolution(image), kMergeOverlapTenths));
    if (countOutlines(*list) == 0) return 0;
    dropLarger(*list, slopeThreshold(1));
    Outline* head = *list;
    for (Outline* o = head->next; o != head; o = o->next) {
        if (rect.left + kCellEdgeMargin >= o->left || o->right >= rect.right - kCellEdgeMargin ||
            rect.top + kCellEdgeMargin >= o->top || o->bottom >= rect.bottom - kCellEdgeMargin) {
            o = removeOutline(o);
        }
    }
    return kSuccess;
}

namespace {

// The angle of the lines through the outlines' centres; vertical columns
// become rows. First where the centres pile up within a pixel; where they
// do not pile up that sharply (a coarse or noisy page, whose characters'
// centres scatter by a few pixels), in bands a fraction of the characters'
// size across the line.
int skewFromOutlineCentres(const Outline* list, double* angle, bool vertical) {
    std::vector<SkewPoint> points;
    std::vector<int> across;
    for (const Outline* o = list->next; o != list; o = o->next) {
        const int cx = (o->left + o->right) / 2;
        const int cy = (o->top + o->bottom) / 2;
        points.push_back(vertical ? SkewPoint{cy, -cx} : SkewPoint{cx, cy});
        across.push_back(vertical ? widthOf(*o) : heightOf(*o));
    }
    if (estimateSkewFromPoints(angle, points, kSearchFrom, kSearchTo, kSearchStep) != 0) return 1;
    if (across.empty()) return 0;
    std::nth_element(across.begin(), across.begin() + across.size() / 2, across.end());
    const int band = across[across.size() / 2] / kBandsPerCharacter;
    return estimateLineAngle(angle, points, kSearchFrom, kSearchTo, band);
}

// Owns the collected outlines.
struct OutlineList {
    Outline* head = nullptr;
    ~OutlineList() { releaseOutlines(&head); }
};

}  // namespace

int skewFromStrips(CPICT_INFO* image, double s, double* angle, int direction) {
    if (direction == kSkewDecideDirection) {
        const LayoutRect whole{0, 0, 8 * image->bytesPerRow - 1, image->height - 1};
        if (imageDirection(image, whole, &direction) == kOutOfMemory) return kDeskewFailed;
    }
    const bool vertical = direction == kSkewVertical || direction == 3;
    const int r = pageResolution(image);
    const int width = 8 * image->bytesPerRow;
    const int height = image->height;
    const int columns = cellCount(width, vertical ? kCellsDown : kCellsAcross,
                                  mm(r, vertical ? kMinCellHeightMm : kMinCellWidthMm));
    const int rows = cellCount(height, vertical ? kCellsAcross : kCellsDown,
                               mm(r, vertical ? kMinCellWidthMm : kMinCellHeightMm));
    const int cw = width / columns;
    const int rh = height / rows;
    const int t = tenths(r, kCellInsetTenths);
    const int si = std::max(1, static_cast<int>(s));

    OutlineList collected;
    const int outer = vertical ? columns : rows;
    const int inner = vertical ? rows : columns;
    for (int i = 0; i < outer && countOutlines(collected.head) <= kEnoughOutlines; ++i) {
        for (int j = 0; j < inner && countOutlines(collected.head) <= kEnoughOutlines; ++j) {
            const int c = vertical ? i : j;
            const int row = vertical ? j : i;
            const LayoutRect cell{t + c * si * cw, t + row * si * rh, si * (c + 1) * cw - t, si * (row + 1) * rh - t};
            OutlineList found;
            const int result = getSlopeLetterRect(&found.head, image, cell, s);
            if (result == kOutOfMemory) return kDeskewFailed;
            if (result != kSuccess) continue;
            if (appendOutlineList(&found.head, &collected.head) != kSuccess) return kDeskewFailed;
        }
    }
    if (countOutlines(collected.head) < kMinOutlines) return 0;
    const int found = skewFromOutlineCentres(collected.head, angle, vertical);
    if (found != 1 || !vertical) return found;
    // On a turned page the rows lean as the columns do. On a sheared one (a
    // spread pressed flat, its pages pulled askew at the fold) they lean
    // apart, and no turn straightens both: the turn halfway between them
    // leaves the least skew in either.
    double across = 0;
    if (skewFromOutlineCentres(collected.head, &across, false) == 1 && std::abs(across - *angle) <= kMaxShearDegrees)
        *angle = (*angle + across) / 2;
    return found;
}

}  // namespace ostrane
