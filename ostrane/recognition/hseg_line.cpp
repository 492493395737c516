#include "recognition/hseg_line.h"

#include <cstdint>
#include <initializer_list>

#include "fld_attr.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "recg.h"
#include "recognition/char_measures.h"  // for kLineCharWidth, kLineCharHeight
#include "recognition/hseg_context.h"
#include "recognition/hseg_fragments.h"
#include "recognition/hseg_lattice.h"
#include "recognition/hseg_measures.h"
#include "recognition/hseg_pieces.h"
#include "recognition/hseg_rules.h"
#include "recognition/hseg_wide_boxes.h"
#include "recognition/recog_cache.h"
#include "records/rect.h"  // for widthOf, heightOf

namespace ostrane {

namespace {

// The second round of wide splits accepts pieces up to 1.5 times the score limit.
constexpr double kLooseSplitLimitFactor = 1.5;

bool isEuropeanText(const FldAttr* attr) { return attr != nullptr && isAlphabeticArea(*attr); }

// The passes after the measures, in order; the first result of 0 or less ends them.
int runPasses(SegLine& seg) {
    if (isEuropeanText(seg.attr)) return splitEuropeanLine(seg);
    // Broken pieces low in the line join their neighbours first.
    if (const int r = mergeSmallFragments(seg); r <= 0) return r;
    // Small and narrow boxes that stand alone are settled before splits see them.
    clearStaleMarks(seg.head());
    if (const int r = markSmallPieces(seg); r <= 0) return r;
    clearStaleMarks(seg.head());
    if (const int r = mergeNarrowPairs(seg); r <= 0) return r;
    clearStaleMarks(seg.head());
    if (const int r = markNarrowPieces(seg); r <= 0) return r;
    // Wide boxes are split, strictly first, then with a looser limit.
    const int strict = seg.scoreLimit();
    const int loose = static_cast<int>(strict * kLooseSplitLimitFactor);
    for (int limit : {strict, loose}) {
        clearStaleMarks(seg.head());
        if (const int r = splitWideBoxes(seg, kSplitFromLeft, limit); r <= 0) return r;
        if (const int r = splitWideBoxes(seg, kSplitFromRight, limit); r <= 0) return r;
    }
    // Boxes still read poorly are tried at half the pitch.
    clearStaleMarks(seg.head());
    if (const int r = splitHalfPitch(seg, kSplitFromLeft, strict); r <= 0) return r;
    if (const int r = splitHalfPitch(seg, kSplitFromRight, strict); r <= 0) return r;
    // What stays open goes to the field's engine as a lattice.
    clearStaleMarks(seg.head());
    return buildCombinationLattice(seg);
}

// The ruby line as the engine measures its boxes against: its character
// width and height are the line's ink thickness across the writing (the
// ruby's own size, half the body's or less).
FldLine atRubySize(const FldLine& line, int mode) {
    FldLine sized = line;
    const int thickness = mode == kBoxVerticalLine ? widthOf(line) : heightOf(line);
    sized.lineValues[kLineCharWidth] = sized.lineValues[kLineCharHeight] = static_cast<std::int16_t>(thickness);
    return sized;
}

}  // namespace

int recognizeAllBoxes(FldLine* line, const CPICT_INFO* image, int mode) {
    Recg* head = line->text;
    if (head == nullptr) return 1;
    // No line: its measures are estimated from these readings. The field's
    // measures scaled to the line are a typical character's ink, smaller than
    // the character cell the engine measures a box against: given the line,
    // brackets and other small marks read worse. The engine's body-text size
    // serves here; most poor first readings are pieces of characters anyway.
    // Not for ruby: against the body's size its kana are marks too small to
    // be characters and none reads; they are read at the ruby's own size.
    const bool ruby = line->flag == kRubyLine;
    const FldLine rubySize = ruby ? atRubySize(*line, mode) : FldLine{};
    const FldLine* sizeLine = ruby ? &rubySize : nullptr;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (const int r = recognizeBoxCached(image, box, &recogCache(), sizeLine, mode); r <= 0) return r;
        box->segMark = kSegUndecided;
    }
    return 1;
}

int recognizeHorizontalLine(FldLine* line, const FldAttr* attr, const CPICT_INFO* image) {
    if (line == nullptr || line->text == nullptr) return 1;
    clearRecogCache();
    SegLine seg{line, attr, image, kBoxHorizontalLine};
    int result = recognizeAllBoxes(line, image, kBoxHorizontalLine);
    if (result > 0) result = estimateLineMeasures(seg);
    if (result > 0) result = runPasses(seg);
    clearRecogCache();
    return result > 0 ? 1 : result;
}

}  // namespace ostrane
