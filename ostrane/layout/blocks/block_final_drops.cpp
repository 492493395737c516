// Blocks and lines that are no text after all: blocks in dark surroundings or
// that look like figures, single boxes the engine cannot read as a character,
// sparse lines lying over a figure, and the pieces of a page edge or a book's
// fold.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "records/outline.h"             // for removeOutline
#include "layout/components/pixel_count.h"         // for getBlackDensityInRect
#include "records/status.h"              // for kSuccess, kOutOfMemory
#include "layout/pictures/block_area_kind.h"     // for classifyBlockArea, isPictureKind
#include "layout/blocks/block_final_passes.h"
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/driver/driver_services.h"     // for recognitionServices
#include "layout/layout_context.h"      // for LayoutContext
#include "layout/lines/strings_area.h"        // for areaDpi, isAlphabeticArea, rectangle helpers
#include "layout/lines/strings_area_classifier.h"  // for kAreaKindPicture

namespace ostrane {

namespace {

// Blocks at least this share of a character wide or high are looked at, percent.
constexpr int kLargeBlockPercent = 160;
// The surroundings of a block reach this far beyond it, 0.1 mm.
constexpr double kSurroundTenths = 50;
// Surroundings darker than this (and darker than the block) take the block
// with them; a block darker than this is asked about, percent black.
constexpr double kDarkSurroundPercent = 50;
constexpr double kDarkBlockPercent = 70;
// A line of one box is nearly square when each side is more than 80 % of the other.
constexpr int kSquarePercent = 80;
// First-candidate scores above this mean no character.
constexpr std::int16_t kUnreadableScore = 1700;
// Lines over a figure whose boxes cover less than this share of them are asked about.
constexpr double kSparseLineShare = 0.35;

// A page edge or the fold of a spread breaks into narrow upright pieces
// stacked one above the other: a piece is at most half a character wide, or
// at least two characters high and three times higher than wide (no
// horizontal text line is).
constexpr int kEdgePieceWidthPercent = 50;
constexpr int kEdgePieceTallChars = 2;
constexpr int kEdgePieceAspect = 3;
// Where the edges of several pages lie side by side their strokes merge into
// wider pieces: up to a character wide and at least a third higher than wide
// (a character is about square). They count towards a stack's cover, but
// only narrow pieces start a stack.
constexpr int kMergedPieceWidthPercent = 100;
constexpr int kMergedPieceAspectPercent = 133;
// Pieces whose centres lie within a character width of a stack's belong to it.
constexpr int kEdgeStackReachPercent = 100;
// The pieces of one edge follow one another closely: a gap of more than a
// character height between them starts another stack.
constexpr int kEdgeStackGapPercent = 100;
// A stack is an edge when it has at least 3 pieces, covers at least four
// character heights and covers at least 60 % of the height it spans: the
// lines of a text column of narrow characters ("1", "l") stand a line pitch
// apart and cover half of it at most.
constexpr std::size_t kEdgeStackPieces = 3;
constexpr int kEdgeStackChars = 4;
constexpr int kEdgeStackCoverPercent = 60;
// Within an edge's band, lines up to one and a half characters wide are
// pieces of it (where the edges of several pages cross).
constexpr int kEdgeBandPieceWidthPercent = 150;
// Where an upright edge meets the bottom (or top) edge of the book block a
// line starts in the edge's band and runs out along the flat edge: beyond the
// band its ink lies in a strip a quarter of a character high at its bottom
// (top), the rest is paper with at most 2 % black grain. A text line reaching
// out of the band has strokes over its whole height there.
constexpr int kCornerStripCharDivisor = 4;
constexpr double kCornerBlankPercent = 2.0;

double areaOf(const Outline& r) { return static_cast<double>(widthOf(r)) * heightOf(r); }

LayoutRect grown(const Outline& r, std::int32_t by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Whether the large block lies in a dark region or is a figure; *result 1 or -111.
bool isDarkBlock(const LayoutContext& context, const Outline& block, std::int32_t margin, int* result) {
    double inside = 0, around = 0;
    *result = getBlackDensityInRect(&inside, context.image, rectOf(block), 0, 1);
    if (*result == kSuccess) *result = getBlackDensityInRect(&around, context.image, grown(block, margin), 0, 1);
    if (*result != kSuccess) return false;
    if (inside < around && around > kDarkSurroundPercent) return true;
    if (inside <= kDarkBlockPercent) return false;
    std::int16_t kind = 0;
    *result = classifyBlockArea(context, rectOf(block), &kind);
    return isPictureKind(kind);
}

bool isSquareSingleBox(const Outline& line) {
    return countOutlines(line.subOutlines) == 1 &&
           std::int64_t{widthOf(line)} * 100 > std::int64_t{heightOf(line)} * kSquarePercent &&
           std::int64_t{widthOf(line)} * kSquarePercent < std::int64_t{heightOf(line)} * 100;
}

// The first figure among the pictures that overlaps the line, or null.
const Outline* figureUnder(const LayoutContext& context, const Outline& line) {
    const Outline* head = context.outlineLists[pictures];
    if (head == nullptr) return nullptr;
    for (const Outline* p = head->next; p != head; p = p->next) {
        if (p->classCode == kAreaKindPicture && overlaps(rectOf(line), *p)) return p;
    }
    return nullptr;
}

double boxArea(const Outline& line) {
    double sum = 0;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) sum += areaOf(*box);
    return sum;
}

// What the pass does with a line.
enum class LineVerdict { Keep, Drop, EndPass };

LineVerdict judgeLine(const LayoutContext& context, const Outline& line, int* result) {
    const auto read = recognitionServices.readSingleBox;
    if (read != nullptr && isSquareSingleBox(line)) {
        std::int16_t score = 0;
        if (read(context.image, rectOf(line), context.attr, isAlphabeticArea(context), &score) < 1) {
            return LineVerdict::EndPass;
        }
        if (score > kUnreadableScore) return LineVerdict::Drop;
    }
    if (line.subOutlines == nullptr || figureUnder(context, line) == nullptr) return LineVerdict::Keep;
    if (boxArea(line) >= areaOf(line) * kSparseLineShare) return LineVerdict::Keep;
    std::int16_t kind = 0;
    *result = classifyBlockArea(context, rectOf(line), &kind);
    return isPictureKind(kind) ? LineVerdict::Drop : LineVerdict::Keep;
}

bool isEdgePiece(const Outline& line, const LayoutContext& context) {
    const std::int64_t width = widthOf(line), height = heightOf(line);
    return width * 100 <= std::int64_t{context.charWidth} * kEdgePieceWidthPercent ||
           (height >= std::int64_t{context.charHeight} * kEdgePieceTallChars && width * kEdgePieceAspect <= height);
}

bool isMergedEdgePiece(const Outline& line, const LayoutContext& context) {
    const std::int64_t width = widthOf(line), height = heightOf(line);
    return width * 100 <= std::int64_t{context.charWidth} * kMergedPieceWidthPercent &&
           width * kMergedPieceAspectPercent <= height * 100;
}

// Whether the pieces (sorted by top) stack up to an edge: enough narrow
// ones, all of them covering enough of their span.
bool isEdgeStack(const std::vector<const Outline*>& stack, const LayoutContext& context) {
    const auto narrow = std::count_if(stack.begin(), stack.end(),
                                      [&](const Outline* piece) { return isEdgePiece(*piece, context); });
    if (static_cast<std::size_t>(narrow) < kEdgeStackPieces) return false;
    std::int64_t covered = 0;
    std::int32_t reached = stack.front()->top - 1;
    for (const Outline* piece : stack) {
        const std::int32_t from = std::max(piece->top, reached + 1);
        if (piece->bottom >= from) covered += piece->bottom - from + 1;
        reached = std::max(reached, piece->bottom);
    }
    const std::int64_t span = reached - stack.front()->top + 1;
    return covered >= std::int64_t{context.charHeight} * kEdgeStackChars && covered * 100 >= span * kEdgeStackCoverPercent;
}

// The pieces of a column, sorted by top, split into stacks wherever more
// than `gap` lies between a piece and those above it.
std::vector<std::vector<const Outline*>> stacksOf(std::vector<const Outline*> column, std::int32_t gap) {
    std::sort(column.begin(), column.end(), [](const Outline* a, const Outline* b) { return a->top < b->top; });
    std::vector<std::vector<const Outline*>> stacks;
    std::int32_t reached = 0;
    for (const Outline* piece : column) {
        if (stacks.empty() || piece->top - reached > gap) {
            stacks.emplace_back();
            reached = piece->bottom;
        }
        stacks.back().push_back(piece);
        reached = std::max(reached, piece->bottom);
    }
    return stacks;
}

// Whether the part of the line beyond the band [left, right] is blank but for
// a flat stroke along its bottom or top; *result 1 or -111.
bool isEdgeCorner(const LayoutContext& context, const Outline& line, std::int32_t left, std::int32_t right,
                  int* result) {
    LayoutRect beyond = rectOf(line);
    if (line.left >= left && line.left <= right && line.right > right) {
        beyond.left = right + 1;
    } else if (line.right >= left && line.right <= right && line.left < left) {
        beyond.right = left - 1;
    } else {
        return false;
    }
    const std::int32_t strip = context.charHeight / kCornerStripCharDivisor;
    if (heightOf(line) <= strip) return false;  // a flat line is no corner
    for (const bool strokeAtBottom : {true, false}) {
        LayoutRect rest = beyond;
        if (strokeAtBottom) rest.bottom -= strip; else rest.top += strip;
        double density = 0;
        *result = getBlackDensityInRect(&density, context.image, rest, 0, 1);
        if (*result != kSuccess) return false;
        if (density <= kCornerBlankPercent) return true;
    }
    return false;
}

}  // namespace

int dropPageEdgeLines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || context.charWidth <= 0 || context.charHeight <= 0) return kSuccess;
    // The narrow upright lines and merged pieces, by the centre of their width.
    std::vector<std::pair<std::int32_t, Outline*>> pieces;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next)
            if (isEdgePiece(*line, context) || isMergedEdgePiece(*line, context))
                pieces.emplace_back((line->left + line->right) / 2, line);
    }
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::int32_t reach = static_cast<std::int32_t>(std::int64_t{context.charWidth} * kEdgeStackReachPercent / 100);
    const std::int32_t gap = static_cast<std::int32_t>(std::int64_t{context.charHeight} * kEdgeStackGapPercent / 100);
    // The edges: stacks of pieces, each as the band of columns it covers.
    std::vector<std::pair<std::int32_t, std::int32_t>> bands;
    for (std::size_t first = 0; first < pieces.size();) {
        std::size_t end = first + 1;
        while (end < pieces.size() && pieces[end].first - pieces[end - 1].first <= reach) ++end;
        std::vector<const Outline*> column;
        for (std::size_t i = first; i < end; ++i) column.push_back(pieces[i].second);
        for (const std::vector<const Outline*>& stack : stacksOf(column, gap)) {
            if (!isEdgeStack(stack, context)) continue;
            std::pair<std::int32_t, std::int32_t> band{stack.front()->left, stack.front()->right};
            for (const Outline* piece : stack) band = {std::min(band.first, piece->left), std::max(band.second, piece->right)};
            bands.emplace_back(band.first - reach, band.second + reach);
        }
        first = end;
    }
    if (bands.empty()) return kSuccess;
    // The lines inside an edge's band are part of it: the edge of a book
    // block is several page edges side by side, and pieces where they cross
    // are wider than the narrow ones.
    const auto onEdge = [&](const Outline& line) {
        if (std::int64_t{widthOf(line)} * 100 > std::int64_t{context.charWidth} * kEdgeBandPieceWidthPercent)
            return false;
        for (const auto& [left, right] : bands)
            if (line.left >= left && line.right <= right) return true;
        return false;
    };
    // A line that starts in an edge's band and runs out along the flat edge
    // of the book block is the corner where the two edges meet.
    const auto atCorner = [&](const Outline& line, int* result) {
        if (context.image == nullptr) return false;
        for (const auto& [left, right] : bands) {
            if (isEdgeCorner(context, line, left, right, result)) return true;
            if (*result != kSuccess) return false;
        }
        return false;
    };
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            int result = kSuccess;
            const bool edge = onEdge(*line) || atCorner(*line, &result);
            if (result != kSuccess) {
                refitBlocks(head);
                return kOutOfMemory;
            }
            if (edge) line = removeOutline(line);
        }
    }
    return refitBlocks(head);
}

int dropDarkBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || context.image == nullptr) return kSuccess;
    const std::int32_t margin = tenthsOfMillimetre(areaDpi(context), kSurroundTenths);
    const std::int64_t wide = std::int64_t{context.charWidth} * kLargeBlockPercent / 100;
    const std::int64_t high = std::int64_t{context.charHeight} * kLargeBlockPercent / 100;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (widthOf(*block) < wide && heightOf(*block) < high) continue;
        int result = kSuccess;
        const bool dark = isDarkBlock(context, *block, margin, &result);
        if (result != kSuccess) return kOutOfMemory;
        if (dark) block = removeOutline(block);
    }
    return kSuccess;
}

int dropNonCharacterLines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* block = head->next; block != head; block = block->next) {
        Outline* lines = block->subOutlines;
        if (lines == nullptr) continue;
        for (Outline* line = lines->next; line != lines; line = line->next) {
            int result = kSuccess;
            const LineVerdict verdict = judgeLine(context, *line, &result);
            if (result != kSuccess) {
                refitBlocks(head);
                return kOutOfMemory;
            }
            // An engine that cannot read leaves the rest of the lines as they are.
            if (verdict == LineVerdict::EndPass) return kSuccess;
            if (verdict == LineVerdict::Drop) line = removeOutline(line);
        }
    }
    return refitBlocks(head);
}

}  // namespace ostrane
