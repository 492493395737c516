// Clean-up of the vertical block tree: lines of specks, hair-line strokes
// and picture fragments, blocks inside pictures or frames, and stray blocks
// outside the text go before the blocks become fields.
#include <algorithm>
#include <cstdint>

#include "layout/blocks/block_output_refit.h"          // for refitBlocks
#include "layout/lines/strings_area_classifier.h"      // for installedAreaClassifier
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Lines of more specks than this per vertical pitch are noise.
constexpr int kSpecksPerPitch = 6;
// Blocks thinner than these shares of the column or character width are small, divisors.
constexpr int kThinBlockDivisor = 2;
constexpr int kSmallBlockDivisor = 3;
// Blocks at least this share of a character height high are checked for picture lines, percent.
constexpr int kTallBlockPercent = 130;
// Picture-like lines are narrower or lower than this; hair-line strokes at most this wide,
// resolution units x 0.1 (0.3 and 0.7 mm).
constexpr double kPictureLineUnits = 0.3;
constexpr double kThinStrokeUnits = 0.7;
// Mark of a picture the separation confirmed.
constexpr std::int16_t kConfirmedPicture = 552;

// Whether the classifier calls the rectangle a picture; *result 1 or -111.
bool isPicture(const LayoutContext& context, const Outline& r, int* result) {
    *result = kSuccess;
    // With no classifier installed nothing counts as a picture and *result stays kSuccess, so the
    // callers carry on and drop nothing on its account.
    const AreaClassifier classify = installedAreaClassifier();
    if (classify == nullptr) return false;
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    *result = classify(&kind, context.image, rectOf(r), &scoreA, &scoreB);
    // Running out of memory is the one failure passed on. After any other return value *result
    // goes back to kSuccess and kind decides, which is still 0 if the classifier did not set it.
    if (*result == kOutOfMemory) return false;
    *result = kSuccess;
    return isPictureKind(kind);
}

// All four comparisons are strict, so an inner rectangle that shares even one edge coordinate with
// the outer one does not count as inside.
bool strictlyInside(const Outline& inner, const Outline& outer) {
    return inner.left > outer.left && inner.right < outer.right && inner.top > outer.top && inner.bottom < outer.bottom;
}

// The margin m lets b stick out of p on every side: with p.left at 100 and m at 10, a block
// starting at 90 still passes and one starting at 89 does not.
bool insideWidened(const Outline& b, const Outline& p, std::int32_t m) {
    return b.left >= p.left - m && b.right <= p.right + m && b.top >= p.top - m && b.bottom <= p.bottom + m;
}

// Every line of the blocks at least 1.3 character heights high that `drop` names goes; then refit.
template <class Drop>
int dropLinesOfTallBlocks(LayoutContext& context, Drop drop) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    // Integer arithmetic rounds down: a character height of 25 gives 32, and a block exactly that
    // high is still examined.
    const std::int64_t minHeight = std::int64_t{context.charHeight} * kTallBlockPercent / 100;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (heightOf(*b) < minHeight || isEmptyList(b->subOutlines)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            int result = kSuccess;
            const bool dropped = drop(*l, &result);
            if (result != kSuccess) {
                // Lines may already be gone when drop fails, so the blocks are refitted before
                // leaving. The caller gets the error from drop, not the outcome of this refit.
                refitBlocks(blocks);
                return result;
            }
            // The walk goes on from the outline removeOutline hands back, because l itself is no
            // longer in the list.
            if (dropped) l = removeOutline(l);
        }
    }
    return refitBlocks(blocks);
}

void extend(LayoutRect& r, bool& any, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The first rectangle replaces r instead of being united with it. Otherwise a zeroed r would
    // pull the union to the corner 0,0, and a lone block at 100..200 would give 0..200.
    if (!any) {
        r = {left, top, right, bottom};
        any = true;
        return;
    }
    r = {std::min(r.left, left), std::min(r.top, top), std::max(r.right, right), std::max(r.bottom, bottom)};
}

// The union of the blocks (tables: with the separators), thin blocks left out.
bool contentRectangle(const LayoutContext& context, LayoutRect* content) {
    bool any = false;
    const Outline* blocks = context.outlineLists[outlines];
    const bool table = context.attr.areaType == kAreaTable;
    if (!isEmptyList(blocks)) {
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            // The shorter side decides: a block lying flat is measured by its height against the
            // column width, an upright or square one by its width against the character width.
            // With a charWidth of 40, an upright block 20 wide is thin and one 21 wide is not.
            const bool thin = widthOf(*b) > heightOf(*b) ? heightOf(*b) <= context.columnWidth / kThinBlockDivisor
                                                         : widthOf(*b) <= context.charWidth / kThinBlockDivisor;
            if (table || !thin) extend(*content, any, b->left, b->top, b->right, b->bottom);
        }
    }
    if (table) {
        for (const int id : {static_cast<int>(hSeparators), static_cast<int>(vSeparators)}) {
            const Outline* list = context.outlineLists[id];
            if (isEmptyList(list)) continue;
            for (const Outline* s = list->next; s != list; s = s->next) {
                // The ends of a separator are put in order first, as they may be stored either way
                // round and extend expects left <= right and top <= bottom.
                extend(*content, any, std::min(s->left, s->right), std::min(s->top, s->bottom),
                       std::max(s->left, s->right), std::max(s->top, s->bottom));
            }
        }
    }
    // False means that nothing contributed and *content was left as it came; removeStrayBlocks
    // then falls back on the area rectangle.
    return any;
}

}  // namespace

int removeNoiseLines(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const std::int32_t tiny = vertPassParams[vTinyCharSize];
    const std::int32_t noise = vertPassParams[vMinNoiseSize];
    // Kept at 1 or more because the line height is divided by it below.
    const std::int32_t pitch = std::max(1, pitchY(context));
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (isEmptyList(b->subOutlines)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            if (widthOf(*l) > 2 * context.charWidth) continue;
            const int n = std::max(1, heightOf(*l) / pitch);
            int specks = 0;
            if (!isEmptyList(l->subOutlines)) {
                for (const Outline* c = l->subOutlines->next; c != l->subOutlines; c = c->next) {
                    if (widthOf(*c) <= tiny && heightOf(*c) <= tiny) ++specks;
                }
            }
            if (specks > kSpecksPerPitch * n || (widthOf(*l) <= noise && heightOf(*l) < 2 * noise)) {
                l = removeOutline(l);
            }
        }
    }
    return refitBlocks(blocks);
}

int removeStrayBlocks(LayoutContext& context) {
    LayoutRect content{};
    if (context.attr.wholeAreaExtent == 1 || !contentRectangle(context, &content)) content = context.areaRect;
    // Stored before the early return below, so tables and areas without blocks get their text
    // extent too. It is not recomputed after blocks are removed.
    context.textExtent = content;
    Outline* blocks = context.outlineLists[outlines];
    if (context.attr.areaType == kAreaTable || context.attr.fixedArea == kAreaBinarisationPage || isEmptyList(blocks)) {
        return kSuccess;
    }
    const std::int32_t noise = vertPassParams[vMinNoiseSize];
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        // Stricter than the thin test in contentRectangle: with a charWidth of 30, an upright
        // block 12 wide is too thin to widen the content (limit 15) but not small here (limit 10),
        // provided it is wider than noise.
        const bool small = (widthOf(*b) > heightOf(*b) ? heightOf(*b) < context.columnWidth / kSmallBlockDivisor
                                                        : widthOf(*b) < context.charWidth / kSmallBlockDivisor) ||
                           widthOf(*b) <= noise;
        // Being small or outside the content only makes a block a candidate; it goes only if the
        // classifier also calls it a picture.
        if (overlaps(content, *b) && !small) continue;
        int result = kSuccess;
        const bool picture = isPicture(context, *b, &result);
        if (result != kSuccess) return result;
        if (picture) b = removeOutline(b);
    }
    return kSuccess;
}

int removeBlocksInPictures(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    if (isEmptyList(blocks)) return kSuccess;
    const std::int32_t halfWidth = context.columnWidth / 2;
    // From here classCode is a work mark, 1 for blocks inside a picture. The class a block carried
    // before is lost, even when there are no pictures.
    setOutlineClass(blocks, 0);
    if (isEmptyList(pictureList)) return kSuccess;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        for (const Outline* p = pictureList->next; p != pictureList; p = p->next) {
            if (insideWidened(*b, *p, halfWidth)) b->classCode = 1;
        }
    }
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (b->classCode != 1) continue;
        // A block no larger than half a column width in either direction goes without asking the
        // classifier; larger ones go only if it calls them a picture.
        bool remove = !(widthOf(*b) > halfWidth && heightOf(*b) > halfWidth);
        if (!remove) {
            int result = kSuccess;
            remove = isPicture(context, *b, &result);
            if (result != kSuccess) return result;
        }
        if (remove) b = removeOutline(b);
    }
    return kSuccess;
}

int removeSmallBlocksInFrames(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    if (isEmptyList(blocks) || isEmptyList(pictureList)) return kSuccess;
    for (const Outline* p = pictureList->next; p != pictureList; p = p->next) {
        // Confirmed pictures are passed over, so only the remaining entries of the picture list
        // act as frames here.
        if (p->mark == kConfirmedPicture) continue;
        for (Outline* b = blocks->next; b != blocks; b = b->next) {
            // One short side is enough, so a long but narrow block inside a frame goes as well.
            const bool small = widthOf(*b) < context.columnWidth || heightOf(*b) < context.columnWidth;
            if (small && strictlyInside(*b, *p)) b = removeOutline(b);
        }
    }
    return kSuccess;
}

int removePictureLikeLines(LayoutContext& context) {
    const auto size = static_cast<std::int32_t>(resolutionUnit(context) * kPictureLineUnits);
    return dropLinesOfTallBlocks(context, [&](const Outline& l, int* result) {
        *result = kSuccess;
        // Lines that reach the size both ways are kept without a classifier call; only very narrow
        // or very low ones are put to it.
        if (widthOf(l) >= size && heightOf(l) >= size) return false;
        return isPicture(context, l, result);
    });
}

int removeThinStrokeLines(LayoutContext& context) {
    const auto width = static_cast<std::int32_t>(resolutionUnit(context) * kThinStrokeUnits);
    return dropLinesOfTallBlocks(context, [&](const Outline& l, int* result) {
        *result = kSuccess;
        // Without this test a line holding no characters would pass the loop unchallenged and be
        // dropped.
        if (isEmptyList(l.subOutlines)) return false;
        for (const Outline* c = l.subOutlines->next; c != l.subOutlines; c = c->next) {
            // A single wider character saves the whole line: with a resolution unit of 10 the
            // limit is 7, and one character 8 wide is enough.
            if (widthOf(*c) > width) return false;
        }
        return true;
    });
}

}  // namespace ostrane
