// What the picture separation steps share: moving records between lists,
// the line-like test and the rectangle arithmetic on picture records.
#pragma once

#include <algorithm>
#include <cstdint>

#include "records/circular_list.h"
#include "records/outline.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for widthOf, heightOf, liesInside, areaDpi
#include "lumbrik.h"                    // for GbkLanguage

namespace ostrane::pictures_detail {

// Classifier score A between these leaves the classifier unsure of a picture.
inline constexpr double kUnsureScoreLow = 0.4;
inline constexpr double kUnsureScoreHigh = 0.6;

inline std::int64_t areaOf(const Outline& r) { return std::int64_t{widthOf(r)} * heightOf(r); }

inline bool isPictureClass(const Outline& r) { return isPictureKind(r.classCode); }

// Unlinks the record and appends it to *list (created when null); returns the
// record that was before it, so that a forward walk goes on. Null when the
// list head cannot be created (the record stays where it was).
inline Outline* moveToList(Outline* record, Outline** list) {
    if (ensureOutlineList(list) != kSuccess) return nullptr;
    Outline* previous = record->prev;
    list::unlink(record);
    list::linkBefore(*list, record);
    return previous;
}

// The components centred inside or lying inside a rectangle.
inline bool centredIn(const Outline& r, const Outline& frame) {
    const std::int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
}

inline void removeInside(const Outline& frame, Outline* head, const Outline* keep = nullptr) {
    if (list::isEmpty(head)) return;
    for (Outline* r = head->next; r != head; r = r->next)
        if (r != keep && liesInside(*r, frame)) r = removeOutline(r);
}

inline void removeCentredIn(const Outline& frame, Outline* head) {
    if (!list::isEmpty(head)) removeOutlinesCenteredIn({frame.left, frame.top, frame.right, frame.bottom}, head);
}

// A wide stroke of a Chinese area is excused up to this many character sizes.
inline constexpr std::int32_t kWidestExcusedStrokeChars = 3;
// A flat component longer than this share of a character (percent) is no
// character's stroke: the widest characters are about as wide as high.
inline constexpr std::int32_t kRuleLeastLengthPercent = 150;
// A Hangul syllable is set from two or three separate letters side by side
// and stacked, so the character size measured from the components of Korean
// text is a letter's, about half a syllable's; its vowel strokes (ㅣ, ㅡ) run
// the whole syllable. A rule along Korean text is longer by this factor.
inline constexpr std::int32_t kHangulLettersPerSyllable = 2;

inline std::int32_t ruleLengthFactor(int gbkLanguage) {
    return gbkLanguage == kGbkKorean ? kHangulLettersPerSyllable : 1;
}

// Line-like components: too thin for their length, or long and thin against
// the character size.
struct LineLikeTest {
    std::int32_t maxAspect, longWidth, shortHeight, longHeight, shortWidth, wideLimit;
    std::int32_t ruleWidth, ruleHeight;  // least length of a rule along text, across and down
    bool gbkException;  // Chinese areas keep short, wide line-like strokes

    explicit LineLikeTest(const LayoutContext& c, int gbkLanguage)
        : maxAspect(layoutThresholds[maxAspectPercent]),
          longWidth(c.charWidth * layoutThresholds[lineLikeLongPercent] / 100),
          shortHeight(c.charHeight * layoutThresholds[lineLikeShortPercent] / 100),
          longHeight(c.charHeight * layoutThresholds[lineLikeLongPercent] / 100),
          shortWidth(c.charWidth * layoutThresholds[lineLikeShortPercent] / 100),
          wideLimit(kWidestExcusedStrokeChars * std::max(c.charWidth, c.charHeight)),
          ruleWidth(c.charWidth * kRuleLeastLengthPercent / 100 * ruleLengthFactor(gbkLanguage)),
          ruleHeight(c.charHeight * kRuleLeastLengthPercent / 100 * ruleLengthFactor(gbkLanguage)),
          gbkException(gbkLanguage == kGbkSimplified || gbkLanguage == kGbkTraditional) {}

    bool isLineLike(const Outline& r) const {
        const std::int32_t w = widthOf(r), h = heightOf(r);
        return h * maxAspect < w * 100 || w * maxAspect < h * 100 || (w > longWidth && h < shortHeight) ||
               (h > longHeight && w < shortWidth);
    }
    // Line-like and not excused as a Chinese stroke.
    bool dropsAsLine(const Outline& r) const {
        if (!isLineLike(r)) return false;
        if (!gbkException) return true;
        const std::int32_t w = widthOf(r), h = heightOf(r);
        return w * maxAspect < h * 100 || (h > longHeight && w < shortWidth) || w > wideLimit;
    }
    // Flat (or upright and thin) and longer than any character: what a rule
    // drawn along a line (or a column) of text looks like when it is too
    // short to be line-like, as the underline of a word of two characters.
    bool isRuleShaped(const Outline& r) const {
        const std::int32_t w = widthOf(r), h = heightOf(r);
        return (h < shortHeight && w > ruleWidth) || (w < shortWidth && h > ruleHeight);
    }
    // A rule-shaped component with ink of `components` (any list that holds
    // the ink around it) close over or under it within its length, and none
    // close beside it reaching past it on both sides, as the characters
    // beside a dash do. Kept, it would join the characters along it into one.
    bool isRuleAlongText(const Outline& r, const Outline* components) const;
};

}  // namespace ostrane::pictures_detail
