#include "recognition/hseg_measures.h"

#include <algorithm>

#include "fld_attr.h"
#include "cpict_info.h"
#include "records/layout_lists.h"  // for countRecgs
#include "recg.h"
#include "recognition/engine_calls.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"

namespace ostrane {

namespace {

// Lines with at most this many boxes take the line's size.
constexpr int kFewBoxes = 7;
// An automatic area's line shorter than dpi * 30 * 4 / 100 pixels takes the line's size.
constexpr int kShortLineDpiPercent = 30 * 4;
// Score levels at which boxes qualify as measures.
constexpr int kHeightLevelStart = 700;
constexpr int kLevelStep = 100;
constexpr int kWidthLevelFloor = 900;
constexpr int kWidthLevelMeanPercent = 70;
// A widest box scoring above this stops the width level from rising.
constexpr int kWidthLevelSettledScore = 700;
// A later candidate scoring above this ends the stable-size test.
constexpr int kCandidateIgnoredScore = 2000;
// Qualifying boxes counted as kanji or other.
constexpr int kKanjiCountLimit = 200;
// Measures below this share of the line size are not trusted (percent).
constexpr int kLeastHeightPercent = 60;
constexpr int kLeastWidthPercentV = 60;
constexpr int kLeastHeightPercentV = 50;

// Every candidate up to the count, or up to a later one scoring above 2000,
// has a stable size.
bool hasStableCandidates(const Recg* box) {
    const EngineCalls& engine = engineCalls();
    for (int i = 0; i < box->candCount && i < Recg::kMaxCandidates; ++i) {
        if (i > 0 && box->scores[i] > kCandidateIgnoredScore) break;
        if (!engine.isStableSizeChar(box->codes[i])) return false;
    }
    return box->candCount > 0;
}

bool qualifies(const Recg* box, int level) { return score(box) <= level && hasStableCandidates(box); }

// The gap to the only neighbour along the line, else the smaller of the two.
int gapOf(Recg* head, Recg* box, bool vertical) {
    Recg* prev = prevIn(head, box);
    Recg* next = nextIn(head, box);
    auto gap = [vertical](const Recg* first, const Recg* second) {
        return vertical ? second->top - first->bottom + 1 : second->left - first->right + 1;
    };
    if (prev == nullptr) return next != nullptr ? gap(box, next) : 0;
    if (next == nullptr) return gap(prev, box);
    return std::min(gap(prev, box), gap(box, next));
}

// The box with the greatest size among those qualifying at level, or null.
// The measures the searches below compare boxes by.
constexpr auto boxWidth = [](const Recg* box) { return widthOf(box); };
constexpr auto boxHeight = [](const Recg* box) { return heightOf(box); };

template <class Size>
Recg* largestQualifying(Recg* head, int level, Size size) {
    Recg* largest = nullptr;
    for (Recg* box = head->next; box != head; box = box->next)
        if (qualifies(box, level) && (largest == nullptr || size(box) > size(largest))) largest = box;
    return largest;
}

// At the first level from 700 below 1100 with a qualifying box, the one of
// greatest size, or null.
template <class Size>
Recg* largestAtFirstLevel(Recg* head, Size size) {
    for (int level = kHeightLevelStart; level < kSegInitialScoreLimit; level += kLevelStep)
        if (Recg* box = largestQualifying(head, level, size)) return box;
    return nullptr;
}

int scoreLimitFrom(const Recg* box) {
    return std::max(static_cast<int>(score(box) * kSegScoreLimitPerHeightScore), kSegInitialScoreLimit);
}

bool isShortAutoLine(const SegLine& seg, int length) {
    const int dpi = seg.image != nullptr ? seg.image->xDpi : 0;
    return seg.attr != nullptr && seg.attr->areaType == 255 && length < dpi * kShortLineDpiPercent / 100;
}

void takeLineSize(SegLine& seg, int size) {
    seg.setMeasure(kLineCharWidth, size);
    seg.setMeasure(kLineCharHeight, size);
    seg.setMeasure(kLineCharGap, size / 2);
    seg.setMeasure(kLineCharPitch, size + size / 2);
    seg.setMeasure(kLineUnsettledPitch, 0);
}

// The widest stable box, found at a score level rising from the line's mean.
struct WidthEstimate {
    Recg* widest = nullptr;
    int kanji = 0;
    int others = 0;
};

WidthEstimate estimateWidthBox(Recg* head, int meanScore) {
    WidthEstimate found;
    for (int level = std::max(meanScore * kWidthLevelMeanPercent / 100, kWidthLevelFloor);; level += kLevelStep) {
        found = {largestQualifying(head, level, boxWidth), 0, 0};
        int counted = 0;
        for (Recg* box = head->next; box != head && counted < kKanjiCountLimit; box = box->next) {
            if (!qualifies(box, level)) continue;
            ++counted;
            ++(isSegKanji(code(box)) ? found.kanji : found.others);
        }
        const bool settled = found.widest != nullptr &&
                             (isSegKanji(code(found.widest)) || score(found.widest) > kWidthLevelSettledScore);
        if (settled || level >= kSegInitialScoreLimit) return found;
    }
}

}  // namespace

int estimateLineMeasures(SegLine& seg) {
    Recg* head = seg.head();
    seg.setMeasure(kLineScoreLimit, kSegInitialScoreLimit);
    seg.setMeasure(kLineUnsettledPitch, 1);
    const int boxes = head != nullptr ? countRecgs(head) : 0;
    if (boxes == 0) return 1;
    if (boxes == 1) {
        const int w = widthOf(head->next);
        seg.setMeasure(kLineCharWidth, w);
        seg.setMeasure(kLineCharHeight, heightOf(head->next));
        seg.setMeasure(kLineCharGap, w / 2);
        seg.setMeasure(kLineCharPitch, w + w / 2);
        seg.setMeasure(kLineUnsettledPitch, 0);
        return 1;
    }
    long sum = 0;
    int tallest = 0;
    for (Recg* box = head->next; box != head; box = box->next) {
        sum += score(box);
        tallest = std::max(tallest, heightOf(box));
    }
    if (boxes <= kFewBoxes) {
        seg.setMeasure(kLineCharWidth, tallest);
        seg.setMeasure(kLineCharHeight, tallest);
        seg.setMeasure(kLineUnsettledPitch, 0);
        seg.setMeasure(kLineCharPitch, std::max(seg.charPitch(), tallest + seg.charGap()));
        return 1;
    }
    if (isShortAutoLine(seg, seg.lineWidth())) {
        seg.setMeasure(kLineCharWidth, seg.lineHeight());
        seg.setMeasure(kLineCharHeight, seg.lineHeight());
        seg.setMeasure(kLineUnsettledPitch, 0);
        return 1;
    }
    const WidthEstimate width = estimateWidthBox(head, static_cast<int>(sum / boxes));
    if (Recg* b = width.widest) {
        const bool plainWidth = isFullwidthLetter(code(b)) || isFullwidthDigit(code(b)) || width.kanji < width.others;
        const int w = plainWidth ? widthOf(b) : engineCalls().getStdWidth(code(b), widthOf(b));
        const int g = gapOf(head, b, false);
        seg.setMeasure(kLineCharWidth, w);
        if (!isSegKanji(code(b))) seg.setMeasure(kLineUnsettledPitch, 0);
        seg.setMeasure(kLineCharGap, g);
        seg.setMeasure(kLineCharPitch, w + g);
    }
    if (Recg* t = largestAtFirstLevel(head, boxHeight)) {
        seg.setMeasure(kLineCharHeight, heightOf(t));
        seg.setMeasure(kLineScoreLimit, scoreLimitFrom(t));
    }
    const int h = seg.charHeight();
    if (h == 0 || h * 100 < seg.lineHeight() * kLeastHeightPercent) takeLineSize(seg, seg.lineHeight());
    return 1;
}

int estimateLineMeasuresV(SegLine& seg) {
    Recg* head = seg.head();
    seg.setMeasure(kLineScoreLimit, kSegInitialScoreLimit);
    seg.setMeasure(kLineUnsettledPitch, 1);
    const int boxes = head != nullptr ? countRecgs(head) : 0;
    if (boxes == 0) return 1;
    const int lineWidth = seg.lineWidth();
    if (boxes == 1) {
        const int h = heightOf(head->next);
        seg.setMeasure(kLineCharHeight, h);
        seg.setMeasure(kLineCharGap, h);
        seg.setMeasure(kLineCharPitch, 2 * h);
        seg.setMeasure(kLineCharWidth, widthOf(head->next));
        seg.setMeasure(kLineUnsettledPitch, 0);
        return 1;
    }
    if (boxes <= kFewBoxes || isShortAutoLine(seg, seg.lineHeight())) {
        seg.setMeasure(kLineUnsettledPitch, 0);
        seg.setMeasure(kLineCharHeight, lineWidth);
        seg.setMeasure(kLineCharWidth, lineWidth);
        if (boxes <= kFewBoxes) seg.setMeasure(kLineCharPitch, std::max(seg.charPitch(), lineWidth + seg.charGap()));
        return 1;
    }
    if (Recg* b = largestAtFirstLevel(head, boxHeight)) {
        const int h = std::max(engineCalls().getStdHeight(code(b), heightOf(b)), heightOf(b));
        const int g = gapOf(head, b, true);
        seg.setMeasure(kLineCharHeight, h);
        seg.setMeasure(kLineCharGap, g);
        seg.setMeasure(kLineCharPitch, g + h);
    }
    if (Recg* b = largestAtFirstLevel(head, boxWidth)) {
        seg.setMeasure(kLineCharWidth, widthOf(b));
        seg.setMeasure(kLineScoreLimit, scoreLimitFrom(b));
    }
    const bool stands = seg.charWidth() * 100 >= lineWidth * kLeastWidthPercentV &&
                        seg.charHeight() * 100 >= lineWidth * kLeastHeightPercentV;
    if (!stands) takeLineSize(seg, lineWidth);
    return 1;
}

}  // namespace ostrane
