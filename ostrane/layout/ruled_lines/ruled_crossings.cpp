// The page beyond the lines themselves: dense crossings of horizontal and
// vertical lines (hatching, dense grids) where lines are cut, and a quick
// look at the page's components that finds its pictures and characters and
// drops the lines that prove to be strokes of them.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld_attr.h"
#include "layout_result.h"
#include "layout/area_measure.h"                // for measureArea
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/components/outline_filters.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for rectOf
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/pictures/picture_separation.h"
#include "layout/resolution_scale.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/ruled_lines/segment_axis.h"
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
// Ruled lines inside a picture go when the picture is at most 5 cm (at 400
// dpi; 2 inches at any resolution) both ways and character-sized components
// (40 to 130 % of the character size) cover at most 5 % of it: a photograph
// or drawing, not a table with text.
constexpr double kPictureMaxTenthMm = 500.0;
constexpr int kCharSizeLowPercent = 40;
constexpr int kCharSizeHighPercent = 130;
constexpr long long kTextInPicturePercent = 5;
// Picture pieces up to 6 cm both ways within 2.5 mm of each other join while
// their union stays within 6 cm.
constexpr double kPieceMaxMm = 60.0;
constexpr double kPieceGapTenthMm = 25.0;
// A ruled line drawn into a picture is one component with it: the picture's
// edge where a line leaves it lies inward past the columns (or rows) holding
// no more ink than a line of 1 mm; a line that ends within 0.5 mm of the
// component's edge is taken to leave it there.
constexpr double kLineInkTenthMm = 10.0;
constexpr double kLineAtEdgeTenthMm = 5.0;
// Two pieces of a line on either side of a picture are one line crossing it
// when their ends lie within 0.5 mm across the line.
constexpr double kCrossingPieceOffsetTenthMm = 5.0;
// ... and when ink runs along the path between them this share of the way
// (percent): the line goes on through the picture's dark part.
constexpr int kInkedPathPercent = 90;
// Area kinds of the classifier that are text or pictures with text lines.
constexpr std::int16_t kKindText = 100;
constexpr std::int16_t kKindTextLines = 103;
constexpr std::int16_t kKindPictureWithLines = 104;
// Area types of the character search context.
constexpr std::uint8_t kTextWithFigures = 1;
constexpr std::uint8_t kTableArea = kAreaTable;
// Marks of picture pieces joined from two: confirmed only when both were.
std::int16_t joinedMark(const Outline& a, const Outline& b) {
    return a.mark == kPictureConfirmed && b.mark == kPictureConfirmed ? kPictureConfirmed : kPictureCandidate;
}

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

// A photograph's component fills at least this share of its box (percent),
// a halftone screen far more; a frame, rules crossing blank paper or a line
// of text with its underline fill a few percent.
constexpr double kPhotographInkPercent = 5.0;

bool densePhotograph(const Outline& o) {
    return o.pixelCount * 100.0 >= kPhotographInkPercent * static_cast<double>(widthOf(o)) * heightOf(o);
}

// Black pixels of the image in the column (or, along a vertical line, the
// row) `along` across the rectangle.
int inkAcross(const CPICT_INFO& image, const SegmentAxis& ax, const Outline& o, int along) {
    int count = 0;
    for (int across = ax.across1(o); across <= ax.across2(o); ++across) {
        count += ax.vertical ? isBlackPixel(image, across, along) : isBlackPixel(image, along, across);
    }
    return count;
}

// A photograph or drawing with no text in it loses the ruled lines found
// wholly inside it (its straight strokes and edges, the rows of a halftone
// screen) and its components, which are no characters. Pictures confirmed
// already, larger than 5 cm, or which the classifier calls text, text lines
// or a picture with lines (tables and charts, whose lines stay) are left
// alone. 1 or -111.
int removeTextInPictures(RuledLineSet& set, LayoutContext& context) {
    const Outline* pictureList = context.outlineLists[pictures];
    Outline* list = context.outlineLists[outlines];
    if (pictureList == nullptr || list == nullptr) return kSuccess;
    const int largest = tenthMillimetresToPixels(pageResolution(context.image), kPictureMaxTenthMm);
    for (const Outline* picture = pictureList->next; picture != pictureList; picture = picture->next) {
        const Box p{picture->left, picture->top, picture->right, picture->bottom};
        if (picture->mark == kPictureConfirmed || p.width() > largest || p.height() > largest) continue;
        std::int16_t kind = 0;
        double scoreA = 0, scoreB = 0;
        if (classifyArea(&kind, context.image, LayoutRect{p.left, p.top, p.right, p.bottom}, &scoreA, &scoreB) ==
            kOutOfMemory)
            return kOutOfMemory;
        if (kind == kKindText || kind == kKindTextLines || kind == kKindPictureWithLines) continue;
        if (textSharePercent(context, list, p) > kTextInPicturePercent) continue;
        for (Outline* head : {list, context.outlineLists[smallOutlines]}) {
            if (head == nullptr) continue;
            for (Outline* o = head->next; o != head; o = o->next) {
                if (overlaps(*o, p)) o = removeOutline(o);
            }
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

// Pieces of one picture (a photograph cut apart by a line drawn over it,
// halves of a drawing) lie close together: pieces of up to 6 cm join with
// their neighbours within 2.5 mm while the union stays within 6 cm.
void mergePicturePieces(LayoutContext& context) {
    Outline* head = context.outlineLists[pictures];
    if (head == nullptr) return;
    const std::int16_t dpi = pageResolution(context.image);
    const int largest = millimetresToPixels(dpi, kPieceMaxMm);
    const int gap = tenthMillimetresToPixels(dpi, kPieceGapTenthMm);
    const auto boxOf = [](const Outline& o) { return Box{o.left, o.top, o.right, o.bottom}; };
    for (Outline* s = head->next; s != head; s = s->next) {
        for (Outline* c = head->next; c != head; c = c->next) {
            if (widthOf(*s) > largest || heightOf(*s) > largest) break;
            if (c->top > s->bottom + gap) break;
            if (c == s || widthOf(*c) > largest || heightOf(*c) > largest || !boxOf(*s).near(boxOf(*c), gap)) continue;
            Box united = boxOf(*s);
            united.unite(boxOf(*c));
            if (united.width() > largest || united.height() > largest) continue;
            s->left = united.left;
            s->top = united.top;
            s->right = united.right;
            s->bottom = united.bottom;
            s->mark = joinedMark(*s, *c);
            s->pixelCount += c->pixelCount;
            removeOutline(c);
            c = head;  // the walk starts again
        }
    }
}

// Whether the straight path from the end of s to the start of d (one
// direction, d after s) is ink nearly all the way: within a pixel across.
bool inkedPath(const CPICT_INFO& image, const SegmentAxis& ax, RuledLineSegment& s, RuledLineSegment& d) {
    const int from = ax.a2(s), to = ax.a1(d);
    const int limit = ax.vertical ? 8 * image.bytesPerRow - 1 : image.height - 1;
    int inked = 0;
    for (int along = from; along <= to; ++along) {
        const int across = ax.c2(s) + (ax.c1(d) - ax.c2(s)) * (along - from) / std::max(1, to - from);
        bool black = false;
        for (int c = std::max(0, across - 1); c <= std::min(limit, across + 1) && !black; ++c)
            black = ax.vertical ? isBlackPixel(image, c, along) : isBlackPixel(image, along, c);
        inked += black ? 1 : 0;
    }
    return inked * 100 >= (to - from + 1) * kInkedPathPercent;
}

// A line drawn over a photograph is lost in its dark parts, where the line
// and the picture are one mass: two collinear pieces reaching out of a
// picture of at most 5 cm on either side, whose ends lie inside it with ink
// all along the way between them, are one line crossing it and join.
void joinLinesAcrossPictures(RuledLineSet& set, const LayoutContext& context) {
    const Outline* pictureList = context.outlineLists[pictures];
    if (pictureList == nullptr) return;
    const std::int16_t dpi = pageResolution(context.image);
    const int offset = tenthMillimetresToPixels(dpi, kCrossingPieceOffsetTenthMm);
    const int largest = tenthMillimetresToPixels(dpi, kPictureMaxTenthMm);
    for (const SegmentAxis ax : {SegmentAxis{false}, SegmentAxis{true}}) {
        RuledLineSegment* head = ax.vertical ? set.vertical : set.horizontal;
        if (head == nullptr) continue;
        for (const Outline* p = pictureList->next; p != pictureList; p = p->next) {
            if (widthOf(*p) > largest || heightOf(*p) > largest) continue;
            const auto crossesInto = [&](RuledLineSegment& s, bool fromStart) {
                const int across = fromStart ? ax.c2(s) : ax.c1(s);
                if (across < ax.across1(*p) || across > ax.across2(*p)) return false;
                return fromStart ? ax.a1(s) < ax.along1(*p) && ax.a2(s) >= ax.along1(*p) && ax.a2(s) <= ax.along2(*p)
                                 : ax.a2(s) > ax.along2(*p) && ax.a1(s) <= ax.along2(*p) && ax.a1(s) >= ax.along1(*p);
            };
            for (RuledLineSegment* s = head->next; s != head; s = s->next) {
                if (!crossesInto(*s, true)) continue;
                for (RuledLineSegment* d = head->next; d != head; d = d->next) {
                    if (d == s || !crossesInto(*d, false) || ax.a1(*d) <= ax.a2(*s) ||
                        std::abs(ax.c1(*d) - ax.c2(*s)) > offset || !inkedPath(*context.image, ax, *s, *d))
                        continue;
                    ax.a2(*s) = ax.a2(*d);
                    ax.c2(*s) = ax.c2(*d);
                    removeRuledLine(d);
                    break;
                }
            }
        }
        ax.sort(head);
    }
}

}  // namespace

void trimRuledLinesOffPictures(const RuledLineSet& set, LayoutContext& context, bool photographsOnly) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return;
    const std::int16_t dpi = pageResolution(context.image);
    const int lineInk = tenthMillimetresToPixels(dpi, kLineInkTenthMm);
    const int atEdge = tenthMillimetresToPixels(dpi, kLineAtEdgeTenthMm);
    const CPICT_INFO& image = *context.image;
    for (Outline* o = head->next; o != head; o = o->next) {
        const bool tall = heightOf(*o) > layoutThresholds[pictureMinHeight];
        const bool wide = widthOf(*o) > layoutThresholds[pictureMinWidth];
        if (photographsOnly ? !(tall && wide) || !densePhotograph(*o) : !(tall || wide)) continue;
        for (const SegmentAxis ax : {SegmentAxis{false}, SegmentAxis{true}}) {
            RuledLineSegment* lines = ax.vertical ? set.vertical : set.horizontal;
            if (lines == nullptr) continue;
            bool fromStart = false, fromEnd = false;
            for (RuledLineSegment* s = lines->next; s != lines; s = s->next) {
                const int across = (ax.c1(*s) + ax.c2(*s)) / 2;
                if (across < ax.across1(*o) || across > ax.across2(*o)) continue;
                fromStart = fromStart || std::abs(ax.a1(*s) - ax.along1(*o)) <= atEdge;
                fromEnd = fromEnd || std::abs(ax.a2(*s) - ax.along2(*o)) <= atEdge;
            }
            std::int32_t& start = ax.vertical ? o->top : o->left;
            std::int32_t& end = ax.vertical ? o->bottom : o->right;
            while (fromStart && start < end && inkAcross(image, ax, *o, start) <= lineInk) ++start;
            while (fromEnd && end > start && inkAcross(image, ax, *o, end) <= lineInk) --end;
        }
    }
}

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
    // A page being prepared takes no classifier's word on its pictures.
    if (mode == kRuledLinesForPreparation) context.attr.fixedArea = kAreaBinarisationPage;
    context.origAttr = context.attr;
    const std::int16_t dpi = pageResolution(&image);
    scaleLayoutParametersFor(dpi);

    Outline*& list = context.outlineLists[outlines];
    const int minSize = std::max(kMinComponentPixels, tenthMillimetresToPixels(dpi, kMinComponentTenthMm));
    const int found = extractOutlines(&list, &page, whole, 1, minSize, kMaxComponents, 1);
    if (found != kSuccess) return found;
    if (list == nullptr || list->next == list) return kSuccess;
    const int measured = measureArea(context, context.areaRect);
    if (measured == kOutOfMemory) return kOutOfMemory;
    if (measured != kSuccess || list == nullptr) return kSuccess;
    if (qsortOutlineByY(list) == kOutOfMemory) return kOutOfMemory;
    // Page layout also looks for pictures on the page reduced to an eighth,
    // where a halftone screen is one mass.
    if (mode == kRuledLinesForLayout) {
        CPICT_INFO reduced{};
        const int candidates = findPicturesOnReducedImage(context, &reduced);
        ClearCPictInfo(&reduced);
        if (candidates != kSuccess) return candidates;
    }

    trimRuledLinesOffPictures(set, context);
    // Pictures apart from the characters; lines and frames are neither.
    const auto separate = [&] {
        return mode == kRuledLinesForErasing ? separatePicturesInTable(context) : separatePicturesForKeisen(context);
    };
    if (separate() == kOutOfMemory) return kOutOfMemory;
    // Lines inside photographs and drawings are their strokes (tables erased
    // for their own layout and pages being prepared keep every line).
    if (mode == kRuledLinesForLayout) {
        if (removeTextInPictures(set, context) == kOutOfMemory) return kOutOfMemory;
        mergePicturePieces(context);
    }
    if (list != nullptr) {
        removeSmallInsideCharBoxes(context);
        mergeOverlappingOutlines(list, context.gapV, layoutThresholds[mergeMinSize], layoutThresholds[mergeMaxSize]);
        absorbSmallOutlinesTwice(context);
        removeEnclosingFrames(context);
        if (separate() == kOutOfMemory) return kOutOfMemory;
    }
    if (mergePictures(context.outlineLists[pictures], context) == kOutOfMemory) return kOutOfMemory;
    joinLinesAcrossPictures(set, context);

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
