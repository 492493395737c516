#include "recognition/hseg_lattice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "records/record_alloc.h"    // for deleteRecg
#include "recg.h"
#include "recognition/base_list.h"  // for joinBaseBoxes, addLatticeAlternatives, removeRepeatedAlternatives
#include "recognition/candidate.h"  // for releaseAlternativesOf, findBoxWithSameRect, copyRecognitionResult
#include "recognition/horz_seg_params.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"
#include "recognition/recog_cache.h"

namespace ostrane {

namespace {

// Widest merged group of a vertical line, of the character height.
constexpr int kTallestGroupPercentV = 125;
// Every this many undecided boxes in a row one is settled, bounding the lattice.
constexpr int kSettleEvery = 21;
// Chunks of at most this many boxes; the next chunk starts up to this many back.
constexpr int kChunkBoxes = 8;
constexpr int kChunkOverlap = 5;
// An alternative reading above this and above its boxes' mean is dropped.
constexpr int kPoorAlternativeScore = 1700;

struct LatticeAxis {
    bool vertical;
    int startOf(const Recg* r) const { return vertical ? r->top : r->left; }
    int endOf(const Recg* r) const { return vertical ? r->bottom : r->right; }
    int span(const Recg* first, const Recg* last) const { return endOf(last) - startOf(first) + 1; }
};

void settleEvery21st(Recg* head) {
    int inRow = 0;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box)) {
            inRow = 0;
            continue;
        }
        releaseAlternativesOf(box);
        if (++inRow == kSettleEvery) {
            box->segMark = kSegSettledSmall;
            inRow = 0;
        }
    }
}

// Valid ways of joining the boxes of a chunk: every joined group spans at
// most reach.
std::vector<std::uint32_t> validWays(const std::vector<Recg*>& chunk, const LatticeAxis& axis, int reach) {
    std::vector<std::uint32_t> ways;
    const int n = static_cast<int>(chunk.size());
    for (std::uint32_t mask = 0; mask < (1u << (n - 1)); ++mask) {
        bool valid = true;
        for (int first = 0; first < n && valid;) {
            int last = first;
            while (last < n - 1 && ((mask >> last) & 1u)) ++last;
            if (last > first && axis.span(chunk[first], chunk[last]) > reach) valid = false;
            first = last + 1;
        }
        if (valid) ways.push_back(mask);
    }
    return ways;
}

int latticeOfChunk(const std::vector<Recg*>& chunk, const LatticeAxis& axis, int reach) {
    const int n = static_cast<int>(chunk.size());
    Recg* start = chunk.front()->prev;
    Recg* end = chunk.back()->next;
    const std::vector<std::uint32_t> ways = validWays(chunk, axis, reach);
    if (ways.size() <= 1) {
        if (ways.size() == 1) {
            if (axis.vertical)
                remakeBaseListV(start, end, ways.front(), n - 1);
            else
                joinBaseBoxes(start, end, ways.front(), n - 1);
        }
        for (Recg* box = start->next; box != end; box = box->next) box->segMark = kSegUndecided;
        return 1;
    }
    for (std::uint32_t mask : ways) {
        const int r = axis.vertical ? addLatticeAlternativesV(start, end, mask, n - 1)
                                    : addLatticeAlternatives(start, end, mask, n - 1);
        if (r <= 0) return r;
    }
    return 1;
}

// Where the chunk after a full one starts: up to five boxes back from its
// end, at the first box from which its last box lies at least reach away.
int nextChunkStart(const std::vector<Recg*>& run, int chunkEnd, const LatticeAxis& axis, int reach) {
    for (int back = 1; back <= kChunkOverlap; ++back)
        if (axis.span(run[chunkEnd - back], run[chunkEnd]) >= reach) return chunkEnd - back;
    return chunkEnd - kChunkOverlap;
}

int latticeOfRun(const std::vector<Recg*>& run, const LatticeAxis& axis, int reach) {
    const int n = static_cast<int>(run.size());
    if (n == 1) {
        run.front()->segMark = kSegLoneBetween;
        return 1;
    }
    for (int first = 0;;) {
        const int count = std::min(kChunkBoxes, n - first);
        const std::vector<Recg*> chunk(run.begin() + first, run.begin() + first + count);
        if (const int r = latticeOfChunk(chunk, axis, reach); r <= 0) return r;
        if (first + count >= n) return 1;
        first = nextChunkStart(run, first + count - 1, axis, reach);
    }
}

// Reads the alternatives of one chain and drops the poor ones; the last one
// takes a reading only when the line's passes looked at its rectangle.
int readAlternatives(SegLine& seg, Recg* base) {
    Recg** link = &base->alternatives;
    for (int k = 1; *link != nullptr; ++k) {
        Recg* alternative = *link;
        if (alternative->alternatives == nullptr) {
            if (const Recg* cached = findBoxWithSameRect(alternative, recogCache())) {
                copyRecognitionResult(cached, alternative);
                alternative->segMark = kLatticeMark;
            } else if (const int mode = passedOverMode(alternative); mode != 0) {
                const int r = recognizeBoxCached(seg.image, alternative, &recogCache(), seg.line, mode);
                if (r <= 0) return r;
                alternative->segMark = kLatticeMark;
            }
            return 1;
        }
        if (const int r = readBox(seg, alternative); r <= 0) return r;
        alternative->segMark = kLatticeMark;
        long sum = score(base);
        int counted = 1;
        for (Recg* b = base->next; counted <= k && b != seg.head(); b = b->next, ++counted) sum += score(b);
        if (score(alternative) > kPoorAlternativeScore && score(alternative) * counted > sum) {
            *link = alternative->alternatives;
            deleteRecg(alternative);
            continue;
        }
        link = &alternative->alternatives;
    }
    return 1;
}

int buildLattice(SegLine& seg, const LatticeAxis& axis, int reach) {
    Recg* head = seg.head();
    if (head == nullptr) return 1;
    settleEvery21st(head);
    for (Recg* box = head->next; box != head;) {
        if (!isUndecided(box)) {
            box = box->next;
            continue;
        }
        std::vector<Recg*> run;
        for (; box != head && isUndecided(box); box = box->next) run.push_back(box);
        if (const int r = latticeOfRun(run, axis, reach); r <= 0) return r;
    }
    removeRepeatedAlternatives(head, head);
    for (Recg* box = head->next; box != head; box = box->next) {
        if (box->segMark == kMergedMark || box->alternatives == nullptr) continue;
        if (const int r = readAlternatives(seg, box); r <= 0) return r;
    }
    return 1;
}

}  // namespace

int buildCombinationLattice(SegLine& seg) {
    return buildLattice(seg, LatticeAxis{false}, seg.charWidth() * horzSegParams[hSegLatticeWidestPercent] / 100);
}

int buildCombinationLatticeV(SegLine& seg) {
    return buildLattice(seg, LatticeAxis{true}, seg.charHeight() * kTallestGroupPercentV / 100);
}

}  // namespace ostrane
