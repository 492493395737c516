/*
 * Splits a box of a vertical line into two digits when a blank band of columns parts its ink. The
 * pass walks the line's list and picks boxes by height, score and fit; each one is profiled by
 * column, cut at the band, and read half by half through the recognition cache. Only when both
 * halves offer a digit do two new boxes replace the old one. A result of 0 or less ends the pass
 * at once and goes up to the caller.
 */
#include "recognition/vseg_digits.h"

#include <vector>

#include "records/layout_lists.h"  // for createRecg, freeRecgList
#include "records/status.h"
#include "recg.h"
#include "recognition/box_helpers.h"  // for countBlackPixelsPerColumn, shrinkToBlackRows
#include "recognition/candidate.h"    // for spliceRecgPieces, promoteCandidate, copyRecognitionResult
#include "recognition/engine_calls.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"
#include "recognition/recog_cache.h"  // for kBoxDigitsInVerticalLine

namespace ostrane {

namespace {

constexpr std::uint16_t kCapitalI = 0x8268;
constexpr std::uint16_t kSmallL = 0x828C;
constexpr std::uint16_t kDigitOne = 0x8250;
// Candidates looked at for a digit.
constexpr int kDigitCandidates = 3;
// Boxes between half and 1.2 character heights are tried.
constexpr double kTallestTriedFactor = 1.2;
constexpr int kAcrossTolerance = 30;

// The letters count because a lone vertical stroke can be read as I, l or 1.
bool isDigitLike(std::uint16_t c) { return isFullwidthDigit(c) || c == kCapitalI || c == kSmallL; }

int firstDigitCandidate(const Recg* box) {
    for (int i = 0; i < kDigitCandidates && i < box->candCount; ++i)
        if (isDigitLike(box->codes[i])) return i;
    return -1;
}

// Columns (from the box's left) that bound the white band, or false.
bool findWhiteBand(const std::vector<int>& profile, int* first, int* last) {
    const int n = static_cast<int>(profile.size());
    // The search leaves out the first and last column, so each half keeps at least one; boxes
    // under three columns wide have no band.
    int a = 1;
    while (a < n - 1 && profile[a] != 0) ++a;
    int b = n - 2;
    while (b > 0 && profile[b] != 0) --b;
    if (a >= n - 1 || b < a) return false;
    // The whole stretch must be white. Counts 3 2 0 0 4 1 give the band 2..3, but 3 0 2 0 4 fails
    // because column 2 has ink between two gaps.
    for (int x = a; x <= b; ++x)
        if (profile[x] != 0) return false;
    *first = a;
    *last = b;
    return true;
}

// Reads columns left..right of box, rows shrunk to the ink, as a digit.
int readHalf(SegLine& seg, const Recg* box, int left, int right, Recg* half) {
    std::int32_t rect[4] = {left, box->top, right, box->bottom};
    if (const int r = shrinkToBlackRows(rect, seg.image); r == kOutOfMemory) return r;
    *half = Recg{};
    half->left = rect[0];
    half->top = rect[1];
    half->right = rect[2];
    half->bottom = rect[3];
    return recognizeBoxCached(seg.image, half, &recogCache(), seg.line, kBoxDigitsInVerticalLine);
}

// On failure the list keeps what it already held, and the caller frees it.
int appendDigit(const Recg& half, Recg** list) {
    Recg* r = createRecg(list);
    if (r == nullptr) return kOutOfMemory;
    r->left = half.left;
    r->top = half.top;
    r->right = half.right;
    r->bottom = half.bottom;
    copyRecognitionResult(&half, r);
    r->segMark = kSegDigitPairPiece;
    return kSuccess;
}

}  // namespace

bool hasDigitCandidate(const Recg* box) { return firstDigitCandidate(box) >= 0; }

void promoteDigitCandidate(Recg* box) {
    const int i = firstDigitCandidate(box);
    if (i < 0) return;
    // Copied before the promotion, since position i may hold another code once the candidates are
    // reordered.
    const std::uint16_t digit = box->codes[i];
    promoteCandidate(box, digit);
    if (digit == kCapitalI || digit == kSmallL) engineCalls().setcode2cand(box, kDigitOne);
}

int splitHorizontalDigits(SegLine& seg, Recg* box, Recg** resume) {
    // Leaves *resume alone, so the caller must set it to box beforehand, as the pass does.
    if (seg.image == nullptr) return kSuccess;
    std::vector<int> profile(static_cast<std::size_t>(widthOf(box)), 0);
    const std::int32_t rect[4] = {box->left, box->top, box->right, box->bottom};
    countBlackPixelsPerColumn(profile.data(), seg.image, rect);
    int first = 0, last = 0;
    if (!findWhiteBand(profile, &first, &last)) return 1;
    // Both halves must read as digits: the right one is not read when the left
    // one fails, only recorded as passed over.
    Recg left{}, right{};
    // Band positions count from the box's left edge. With left at 100 and a band of 12..15, the
    // halves are 100..111 and from 116 on.
    if (const int r = readHalf(seg, box, box->left, box->left + first - 1, &left); r <= 0) return r;
    if (!hasDigitCandidate(&left))
        return passOverPiece(seg, {box->left + last + 1, box->top, box->right, box->bottom}, PieceShrink::Rows,
                             kBoxDigitsInVerticalLine);
    if (const int r = readHalf(seg, box, box->left + last + 1, box->right, &right); r <= 0) return r;
    if (!hasDigitCandidate(&right)) return 1;
    // Both halves are known to be digits here, and the original box is still in the line, so a
    // failed append below leaves the line as it was.
    promoteDigitCandidate(&left);
    promoteDigitCandidate(&right);
    Recg* pieces = nullptr;
    if (appendDigit(left, &pieces) != kSuccess || appendDigit(right, &pieces) != kSuccess) {
        freeRecgList(&pieces);
        return kOutOfMemory;
    }
    *resume = spliceRecgPieces(box, &pieces, seg.head());
    freeRecgList(&pieces);
    return kSuccess;
}

int splitHorizontalDigitsPass(SegLine& seg) {
    Recg* head = seg.head();
    const int h = seg.charHeight();
    for (Recg* box = head->next; box != head; box = box->next) {
        const int height = heightOf(box);
        // With a character height of 40, boxes of 21 to 47 rows pass this test.
        if (!isUndecided(box) || 2 * height <= h || height >= kTallestTriedFactor * h) continue;
        // Lower scores are better: a box that reads below the limit and also fits across the line
        // is left whole.
        if (score(box) < seg.scoreLimit() && engineCalls().chkCharHSize(box, seg.line, kAcrossTolerance)) continue;
        Recg* resume = box;
        if (const int r = splitHorizontalDigits(seg, box, &resume); r <= 0) return r;
        // Goes on from the last new piece, so the pieces are not tried again and the replaced box
        // is not followed. Without a split this is still the same box.
        box = resume;
    }
    return kSuccess;
}

}  // namespace ostrane
