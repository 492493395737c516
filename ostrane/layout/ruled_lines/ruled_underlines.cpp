// Underlines: a solid line along the bottom of a word is removed from the
// line-free image with the characters it touched kept whole, and the word's
// components are extracted again from there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bezzolt.h"  // for DeleteLineRestoreTouchedCharacter
#include "cpict_info.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/components/outline_filters.h"  // for mergeOverlappingOutlines, absorbSmallOutlinesTwice
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for areaDpi, tenthsOfMillimetre, isAlphabeticArea, rectOf
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/ruled_lines/ruled_separators.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"
#include "windef.h"  // for RECT

namespace ostrane {

namespace {

// An underline's ends lie within 1 mm of the word's ends, its height within
// 0.8 mm of the word's bottom.
constexpr double kEndToleranceTenthMm = 10.0;
constexpr double kBottomToleranceTenthMm = 8.0;
// Components at most twice the underline's height are part of what it touches.
constexpr int kTouchedHeightFactor = 2;
// Pictures up to this many character heights may be underlined text.
constexpr int kUnderlinedPictureChars = 3;
constexpr int kUnderlinedStringPictureChars = 2;
// Re-extracted components: every size, up to this many.
constexpr int kMaxComponents = 1000000;
constexpr int kWholeSize = 0;
// Where an underlined picture's line lies above its words' bottom (pixels).
constexpr int kUnderlineRise = 10;
// Mark of a string that was underlined.
constexpr std::int16_t kUnderlinedMark = 1;

// The comparisons are strict, so boxes that share only an edge coordinate do not overlap: with
// r.right = 50 and c.left = 50 the answer is false.
bool overlapsOpen(const LayoutRect& r, const Outline& c) {
    return r.left < c.right && c.left < r.right && r.top < c.bottom && c.top < r.bottom;
}

// The first marked, solid horizontal segment lying along the bottom of the box.
RuledLineSegment* underlineOf(const Outline& box, RuledLineSegment* head, const CPICT_INFO& image,
                              std::int16_t dpi) {
    // A list is circular around its head, which holds no segment. A null head means there are no
    // segments of that direction.
    if (head == nullptr) return nullptr;
    // Both tolerances grow with the resolution: at 300 dpi the ends may be off by about 12 pixels
    // and the height by about 9.
    const int ends = tenthsOfMillimetre(dpi, kEndToleranceTenthMm);
    const int bottom = tenthsOfMillimetre(dpi, kBottomToleranceTenthMm);
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        if (s->mark == 0) continue;
        // x1 is held against the left side and x2 against the right, so a segment stored right to
        // left does not match a box wider than the tolerance. Only y1 is compared with the bottom.
        // The pixel test comes last, so the image is read only for segments whose position already
        // fits.
        if (std::abs(s->x1 - box.left) < ends && std::abs(s->x2 - box.right) < ends &&
            std::abs(s->y1 - box.bottom) < bottom && isSolidSegment(image, *s) == 1)
            return s;
    }
    return nullptr;
}

// Horizontal segments that do not meet the area lose their mark; the others get it.
void markInsideArea(RuledLineSet& set, const LayoutRect& area) {
    // Vertical segments are marked by the same test as horizontal ones.
    for (RuledLineSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            // The smaller and larger end are taken first, so the test does not depend on the
            // direction a segment is stored in. Touching the border counts as inside.
            const bool inside = std::max(s->x1, s->x2) >= area.left && std::min(s->x1, s->x2) <= area.right &&
                                std::max(s->y1, s->y2) >= area.top && std::min(s->y1, s->y2) <= area.bottom;
            // The mark is overwritten both ways, so whatever marks came with the set are lost.
            // Callers pass a copy when the old marks still matter.
            s->mark = inside ? 1 : 0;
        }
    }
}

// Records the erased rectangle as a field of the sub-result.
int appendLineFreeRect(LayoutResult& subResult, const LayoutRect& rect) {
    Fld* f = createFld(&subResult.erasedLines);
    if (f == nullptr) return kOutOfMemory;
    f->left = rect.left;
    f->top = rect.top;
    f->right = rect.right;
    f->bottom = rect.bottom;
    return kSuccess;
}

// Marks are not looked at: every segment of the list is handed on, and the rectangle given to the
// library decides where lines are erased.
std::vector<BezzoltRuledLine> linesOf(const RuledLineSegment* head) {
    std::vector<BezzoltRuledLine> lines;
    if (head == nullptr) return lines;
    for (const RuledLineSegment* s = head->next; s != head; s = s->next) lines.push_back({s->x1, s->y1, s->x2, s->y2});
    return lines;
}

std::int16_t alphabeticFlag(const LayoutContext& context) { return isAlphabeticArea(context) ? 1 : 0; }

}  // namespace

int deleteLineRestoreTouchedCharacter(CPICT_INFO* image, RuledLineSet& set, const LayoutRect& rect,
                                      CPICT_INFO* lineFreeImage, const std::int16_t params[3]) {
    // The vectors own the arrays the library reads, so they must live until the call returns. A
    // null list becomes a count of 0.
    const std::vector<BezzoltRuledLine> horizontal = linesOf(set.horizontal);
    const std::vector<BezzoltRuledLine> vertical = linesOf(set.vertical);
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    return DeleteLineRestoreTouchedCharacter(image, horizontal.data(), static_cast<int>(horizontal.size()),
                                             vertical.data(), static_cast<int>(vertical.size()), &r, lineFreeImage,
                                             params);
}

int removeUnderlineAt(const LayoutRect& rect, LayoutContext& context, LayoutResult& subResult) {
    LayoutRect r = rect;
    Outline* list = context.outlineLists[outlines];
    if (list != nullptr) {
        // The height limit comes from the rectangle as passed in and does not grow with r. For a
        // word 30 pixels high, components up to 60 pixels high may join, while a tall frame
        // crossing the word stays out.
        const int height = heightOf(rect);
        // r grows during the walk, so a component that overlaps only the grown rectangle still
        // joins if its turn comes later. Components already passed are not tried again, which
        // makes the result depend on the list's order.
        for (const Outline* c = list->next; c != list; c = c->next) {
            if (heightOf(*c) <= kTouchedHeightFactor * height && overlapsOpen(r, *c)) r = unite(r, *c);
        }
    }
    // The height of the grown rectangle serves as both size parameters of the line removal.
    const auto size = static_cast<std::int16_t>(heightOf(r));
    const std::int16_t params[3] = {size, size, alphabeticFlag(context)};
    // Without ruled lines nothing is erased, but the rectangle is still recorded and its
    // components extracted. Of the library's results only a lack of memory stops the work.
    if (context.rules != nullptr &&
        deleteLineRestoreTouchedCharacter(context.image, *context.rules, r, context.lineFreeImage, params) ==
            kOutOfMemory) {
        return kOutOfMemory;
    }
    if (appendLineFreeRect(subResult, r) == kOutOfMemory) return kOutOfMemory;
    // The rectangle's components come back from the line-free image.
    const int found = extractOutlines(&context.outlineLists[outlines], context.lineFreeImage, r, 1, kWholeSize,
                                      kMaxComponents, 0);
    return found == kOutOfMemory ? kOutOfMemory : kSuccess;
}

int removeUnderlines(LayoutContext& context, LayoutResult& subResult) {
    if (context.rules == nullptr || context.lineFreeImage == nullptr || context.image == nullptr) return kSuccess;
    // The marks are changed on a private copy, so those of context.rules survive. The copy only
    // decides which boxes are underlined; the erasing in removeUnderlineAt reads context.rules.
    RuledLineSet local{};
    int result = copyRuledLineSet(context.rules, local);
    if (result == kSuccess) {
        markInsideArea(local, context.extractRect);
        const std::int16_t dpi = areaDpi(context);
        // Boxes underlined: the components, then small pictures. This runs
        // before the picture step, so a ruled table's frame is still a
        // component here, its bottom rule along its bottom: only boxes of a
        // few lines' height can be underlined words.
        const int tallest = kUnderlinedPictureChars * context.charHeight;
        // The boxes are collected first and handled after both walks, because removeUnderlineAt
        // extracts new components into the outlines list, which must not change under the walk.
        // With a character height of 30, boxes up to 90 pixels high qualify.
        std::vector<LayoutRect> underlined;
        for (const auto& [index, picturesOnly] : {std::pair{outlines, false}, std::pair{pictures, true}}) {
            Outline* list = context.outlineLists[index];
            if (list == nullptr) continue;
            for (Outline* c = list->next; c != list; c = c->next) {
                if ((picturesOnly && c->classCode != kAreaKindPicture) || heightOf(*c) > tallest) continue;
                RuledLineSegment* line = underlineOf(*c, local.horizontal, *context.image, dpi);
                if (line == nullptr) continue;
                // A line without its mark is skipped by underlineOf, so it serves one box only.
                // Components come before pictures and have the first claim.
                line->mark = 0;
                underlined.push_back(rectOf(*c));
                // The walk goes on from the node that removeOutline returns, since c itself is
                // gone. The box was copied before this for the same reason.
                c = removeOutline(c);
            }
        }
        for (const LayoutRect& r : underlined) {
            if (removeUnderlineAt(r, context, subResult) == kOutOfMemory) {
                result = kOutOfMemory;
                // Leaves the loop instead of returning, so that the copied lists are still
                // released below.
                break;
            }
        }
        // Tidying is needed only when components were extracted again.
        if (result == kSuccess && !underlined.empty() && context.outlineLists[outlines] != nullptr) {
            sortOutlineByY(context.outlineLists[outlines]);
            mergeOverlappingOutlines(context.outlineLists[outlines], context.gapV, layoutThresholds[mergeMinSize],
                                     layoutThresholds[mergeMaxSize]);
            absorbSmallOutlinesTwice(context);
        }
    }
    // Reached on success and on failure alike, including a failed copy.
    freeRuledLineList(&local.horizontal);
    freeRuledLineList(&local.vertical);
    return result;
}

int markUnderlinedStrings(RuledLineSet& set, LayoutContext& context) {
    if (context.image == nullptr) return kSuccess;
    const LayoutRect& area = context.extractRect;
    for (RuledLineSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            const bool inside = std::max(s->x1, s->x2) >= area.left && std::min(s->x1, s->x2) <= area.right &&
                                std::max(s->y1, s->y2) >= area.top && std::min(s->y1, s->y2) <= area.bottom;
            // Marks are only taken away here, on the caller's own set. A segment that lost its
            // mark earlier stays unmarked even inside the area.
            if (!inside) s->mark = 0;
        }
    }
    const std::int16_t dpi = areaDpi(context);
    if (Outline* strings = context.outlineLists[outlines]; strings != nullptr) {
        for (Outline* s = strings->next; s != strings; s = s->next) {
            // Every solid line under the string is its underline.
            while (RuledLineSegment* line = underlineOf(*s, set.horizontal, *context.image, dpi)) {
                s->mark = kUnderlinedMark;
                // Clearing the mark is also what ends the loop: underlineOf would otherwise return
                // the same segment for ever.
                line->mark = 0;
            }
        }
    }
    if (Outline* pictureList = context.outlineLists[pictures]; pictureList != nullptr) {
        for (Outline* p = pictureList->next; p != pictureList; p = p->next) {
            // The limit is inclusive: with a character height of 30, a picture 60 pixels high is
            // still tried and one of 61 is not.
            if (p->classCode != kAreaKindPicture || heightOf(*p) > kUnderlinedStringPictureChars * context.charHeight)
                continue;
            RuledLineSegment* line = underlineOf(*p, set.horizontal, *context.image, dpi);
            if (line == nullptr) continue;
            line->mark = 0;
            // The new string is filled from the picture before the picture is removed. If memory
            // is short, the picture stays in its list, though its line has already lost its mark.
            Outline* moved = createOutline(&context.outlineLists[outlines]);
            if (moved == nullptr) return kOutOfMemory;
            setRect(*moved, rectOf(*p));
            moved->pixelCount = p->pixelCount;
            moved->mark = kUnderlinedMark;
            p = removeOutline(p);
        }
    }
    // The strings made from pictures have to be brought into the order by y.
    if (context.outlineLists[outlines] != nullptr) sortOutlineByY(context.outlineLists[outlines]);
    return kSuccess;
}

int recoverUnderlinedText(LayoutContext& context, LayoutResult& subResult) {
    Outline* strings = context.outlineLists[outlines];
    Outline* pictureList = context.outlineLists[pictures];
    if (strings == nullptr || pictureList == nullptr || strings->next == strings || pictureList->next == pictureList ||
        context.rules == nullptr || context.rules->horizontal == nullptr || context.lineFreeImage == nullptr)
        return kSuccess;
    RuledLineSegment* lines = context.rules->horizontal;
    for (Outline* r = strings->next; r != strings; r = r->next) {
        for (Outline* p = pictureList->next; p != pictureList; p = p->next) {
            // Read again for each picture, because a picture absorbed earlier may have enlarged
            // the string.
            const int h = heightOf(*r);
            const int ph = heightOf(*p);
            // The picture must be about as high as the string and end at or just below its bottom.
            // For a string 40 high with its bottom at 100, the picture may be 20 to 60 high and
            // its bottom may lie from 100 to 119.
            if (ph > 2 * h || p->left > r->right || p->right < r->left || p->top > r->bottom || p->bottom < r->top ||
                ph < h - h / 2 || ph > h + h / 2 || r->bottom > p->bottom || p->bottom >= r->bottom + h / 2)
                continue;
            // A line under the string inside the picture; it must also start
            // inside the picture's part under the string.
            const RuledLineSegment* line = nullptr;
            for (const RuledLineSegment* s = lines->next; s != lines; s = s->next) {
                // The segment must lie within the picture's width, and its middle height at most
                // 10 pixels below the string's bottom: with the bottom at 100, a level line at 110
                // passes and one at 111 does not. Neither marks nor solidity are asked for here.
                if (s->y2 <= p->bottom && s->x1 >= p->left && s->x2 <= p->right &&
                    r->bottom >= (s->y1 + s->y2) / 2 - kUnderlineRise && s->x1 <= r->right) {
                    line = s;
                    break;
                }
            }
            if (line == nullptr) continue;
            // The box to be classified ends one pixel above the line's middle height, so that the
            // words are judged largely without the rule: a level line at 110 gives a bottom of
            // 109.
            LayoutRect words{std::min(r->left, p->left), std::min(r->top, p->top), std::max(r->right, p->right),
                             (line->y1 + line->y2) / 2 - 1};
            std::int16_t kind = 0;
            double scoreA = 0, scoreB = 0;
            if (classifyArea(&kind, context.image, words, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
            if (kind != kAreaKindText) continue;
            // The line must lie inside the rectangle for the removal, so the bottom goes back down
            // to the picture's.
            words.bottom = p->bottom;
            const auto size = static_cast<std::int16_t>(ph);
            const std::int16_t params[3] = {size, size, alphabeticFlag(context)};
            if (deleteLineRestoreTouchedCharacter(context.image, *context.rules, words, context.lineFreeImage,
                                                  params) == kOutOfMemory ||
                appendLineFreeRect(subResult, words) == kOutOfMemory) {
                return kOutOfMemory;
            }
            // The pieces go below the string as its sub-outlines, not into the outlines list being
            // walked.
            if (extractOutlines(&r->subOutlines, context.lineFreeImage, words, 1, kWholeSize, kMaxComponents, 0) ==
                kOutOfMemory)
                return kOutOfMemory;
            if (r->subOutlines != nullptr) {
                for (const Outline* m = r->subOutlines->next; m != r->subOutlines; m = m->next) {
                    // The string grows to cover its pieces, and later pictures are compared with
                    // this larger box.
                    setRect(*r, unite(rectOf(*r), *m));
                }
            }
            // The picture is dropped only after its text has been extracted; one not classified as
            // text stays a picture.
            p = removeOutline(p);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
