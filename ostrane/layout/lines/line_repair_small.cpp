// The small components set aside before strings were built (dots, accents,
// punctuation): those far from every block are noise and go; the others
// become boxes of the line they belong to.
#include <cstdint>

#include "records/circular_list.h"       // for list::unlink, list::linkBefore
#include "records/status.h"              // for kSuccess, kOutOfMemory
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/layout_thresholds.h"   // for blockNoiseSize
#include "layout/lines/line_repair.h"
#include "layout/lines/strings_area.h"               // for rectangle helpers, area tests
#include "layout/lines/strings_separator_contact.h"  // for the frame-edge tests

namespace ostrane {

namespace {

// Kind word of a small component that lies near a block.
constexpr std::int16_t kNearBlock = 1;
// A component is near a block within this share of the line spacing vertically, percent ...
constexpr int kNearLineSpacingPercent = 20;
// ... and this share of a character pitch horizontally, percent (tables, other areas).
constexpr int kNearPitchPercentTable = 100;
constexpr int kNearPitchPercent = 60;
// A line reaches this share of the line spacing above and below it, percent
// (alphabetic areas, other areas).
constexpr int kLineSlackPercentAlphabetic = 50;
constexpr int kLineSlackPercent = 20;
// At most this many lines compete for one component.
constexpr int kMaxCandidates = 29;
// A component joins its line only when as wide or as high as the line's height over this.
constexpr int kMinShareDivisor = 20;

// Marks the components near the block, walking them up to the first one
// more than a line spacing below it.
void markComponentsNear(const Outline& block, Outline* small, std::int32_t m, std::int32_t r, std::int32_t spacing) {
    for (Outline* s = small->next; s != small; s = s->next) {
        if (std::int64_t{s->top} - m - block.bottom + 1 > spacing) break;
        if (s->classCode == kNearBlock) continue;
        if (s->bottom >= block.top - m && s->top <= block.bottom + m && s->right >= block.left - r &&
            s->left <= block.right + r) {
            s->classCode = kNearBlock;
        }
    }
}

int blocksOverlapping(const Outline* blocks, const Outline& s) {
    int k = 0;
    for (const Outline* b = blocks->next; b != blocks; b = b->next) k += overlaps(rectOf(*b), s) ? 1 : 0;
    return k;
}

// The lines a component may belong to, in block and line order.
class CandidateLines {
public:
    CandidateLines(const LayoutContext& context, std::int32_t slack, std::int32_t pitch)
        : context_(context), slack_(slack), pitch_(pitch) {}

    int collect(const Outline* blocks, const Outline& s) {
        count_ = 0;
        const int k = blocksOverlapping(blocks, s);
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            if (k > 0 && !overlaps(rectOf(*b), s)) continue;
            collectFrom(*b, s, k == 1);
            // One overlapping block holds every line the component may belong to.
            if (k == 1) break;
        }
        return count_;
    }
    Outline* const* lines() const { return lines_; }

private:
    void collectFrom(const Outline& block, const Outline& s, bool stopBelow) {
        const Outline* head = block.subOutlines;
        if (head == nullptr) return;
        for (Outline* t = head->next; t != head; t = t->next) {
            if (stopBelow && std::int64_t{t->top} - slack_ - s.bottom + 1 > context_.lineSpacing) return;
            if (count_ < kMaxCandidates && isCandidate(*t, s)) lines_[count_++] = t;
        }
    }

    bool isCandidate(const Outline& t, const Outline& s) const {
        if (s.bottom < t.top - slack_ || s.top > t.bottom + slack_) return false;
        if (s.right < t.left - pitch_ / 2 || s.left > t.right + pitch_) return false;
        const LayoutRect u = unite(rectOf(t), s);
        return anySeparatorMeetsRectV(context_.outlineLists[kVertFrameEdgeList], u) != 1 &&
               anySeparatorMeetsRectH(context_.outlineLists[kHorzFrameEdgeList], u) != 1;
    }

    const LayoutContext& context_;
    std::int32_t slack_, pitch_;
    Outline* lines_[kMaxCandidates] = {};
    int count_ = 0;
};

// Moves the component from the small list to the end of the line's boxes.
int moveToLine(Outline* s, Outline* line) {
    if (ensureOutlineList(&line->subOutlines) != kSuccess) return kOutOfMemory;
    setRect(*line, unite(rectOf(*line), *s));
    list::unlink(s);
    list::linkBefore(line->subOutlines, s);
    return kSuccess;
}

}  // namespace

int dropFarSmallComponents(LayoutContext& context) {
    Outline* small = context.outlineLists[smallOutlines];
    Outline* blocks = context.outlineLists[outlines];
    if (small == nullptr) return kSuccess;
    if (qsortOutlineByY(small) != kSuccess) return kOutOfMemory;
    setOutlineClass(small, 0);
    const std::int32_t spacing = context.lineSpacing;
    const std::int32_t m = spacing * kNearLineSpacingPercent / 100;
    const std::int32_t pitch = context.gapH + context.charWidth;
    const std::int32_t r = pitch * (isTableArea(context) ? kNearPitchPercentTable : kNearPitchPercent) / 100;
    if (blocks != nullptr) {
        for (const Outline* b = blocks->next; b != blocks; b = b->next) markComponentsNear(*b, small, m, r, spacing);
    }
    for (Outline* s = small->next; s != small; s = s->next) {
        if (s->classCode != kNearBlock) s = removeOutline(s);
    }
    return kSuccess;
}

int attachSmallComponents(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks) || isEmptyList(context.outlineLists[smallOutlines])) return kSuccess;
    if (dropFarSmallComponents(context) != kSuccess) return kOutOfMemory;
    const int percent = isAlphabeticArea(context) ? kLineSlackPercentAlphabetic : kLineSlackPercent;
    CandidateLines candidates(context, context.lineSpacing * percent / 100, context.gapH + context.charWidth);
    Outline* small = context.outlineLists[smallOutlines];
    for (Outline* s = small->next; s != small;) {
        Outline* following = s->next;
        if (widthOf(*s) + heightOf(*s) >= layoutThresholds[blockNoiseSize]) {
            const int n = candidates.collect(blocks, *s);
            Outline* line = n == 1  ? candidates.lines()[0]
                            : n > 1 ? chooseLineForComponent(context, *s, candidates.lines(), n)
                                    : nullptr;
            if (line != nullptr) {
                const std::int32_t q = heightOf(*line) / kMinShareDivisor;
                if ((widthOf(*s) >= q || heightOf(*s) >= q) && moveToLine(s, line) != kSuccess) return kOutOfMemory;
            }
        }
        s = following;
    }
    return refitBlocks(blocks);
}

}  // namespace ostrane
