// Character-box steps of block output: nested boxes and lines that start with
// tall characters beside smaller rows.
#include <algorithm>
#include <utility>

#include "layout/blocks/block_output.h"
#include "records/outline.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/lines/layout_strings.h"     // for buildStrings
#include "layout/layout_thresholds.h"  // for pitchPercent

namespace ostrane {

namespace {

// A line splits only when its leading characters are at least this share
// of its height, percent.
constexpr int kLeadingCharHeightPercent = 60;
// Fewer boxes than this are never split.
constexpr int kMinBoxesToSplit = 7;
// Vertical white-space separators are work list 6 of the context.
// Class of a separator placed by a pass rather than found as white space.
constexpr std::int16_t kPlacedSeparatorClass = 2;

int height(const Outline& r) { return heightOf(r); }

bool inside(const Outline& inner, const Outline& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

template <class Visit>
void forEachHorizontalLine(LayoutContext& context, Visit visit) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return;
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        if (block->flag != 0 || block->subOutlines == nullptr) continue;
        Outline* lines = block->subOutlines;
        for (Outline* line = lines->next; line != lines; line = line->next) visit(*line);
    }
}

// Removes box when it lies inside a; a inherits mark 1. Returns the record
// the walk goes on from.
Outline* absorbIfInside(Outline* box, Outline& a) {
    if (!inside(*box, a)) return box;
    if (box->mark == 1) a.mark = 1;
    return removeOutline(box);
}

void mergeNestedInLine(Outline& line) {
    Outline* boxes = line.subOutlines;
    if (boxes == nullptr) return;
    for (Outline* a = boxes->next; a != boxes; a = a->next) {
        for (Outline* b = a->next; b != boxes && b->top <= a->bottom; b = b->next) b = absorbIfInside(b, *a);
        for (Outline* b = a->prev; b != boxes && b->bottom >= a->top;) {
            Outline* before = b->prev;
            absorbIfInside(b, *a);
            b = before;
        }
    }
}

// Builds in the scratch context the strings of the line's boxes after its
// first k. Returns buildStrings' result; *strings receives what it built.
int stringsBesideLeading(LayoutContext& scratch, const Outline& line, int k, int distance, Outline** strings) {
    Outline* work = nullptr;
    if (copyOutlineList(line.subOutlines, &work) != kSuccess) {
        releaseOutlines(&work);
        return kOutOfMemory;
    }
    for (int i = 0; i < k; ++i) removeOutline(work->next);
    sortOutlineByY(work);
    scratch.outlineLists[outlines] = work;
    const int result = buildStrings(scratch, distance);
    *strings = std::exchange(scratch.outlineLists[outlines], nullptr);
    return result;
}

}  // namespace

int mergeNestedCharBoxes(LayoutContext& context) {
    forEachHorizontalLine(context, mergeNestedInLine);
    return kSuccess;
}

int splitLeadingTallChars(LayoutContext& context) {
    const int d = (context.charWidth + context.gapH) * layoutThresholds[pitchPercent] / 100;
    LayoutContext scratch;
    createLayoutContext(scratch);
    scratch.image = context.image;
    scratch.altImage = context.altImage;
    scratch.lineFreeImage = context.lineFreeImage;
    scratch.attr = context.attr;
    scratch.origAttr = context.origAttr;
    scratch.areaRect = context.areaRect;
    scratch.extractRect = context.extractRect;
    scratch.charWidth = context.charWidth;
    scratch.charHeight = context.charHeight;
    scratch.gapH = context.gapH;
    scratch.gapV = 2 * context.gapV;
    scratch.lineHeight = context.lineHeight;
    scratch.lineSpacing = context.lineSpacing;
    scratch.outlineLists[hSeparators] = context.outlineLists[hSeparators];
    scratch.outlineLists[vSeparators] = context.outlineLists[vSeparators];

    int result = kSuccess;
    forEachHorizontalLine(context, [&](Outline& line) {
        if (result != kSuccess) return;
        const int f = height(line);
        if (f < 2 * context.charHeight || countOutlines(line.subOutlines) < kMinBoxesToSplit) return;
        sortOutlineByX(line.subOutlines);
        const Outline& b1 = *line.subOutlines->next;
        const Outline& b2 = *b1.next;
        int k = 0;
        if (height(b2) * 100 >= f * kLeadingCharHeightPercent) {
            k = 2;
        } else if (height(b1) * 100 >= f * kLeadingCharHeightPercent) {
            k = 1;
        } else {
            return;
        }
        Outline* strings = nullptr;
        result = stringsBesideLeading(scratch, line, k, 2 * d, &strings);
        bool split = result == kSuccess && countOutlines(strings) >= 2;
        if (split) {
            for (const Outline* s = strings->next; s != strings; s = s->next) split = split && 2 * height(*s) <= f;
        }
        if (!split) {
            releaseOutlines(&strings);
            return;
        }
        insertOutlineListAfter(&strings, &line);
        // The line keeps its first k boxes and their rectangle.
        Outline* boxes = line.subOutlines;
        Outline* last = boxes->next;
        for (int i = 1; i < k; ++i) last = last->next;
        while (last->next != boxes) removeOutline(last->next);
        line.left = boxes->next->left;
        line.right = last->right;
        line.top = std::min(boxes->next->top, last->top);
        line.bottom = std::max(boxes->next->bottom, last->bottom);
        Outline* separator = createOutline(&context.outlineLists[kVertWhiteSpaceList]);
        if (separator == nullptr) {
            result = kOutOfMemory;
            return;
        }
        *separator = Outline{separator->prev,
                             line.right + 1,
                             line.top,
                             line.right + 2,
                             line.bottom,
                             kPlacedSeparatorClass,
                             0,
                             0,
                             nullptr,
                             0,
                             0,
                             nullptr,
                             separator->next};
    });

    // The borrowed separator lists stay with the area.
    scratch.outlineLists[hSeparators] = nullptr;
    scratch.outlineLists[vSeparators] = nullptr;
    freeLayoutContext(scratch);
    sortOutlineByCenterX(context.outlineLists[kVertWhiteSpaceList]);
    return result;
}

}  // namespace ostrane
