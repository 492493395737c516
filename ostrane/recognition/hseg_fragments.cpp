#include "recognition/hseg_fragments.h"

#include <optional>

#include "fld_line.h"
#include "layout/vert_seg_params.h"
#include "recg.h"
#include "recognition/candidate.h"  // for mergeIntoGroup
#include "recognition/engine_calls.h"
#include "recognition/gbk_language.h"  // for GetGBKLang
#include "recognition/hseg_context.h"
#include "recognition/hseg_fragment_punct.h"
#include "recognition/hseg_rules.h"
#include "recognition/horz_seg_params.h"
#include "recognition/recog_cache.h"  // for notePassedOver

namespace ostrane {

namespace {

// Size tolerance of a merged fragment (percent).
constexpr int kMergedSizeTolerance = 20;
// A triple that reads better than its parts is good up to this multiple of the score limit.
constexpr double kBetterTripleLimitFactor = 1.3;
// Codes of the next character that keep a vertical fragment away from it.
bool isKana(std::uint16_t c) { return inRange(c, 0x829F, 0x82F1) || inRange(c, 0x8340, 0x8394); }

// A candidate group: the union of first..last, recognised.
struct Group {
    Recg united{};
    Recg* first = nullptr;
    Recg* last = nullptr;
    bool good = false;
    bool better = false;
};

// Direction-dependent questions of one pass.
struct Axis {
    bool vertical;
    int startOf(const Recg* r) const { return vertical ? r->top : r->left; }
    int endOf(const Recg* r) const { return vertical ? r->bottom : r->right; }
    int gap(const Recg* first, const Recg* second) const { return startOf(second) - endOf(first) + 1; }
    SizeRule sizeRule() const { return vertical ? SizeRule::Height : SizeRule::Width; }
    int sizeFits(const Recg* box, const FldLine* line) const {
        const EngineCalls& engine = engineCalls();
        return vertical ? engine.chkCharVSize(box, line, kMergedSizeTolerance)
                        : engine.chkCharHSize(box, line, kMergedSizeTolerance);
    }
};

// Whether the union of first..last fails the size test whatever it reads
// as; such a group is never good and its unions are not read, only recorded
// as passed over.
bool tooLargeGroup(const SegLine& seg, const Axis& axis, const Recg* first, const Recg* last) {
    return exceedsEveryCell(seg, unionOf(first, last), kMergedSizeTolerance, axis.sizeRule());
}

// Pair of a fragment with its neighbour (in list order first, second).
int tryPair(SegLine& seg, const Axis& axis, Recg* first, Recg* second, std::optional<Group>& out) {
    if (tooLargeGroup(seg, axis, first, second)) {
        notePassedOver(unionOf(first, second), seg.mode);
        return 1;
    }
    Group pair;
    if (const int r = readUnion(seg, first, second, &pair.united); r <= 0) return r;
    pair.first = first;
    pair.last = second;
    const int s = score(&pair.united);
    pair.better = s < score(first) && s < score(second);
    pair.good = s < seg.scoreLimit() && axis.sizeFits(&pair.united, seg.line) && 2 * s < score(first) + score(second);
    out = pair;
    return 1;
}

// Triple first..third (in list order); q is the union of the two boxes away
// from the fragment.
int tryTriple(SegLine& seg, const Axis& axis, Recg* first, Recg* third, Recg* qFirst, Recg* qLast,
              std::optional<Group>& out) {
    if (tooLargeGroup(seg, axis, first, third)) {
        notePassedOver(unionOf(first, third), seg.mode);
        notePassedOver(unionOf(qFirst, qLast), seg.mode);
        return 1;
    }
    Group triple;
    Recg q{};
    if (const int r = readUnion(seg, first, third, &triple.united); r <= 0) return r;
    if (const int r = readUnion(seg, qFirst, qLast, &q); r <= 0) return r;
    triple.first = first;
    triple.last = third;
    const int s = score(&triple.united);
    const int a = score(first), b = score(first->next), c = score(third);
    triple.better = s < a && s < b && s < c && s < score(&q);
    const int limit = seg.scoreLimit();
    triple.good = (s < limit || (s < kBetterTripleLimitFactor * limit && triple.better)) &&
                  axis.sizeFits(&triple.united, seg.line) && 3 * s < a + b + c;
    out = triple;
    return 1;
}

bool isGood(const std::optional<Group>& g) { return g && g->good; }

// Merges a group that reads better; otherwise the fragment is unmarked.
int mergeIfBetter(const Group& g, Recg* fragment, Recg** resume) {
    if (!g.better) {
        fragment->segMark = kSegUndecided;
        return 1;
    }
    return mergeIntoGroup(&g.united, g.first, g.last, resume);
}

// The decision among the left/upper pair and triple and the right/lower pair
// and triple; unless a merge happens the fragment keeps mark 5 or is unmarked.
int decide(const std::optional<Group>& p, const std::optional<Group>& n, const std::optional<Group>& t,
           const std::optional<Group>& t2, Recg* fragment, Recg** resume) {
    if (isGood(p)) {
        if (isGood(n)) return mergeIfBetter(score(&p->united) < score(&n->united) ? *p : *n, fragment, resume);
        return mergeIfBetter(*p, fragment, resume);
    }
    if (isGood(n)) return mergeIfBetter(*n, fragment, resume);
    if (!isGood(t)) {
        if (isGood(t2)) return mergeIfBetter(*t2, fragment, resume);
        return 1;
    }
    if (isGood(t2) && score(&t->united) >= score(&t2->united)) return mergeIfBetter(*t2, fragment, resume);
    return mergeIfBetter(*t, fragment, resume);
}

bool isFragmentShape(const Recg* box, int limit) {
    const int w = widthOf(box), h = heightOf(box);
    return 2 * h >= w && 4 * w >= h && w < limit && h < limit;
}

// Decides one horizontal fragment; *resume is where the walk continues.
int decideFragment(SegLine& seg, Recg* fragment, int reach, Recg** resume) {
    const Axis axis{false};
    Recg* head = seg.head();
    Recg* prev = prevIn(head, fragment);
    Recg* next = nextIn(head, fragment);
    // A missing neighbour is infinitely far away.
    const bool nearerToNext = next != nullptr && (prev == nullptr || axis.gap(fragment, next) < axis.gap(prev, fragment));
    if (nearerToNext || (next != nullptr && axis.gap(fragment, next) < 2 * seg.charGap())) {
        fragment->segMark = kSegUndecided;
        return 1;
    }
    const bool weak = score(fragment) >= seg.scoreLimit();
    std::optional<Group> p, n, t, t2;
    if (prev != nullptr && axis.gap(prev, fragment) < reach)
        if (const int r = tryPair(seg, axis, prev, fragment, p); r <= 0) return r;
    if (prev != nullptr && weak) {
        Recg* before = prevIn(head, prev);
        if (before != nullptr && axis.gap(before, fragment) < seg.charWidth())
            if (const int r = tryTriple(seg, axis, before, fragment, before, prev, t); r <= 0) return r;
    }
    if (next != nullptr && axis.gap(fragment, next) < reach)
        if (const int r = tryPair(seg, axis, fragment, next, n); r <= 0) return r;
    if (next != nullptr && weak) {
        Recg* after = nextIn(head, next);
        if (after != nullptr && axis.gap(fragment, after) < seg.charWidth())
            if (const int r = tryTriple(seg, axis, fragment, after, next, after, t2); r <= 0) return r;
    }
    return decide(p, n, t, t2, fragment, resume);
}

// Decides one vertical fragment: no unmarking test first, and triples
// whenever their outer box lies within a character height.
int decideFragmentV(SegLine& seg, Recg* fragment, int reach, Recg** resume) {
    const Axis axis{true};
    Recg* head = seg.head();
    Recg* prev = prevIn(head, fragment);
    Recg* next = nextIn(head, fragment);
    std::optional<Group> p, n, t, t2;
    if (prev != nullptr && axis.gap(prev, fragment) < reach)
        if (const int r = tryPair(seg, axis, prev, fragment, p); r <= 0) return r;
    if (prev != nullptr) {
        Recg* before = prevIn(head, prev);
        if (before != nullptr && axis.gap(before, fragment) < seg.charHeight())
            if (const int r = tryTriple(seg, axis, before, fragment, before, prev, t); r <= 0) return r;
    }
    if (next != nullptr && axis.gap(fragment, next) < reach)
        if (const int r = tryPair(seg, axis, fragment, next, n); r <= 0) return r;
    if (next != nullptr) {
        Recg* after = nextIn(head, next);
        if (after != nullptr && axis.gap(fragment, after) < seg.charHeight())
            if (const int r = tryTriple(seg, axis, fragment, after, next, after, t2); r <= 0) return r;
    }
    if (!isGood(p) && !isGood(n) && !isGood(t) && !isGood(t2)) {
        const bool closerBelow =
            next != nullptr && (prev == nullptr || axis.gap(fragment, next) < axis.gap(prev, fragment));
        if (closerBelow && isKana(code(next))) fragment->segMark = kSegUndecided;
        return 1;
    }
    return decide(p, n, t, t2, fragment, resume);
}

// Walks the fragments in list order; a merge continues after the merged box.
template <class Decide>
int decideAll(SegLine& seg, int reach, Decide decideOne) {
    Recg* head = seg.head();
    for (Recg* box = head->next; box != head; box = box->next) {
        if (box->segMark != kSegFragment) continue;
        Recg* resume = box;
        if (const int r = decideOne(seg, box, reach, &resume); r <= 0) return r;
        box = resume;
    }
    return 1;
}

}  // namespace

int mergeSmallFragments(SegLine& seg) {
    Recg* head = seg.head();
    if (head == nullptr) return 1;
    const int lineHeight = seg.lineHeight();
    const int limit = lineHeight * horzSegParams[hSegFragmentSizePercent] / 100;
    const int lowestCentre = seg.line->bottom - lineHeight * horzSegParams[hSegFragmentPlacePercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        box->segMark = kSegUndecided;
        if (isFragmentShape(box, limit) && (box->top + box->bottom) / 2 > lowestCentre) box->segMark = kSegFragment;
    }
    // Chinese and Korean punctuation in its usual place is trusted before the decisions.
    if (const int language = GetGBKLang(); language != 0)
        for (Recg* box = head->next; box != head; box = box->next)
            if (box->segMark == kSegFragment) favourGbkPunctuation(seg, box, language);
    return decideAll(seg, limit, decideFragment);
}

int mergeSmallFragmentsV(SegLine& seg) {
    Recg* head = seg.head();
    if (head == nullptr) return 1;
    const int lineWidth = seg.lineWidth();
    const int limit = lineWidth * vertSegParams[vSegFragmentSizePercent] / 100;
    const int rightmostCentre = seg.line->right - lineWidth * vertSegParams[vSegFragmentPlacePercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        box->segMark = kSegUndecided;
        if (isFragmentShape(box, limit) && (box->left + box->right) / 2 > rightmostCentre)
            box->segMark = kSegFragment;
    }
    return decideAll(seg, limit, decideFragmentV);
}

}  // namespace ostrane
