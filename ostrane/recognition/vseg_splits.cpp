/*
 * Cuts tall boxes of a vertical line into characters by walking from one end in steps of a pitch.
 * Around each step the candidate cuts are read as pieces and the best one is kept; what remains at
 * the far end becomes the last piece. The pass over the line selects the boxes, sets pitch and
 * tolerance, and puts the finished pieces in place of the box. Pieces gathered so far are dropped
 * whenever a result of 0 or less ends a split, so callers have nothing to release then.
 */
#include "recognition/vseg_splits.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "records/status.h"
#include "layout/vert_seg_params.h"
#include "recg.h"
#include "recognition/box_helpers.h"  // for shrinkToBlackColumns
#include "recognition/candidate.h"    // for spliceRecgPieces, reverseRecgList
#include "recognition/cut_positions.h"
#include "recognition/engine_calls.h"
#include "lumbrik.h"                   // for GbkLanguage
#include "recognition/gbk_language.h"  // for GetGBKLang
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"
#include "recognition/hseg_splits.h"  // for SplitSettings, SplitPieces, appendSplitPiece

namespace ostrane {

namespace {

// Character heights below this (pixels) are too small to split by.
constexpr int kLeastSplitHeight = 10;
// Full-pitch tolerance: 70 % of half the height.
constexpr int kFullTolerancePercent = 70;
// At full pitch a box taller than this many character heights is always split.
constexpr double kTallBoxFactor = 1.6;
// Used both for the size check before a piece is read and for the one on its character afterwards.
constexpr int kPieceTolerance = 30;
// Boxes counted for the aspect: taller and wider than 0.8 of the measures.
constexpr double kAspectSizeFactor = 0.8;
constexpr double kAspectHighRatio = 1.2;
constexpr double kAspectStretch = 1.1;

// Columns shrunk to the ink; rows top..bottom of box.
int readPieceV(SegLine& seg, const Recg* box, int top, int bottom, Recg* piece) {
    std::int32_t rect[4] = {box->left, top, box->right, bottom};
    if (const int r = shrinkToBlackColumns(rect, seg.image); r == kOutOfMemory) return r;
    return readRect(seg, rect[0], rect[1], rect[2], rect[3], piece);
}

// Two cuts that give the same narrow character probably differ only in how much blank or stroke
// they take in, so the score alone does not decide between them.
bool sameNarrowShape(const Recg& piece, const Recg& best) {
    return isNarrowShape(code(&piece)) && code(&piece) == code(&best);
}

// One body serves both directions. The edge is the first row not yet used: the top of the next
// piece going down, its bottom going up. A box without an acceptable piece gives 1 and an empty
// list.
template <bool Downward>
int splitByPitchV(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    *out = SplitPieces{nullptr, kSegNoScore, 0};
    const std::vector<int> cuts = findCutPositionsV(box, seg.image, s.cutPitch);
    int edge = Downward ? box->top : box->bottom;
    // Walks only while a full step ends inside the box; a shorter remainder is left for the last
    // piece.
    auto walking = [&] { return Downward ? edge + s.step < box->bottom : edge - s.step > box->top; };
    while (walking()) {
        // At full pitch with a height of 40 the tolerance is 40 * 70 / 200 = 14, so from edge 100
        // downward cuts in 126..154 are tried.
        const int low = Downward ? edge + s.step - s.tolerance : std::max(edge - s.step - s.tolerance, box->top);
        const int high = Downward ? edge + s.step + s.tolerance : edge - s.step + s.tolerance;
        std::optional<Recg> best;
        for (int cut : cuts) {
            if (cut < low || cut > high) continue;
            // A piece taller than the size check lets any character be is not
            // read, only recorded as passed over.
            const LayoutRect span{box->left, std::min(edge, cut), box->right, std::max(edge, cut)};
            if (exceedsEveryCell(seg, span, kPieceTolerance, SizeRule::Height)) {
                if (passOverPiece(seg, span, PieceShrink::Columns, seg.mode) <= 0) return dropPieces(out), kOutOfMemory;
                continue;
            }
            Recg piece{};
            const int r = Downward ? readPieceV(seg, box, edge, cut, &piece) : readPieceV(seg, box, cut, edge, &piece);
            if (r <= 0) return dropPieces(out), r;
            // Lower scores are better, so a piece at or above the limit is refused, as are
            // excluded punctuation and characters of an unfitting height.
            if (score(&piece) >= s.limit || isExcludedPunct(code(&piece)) ||
                !engineCalls().chkCharVSize(&piece, seg.line, kPieceTolerance))
                continue;
            // True while there is no best yet, which keeps the downward test below from reading an
            // empty one.
            const bool lower = !best || score(&piece) < score(&*best);
            // Downward an equal narrow shape further on wins; upward it never does.
            const bool wins = Downward ? lower || sameNarrowShape(piece, *best) : lower && !(best && sameNarrowShape(piece, *best));
            if (wins) best = piece;
        }
        // Without fallback the walk stops here and the rest of the box may become the last piece.
        // With it the edge moves to the middle of the window, and the rows left behind get no
        // piece.
        if (!best) {
            if (!s.fallback) break;
            edge = (low + high) / 2;
            continue;
        }
        if (const int r = appendSplitPiece(*best, out); r <= 0) return dropPieces(out), r;
        edge = Downward ? best->bottom + 1 : best->top - 1;
    }
    // Either nothing was cut and the box stays whole, or the pieces already reach its far end. An
    // edge exactly on the last row still leaves one row to read.
    if (out->list == nullptr || (Downward ? edge > box->bottom : edge < box->top)) return 1;
    Recg rest{};
    const int r = Downward ? readRect(seg, box->left, edge, box->right, box->bottom, &rest)
                           : readRect(seg, box->left, box->top, box->right, edge, &rest);
    if (r <= 0) return dropPieces(out), r;
    // With fallback a poorly read remainder discards the whole split, still with result 1; without
    // it the remainder is kept whatever its score.
    if (s.fallback && score(&rest) >= s.limit) return dropPieces(out), 1;
    return appendSplitPiece(rest, out);
}

// Heights over widths of the well-read full-size boxes (1 when none),
// stretched when the boxes are clearly tall.
double aspectOfReadBoxes(SegLine& seg) {
    Recg* head = seg.head();
    long sum = 0;
    int counted = 0;
    for (Recg* box = head->next; box != head; box = box->next)
        if (box->segMark < kSegStaleMarkFrom) {
            sum += score(box);
            ++counted;
        }
    if (counted == 0) return 1.0;
    const double mean = static_cast<double>(sum) / counted;
    long heights = 0, widths = 0;
    for (Recg* box = head->next; box != head; box = box->next) {
        // Only boxes strictly better than the mean count. A single box, or boxes with equal
        // scores, therefore leave both sums at 0 and give 1.
        if (box->segMark >= kSegStaleMarkFrom || score(box) >= mean) continue;
        if (heightOf(box) <= kAspectSizeFactor * seg.charHeight() || widthOf(box) <= kAspectSizeFactor * seg.charWidth())
            continue;
        heights += heightOf(box);
        widths += widthOf(box);
    }
    if (widths == 0) return 1.0;
    const double x = static_cast<double>(heights) / widths;
    // A ratio of 1.5 becomes 1.65, while 1.1 stays as it is.
    return x > kAspectHighRatio ? x * kAspectStretch : x;
}

}  // namespace

int splitByPitchDownward(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    return splitByPitchV<true>(seg, box, s, out);
}

int splitByPitchUpward(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    return splitByPitchV<false>(seg, box, s, out);
}

int splitTallBoxesV(SegLine& seg, SplitMode mode, SplitWay way, int limit) {
    const int h = seg.charHeight();
    if (h < kLeastSplitHeight) return 1;
    const bool half = mode == kSplitHalfPitch;
    // Dividing by 200 takes the percentage of half the height. The division is done in integers,
    // so the fraction is lost before the value becomes a double.
    double leastHeight = half ? h * vertSegParams[vSegLeastHeightPercent] / 200 : h * vertSegParams[vSegLeastHeightPercent] / 100;
    const SplitSettings settings = half ? SplitSettings{limit, h, h / 2, h * vertSegParams[vSegHalfPitchTolerancePercent] / 200, true}
                                        : SplitSettings{limit, h, h, h * kFullTolerancePercent / 200, false};
    // Measured once, before this call splits anything; a ratio above 1 demands taller boxes, one
    // below 1 admits shorter ones.
    if (GetGBKLang() == kGbkSimplified || GetGBKLang() == kGbkTraditional) leastHeight *= aspectOfReadBoxes(seg);
    Recg* head = seg.head();
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box)) continue;
        const int standard = engineCalls().getStdHeight(code(box), heightOf(box));
        // The line's own score limit selects the boxes, while the limit passed in judges the
        // pieces. At full pitch and a height of 40, a standard height over 64 is enough even for a
        // well-read box.
        const bool wanted =
            (standard > leastHeight && score(box) >= seg.scoreLimit()) || (!half && standard > kTallBoxFactor * h);
        if (!wanted) continue;
        SplitPieces pieces;
        const int r = way == kSplitDownward ? splitByPitchDownward(seg, box, settings, &pieces)
                                            : splitByPitchUpward(seg, box, settings, &pieces);
        if (r <= 0) return r;
        if (pieces.list == nullptr) continue;
        // Upward pieces were gathered from the bottom, but the line's list runs from top to
        // bottom.
        if (way == kSplitUpward) reverseRecgList(pieces.list);
        // Continues after the inserted pieces, so this pass does not split them again.
        box = spliceRecgPieces(box, &pieces.list, head);
        dropPieces(&pieces);
    }
    return 1;
}

}  // namespace ostrane
