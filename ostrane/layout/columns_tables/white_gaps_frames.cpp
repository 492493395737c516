// Frame edges: a large, fairly dark picture is usually a frame drawn around
// text, and its four edges separate what it encloses from what lies outside.
// Horizontal text measures frames and crossing strings across its lines
// (heights of frames, widths of strings); vertical text the other way round.
#include <cstdint>

#include "records/outline.h"
#include "records/status.h"                // for kSuccess, kOutOfMemory
#include "layout/lines/strings_area.h"          // for areaDpi, tenthsOfMillimetre, widthOf, heightOf
#include "layout/lines/strings_area_classifier.h"  // for kAreaKindText
#include "layout/columns_tables/white_gaps.h"

namespace ostrane {

namespace {

// Least black share of a frame, percent of its area.
constexpr double kMinFrameDensityPercent = 15;
// Least extent of a frame across the text lines, character sizes.
constexpr int kMinFrameExtentChars = 3;
// Margin around a frame within which text still counts as inside, 0.1 mm.
constexpr double kFrameMarginTenths = 4;
// Lines shorter across than this part of a character size do not cross frames.
constexpr int kCrossingSizeDivisor = 3;
// Mark of a picture the separation confirmed.
constexpr std::int16_t kConfirmedPicture = 552;
// Kind words of the frame edges.
constexpr std::int16_t kHorzEdge = 1;
constexpr std::int16_t kVertEdge = 2;

// The extent across the lines of the area's writing direction.
std::int32_t extentAcrossLines(const Outline& r, bool vertical) { return vertical ? widthOf(r) : heightOf(r); }
std::int32_t extentAlongLines(const Outline& r, bool vertical) { return vertical ? heightOf(r) : widthOf(r); }

bool isFrameLike(const Outline& b, const LayoutContext& context, bool vertical) {
    const double area = static_cast<double>(widthOf(b)) * heightOf(b);
    if (area <= 0) return false;
    const double density = b.pixelCount * 100.0 / area;
    const std::int32_t charSize = vertical ? context.charWidth : context.charHeight;
    return density >= kMinFrameDensityPercent && extentAcrossLines(b, vertical) >= kMinFrameExtentChars * charSize &&
           b.classCode != kAreaKindText;
}

// A line that meets the frame grown by m and sticks out of it: the frame
// is then part of the text (a box around a word, a large initial).
bool isCrossedByText(const Outline& b, const Outline* strings, std::int32_t m, std::int32_t minSize, bool vertical) {
    if (isEmptyList(strings)) return false;
    for (const Outline* s = strings->next; s != strings; s = s->next) {
        if (extentAlongLines(*s, vertical) < minSize) continue;
        const bool meets = b.top - m < s->bottom && s->top < b.bottom + m && b.left - m < s->right &&
                           s->left < b.right + m;
        const bool sticksOut =
            s->left < b.left - m || s->right > b.right + m || s->top < b.top - m || s->bottom > b.bottom + m;
        if (meets && sticksOut) return true;
    }
    return false;
}

int addEdge(Outline** list, const LayoutRect& edge, std::int16_t kind) {
    Outline* e = createOutline(list);
    if (e == nullptr) return kOutOfMemory;
    setRect(*e, edge);
    e->classCode = kind;
    return kSuccess;
}

int addEdgesOf(const Outline& b, LayoutContext& context) {
    Outline** horz = &context.outlineLists[workList7];
    Outline** vert = &context.outlineLists[workList8];
    if (addEdge(horz, {b.left, b.top, b.right, b.top}, kHorzEdge) != kSuccess ||
        addEdge(horz, {b.left, b.bottom, b.right, b.bottom}, kHorzEdge) != kSuccess ||
        addEdge(vert, {b.left, b.top, b.left, b.bottom}, kVertEdge) != kSuccess ||
        addEdge(vert, {b.right, b.top, b.right, b.bottom}, kVertEdge) != kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

int addFrameEdges(LayoutContext& context, bool vertical) {
    const Outline* pictureList = context.outlineLists[pictures];
    if (isEmptyList(pictureList)) return kSuccess;
    const std::int32_t margin = tenthsOfMillimetre(areaDpi(context), kFrameMarginTenths);
    const std::int32_t minCrossingSize = (vertical ? context.charHeight : context.charWidth) / kCrossingSizeDivisor;
    for (const Outline* b = pictureList->next; b != pictureList; b = b->next) {
        if (!isFrameLike(*b, context, vertical)) continue;
        if (b->mark != kConfirmedPicture &&
            isCrossedByText(*b, context.outlineLists[outlines], margin, minCrossingSize, vertical)) {
            continue;
        }
        if (addEdgesOf(*b, context) != kSuccess) return kOutOfMemory;
    }
    sortOutlineByCenterY(context.outlineLists[workList7]);
    sortOutlineByCenterX(context.outlineLists[workList8]);
    return kSuccess;
}

}  // namespace

int addFrameEdgeSeparators(LayoutContext& context) { return addFrameEdges(context, false); }

int addFrameSidesAsSeparators(LayoutContext& context) { return addFrameEdges(context, true); }

}  // namespace ostrane
