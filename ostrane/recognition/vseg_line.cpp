#include "recognition/vseg_line.h"

#include <initializer_list>

#include "fld_line.h"
#include "recg.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_fragments.h"
#include "recognition/hseg_lattice.h"
#include "recognition/hseg_line.h"  // for recognizeAllBoxes
#include "recognition/hseg_measures.h"
#include "recognition/hseg_rules.h"
#include "recognition/gbk_language.h"  // for GetGBKLang
#include "recognition/recog_cache.h"
#include "recognition/vseg_digits.h"
#include "recognition/vseg_pieces.h"
#include "recognition/vseg_splits.h"

namespace ostrane {

namespace {

// The second round of splits accepts pieces up to 1.5 times the score limit.
constexpr double kLooseSplitLimitFactor = 1.5;
// GBK languages without the half-pitch split.
constexpr int kGbkSimplified = 100;
constexpr int kGbkTraditional = 200;

// The passes after the measures, in order; the first result of 0 or less ends them.
int runPassesV(SegLine& seg) {
    // Broken pieces right of the column's middle join their neighbours first.
    if (const int r = mergeSmallFragmentsV(seg); r <= 0) return r;
    // Two digits across the column become two boxes before pieces are judged.
    clearStaleMarks(seg.head());
    if (const int r = splitHorizontalDigitsPass(seg); r <= 0) return r;
    clearStaleMarks(seg.head());
    if (const int r = markSmallPiecesV(seg); r <= 0) return r;
    clearStaleMarks(seg.head());
    if (const int r = mergeNarrowPairsV(seg); r <= 0) return r;
    clearStaleMarks(seg.head());
    if (const int r = markNarrowPiecesV(seg); r <= 0) return r;
    // Tall boxes are split at full pitch both ways, strictly first, then with a looser limit.
    const int strict = seg.scoreLimit();
    const int loose = static_cast<int>(strict * kLooseSplitLimitFactor);
    for (int limit : {strict, loose}) {
        clearStaleMarks(seg.head());
        if (const int r = splitTallBoxesV(seg, kSplitFullPitch, kSplitDownward, limit); r <= 0) return r;
        if (const int r = splitTallBoxesV(seg, kSplitFullPitch, kSplitUpward, limit); r <= 0) return r;
    }
    // The pieces may pair up again.
    clearStaleMarks(seg.head());
    if (const int r = mergeNarrowPairsV(seg); r <= 0) return r;
    // Boxes still read poorly are tried at half the pitch, except in Chinese columns.
    if (GetGBKLang() != kGbkSimplified && GetGBKLang() != kGbkTraditional) {
        clearStaleMarks(seg.head());
        if (const int r = splitTallBoxesV(seg, kSplitHalfPitch, kSplitDownward, strict); r <= 0) return r;
        if (const int r = splitTallBoxesV(seg, kSplitHalfPitch, kSplitUpward, strict); r <= 0) return r;
    }
    // What stays open goes to the field's engine as a lattice.
    clearStaleMarks(seg.head());
    return buildCombinationLatticeV(seg);
}

}  // namespace

int recognizeVerticalLine(FldLine* line, const FldAttr* attr, const CPICT_INFO* image) {
    if (line == nullptr || line->text == nullptr) return 1;
    clearRecogCache();
    SegLine seg{line, attr, image, kBoxVerticalLine};
    int result = recognizeAllBoxes(line, image, kBoxVerticalLine);
    if (result > 0) result = estimateLineMeasuresV(seg);
    if (result > 0) result = runPassesV(seg);
    clearRecogCache();
    return result > 0 ? 1 : result;
}

}  // namespace ostrane
