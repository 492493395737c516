// Inside the vertical blocks: pieces of one line join, picture components
// and small components (punctuation, small kana, parts of characters) go to
// the line they belong to, overlapping character boxes merge, and blocks too
// small to hold a character go.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "cpict_info.h"                          // for the alternative image's bits
#include "layout/blocks/block_output_refit.h"    // for refitBlocks, fitBoxToMembers
#include "layout/components/outline_extract.h"   // for extractOutlines
#include "layout/layout_thresholds.h"            // for layoutThresholds, minComponentSize
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/circular_list.h"               // for list::unlink, list::linkBefore
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Pieces one above the other join across a blank of at most this many
// vertical pitches: a punctuation mark high in its cell followed by a
// character low in its own leaves about 1.3 pitches blank.
constexpr std::int32_t kMaxStackedBlankPitches = 2;
// A piece at most this high is one cell, percent of the character height.
constexpr int kLoneCellPercent = 150;
// Two overlapping pieces join while their union stays below this many
// character sizes: percent, tables and other areas.
constexpr int kSmallUnionPercentTable = 200;
constexpr int kSmallUnionPercent = 150;
// A small piece lying mostly inside a line's width (percent of widths and heights).
constexpr int kInsideShare = 70;
constexpr int kPieceHeightPercentOfWidth = 130;
// Side-by-side pieces: narrow means below this share of a character width, percent.
constexpr int kNarrowPiecePercent = 60;
constexpr int kSideOverlapPercent = 20;
// Stacked pieces overlap by at least half the width of one of them, percent.
constexpr int kStackedOverlapPercent = 50;
// A third line blocks a gap when at least this share of a character wide, percent.
constexpr int kBlockingLinePercent = 70;
// Widest picture component taken into a line, resolution units (150 px at 250 dpi).
constexpr double kMaxPictureUnits = 15;
// A picture component may differ from the line's width by half of it and
// stand 1.5 line widths above or below it.
constexpr double kPictureWidthTolerance = 0.5;
constexpr double kPictureReach = 1.5;
constexpr int kPictureOverlapPercent = 50;
// Largest outline extracted from a picture component (no limit in practice).
constexpr int kNoOutlineLimit = 1000000;
// Small components: near a block within this share of the column spacing, percent.
constexpr int kNearPercent = 20;
// ... and within this share of the vertical pitch, percent.
constexpr int kKeepPitchPercent = 60;
// A small component joins a line only within its band widened by this share
// of the character width on each side, percent.
constexpr int kSmallOutlineSlackPercent = 10;
// Candidate lines of one small component.
constexpr int kCandidateCapacity = 30;
// A small component joins a line when at least 1/20 of the line's width.
constexpr int kMinShareOfLineWidth = 20;
// Distance weights of nearestLineForOutline: lines spanning the centre count closer.
constexpr std::int64_t kSpanningWeight = 10, kOtherWeight = 25;
// Blocks smaller than this (resolution units x 0.1, 0.4 mm) are no text.
constexpr double kTinyBlockUnits = 0.4;

std::int32_t horizontalOverlap(const Outline& a, const Outline& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
}

bool hasOneCharacter(const Outline& line) { return countOutlines(line.subOutlines) == 1; }

bool isEmpty(const LayoutRect& r) { return r.left > r.right; }

// How far the narrow line N overlaps the wide line W. When W drifts
// sideways along its length (a turned page: its box is wider than its
// widest character by more than kDriftPercent of a character width), its
// box reaches beyond its characters into the next column, where a mark
// beside that column's characters would be taken for W's own: W is then
// measured by its characters in N's rows, where it has any.
std::int32_t overlapBesideCharacters(const Outline& n, const Outline& w, const LayoutContext& context) {
    if (!driftsSideways(w, widthOf(w), context)) return horizontalOverlap(n, w);
    const LayoutRect beside = charactersWithin(w, n.top, n.bottom);
    if (isEmpty(beside)) return horizontalOverlap(n, w);
    return std::min(n.right, beside.right) - std::max(n.left, beside.left) + 1;
}

// Whether two lines that share rows are neighbouring columns whose boxes
// overlap only because the page is turned: over a long column the
// characters drift sideways (38 px over 2200 px at 1 degree), about the
// blank between two columns, so each box reaches into the next column.
// Row by row, at most of the rows of B's characters where A has
// characters too, the two do not overlap and together are wider than one
// column. Pieces of one column (a character broken into a left and a right
// part, one in each piece) are narrow together; lines whose characters
// share less than a character's height of rows are pieces one above the
// other.
bool areTurnedNeighbourColumns(const Outline& a, const Outline& b, const LayoutContext& context) {
    const std::int32_t top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
    const LayoutRect inA = charactersWithin(a, top, bottom), inB = charactersWithin(b, top, bottom);
    if (isEmpty(inA) || isEmpty(inB)) return false;
    if (std::min(inA.bottom, inB.bottom) - std::max(inA.top, inB.top) + 1 < context.charHeight) return false;
    const std::int64_t oneColumn = std::int64_t{context.charWidth} * kSmallUnionPercent / 100;
    int measured = 0, apart = 0;
    for (const Outline* c = b.subOutlines->next; c != b.subOutlines; c = c->next) {
        if (c->bottom < top || c->top > bottom) continue;
        const LayoutRect rowA = charactersWithin(a, c->top, c->bottom);
        if (isEmpty(rowA)) continue;
        const LayoutRect rowB = charactersWithin(b, c->top, c->bottom);
        const std::int32_t overlap = std::min(rowA.right, rowB.right) - std::max(rowA.left, rowB.left) + 1;
        const std::int32_t united = std::max(rowA.right, rowB.right) - std::min(rowA.left, rowB.left) + 1;
        ++measured;
        if (overlap <= 0 && united > oneColumn) ++apart;
    }
    return measured > 0 && 2 * apart > measured;
}

// The blank between two lines one above the other, over their common width.
LayoutRect blankBetween(const Outline& a, const Outline& b) {
    const std::int32_t left = std::max(a.left, b.left), right = std::min(a.right, b.right);
    if (a.bottom < b.top) return {left, a.bottom, right, b.top};
    return {left, b.bottom, right, a.top};
}

// The blank between two lines one above the other, in pixels (negative when they overlap).
std::int32_t stackedBlank(const Outline& a, const Outline& b) {
    return std::max(a.top, b.top) - std::min(a.bottom, b.bottom) - 1;
}

bool isLoneCell(const Outline& line, const LayoutContext& context) {
    return std::int64_t{heightOf(line)} * 100 <= std::int64_t{context.charHeight} * kLoneCellPercent;
}

// Whether two pieces of one column band, further apart than a column leaves
// blank between its characters, are still one line: both must hold more
// than specks (a speck far beyond a line's end is noise), and a mark one
// cell high (a page number or a short heading over a column) stays apart
// unless both are ruby, whose runs beside one column read as one line.
bool joinsAcrossLongBlank(const Outline& s, const Outline& p, const LayoutContext& context) {
    if (holdsOnlySpecks(s, context) || holdsOnlySpecks(p, context)) return false;
    if (isRubyNarrow(s, context) && isRubyNarrow(p, context)) return true;
    return !isLoneCell(s, context) && !isLoneCell(p, context);
}

bool thirdLineBlocks(const Outline* lines, const Outline* a, const Outline* b, const LayoutRect& gap,
                     const LayoutContext& context) {
    const std::int64_t minWidth = std::int64_t{context.charWidth} * kBlockingLinePercent / 100;
    for (const Outline* x = lines->next; x != lines; x = x->next) {
        if (x == a || x == b || widestCharacter(*x) < minWidth || heightOf(*x) < context.charHeight) continue;
        if (!overlaps(gap, *x)) continue;
        // Where the line runs within a pitch of the gap's rows: on a turned
        // page its box reaches into the gap where its characters do not.
        const LayoutRect near = charactersWithin(*x, gap.top - pitchY(context), gap.bottom + pitchY(context));
        if (isEmpty(near) || (near.left <= gap.right && near.right >= gap.left)) return true;
    }
    return false;
}

bool gapBlocked(const LayoutRect& gap, const Outline* lines, const Outline* a, const Outline* b,
                const LayoutContext& context, const Outline* listA, const Outline* listB, const Outline* listC) {
    return horizontalCrossed(listA, gap) || horizontalCrossed(listB, gap) || horizontalCrossed(listC, gap) ||
           thirdLineBlocks(lines, a, b, gap, context);
}

// Whether P is a piece of the line S (mergeLinesInBlock's rules).
bool isPieceOf(const Outline& s, const Outline& p, const Outline* lines, const LayoutContext& context,
               const Outline* listA, const Outline* listB, const Outline* listC) {
    const std::int64_t cw = context.charWidth, ch = context.charHeight;
    const std::int64_t wS = widthOf(s), hS = heightOf(s), wP = widthOf(p), hP = heightOf(p);
    const std::int64_t f = context.attr.areaType == kAreaTable ? kSmallUnionPercentTable : kSmallUnionPercent;
    const LayoutRect u = unite(rectOf(s), p);
    if (overlapsVertically(s, p) && widthOf(u) * 100 < f * cw && heightOf(u) * 100 < f * ch) return true;
    if (!overlapsHorizontally(s, p)) return false;
    if (stackedBlank(s, p) > kMaxStackedBlankPitches * pitchY(context) && !joinsAcrossLongBlank(s, p, context)) {
        return false;
    }
    if (overlapsVertically(s, p) && areTurnedNeighbourColumns(s, p, context)) return false;
    const std::int64_t ov = horizontalOverlap(s, p);
    const std::int64_t inside = overlapBesideCharacters(p, s, context);
    if (100 * inside > kInsideShare * wP && 100 * ov < kInsideShare * wS && 100 * hP < kPieceHeightPercentOfWidth * wS &&
        hS > 2 * hP) {
        return true;
    }
    if (hasOneCharacter(s) && hasOneCharacter(p)) return true;
    if (overlapsVertically(s, p)) {
        if (s.left + s.right < p.left + p.right) return false;
        // Narrow by its characters: a run of ruby on a skewed page spans a
        // wider box than any of its kana.
        if (100 * widestCharacter(s) < kNarrowPiecePercent * cw && wS < wP) {
            return 100 * overlapBesideCharacters(s, p, context) > kNarrowPiecePercent * wS;
        }
        if (100 * widestCharacter(p) < kNarrowPiecePercent * cw && wP < wS) {
            return overlapBesideCharacters(p, s, context) > wP * kNarrowPiecePercent / 100;
        }
        return 100 * ov > kSideOverlapPercent * wS || 100 * ov > kSideOverlapPercent * wP || wP < cw / 2;
    }
    if (100 * ov < kStackedOverlapPercent * wS && 100 * ov < kStackedOverlapPercent * wP) return false;
    return !gapBlocked(blankBetween(s, p), lines, &s, &p, context, listA, listB, listC);
}

// The line that takes the picture component, or null.
Outline* lineForPicture(const Outline& s, const Outline* lines, const LayoutContext& context, const Outline* listA,
                        const Outline* listB, const Outline* listC) {
    const std::int32_t k = widthOf(s);
    for (Outline* l = lines->next; l != lines; l = l->next) {
        const std::int32_t wL = widthOf(*l);
        const auto reach = static_cast<std::int32_t>(kPictureReach * wL);
        if (std::abs(k - wL) > static_cast<std::int32_t>(kPictureWidthTolerance * wL)) continue;
        if (!overlapsHorizontally(s, *l)) continue;
        if (s.bottom < l->top - reach || s.top > l->bottom + reach) continue;
        const std::int64_t ov = horizontalOverlap(s, *l);
        if (ov * 100 < kPictureOverlapPercent * std::int64_t{wL} && ov * 100 < kPictureOverlapPercent * std::int64_t{k}) {
            continue;
        }
        if (gapBlocked(blankBetween(*l, s), lines, l, nullptr, context, listA, listB, listC)) continue;
        return l;
    }
    return nullptr;
}

// The picture component becomes characters of the line: its own components
// when an alternative image exists, else one box.
int takePicture(Outline* line, const Outline& s, const LayoutContext& context) {
    setRect(*line, unite(rectOf(*line), s));
    if (context.altImage != nullptr && context.altImage->bits != nullptr) {
        // A failed extraction leaves the line with what was found.
        extractOutlines(&line->subOutlines, context.image, rectOf(s), 1, layoutThresholds[minComponentSize],
                        kNoOutlineLimit, 1);
        return kSuccess;
    }
    Outline* c = createOutline(&line->subOutlines);
    if (c == nullptr) return kOutOfMemory;
    setRect(*c, rectOf(s));
    return kSuccess;
}

bool mayMergeBoxes(const Outline& x, const Outline& y, int minOverlap, int maxSize) {
    if (!overlaps(rectOf(x), y)) return false;
    const std::int32_t r = x.bottom - y.top + 1, t = y.bottom - x.top + 1;
    return r >= minOverlap && t >= minOverlap && std::max(r, t) <= maxSize;
}

void absorbBox(Outline* x, Outline* y) {
    setRect(*x, unite(rectOf(*x), *y));
    removeOutline(y);
}

// The candidate table of one small component: up to 30 lines, the last
// place taking every candidate after the 29th.
struct Candidates {
    std::array<Outline*, kCandidateCapacity> lines{};
    int count = 0;
    void add(Outline* line) {
        if (count < kCandidateCapacity - 1) {
            lines[count++] = line;
        } else {
            lines[kCandidateCapacity - 1] = line;
            count = kCandidateCapacity;
        }
    }
};

bool frameEdgeCrosses(const LayoutContext& context, const LayoutRect& u) {
    return horizontalCrossed(context.outlineLists[kHorzFrameEdgeList], u) ||
           verticalCrossed(context.outlineLists[kVertFrameEdgeList], u);
}

void collectCandidates(const LayoutContext& context, const Outline& n, Candidates& candidates) {
    const Outline* blocks = context.outlineLists[outlines];
    const std::int64_t py = pitchY(context);
    const std::int64_t near = std::int64_t{context.columnSpacing} * kNearPercent / 100;
    int overlapping = 0;
    for (const Outline* b = blocks->next; b != blocks; b = b->next) overlapping += overlaps(rectOf(*b), n) ? 1 : 0;
    for (const Outline* b = blocks->next; b != blocks; b = b->next) {
        if (overlapping > 0 && !overlaps(rectOf(*b), n)) continue;
        if (isEmptyList(b->subOutlines)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            if (overlapping == 1 && n.left - (l->right + near) + 1 > context.columnSpacing) break;
            if (n.bottom < l->top - py || l->bottom + py < n.top) continue;
            if (n.right < l->left - near / 2 || n.left > l->right + near) continue;
            if (frameEdgeCrosses(context, unite(rectOf(*l), n))) continue;
            candidates.add(l);
        }
        if (overlapping == 1) break;
    }
}

// Whether the small component may belong to the line: a dot or a broken
// stroke of a character sits within the line's band and within a pitch of
// one of its characters; a speck in the white between columns would only
// widen the line, one in a long blank of it would be read as a mark.
bool belongsToLine(const Outline& n, const Outline& line, const LayoutContext& context) {
    const std::int32_t slack = context.charWidth * kSmallOutlineSlackPercent / 100;
    if (n.left < line.left - slack || n.right > line.right + slack) return false;
    if (isEmptyList(line.subOutlines)) return true;
    const std::int32_t reach = pitchY(context);
    for (const Outline* c = line.subOutlines->next; c != line.subOutlines; c = c->next) {
        if (n.bottom >= c->top - reach && n.top <= c->bottom + reach) return true;
    }
    return false;
}

}  // namespace

int mergeLinesInBlock(Outline* block, const LayoutContext& context, const Outline* listA, const Outline* listB,
                      const Outline* listC) {
    Outline* lines = block->subOutlines;
    if (isEmptyList(lines)) return kSuccess;
    if (sortOutlineList(lines) != kSuccess) return kOutOfMemory;
    for (Outline* s = lines->next; s != lines; s = s->next) {
        for (Outline* p = lines->next; p != lines; p = p->next) {
            if (p == s || !isPieceOf(*s, *p, lines, context, listA, listB, listC)) continue;
            if (mergeInto(p, s) == nullptr) return kOutOfMemory;
            p = lines;
        }
    }
    return sortOutlineList(lines);
}

int attachPicturesToBlockLines(Outline* block, Outline* pictureList, const LayoutContext& context,
                               const Outline* listA, const Outline* listB, const Outline* listC) {
    Outline* lines = block->subOutlines;
    if (isEmptyList(lines) || isEmptyList(pictureList)) return kSuccess;
    if (sortOutlineList(lines) != kSuccess || sortOutlineList(pictureList) != kSuccess) return kOutOfMemory;
    const auto maxWidth = static_cast<std::int32_t>(resolutionUnit(context) * kMaxPictureUnits);
    double widths = 0;
    for (const Outline* l = lines->next; l != lines; l = l->next) widths += l->right - l->left;
    const auto mean = static_cast<std::int32_t>(widths / countOutlines(lines));
    const std::int32_t reach = std::min(maxWidth, mean) / 2;
    const LayoutRect around{block->left - reach, block->top - reach, block->right + reach, block->bottom + reach};
    for (Outline* s = pictureList->next; s != pictureList; s = s->next) {
        if (!contains(around, *s) || widthOf(*s) > maxWidth) continue;
        Outline* line = lineForPicture(*s, lines, context, listA, listB, listC);
        if (line == nullptr) continue;
        if (takePicture(line, *s, context) != kSuccess) return kOutOfMemory;
        s = removeOutline(s);
    }
    return kSuccess;
}

int refineBlockLines(LayoutContext& context, const Outline* listA, const Outline* listB, const Outline* listC) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (isEmptyList(b->subOutlines)) continue;
        if (mergeLinesInBlock(b, context, listA, listB, listC) != kSuccess ||
            attachPicturesToBlockLines(b, context.outlineLists[pictures], context, listA, listB, listC) !=
                kSuccess) {
            return kOutOfMemory;
        }
        fitBoxToMembers(b);
    }
    return kSuccess;
}

int keepSmallOutlinesNearBlocks(LayoutContext& context) {
    Outline* small = context.outlineLists[smallOutlines];
    const Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(small)) return kSuccess;
    if (sortOutlineList(small) != kSuccess) return kOutOfMemory;
    setOutlineClass(small, 0);
    const std::int64_t near = std::int64_t{context.columnSpacing} * kNearPercent / 100;
    const std::int64_t vertical = std::int64_t{pitchY(context)} * kKeepPitchPercent / 100;
    if (!isEmptyList(blocks)) {
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            for (Outline* n = small->next; n != small; n = n->next) {
                if (n->classCode == 1) continue;
                if (b->left - near - n->right + 1 > context.columnSpacing) break;
                const bool nearSide = n->right >= b->left - near && n->left <= b->right + near;
                const bool nearRow = n->bottom >= b->top - vertical && n->top <= b->bottom + vertical;
                if (nearSide && nearRow) n->classCode = 1;
            }
        }
    }
    for (Outline* n = small->next; n != small; n = n->next) {
        if (n->classCode != 1) n = removeOutline(n);
    }
    return kSuccess;
}

Outline* nearestLineForOutline(const Outline& outline, const LayoutContext& context, Outline* const* candidates,
                               int count) {
    if (count <= 0) return nullptr;
    const std::int64_t tx = (outline.left + outline.right) / 2, ty = (outline.top + outline.bottom) / 2;
    const std::int64_t spanLimit = std::int64_t{context.columnWidth} * kNarrowPiecePercent / 100;
    Outline* best = candidates[0];
    std::int64_t bestScore = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count; ++i) {
        Outline* line = candidates[i];
        if (isEmptyList(line->subOutlines)) continue;
        const std::int64_t weight =
            std::abs(tx - line->left) + std::abs(tx - line->right) < spanLimit ? kSpanningWeight : kOtherWeight;
        for (const Outline* c = line->subOutlines->next; c != line->subOutlines; c = c->next) {
            for (const std::int64_t x : {std::int64_t{c->left}, std::int64_t{c->right}}) {
                for (const std::int64_t y : {std::int64_t{c->top}, std::int64_t{c->bottom}}) {
                    const std::int64_t dx = x - tx, dy = y - ty;
                    if (std::abs(dx) >= context.columnSpacing || std::abs(dy) >= pitchY(context)) continue;
                    const std::int64_t score = (dx * dx + dy * dy) * weight;
                    if (score < bestScore) bestScore = score, best = line;
                }
            }
        }
    }
    return best;
}

int mergeCharacterBoxes(Outline* list, int maxGap, int minOverlap, int maxSize) {
    if (isEmptyList(list)) return 0;
    if (sortOutlineList(list) != kSuccess) return kOutOfMemory;
    for (Outline* x = list->next; x != list; x = x->next) {
        for (Outline* y = x->next; y != list && y->right >= x->left; y = y->next) {
            if (!mayMergeBoxes(*x, *y, minOverlap, maxSize)) continue;
            absorbBox(x, y);
            y = x;
        }
        for (Outline* y = x->prev; y != list && y->left - x->right <= maxGap; y = y->prev) {
            if (!mayMergeBoxes(*x, *y, minOverlap, maxSize)) continue;
            absorbBox(x, y);
            y = x;
        }
    }
    if (sortOutlineList(list) != kSuccess) return kOutOfMemory;
    return countOutlines(list);
}

int attachSmallOutlinesToLines(LayoutContext& context, int minOverlap, int maxSize) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks) || isEmptyList(context.outlineLists[smallOutlines])) return kSuccess;
    if (keepSmallOutlinesNearBlocks(context) != kSuccess) return kOutOfMemory;
    Outline* small = context.outlineLists[smallOutlines];
    for (Outline* n = small->next; n != small; n = n->next) {
        if (widthOf(*n) + heightOf(*n) < vertPassParams[vAttachMinSize]) continue;
        Candidates candidates;
        collectCandidates(context, *n, candidates);
        if (candidates.count == 0) continue;
        Outline* line = candidates.count == 1
                            ? candidates.lines[0]
                            : nearestLineForOutline(*n, context, candidates.lines.data(), candidates.count);
        const std::int32_t share = widthOf(*line) / kMinShareOfLineWidth;
        if (widthOf(*n) < share && heightOf(*n) < share) continue;
        if (!belongsToLine(*n, *line, context)) continue;
        if (ensureOutlineList(&line->subOutlines) != kSuccess) return kOutOfMemory;
        setRect(*line, unite(rectOf(*line), *n));
        Outline* previous = n->prev;
        list::unlink(n);
        list::linkBefore(line->subOutlines, n);
        n = previous;
    }
    refitBlocks(blocks);
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (isEmptyList(b->subOutlines)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            if (mergeCharacterBoxes(l->subOutlines, context.gapH, minOverlap, maxSize) == kOutOfMemory) {
                return kOutOfMemory;
            }
        }
    }
    return kSuccess;
}

int removeTinyBlocks(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const auto size = static_cast<std::int32_t>(resolutionUnit(context) * kTinyBlockUnits);
    Outline* small = context.outlineLists[smallOutlines];
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (widthOf(*b) >= size && heightOf(*b) >= size) continue;
        if (!isEmptyList(small)) {
            for (Outline* s = small->next; s != small && s->right >= b->left; s = s->next) {
                if (overlaps(rectOf(*b), *s)) s = removeOutline(s);
            }
        }
        b = removeOutline(b);
    }
    return kSuccess;
}

}  // namespace ostrane
