// The page beyond the lines themselves: dense crossings of horizontal and
// vertical lines (hatching, dense grids) where lines are cut, and a quick
// look at the page's components that yields its characters and drops the
// lines that prove to be strokes of them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld_attr.h"
#include "layout_result.h"
#include "layout/area_measure.h"                // for measureArea
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/components/outline_filters.h"
#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for rectOf
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/resolution_scale.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Crossings closer than 1 mm join into a block; blocks stop growing at 3 mm;
// blocks smaller than 2 mm both ways are dropped; blocks within 4 mm form a
// region (all at least 10, 30, 20 and 40 pixels).
constexpr double kCrossingJoinTenthMm = 10.0;
constexpr double kBlockMaxTenthMm = 30.0;
constexpr double kBlockMinTenthMm = 20.0;
constexpr double kRegionJoinTenthMm = 40.0;
// A region stays when its blocks cover this share of it (percent).
constexpr int kRegionCoverPercent = 60;
// Lines are cut this far (1 mm) around a block.
constexpr double kCutMarginTenthMm = 10.0;
// Smallest component of the character search: 0.8 mm, at least 20 pixels.
constexpr double kMinComponentTenthMm = 8.0;
constexpr int kMinComponentPixels = 20;
constexpr int kMaxComponents = 1000000;
// The page frame: a component wider than this share of the page (percent of
// the thresholds' pageFramePercent) or 4 mm and higher than 2 mm is a frame.
constexpr double kFrameWidthTenthMm = 400.0;
constexpr double kFrameHeightTenthMm = 200.0;
// A picture-sized component is a picture rather than a ruled grid when this
// share of its box is black (percent).
constexpr long long kPictureDensityPercent = 15;
// Ruled lines inside a picture go when the picture is at most 5 cm (at 400
// dpi; 2 inches at any resolution) both ways and character-sized components
// (40 to 130 % of the character size) cover at most 5 % of it: a photograph
// or drawing, not a table with text.
constexpr double kPictureMaxTenthMm = 500.0;
constexpr int kCharSizeLowPercent = 40;
constexpr int kCharSizeHighPercent = 130;
constexpr long long kTextInPicturePercent = 5;
// Area kinds of the classifier that are text or pictures with text lines.
constexpr std::int16_t kKindText = 100;
constexpr std::int16_t kKindTextLines = 103;
constexpr std::int16_t kKindPictureWithLines = 104;
// Area types of the character search context.
constexpr std::uint8_t kTextWithFigures = 1;
constexpr std::uint8_t kTableArea = kAreaTable;

int scaled(std::int16_t dpi, double tenthMm, int least) {
    return std::max(least, tenthMillimetresToPixels(dpi, tenthMm));
}

struct Box {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    long long area() const { return static_cast<long long>(width()) * height(); }
    bool near(const Box& o, int gap) const {
        return o.right >= left - gap && o.left <= right + gap && o.bottom >= top - gap && o.top <= bottom + gap;
    }
    void unite(const Box& o) {
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
};

std::vector<Box> crossingsOf(const RuledLineSet& set) {
    std::vector<Box> points;
    if (set.horizontal == nullptr || set.vertical == nullptr) return points;
    for (const RuledLineSegment* h = set.horizontal->next; h != set.horizontal; h = h->next) {
        for (const RuledLineSegment* v = set.vertical->next; v != set.vertical; v = v->next) {
            if (v->y1 <= h->y1 && v->y2 >= h->y2 && h->x1 <= v->x1 && v->x2 <= h->x2)
                points.push_back({v->x1, h->y1, v->x1 + 1, h->y1 + 1});
        }
    }
    return points;
}

// Crossing points grown into blocks of dense crossings.
std::vector<Box> denseBlocks(std::vector<Box> points, int join, int maxSize, int minSize) {
    std::sort(points.begin(), points.end(),
              [](const Box& a, const Box& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    std::vector<bool> absorbed(points.size(), false);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (absorbed[i]) continue;
        bool grew = false;
        for (std::size_t j = i + 1; j < points.size() && points[i].height() <= maxSize; ++j) {
            if (absorbed[j]) continue;
            if (points[j].top > points[i].bottom + join) break;
            if (!points[i].near(points[j], join)) continue;
            points[i].unite(points[j]);
            absorbed[j] = true;
            grew = true;
        }
        if (!grew) absorbed[i] = true;  // a lone crossing is no block
    }
    std::vector<Box> blocks;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!absorbed[i] && (points[i].width() >= minSize || points[i].height() >= minSize))
            blocks.push_back(points[i]);
    }
    return blocks;
}

// Blocks near each other grown into regions that blocks cover well.
std::vector<Box> denseRegions(const std::vector<Box>& blocks, int join) {
    std::vector<Box> regions = blocks;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = 0; j < regions.size();) {
            if (j != i && regions[i].near(regions[j], join)) {
                regions[i].unite(regions[j]);
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
                if (j < i) --i;
                j = 0;
                continue;
            }
            ++j;
        }
    }
    std::erase_if(regions, [&](const Box& r) {
        long long covered = 0;
        for (const Box& b : blocks) {
            if (r.near(b, 0)) covered += b.area();
        }
        return covered < r.area() * kRegionCoverPercent / 100;
    });
    return regions;
}

// The lines of one direction cut at a rectangle grown by the margin.
int cutAt(RuledLineSet& set, const Box& b, int margin, bool vertical) {
    if (vertical) return cutVerticalRuledLinesAtRect(set, b.left - margin, b.top, b.right + margin, b.bottom);
    return cutHorizontalRuledLinesAtRect(&set.horizontal, b.left, b.top - margin, b.right, b.bottom + margin);
}

// A component shaped like a line or a page frame rather than a character.
bool lineLike(const Outline& o, const LayoutContext& context, int frameWidth, int frameHeight) {
    const long long w = widthOf(o), h = heightOf(o);
    const long long aspect = layoutThresholds[maxAspectPercent];
    const long long longPercent = layoutThresholds[lineLikeLongPercent];
    const long long shortPercent = layoutThresholds[lineLikeShortPercent];
    return (w > frameWidth && h > frameHeight) || h * aspect < w * 100 || w * aspect < h * 100 ||
           (w > context.charWidth * longPercent / 100 && h < context.charHeight * shortPercent / 100) ||
           (h > longPercent * context.charHeight / 100 && w < context.charWidth * shortPercent / 100);
}

class SearchContext {
public:
    SearchContext() { createLayoutContext(context_); }
    ~SearchContext() { freeLayoutContext(context_); }
    SearchContext(const SearchContext&) = delete;
    SearchContext& operator=(const SearchContext&) = delete;
    LayoutContext& get() { return context_; }

private:
    LayoutContext context_{};
};

bool inside(const RuledLineSegment& s, const Box& p) {
    return s.x1 >= p.left && s.x2 <= p.right && s.y1 >= p.top && s.y2 <= p.bottom;
}

bool overlaps(const Outline& o, const Box& p) {
    return o.left <= p.right && o.right >= p.left && o.top <= p.bottom && o.bottom >= p.top;
}

// The share of the picture covered by character-sized components, percent.
long long textSharePercent(const LayoutContext& context, const Outline* list, const Box& p) {
    const auto charSized = [](int size, int reference) {
        return size * 100 >= reference * kCharSizeLowPercent && size * 100 <= reference * kCharSizeHighPercent;
    };
    long long covered = 0;
    for (const Outline* o = list->next; o != list; o = o->next) {
        if (overlaps(*o, p) && charSized(widthOf(*o), context.charWidth) && charSized(heightOf(*o), context.charHeight))
            covered += static_cast<long long>(widthOf(*o)) * heightOf(*o);
    }
    return covered * 100 / p.area();
}

// A photograph or drawing with no text in it loses the ruled lines found
// inside it (its straight strokes and edges) and its components, which are
// no characters. Pictures the classifier calls text, text lines or a picture
// with lines are tables or charts whose lines stay. 1 or -111.
int removeRuledLinesInPictures(RuledLineSet& set, LayoutContext& context, const std::vector<Box>& pictures) {
    const int largest = tenthMillimetresToPixels(pageResolution(context.image), kPictureMaxTenthMm);
    Outline* list = context.outlineLists[outlines];
    for (const Box& p : pictures) {
        if (p.width() > largest || p.height() > largest) continue;
        std::int16_t kind = 0;
        double scoreA = 0, scoreB = 0;
        if (classifyArea(&kind, context.image, LayoutRect{p.left, p.top, p.right, p.bottom}, &scoreA, &scoreB) ==
            kOutOfMemory)
            return kOutOfMemory;
        if (kind == kKindText || kind == kKindTextLines || kind == kKindPictureWithLines) continue;
        if (textSharePercent(context, list, p) > kTextInPicturePercent) continue;
        for (Outline* o = list->next; o != list; o = o->next) {
            if (overlaps(*o, p)) o = removeOutline(o);
        }
        for (RuledLineSegment* head : {set.horizontal, set.vertical}) {
            if (head == nullptr) continue;
            for (RuledLineSegment* s = head->next; s != head; s = s->next) {
                if (inside(*s, p)) s = removeRuledLine(s);
            }
        }
    }
    return kSuccess;
}

}  // namespace

int cutRuledLinesAtDenseCrossings(RuledLineSet& set, const CPICT_INFO& image) {
    const std::int16_t dpi = pageResolution(&image);
    const int join = scaled(dpi, kCrossingJoinTenthMm, 10);
    const std::vector<Box> blocks = denseBlocks(crossingsOf(set), join, scaled(dpi, kBlockMaxTenthMm, 30),
                                                scaled(dpi, kBlockMinTenthMm, 20));
    if (blocks.empty()) return kSuccess;
    const std::vector<Box> regions = denseRegions(blocks, scaled(dpi, kRegionJoinTenthMm, 40));
    const int margin = scaled(dpi, kCutMarginTenthMm, 10);
    for (const std::vector<Box>* boxes : {&regions, &blocks}) {
        for (const bool vertical : {false, true}) {
            for (const Box& b : *boxes) {
                if (cutAt(set, b, margin, vertical) == kOutOfMemory) return kOutOfMemory;
            }
        }
    }
    return kSuccess;
}

int findCharactersForRuledLines(RuledLineSet& set, const CPICT_INFO& image, Outline** characters, int mode) {
    *characters = nullptr;
    SearchContext search;
    LayoutContext& context = search.get();
    CPICT_INFO page = image;  // the search reads the page; nothing is erased
    context.image = &page;
    LayoutRect whole{0, 0, 8 * image.bytesPerRow - 1, image.height - 1};
    clampRectToImage(whole, image);
    context.extractRect = context.areaRect = whole;
    context.attr.areaType = mode == kRuledLinesForErasing ? kTableArea : kTextWithFigures;
    context.origAttr = context.attr;
    const std::int16_t dpi = pageResolution(&image);
    scaleLayoutParametersFor(dpi);

    Outline*& list = context.outlineLists[outlines];
    const int minSize = std::max(kMinComponentPixels, tenthMillimetresToPixels(dpi, kMinComponentTenthMm));
    const int found = extractOutlines(&list, &page, whole, 1, minSize, kMaxComponents, 1);
    if (found != kSuccess) return found;
    if (list == nullptr || list->next == list) return kSuccess;
    auto pictureSized = [](const Outline& o) {
        return heightOf(o) > layoutThresholds[pictureMinHeight] || widthOf(o) > layoutThresholds[pictureMinWidth];
    };
    // A ruled grid is a sparse component; a photograph or drawing is not.
    std::vector<Box> pictures;
    for (const Outline* o = list->next; o != list; o = o->next) {
        const long long area = static_cast<long long>(widthOf(*o)) * heightOf(*o);
        if (pictureSized(*o) && o->pixelCount * 100LL >= area * kPictureDensityPercent)
            pictures.push_back({o->left, o->top, o->right, o->bottom});
    }
    // The pictures above come from density alone; the classifier's
    // confirmation (not in a table's search), the search on the reduced page
    // (page layout only) and the joining of picture pieces are not there yet.
    beginUnbuiltStepRun();
    if (mode != kRuledLinesForErasing) reachUnbuiltStep("separatePicturesForKeisen");
    if (mode == kRuledLinesForLayout) reachUnbuiltStep("findPicturesOnReducedImage");
    reachUnbuiltStep("mergePicturePieces");
    const int measured = measureArea(context, context.areaRect);
    if (measured == kOutOfMemory) return kOutOfMemory;
    if (measured != kSuccess || list == nullptr) return kSuccess;
    // Lines inside photographs and drawings are their strokes (tables erased
    // for their own layout keep every line).
    if (mode != kRuledLinesForErasing && removeRuledLinesInPictures(set, context, pictures) == kOutOfMemory)
        return kOutOfMemory;

    // Lines and frames are no characters; large components are pictures.
    const int frameWidth = std::max(8 * image.bytesPerRow * layoutThresholds[pageFramePercent] / 100,
                                    tenthMillimetresToPixels(dpi, kFrameWidthTenthMm));
    const int frameHeight = std::max(image.height * layoutThresholds[pageFramePercent] / 100,
                                     tenthMillimetresToPixels(dpi, kFrameHeightTenthMm));
    for (Outline* o = list->next; o != list; o = o->next) {
        if (lineLike(*o, context, frameWidth, frameHeight)) {
            o = removeOutline(o);
        } else if (pictureSized(*o)) {
            o = removeOutline(o);
        }
    }
    removeSmallInsideCharBoxes(context);
    mergeOverlappingOutlines(list, context.gapV, layoutThresholds[mergeMinSize], layoutThresholds[mergeMaxSize]);
    absorbSmallOutlinesTwice(context);
    removeEnclosingFrames(context);

    // Lines that prove to be strokes of the characters leave the set.
    LayoutResult none{};
    if (markAllSegments(set) != kSuccess || filterSegmentsAgainstText(set, context, none) == kOutOfMemory)
        return kOutOfMemory;
    for (RuledLineSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            if (s->mark == 0) s = removeRuledLine(s);
        }
    }
    sortHorizontalRuledLines(set.horizontal);
    sortVerticalRuledLines(set.vertical);
    if (list != nullptr && qsortOutlineByY(list) == kOutOfMemory) return kOutOfMemory;
    *characters = list;
    list = nullptr;
    return kSuccess;
}

}  // namespace ostrane
