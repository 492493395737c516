// The line one segmentation run works on: the line, its field's attributes,
// the page image and the engine mode, with the line measures and the
// recognition of boxes and box unions through the line's cache.
#pragma once

#include <cstdint>
#include "records/rect.h"  // for widthOf, heightOf

#include "fld_line.h"
#include "recognition/char_measures.h"  // for LineMeasure

struct CPICT_INFO;
struct FldAttr;
struct Recg;

namespace ostrane {

struct SegLine {
    FldLine* line;
    const FldAttr* attr;
    const CPICT_INFO* image;
    int mode;  // engine mode: 1 horizontal, 2 vertical

    Recg* head() const { return line->text; }
    int measure(LineMeasure which) const { return line->lineValues[which]; }
    void setMeasure(LineMeasure which, int value) { line->lineValues[which] = static_cast<std::int16_t>(value); }
    int charWidth() const { return measure(kLineCharWidth); }
    int charHeight() const { return measure(kLineCharHeight); }
    int charGap() const { return measure(kLineCharGap); }
    int charPitch() const { return measure(kLineCharPitch); }
    int scoreLimit() const { return measure(kLineScoreLimit); }
    int lineWidth() const { return widthOf(*line); }
    int lineHeight() const { return heightOf(*line); }
};

// The size rules a box is checked against: across and along a horizontal
// line as the engine's chkCharHSize and chkCharVSize, both as chkCharSize.
enum class SizeRule { Width, Height, Both };

// The smallest rectangle holding both boxes.
LayoutRect unionOf(const Recg* a, const Recg* b);
// Whether a box of rect's extent fails the size rule with this tolerance
// (percent) whatever it is read as: no character's cell is smaller than its
// ink, so a box wider (taller) than the line's character cell plus the
// tolerance fits no code. A reading whose only use sits behind such a check
// need not be asked for.
bool exceedsEveryCell(const SegLine& seg, const LayoutRect& rect, int tolerance, SizeRule rule);

// The ink a piece is read by: rows (Rows) or columns (Columns) narrowed.
enum class PieceShrink { Rows, Columns };
// Records the rectangle a piece read of rect would ask for (rect narrowed to
// its ink as shrink says) as passed over in mode (notePassedOver): a skipped
// piece still counts where the lattice looks for it. 1 or -111.
int passOverPiece(const SegLine& seg, const LayoutRect& rect, PieceShrink shrink, int mode);

// Recognises box (its rectangle) through the cache, with the line.
// Returns 1, the engine's result of 0 or less, or -111.
int readBox(SegLine& seg, Recg* box);
// out := the union of the rectangles of a and b, recognised.
int readUnion(SegLine& seg, const Recg* a, const Recg* b, Recg* out);
// out := the rectangle (left, top, right, bottom), recognised.
int readRect(SegLine& seg, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Recg* out);

}  // namespace ostrane
