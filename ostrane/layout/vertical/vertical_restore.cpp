// Characters touched by a vertical rule: in ruled vertical text a character
// often touches the rule to its left, and the two become one component that
// the picture search files among the pictures. The rule is erased in the
// line-free image, the character strokes restored, and the character's
// outlines join its line.
#include <algorithm>
#include <cstdint>

#include "fld.h"
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/layout_thresholds.h"           // for layoutThresholds, minComponentSize
#include "layout/lines/strings_area_classifier.h"  // for installedAreaClassifier
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_restore.h"
#include "layout/vertical/vertical_support.h"
#include "layout_result.h"
#include "records/layout_lists.h"  // for createFld
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// The component may begin at most this far left of the rule's centre, px.
constexpr int kRuleCentreSlack = 10;
// Largest outline the restored rectangle gives (no limit in practice).
constexpr int kNoOutlineLimit = 1000000;

bool isEnglishArea(const FldAttr& a) { return a.multilingual == 1 || a.language == 1; }

// The component overlaps the line, is about as wide and sticks out to its
// right by less than half the line's width.
bool touchesLine(const Outline& s, const Outline& l) {
    const std::int32_t w = widthOf(l);
    const std::int32_t half = static_cast<std::int32_t>(0.5 * w);
    return widthOf(s) <= 2.0 * w && overlaps(rectOf(s), l) && std::abs(widthOf(s) - w) <= half &&
           l.right <= s.right && s.right < l.right + half;
}

struct RuleEdges {
    std::int32_t left, top, right, bottom;
};

RuleEdges edgesOf(const RuledLineSegment& r) {
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

// Restores one component against one rule; 1 when restored, 0 when the
// rule does not fit or the rectangle is no text, -111.
int restoreAgainstRule(LayoutContext& context, LayoutResult& subResult, Outline* line, const Outline& s,
                       const RuleEdges& r, RestoreTouchedChars restore) {
    const std::int32_t c = (r.left + r.right) / 2;
    if (!(r.left >= s.left && r.right <= line->left && r.top >= s.top && r.bottom <= s.bottom &&
          s.left >= c - kRuleCentreSlack)) {
        return kNothingDone;
    }
    LayoutRect t{c + 1, std::min(s.top, line->top), std::max(s.right, line->right), std::max(s.bottom, line->bottom)};
    const AreaClassifier classify = installedAreaClassifier();
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    if (classify == nullptr) return kNothingDone;
    if (classify(&kind, context.image, t, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
    if (kind != kAreaKindText) return kNothingDone;
    t.left = s.left;
    const auto width = static_cast<std::int16_t>(widthOf(s));
    const std::int16_t params[3] = {width, width, static_cast<std::int16_t>(isEnglishArea(context.attr) ? 1 : 0)};
    const int restored = restore(context.image, *context.rules, t, context.lineFreeImage, params);
    if (restored == kOutOfMemory) return kOutOfMemory;
    // Without the removal library the rule is still there: the component stays a picture.
    if (restored == kNotBuilt) return kNothingDone;
    Fld* erased = createFld(&subResult.erasedLines);
    if (erased == nullptr) return kOutOfMemory;
    erased->left = t.left, erased->top = t.top, erased->right = t.right, erased->bottom = t.bottom;
    // A failed extraction leaves the line with what was found.
    extractOutlines(&line->subOutlines, context.lineFreeImage, t, 1, layoutThresholds[minComponentSize],
                    kNoOutlineLimit, 0);
    if (line->subOutlines == nullptr) return kSuccess;
    for (const Outline* m = line->subOutlines->next; m != line->subOutlines; m = m->next) {
        setRect(*line, unite(rectOf(*line), *m));
    }
    return kSuccess;
}

}  // namespace

int restoreRuledLineTouchedChars(LayoutContext& context, LayoutResult& subResult, RestoreTouchedChars restore) {
    Outline* pictureList = context.outlineLists[pictures];
    Outline* lines = context.outlineLists[outlines];
    if (isEmptyList(pictureList) || isEmptyList(lines) || context.rules == nullptr) return kSuccess;
    const RuledLineSegment* rules = context.rules->vertical;
    if (rules == nullptr) return kSuccess;
    for (Outline* line = lines->next; line != lines; line = line->next) {
        for (Outline* s = pictureList->next; s != pictureList; s = s->next) {
            if (!touchesLine(*s, *line)) continue;
            for (const RuledLineSegment* r = rules->next; r != rules; r = r->next) {
                const int restored = restoreAgainstRule(context, subResult, line, *s, edgesOf(*r), restore);
                if (restored == kOutOfMemory) return kOutOfMemory;
                if (restored != kSuccess) continue;
                s = removeOutline(s);
                break;
            }
        }
    }
    return kSuccess;
}

int restoreRuledLineTouchedChars(LayoutContext& context, LayoutResult& subResult) {
    return restoreRuledLineTouchedChars(context, subResult, deleteLineRestoreTouchedCharacter);
}

}  // namespace ostrane
