// String clean-up before block building: halftone dots, strings in dark
// pictures, and the height class of every string.
#include <cstdint>

#include "layout/components/pixel_count.h"        // for countBlackPixelsInRect
#include "records/status.h"             // for kSuccess, kOutOfMemory
#include "layout/lines/layout_lines.h"
#include "layout/layout_thresholds.h"  // for lineHeightPercent, lineHeightLimitPercent
#include "layout/lines/strings_area.h"       // for area tests and rectangle helpers

namespace ostrane {

namespace {

// A string is halftone when more than this many small components per
// character cell cover it.
constexpr int kDotsPerCell = 6;
// Band above and below a string in a picture, percent of `lineSpacing`.
constexpr int kDarkBandPercent = 80;
// The string goes when its band is darker than this, percent black.
constexpr double kDarkBandLimitPercent = 35;
// In alphabetic areas a line may be this much higher, percent.
constexpr int kAlphabeticLimitPercent = 150;

constexpr std::int16_t kUnmarked = 0;
constexpr std::int16_t kInPicture = 1;
constexpr std::int16_t kExamined = -1;

int countSmallOverlapping(const Outline* smalls, const Outline& s) {
    int count = 0;
    for (const Outline* o = smalls->next; o != smalls && o->top <= s.bottom; o = o->next) {
        count += overlaps(rectOf(s), *o);
    }
    return count;
}

// Strings lying inside a picture grown by margin on all sides get kind 1.
void markStringsInPictures(Outline* strings, const Outline* pictureList, std::int32_t margin) {
    setOutlineClass(strings, kUnmarked);
    for (const Outline* o = pictureList->next; o != pictureList; o = o->next) {
        Outline grown{};
        setRect(grown, {o->left - margin, o->top - margin, o->right + margin, o->bottom + margin});
        for (Outline* s = strings->next; s != strings; s = s->next) {
            if (liesInside(*s, grown)) s->classCode = kInPicture;
        }
    }
}

// 1 when the band above and below the string is dark, 0 when not, -111.
int hasDarkSurroundings(const LayoutContext& context, const Outline& s, std::int32_t band) {
    const LayoutRect inner = rectOf(s);
    const LayoutRect outer{s.left, s.top - band, s.right, s.bottom + band};
    const std::int64_t bandArea = std::int64_t{widthOf(outer)} * heightOf(outer) - std::int64_t{widthOf(inner)} *
                                                                                         heightOf(inner);
    int innerBlack = 0, outerBlack = 0;
    if (countBlackPixelsInRect(&innerBlack, context.image, inner, 0, 1) != kSuccess) return kOutOfMemory;
    if (countBlackPixelsInRect(&outerBlack, context.image, outer, 0, 1) != kSuccess) return kOutOfMemory;
    if (bandArea == 0) return 0;
    return (outerBlack - innerBlack) * 100.0 / static_cast<double>(bandArea) > kDarkBandLimitPercent;
}

// A small string keeps the ruby class when a wider string starts within one
// line height below its bottom before the strings run out of line spacing.
bool hasBaseLineBelow(const Outline* head, const Outline& s, std::int32_t hs, std::int32_t gs) {
    for (const Outline* t = head->next; t != head; t = t->next) {
        if (t->classCode == kStringRuby) continue;
        if (t->top - s.bottom + 1 > gs) return false;
        if (t->left < s.left && s.right < t->right && t->top < s.bottom + hs) return true;
    }
    return false;
}

}  // namespace

int removeDottedStrings(LayoutContext& context) {
    Outline* smalls = context.outlineLists[smallOutlines];
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(smalls) || isEmptyList(head)) return kSuccess;
    const double cellWidth = context.gapH + context.charWidth;
    const double cellHeight = context.charHeight + context.gapV;
    for (Outline* s = head->next; s != head; s = s->next) {
        const int count = countSmallOverlapping(smalls, *s);
        double cells = widthOf(*s) / cellWidth;
        double rows = heightOf(*s) / cellHeight + 0.5;
        if (cells <= 1) cells = 1;
        if (rows <= 1) rows = 1;
        if (kDotsPerCell * cells >= count / rows) continue;
        removeOutlinesOverlapping({s->left, s->top, s->right, s->bottom}, smalls);
        s = removeOutline(s);
    }
    return kSuccess;
}

int removeStringsInDarkBoxes(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    if (head == nullptr || pictureList == nullptr) return kSuccess;
    const std::int32_t half = context.lineHeight / 2;
    const std::int32_t band = context.lineSpacing * kDarkBandPercent / 100;
    markStringsInPictures(head, pictureList, half);
    for (Outline* s = head->next; s != head; s = s->next) {
        if (s->classCode != kInPicture) continue;
        if (widthOf(*s) <= half || heightOf(*s) <= half) {
            s = removeOutline(s);
            continue;
        }
        const int dark = hasDarkSurroundings(context, *s, band);
        if (dark == kOutOfMemory) return kOutOfMemory;
        if (dark == 1) s = removeOutline(s);
    }
    return kSuccess;
}

int classifyStringHeights(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return kSuccess;
    if (isTableArea(context)) {
        setOutlineClass(head, kStringOneLine);
        return kSuccess;
    }
    const std::int32_t hs = context.lineHeight;
    const bool alphabetic = isAlphabeticArea(context);
    setOutlineClass(head, kExamined);
    if (!alphabetic) {
        const std::int32_t rubyLimit = hs * layoutThresholds[lineHeightPercent] / 100;
        for (Outline* s = head->next; s != head; s = s->next) {
            if (heightOf(*s) >= rubyLimit) continue;
            s->classCode = kStringRuby;
            if (!hasBaseLineBelow(head, *s, hs, context.lineSpacing)) s->classCode = kExamined;
        }
    }
    std::int32_t limit = hs * layoutThresholds[lineHeightLimitPercent] / 100;
    if (alphabetic) limit = limit * kAlphabeticLimitPercent / 100;
    for (Outline* s = head->next; s != head; s = s->next) {
        if (s->classCode != kStringRuby) s->classCode = heightOf(*s) <= limit ? kStringOneLine : kStringTaller;
    }
    return kSuccess;
}

}  // namespace ostrane
