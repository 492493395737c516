// Pieces of one text line inside a block join into one line: the halves of a
// broken character, small marks within a line's height, pieces stacked over
// each other and pieces side by side with nothing standing between them.
#include <algorithm>
#include <cstdint>

#include "records/status.h"  // for kSuccess, kOutOfMemory
#include "layout/lines/line_repair.h"
#include "layout/lines/line_repair_gap.h"  // for gapBetween, gapIsBlocked
#include "layout/lines/strings_area.h"     // for rectangle helpers, isTableArea

namespace ostrane {

namespace {

// Two pieces overlapping horizontally join when together lower and narrower
// than this share of a character, percent ...
constexpr int kBrokenCharPercent = 150;
// ... in table areas this share.
constexpr int kBrokenCharPercentTable = 200;
// A small piece within the line: it covers more than this share of its own
// height but less of the line's, percent ...
constexpr int kSmallPieceOverlapPercent = 70;
// ... and is narrower than this share of the line's height, percent.
constexpr int kSmallPieceWidthPercent = 130;
// Stacked pieces: a line lower than this share of a character, percent ...
constexpr int kLowLinePercent = 60;
// ... joins a higher piece it overlaps by more than this share of its height, percent.
constexpr int kLowLineOverlapPercent = 60;
// Other stacked pieces join when they overlap by more than this share of either height, percent.
constexpr int kStackedOverlapPercent = 20;
// Pieces side by side join when they overlap by at least this share of either height, percent.
constexpr int kBesideOverlapPercent = 50;

bool overlapsHorizontally(const Outline& a, const Outline& b) { return b.left <= a.right && b.right >= a.left; }
bool overlapsVertically(const Outline& a, const Outline& b) { return b.top <= a.bottom && b.bottom >= a.top; }

bool holdsOneBox(const Outline& line) {
    const Outline* boxes = line.subOutlines;
    return !isEmptyList(boxes) && boxes->next->next == boxes;
}

// Rows both cover; zero or less when they do not overlap.
std::int64_t verticalOverlap(const Outline& a, const Outline& b) {
    return std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top) + 1;
}

// The join tests, in order, for piece c against line l of the block `lines`.
class PieceJudge {
public:
    PieceJudge(const LayoutContext& context, const Outline* lines, const Outline* listA, const Outline* listB,
               const Outline* listC)
        : context_(context),
          lines_(lines),
          listA_(listA),
          listB_(listB),
          listC_(listC),
          brokenPercent_(isTableArea(context) ? kBrokenCharPercentTable : kBrokenCharPercent) {}

    bool joins(const Outline& l, const Outline& c) const {
        const std::int64_t w = context_.charWidth, h = context_.charHeight;
        const LayoutRect u = unite(rectOf(l), c);
        if (overlapsHorizontally(l, c) && std::int64_t{widthOf(u)} * 100 < w * brokenPercent_ &&
            std::int64_t{heightOf(u)} * 100 < h * brokenPercent_) {
            return true;
        }
        if (!overlapsVertically(l, c)) return false;
        const std::int64_t ov = verticalOverlap(l, c);
        const std::int64_t lh = heightOf(l), ch = heightOf(c);
        if (ov * 100 < lh * kSmallPieceOverlapPercent && ov * 100 > ch * kSmallPieceOverlapPercent &&
            std::int64_t{widthOf(c)} * 100 < lh * kSmallPieceWidthPercent && widthOf(l) > 2 * widthOf(c)) {
            return true;
        }
        if (holdsOneBox(l) && holdsOneBox(c)) return true;
        if (overlapsHorizontally(l, c)) return stackedJoin(l, c, ov, lh, ch, h);
        return besideJoin(l, c, ov, lh, ch);
    }

private:
    // c lies over or under l; only a piece whose centre is not above l's joins.
    static bool stackedJoin(const Outline& l, const Outline& c, std::int64_t ov, std::int64_t lh, std::int64_t ch,
                            std::int64_t h) {
        if (std::int64_t{l.top} + l.bottom > std::int64_t{c.top} + c.bottom) return false;
        if (lh * 100 < h * kLowLinePercent && lh < ch) return ov * 100 > lh * kLowLineOverlapPercent;
        if (ch * 100 < h * kLowLinePercent && ch < lh) return ov > ch * kLowLineOverlapPercent / 100;
        return ov * 100 > lh * kStackedOverlapPercent || ov * 100 > ch * kStackedOverlapPercent || ch < h / 2;
    }

    // c lies beside l: it joins when it shares enough rows and nothing stands between them.
    bool besideJoin(const Outline& l, const Outline& c, std::int64_t ov, std::int64_t lh, std::int64_t ch) const {
        if (ov * 100 < lh * kBesideOverlapPercent && ov * 100 < ch * kBesideOverlapPercent) return false;
        return !gapIsBlocked(gapBetween(l, c), lines_, &l, &c, context_, listA_, listB_, listC_);
    }

    const LayoutContext& context_;
    const Outline* lines_;
    const Outline* listA_;
    const Outline* listB_;
    const Outline* listC_;
    int brokenPercent_;
};

// l takes c's rectangle and boxes; c is deleted. -111 leaves c in place.
int joinInto(Outline* l, Outline* c) {
    if (appendOutlineList(&c->subOutlines, &l->subOutlines) != kSuccess) return kOutOfMemory;
    setRect(*l, unite(rectOf(*l), *c));
    removeOutline(c);
    return kSuccess;
}

}  // namespace

int joinLinePieces(Outline* block, const LayoutContext& context, const Outline* listA, const Outline* listB,
                   const Outline* listC) {
    Outline* lines = block->subOutlines;
    if (isEmptyList(lines)) return kSuccess;
    sortOutlineByY(lines);
    const PieceJudge judge(context, lines, listA, listB, listC);
    for (Outline* l = lines->next; l != lines; l = l->next) {
        for (Outline* c = lines->next; c != lines; c = c->next) {
            if (c == l || !judge.joins(*l, *c)) continue;
            if (joinInto(l, c) != kSuccess) return kOutOfMemory;
            c = lines;  // the grown line looks at every piece again
        }
    }
    sortOutlineByY(lines);
    return kSuccess;
}

int repairBlockLines(LayoutContext& context, Outline* listA, Outline* listB, Outline* listC) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    sortOutlineByY(head);
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        if (joinLinePieces(block, context, listA, listB, listC) != kSuccess) return kOutOfMemory;
        if (attachSetAsideToLines(block, context.outlineLists[pictures], context, listA, listB, listC) != kSuccess) {
            return kOutOfMemory;
        }
    }
    return kSuccess;
}

}  // namespace ostrane
