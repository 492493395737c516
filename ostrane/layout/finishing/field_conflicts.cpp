// Overlapping text fields, figures that swallow their contents, and captions
// that join their figures.
#include "layout/finishing/field_conflicts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fld.h"
#include "fld_line.h"
#include "layout/driver/driver_services.h"  // for recognitionServices
#include "layout/layout_context.h"
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/rect.h"
#include "records/status.h"
#include "recg.h"

namespace ostrane {

namespace {

// Mean gap of a line without a measurable gap. Being the largest value, it makes such a line count
// as more loosely set than a measured one.
constexpr int kNoGap = std::numeric_limits<std::int32_t>::max();
// The area classifier's kind for a picture, and the score A from which a figure is trusted.
constexpr std::int16_t kPictureKind = 101;
constexpr double kTrustedPictureScore = 0.7;
// Class letter of a picture holding lines (area kind 104).
constexpr std::uint8_t kClassPictureWithLines = 'h';

bool isText(const Fld& f) { return f.attr.classCode == kClassText; }
bool isFigure(const Fld& f) {
    return f.attr.classCode == kClassFigure || f.attr.classCode == kClassPictureWithLines;
}

void freeIfEmpty(Fld** blocks) {
    if (*blocks != nullptr && list::isEmpty(*blocks)) freeFldList(blocks);
}

// With first set, the box is replaced and may shrink; otherwise it only grows.
template <class Box, class Part>
void unionInto(Box& box, const Part& part, bool first) {
    if (first) {
        box.left = part.left, box.top = part.top, box.right = part.right, box.bottom = part.bottom;
        return;
    }
    box.left = std::min(box.left, part.left);
    box.top = std::min(box.top, part.top);
    box.right = std::max(box.right, part.right);
    box.bottom = std::max(box.bottom, part.bottom);
}

// Removes from lq the boxes lying inside a box of ls; true when any went.
bool dropSharedBoxes(FldLine& lq, const FldLine& ls) {
    if (lq.text == nullptr || ls.text == nullptr) return false;
    bool removed = false;
    for (Recg* q = lq.text->next; q != lq.text; q = q->next) {
        for (const Recg* s = ls.text->next; s != ls.text; s = s->next) {
            if (!contains(*s, *q)) continue;
            // The loop's step needs the node before the freed one here, so that no box is passed
            // over.
            q = freeRecgBp(q);
            removed = true;
            break;
        }
    }
    // The line's box shrinks to the boxes left. An emptied line keeps its old box, and
    // settleAgainst removes it.
    if (removed && !list::isEmpty(lq.text)) {
        bool first = true;
        for (const Recg* r = lq.text->next; r != lq.text; r = r->next, first = false) unionInto(lq, *r, first);
    }
    return removed;
}

// Settles the lines of q against those of s; true when q changed.
bool settleAgainst(const Fld& s, Fld& q) {
    bool changed = false;
    // Only q loses lines or boxes; s is read and stays as it is.
    for (const FldLine* ls = s.lines->next; ls != s.lines; ls = ls->next) {
        if (list::isEmpty(q.lines)) break;
        for (FldLine* lq = q.lines->next; lq != q.lines; lq = lq->next) {
            if (!overlaps(*ls, *lq)) continue;
            // A line wholly inside the other goes as a whole; one that only overlaps can lose just
            // the boxes it shares.
            if (contains(*ls, *lq)) {
                lq = removeLine(lq);
                changed = true;
                continue;
            }
            int meanS = 0, meanQ = 0;
            const int k = lineGapStats(*ls, s.attr.direction, &meanS);
            const int j = lineGapStats(*lq, q.attr.direction, &meanQ);
            // The line of q gives way when it has fewer measured gaps or a wider mean gap. With 12
            // gaps in ls and 7 in lq it yields; with 12 in both, it yields if the means are 4 and
            // 9. When counts and means are equal, neither line yields.
            if (!(j < k || meanS < meanQ) || !dropSharedBoxes(*lq, *ls)) continue;
            changed = true;
            if (list::isEmpty(lq->text)) lq = removeLine(lq);
        }
    }
    return changed;
}

bool resolvePass(Fld* blocks) {
    bool changed = false;
    // Both walks cover the whole list, so each field of a pair gets its turn as the one that
    // yields.
    for (Fld* s = blocks->next; s != blocks; s = s->next) {
        if (!isText(*s) || s->lines == nullptr) continue;
        for (Fld* q = blocks->next; q != blocks; q = q->next) {
            if (q == s || !isText(*q) || !overlaps(*s, *q)) continue;
            if (!settleAgainst(*s, *q)) continue;
            changed = true;
            if (q->lines != nullptr && list::isEmpty(q->lines)) {
                // q is never s, so the node of the outer walk is not freed here.
                q = removeFld(q);
                continue;
            }
            bool first = true;
            // Later overlap tests in this pass already see the smaller box.
            for (const FldLine* l = q->lines->next; l != q->lines; l = l->next, first = false) unionInto(*q, *l, first);
        }
    }
    return changed;
}

// Widened before the multiplication, so that the product is formed in 64 bits.
std::int64_t areaOf(const Fld& f) { return static_cast<std::int64_t>(widthOf(f)) * heightOf(f); }

// Distance between the two rectangles: the gap between facing edges, the
// diagonal of both gaps, or 0 when they overlap.
int distanceBetween(const LayoutRect& p, const Fld& s) {
    // Gaps of 3 across and 4 down give 5; a gap of 3 across with overlapping rows gives 3.
    const int dx = s.right < p.left ? p.left - s.right : s.left > p.right ? s.left - p.right : 0;
    const int dy = s.bottom < p.top ? p.top - s.bottom : s.top > p.bottom ? s.top - p.bottom : 0;
    if (dx > 0 && dy > 0) return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    return std::max(dx, dy);
}

struct Metrics {
    int cw, ch, ls, cs;
};

// Caption candidates: text set smaller than the area's, or set tighter than its line or column spacing.
bool isCaptionCandidate(const Fld& s, const Metrics& m) {
    // Both sizes must be below 90 percent: for an area of 40 by 40, text of 35 by 35 passes, while
    // 35 by 38 has to pass the gap test.
    if (s.charHeight < 0.9 * m.ch && s.charWidth < 0.9 * m.cw) return true;
    return s.charGap > 0 && (s.charGap < 0.8 * m.ls || s.charGap < 0.8 * m.cs);
}

// The typical character size of a text field across its lines, measured by
// the recognition stage; the field's own character metric without it.
int typicalSize(Fld& s) {
    const bool horizontal = s.attr.direction == 0;
    const auto measure =
        horizontal ? recognitionServices.estimateFldCharHeight : recognitionServices.estimateFldCharWidth;
    if (measure == nullptr) return horizontal ? s.charHeight : s.charWidth;
    int size = 0;
    // A failed measurement gives 0, which joinsFigure takes as small text.
    return measure(&size, &s) == 1 ? size : 0;
}

bool joinsFigure(const LayoutRect& p, std::int64_t pArea, Fld& s, const Metrics& m) {
    // The figure's rectangle grown by one character on every side.
    const LayoutRect reach{p.left - m.cw, p.top - m.ch, p.right + m.cw, p.bottom + m.ch};
    // Another figure needs only to lie inside the reach; the size and distance tests are for text.
    if (isFigure(s)) return contains(reach, s);
    if (!isText(s) || !isCaptionCandidate(s, m) || areaOf(s) > pArea) return false;
    const int d = distanceBetween(p, s);
    // Text is too far only when the distance exceeds both character sizes.
    if (d > m.ch && d > m.cw) return false;
    if (contains(reach, s)) return true;
    if (s.attr.direction != 0 && s.attr.direction != 1) return false;
    const int t = typicalSize(s);
    // With a character height of 40, a size of 38 or more counts as body text.
    if (t >= 0.95 * m.ch) {
        if (d > 0) return false;
        // Body-size text touching the figure joins only when it lies mostly beside it.
        const bool upright = heightOf(s) > widthOf(s);
        const int overlap = upright ? std::min(s.bottom, p.bottom) - std::max(s.top, p.top) + 1
                                    : std::min(s.right, p.right) - std::max(s.left, p.left) + 1;
        // A field 100 high needs more than 80 rows in common with the figure.
        if (overlap <= 0.8 * (upright ? heightOf(s) : widthOf(s))) return false;
    }
    // With a height and width of 40, text of size 37 is not below 36, so it has to be nearer than
    // 30.
    return t < 0.9 * m.ch || d < m.ch * 3 / 4 || d < m.cw * 3 / 4;
}

// One figure takes in what joins it; true when anything did.
bool mergeIntoFigure(Fld* blocks, Fld& p, const Metrics& m) {
    // Candidates are tested against the figure as it was at the start, so the order of the list
    // does not decide what joins.
    const LayoutRect start{p.left, p.top, p.right, p.bottom};
    LayoutRect r = start;
    bool merged = false;
    for (Fld* s = blocks->next; s != blocks; s = s->next) {
        if (s == &p || !joinsFigure(start, areaOf(p), *s, m)) continue;
        unionInto(r, *s, false);
        merged = true;
    }
    if (!merged) return false;
    // Text and figures that did not join themselves go too if the grown rectangle encloses them.
    for (Fld* s = blocks->next; s != blocks; s = s->next)
        if (s != &p && (isText(*s) || isFigure(*s)) && contains(r, *s)) s = removeFld(s);
    p.left = r.left, p.top = r.top, p.right = r.right, p.bottom = r.bottom;
    return true;
}

}  // namespace

int lineGapStats(const FldLine& line, int direction, int* meanGap) {
    *meanGap = kNoGap;
    // Lower than any count, so a line without a character list ranks below one that has no gaps.
    if (line.text == nullptr) return -1;
    long long sum = 0;
    int count = 0;
    // Stops at the last character, whose next node is the list's head.
    for (const Recg* r = line.text->next; r != line.text && r->next != line.text; r = r->next) {
        const int gap = direction == 0 ? r->next->left - r->right : r->next->top - r->bottom;
        // Overlapping neighbours enter neither sum nor count: gaps of 4, -2 and 7 give a count of
        // 2 and a mean of 5.
        if (gap < 0) continue;
        sum += gap;
        ++count;
    }
    if (count > 0) *meanGap = static_cast<int>(sum / count);
    return count;
}

int resolveOverlappingTextFields(Fld** blocks) {
    if (*blocks == nullptr) return kSuccess;
    // This ends because a pass reports a change only after removing a line or a box.
    while (resolvePass(*blocks)) {
    }
    freeIfEmpty(blocks);
    return kSuccess;
}

int figuresSwallowContents(const LayoutContext& context, Fld** blocks) {
    if (*blocks == nullptr) return kSuccess;
    for (Fld* f = (*blocks)->next; f != *blocks; f = f->next) {
        // Pictures holding lines are left out here, although isFigure accepts them.
        if (f->attr.classCode != kClassFigure) continue;
        std::int16_t kind = 0;
        double scoreA = 0, scoreB = 0;
        const LayoutRect rect{f->left, f->top, f->right, f->bottom};
        if (classifyArea(&kind, context.image, rect, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
        if (kind != kPictureKind || scoreA < kTrustedPictureScore) continue;
        // Everything inside goes, whatever its class; f itself stays, so the outer walk can
        // continue from it.
        for (Fld* other = (*blocks)->next; other != *blocks; other = other->next)
            if (other != f && contains(*f, *other)) other = removeFld(other);
    }
    freeIfEmpty(blocks);
    return kSuccess;
}

int mergeCaptions(const LayoutContext& context, Fld* blocks) {
    if (blocks == nullptr) return kSuccess;
    const Metrics m{context.charWidth, context.charHeight, context.lineSpacing, context.columnSpacing};
    bool merged = true;
    // A grown figure may reach further fields, so rounds repeat until none grows. Each merge
    // removes the fields it took in, so the list shrinks and the rounds end.
    while (merged) {
        merged = false;
        for (Fld* p = blocks->next; p != blocks; p = p->next)
            if (isFigure(*p) && mergeIntoFigure(blocks, *p, m)) merged = true;
    }
    return kSuccess;
}

}  // namespace ostrane
