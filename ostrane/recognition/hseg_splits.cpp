#include "recognition/hseg_splits.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "records/layout_lists.h"  // for createRecg, freeRecgList
#include "recognition/horz_seg_params.h"
#include "recg.h"
#include "recognition/box_helpers.h"  // for shrinkToBlackRows
#include "recognition/candidate.h"    // for copyRecognitionResult
#include "recognition/cut_positions.h"
#include "recognition/engine_calls.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"
#include "recognition/recog_cache.h"  // for notePassedOver

namespace ostrane {

namespace {

// A rest reading above this multiple of the limit is poor.
constexpr double kPoorRestFactor = 1.5;
// Size tolerances of split pieces (percent).
constexpr int kPieceTolerance = 30;
constexpr int kAlonePieceTolerance = 20;

// Columns left..right of box, its rows shrunk to the black rows inside, read.
int readPiece(SegLine& seg, const Recg* box, int left, int right, Recg* piece) {
    std::int32_t rect[4] = {left, box->top, right, box->bottom};
    if (const int r = shrinkToBlackRows(rect, seg.image); r == kOutOfMemory) return r;
    return readRect(seg, rect[0], rect[1], rect[2], rect[3], piece);
}

// Whether the piece of box between columns a and b (either order) is wider
// than the piece size check lets any character be; such a piece is not read,
// only recorded as passed over.
bool tooWideForAnyCharacter(const SegLine& seg, const Recg* box, int a, int b) {
    const LayoutRect piece{std::min(a, b), box->top, std::max(a, b), box->bottom};
    return exceedsEveryCell(seg, piece, kPieceTolerance, SizeRule::Width);
}

// Records the piece readPiece would read as passed over. 1 or -111.
int passOverPiece(SegLine& seg, const Recg* box, int left, int right) {
    return passOverPiece(seg, {left, box->top, right, box->bottom}, PieceShrink::Rows, seg.mode);
}

}  // namespace

int appendSplitPiece(const Recg& piece, SplitPieces* out) {
    Recg* r = createRecg(&out->list);
    if (r == nullptr) return kOutOfMemory;
    r->left = piece.left;
    r->top = piece.top;
    r->right = piece.right;
    r->bottom = piece.bottom;
    copyRecognitionResult(&piece, r);
    r->segMark = kSegUndecided;
    ++out->count;
    return 1;
}

namespace {

// Fails with the list released.
int fail(int result, SplitPieces* out) {
    dropPieces(out);
    return result;
}

bool listable(const Recg& piece, int limit) { return score(&piece) < limit && !isExcludedPunct(code(&piece)); }

// The winner rule of the plain and merge splits: a lower score, or an equal
// or higher one when both codes are narrow shapes (the later, wider piece).
bool replacesPlain(const Recg& piece, const std::optional<Recg>& best) {
    return !best || score(&piece) < score(&*best) || (isNarrowShape(code(&piece)) && isNarrowShape(code(&*best)));
}

std::vector<int> cutsIn(const std::vector<int>& cuts, int low, int high) {
    std::vector<int> inside;
    for (int cut : cuts)
        if (cut >= low && cut <= high) inside.push_back(cut);
    return inside;
}

}  // namespace

void dropPieces(SplitPieces* pieces) {
    freeRecgList(&pieces->list);
    pieces->count = 0;
}

int splitFromLeft(SegLine& seg, const Recg* box, const Recg* neighbour, const SplitSettings& s, SplitPieces* out) {
    *out = SplitPieces{nullptr, kSegNoScore, 0};
    const std::vector<int> cuts = findCutPositions(seg.image, box, s.cutPitch);
    int x = box->left;
    while (x + s.step - s.tolerance < box->right - s.tolerance) {
        const int low = x + s.step - s.tolerance;
        const int high = std::min(x + s.step + s.tolerance, box->right);
        std::optional<Recg> best;
        for (int cut : cutsIn(cuts, low, high)) {
            Recg piece{};
            if (const int r = readPiece(seg, box, x, cut, &piece); r <= 0) return fail(r, out);
            if (listable(piece, s.limit) && replacesPlain(piece, best)) best = piece;
        }
        if (!best) {
            if (!s.fallback) break;
            x = (low + high) / 2;
            continue;
        }
        if (const int r = appendSplitPiece(*best, out); r <= 0) return fail(r, out);
        x = best->right + 1;
    }
    // A piece ending at the box's edge leaves no rest.
    if (out->list == nullptr || x > box->right) return 1;
    Recg rest{};
    if (const int r = readRect(seg, x, box->top, box->right, box->bottom, &rest); r <= 0) return fail(r, out);
    bool poor = score(&rest) > kPoorRestFactor * s.limit;
    if (poor && neighbour != nullptr && neighbour->right - x < s.step * horzSegParams[hSegHalfPitchWidthPercent] / 100) {
        Recg united{};
        if (const int r = readUnion(seg, &rest, neighbour, &united); r <= 0) return fail(r, out);
        poor = score(&united) > kPoorRestFactor * s.limit;
    }
    if (isExcludedPunct(code(&rest)) || poor) return fail(1, out);
    return appendSplitPiece(rest, out) <= 0 ? fail(kOutOfMemory, out) : 1;
}

namespace {

// The pitch splits: pieces must also fit the line's size, the lowest score
// wins, and the rest is kept unless punctuation or (with the fallback) poor.
template <bool FromLeft>
int splitByPitch(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    *out = SplitPieces{nullptr, kSegNoScore, 0};
    const std::vector<int> cuts = findCutPositions(seg.image, box, s.cutPitch);
    int edge = FromLeft ? box->left : box->right;  // the unsplit part starts (ends) here
    auto walking = [&] { return FromLeft ? edge + s.step < box->right : edge - s.step > box->left; };
    while (walking()) {
        const int low = FromLeft ? edge + s.step - s.tolerance : std::max(edge - s.step - s.tolerance, box->left);
        const int high = FromLeft ? edge + s.step + s.tolerance : edge - s.step + s.tolerance;
        std::optional<Recg> best;
        for (int cut : cutsIn(cuts, low, high)) {
            if (tooWideForAnyCharacter(seg, box, edge, cut)) {
                const int r = FromLeft ? passOverPiece(seg, box, edge, cut) : passOverPiece(seg, box, cut, edge);
                if (r <= 0) return fail(r, out);
                continue;
            }
            Recg piece{};
            const int r = FromLeft ? readPiece(seg, box, edge, cut, &piece) : readPiece(seg, box, cut, edge, &piece);
            if (r <= 0) return fail(r, out);
            if (listable(piece, s.limit) && engineCalls().chkCharHSize(&piece, seg.line, kPieceTolerance) &&
                (!best || score(&piece) < score(&*best)))
                best = piece;
        }
        if (!best) {
            if (!s.fallback) break;
            edge = (low + high) / 2;
            continue;
        }
        if (const int r = appendSplitPiece(*best, out); r <= 0) return fail(r, out);
        edge = FromLeft ? best->right + 1 : best->left - 1;
    }
    if (out->list == nullptr || (FromLeft ? edge > box->right : edge < box->left)) return 1;
    Recg rest{};
    const int r = FromLeft ? readRect(seg, edge, box->top, box->right, box->bottom, &rest)
                           : readRect(seg, box->left, box->top, edge, box->bottom, &rest);
    if (r <= 0) return fail(r, out);
    if (isExcludedPunct(code(&rest)) || (s.fallback && score(&rest) >= s.limit)) return fail(1, out);
    return appendSplitPiece(rest, out) <= 0 ? fail(kOutOfMemory, out) : 1;
}

// The merge splits: in the first window a piece may read better together
// with the near neighbour; that value counts, the piece alone is kept.
template <bool FromLeft>
int splitWithMerge(SegLine& seg, const Recg* box, const Recg* near, const SplitSettings& s, SplitPieces* out) {
    *out = SplitPieces{nullptr, kSegNoScore, 0};
    const EngineCalls& engine = engineCalls();
    const std::vector<int> cuts = findCutPositions(seg.image, box, s.cutPitch);
    int edge = FromLeft ? box->left : box->right;
    auto pieceAt = [&](int cut, Recg* piece) {
        return FromLeft ? readPiece(seg, box, edge, cut, piece) : readPiece(seg, box, cut, edge, piece);
    };
    auto passOverPieceAt = [&](int cut) {
        return FromLeft ? passOverPiece(seg, box, edge, cut) : passOverPiece(seg, box, cut, edge);
    };
    // First window: near the box's own edge.
    const int firstLow = FromLeft ? edge + (s.step - s.tolerance) / 3 : edge - (s.step + s.tolerance) / 2;
    const int firstHigh = FromLeft ? edge + (s.step + s.tolerance) / 2 : edge - (s.step - s.tolerance) / 3;
    std::optional<Recg> firstPiece;
    long valueSum = 0;
    int bestValue = kSegNoScore;
    for (int cut : cutsIn(cuts, firstLow, firstHigh)) {
        Recg piece{}, united{};
        if (const int r = pieceAt(cut, &piece); r <= 0) return fail(r, out);
        // The union counts only when it fits the line's size: too large a
        // union is not read, only recorded as passed over.
        const bool unionMayFit = !exceedsEveryCell(seg, unionOf(&piece, near), kPieceTolerance, SizeRule::Both);
        if (unionMayFit) {
            if (const int r = readUnion(seg, &piece, near, &united); r <= 0) return fail(r, out);
        } else {
            notePassedOver(unionOf(&piece, near), seg.mode);
        }
        const Recg* value = nullptr;
        if (unionMayFit && 2 * score(&united) < score(near) + score(&piece) &&
            engine.chkCharSize(&united, seg.line, kPieceTolerance))
            value = &united;
        else if (score(&piece) < s.limit && engine.chkCharSize(&piece, seg.line, kAlonePieceTolerance))
            value = &piece;
        if (value == nullptr || !listable(*value, s.limit) || !engine.chkCharSize(value, seg.line, kPieceTolerance))
            continue;
        if (score(value) < bestValue) {
            bestValue = score(value);
            firstPiece = piece;
        }
    }
    if (!firstPiece) return 1;
    if (const int r = appendSplitPiece(*firstPiece, out); r <= 0) return fail(r, out);
    valueSum += bestValue;
    edge = FromLeft ? firstPiece->right + 1 : firstPiece->left - 1;
    // Later windows: one pitch on, pieces alone.
    auto walking = [&] {
        return FromLeft ? edge + s.step - s.tolerance < box->right - s.tolerance
                        : edge - s.step + s.tolerance > box->left + s.tolerance;
    };
    while (walking()) {
        const int low = FromLeft ? edge + s.step - s.tolerance : edge - s.step - s.tolerance;
        const int high = FromLeft ? edge + s.step + s.tolerance : edge - s.step + s.tolerance;
        std::optional<Recg> best;
        for (int cut : cutsIn(cuts, low, high)) {
            if (tooWideForAnyCharacter(seg, box, edge, cut)) {
                if (const int r = passOverPieceAt(cut); r <= 0) return fail(r, out);
                continue;
            }
            Recg piece{};
            if (const int r = pieceAt(cut, &piece); r <= 0) return fail(r, out);
            if (listable(piece, s.limit) && engine.chkCharSize(&piece, seg.line, kPieceTolerance) &&
                replacesPlain(piece, best))
                best = piece;
        }
        if (!best) break;
        if (const int r = appendSplitPiece(*best, out); r <= 0) return fail(r, out);
        valueSum += score(&*best);
        edge = FromLeft ? best->right + 1 : best->left - 1;
    }
    if (FromLeft ? edge > box->right : edge < box->left) {
        out->meanValue = static_cast<int>(valueSum / out->count);
        return 1;
    }
    Recg rest{};
    const int r = FromLeft ? readRect(seg, edge, box->top, box->right, box->bottom, &rest)
                           : readRect(seg, box->left, box->top, edge, box->bottom, &rest);
    if (r <= 0) return fail(r, out);
    if (isExcludedPunct(code(&rest))) return fail(1, out);
    out->meanValue = static_cast<int>((valueSum + score(&rest)) / (out->count + 1));
    return appendSplitPiece(rest, out) <= 0 ? fail(kOutOfMemory, out) : 1;
}

}  // namespace

int splitByPitchFromLeft(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    return splitByPitch<true>(seg, box, s, out);
}

int splitByPitchFromRight(SegLine& seg, const Recg* box, const SplitSettings& s, SplitPieces* out) {
    return splitByPitch<false>(seg, box, s, out);
}

int splitWithPrevMerge(SegLine& seg, const Recg* box, const Recg* nearNeighbour, const SplitSettings& s,
                       SplitPieces* out) {
    return splitWithMerge<true>(seg, box, nearNeighbour, s, out);
}

int splitWithNextMerge(SegLine& seg, const Recg* box, const Recg* nearNeighbour, const SplitSettings& s,
                       SplitPieces* out) {
    return splitWithMerge<false>(seg, box, nearNeighbour, s, out);
}

}  // namespace ostrane
