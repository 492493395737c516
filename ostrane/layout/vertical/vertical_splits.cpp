// Splitting vertical blocks that merging left too large: a block over two
// tiers is cut along the white bands between them (a heading column running
// through the tiers becomes a block of its own), and a block over several
// groups of columns is cut at the wide gutters between them. In tables a block
// over two rows of cells is cut at the white band on the row edge.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/blocks/block_final_passes.h"  // for whiteRowsForTierSplit, findBlockColumnGaps
#include "layout/blocks/block_output_refit.h"  // for refitBlocks, refitBlock
#include "layout/columns_tables/cell_grid.h"   // for hasCellGrid, cellCount, cellAt
#include "layout/components/layout_charsize.h" // for robustTypicalValue
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/circular_list.h"             // for list::unlink, list::linkBefore
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// A block's flag byte: vertical writing; its class while it is being split.
constexpr std::uint8_t kVerticalBlock = 1;
constexpr std::int16_t kBeingSplit = 1;
// Tall blocks, resolution units (400 and 300 px at 250 dpi), and the lines they need.
constexpr double kTierSplitHeightUnits = 40;
constexpr double kColumnSplitHeightUnits = 30;
constexpr int kMinTierSplitLines = 4;
constexpr int kMinColumnSplitLines = 4;
// Characters at least this high (resolution units x 0.1, 0.8 mm) that reach into a band are cut away.
constexpr double kCutCharacterUnits = 0.8;
// Gutters between column groups: at least three column pitches wide.
constexpr int kGutterPitches = 3;
// Row edges of tables: white bands inside a block lower than half the line
// gap are no bands; a band splits when at least 1.1 character heights high,
// or 2.5 times the block's typical band (but half a character height at
// least), and when a cell's top edge lies within 1.5 character heights of it.
constexpr int kRowBandMinPercentOfGap = 50;
constexpr int kRowBandPercentOfChar = 110;
constexpr int kRowBandPercentOfTypical = 250;
constexpr int kRowBandFloorPercentOfChar = 50;
constexpr int kRowEdgeNearPercentOfChar = 150;

// Rows of white across a block, top and bottom inclusive.
struct Band {
    std::int32_t top, bottom;
    std::int32_t height() const { return bottom - top + 1; }
};

bool isSplittable(const Outline& b, std::int32_t minHeight, int minLines) {
    return b.classCode != kBeingSplit && b.flag == kVerticalBlock && heightOf(b) >= minHeight &&
           countOutlines(b.subOutlines) >= minLines;
}

// A new block after the others, like `from`.
Outline* newBlockLike(Outline** blocks, const Outline& from) {
    Outline* b = createOutline(blocks);
    if (b == nullptr) return nullptr;
    setRect(*b, rectOf(from));
    b->classCode = kBeingSplit;
    b->mark = from.mark;
    b->flag = from.flag;
    b->pixelCount = from.pixelCount;
    return b;
}

// Moves the line record into the block's line list.
int moveLine(Outline* line, Outline* block) {
    if (ensureOutlineList(&block->subOutlines) != kSuccess) return kOutOfMemory;
    list::unlink(line);
    list::linkBefore(block->subOutlines, line);
    return kSuccess;
}

int clearClassesAndRefit(Outline* blocks) {
    if (isEmptyList(blocks)) return kSuccess;
    refitBlocks(blocks);
    setOutlineClass(blocks, 0);
    return kSuccess;
}

// Deletes of two band lists the lower of every overlapping pair (equal: the one of b).
void keepHigherBands(Outline* a, Outline* b) {
    for (Outline* x = a->next; x != a; x = x->next) {
        for (Outline* y = b->next; y != b; y = y->next) {
            if (!overlaps(rectOf(*x), *y)) continue;
            if (heightOf(*x) < heightOf(*y)) {
                x = removeOutline(x);
                break;
            }
            y = removeOutline(y);
        }
    }
}

bool hasBands(const Outline* bands) { return !isEmptyList(bands); }

// The bands to cut the block at and the lines to set apart first, or none.
int chooseTierBands(const Outline& block, const LayoutContext& context, Outline** bands, int* lead) {
    Outline* a = nullptr;
    Outline* b = nullptr;
    if (whiteRowsForTierSplit(&a, block, context, 0) != kSuccess ||
        whiteRowsForTierSplit(&b, block, context, 1) != kSuccess) {
        releaseOutlines(&a);
        releaseOutlines(&b);
        return kOutOfMemory;
    }
    if (hasBands(a) && hasBands(b)) keepHigherBands(a, b);
    if (hasBands(a)) {
        *bands = a, *lead = 0;
        releaseOutlines(&b);
        return kSuccess;
    }
    releaseOutlines(&a);
    if (hasBands(b)) {
        *bands = b, *lead = 1;
        return kSuccess;
    }
    releaseOutlines(&b);
    Outline* c = nullptr;
    if (whiteRowsForTierSplit(&c, block, context, 2) != kSuccess) {
        releaseOutlines(&c);
        return kOutOfMemory;
    }
    const std::int32_t centre = (block.top + block.bottom) / 2;
    if (c != nullptr) {
        for (Outline* x = c->next; x != c; x = x->next) {
            if (x->top > centre || x->bottom < centre) x = removeOutline(x);
        }
    }
    if (countOutlines(c) == 1) {
        *bands = c, *lead = 2;
    } else {
        releaseOutlines(&c);
    }
    return kSuccess;
}

// The runs of rows of the block that none of its characters covers, at
// least minHeight high, top to bottom.
std::vector<Band> whiteRowsInBlock(const Outline& block, std::int32_t minHeight) {
    std::vector<Band> bands;
    const std::int32_t height = heightOf(block);
    if (height <= 0 || isEmptyList(block.subOutlines)) return bands;
    // Characters starting and ending at each row, summed into the rows' cover.
    std::vector<int> change(static_cast<std::size_t>(height) + 1, 0);
    for (const Outline* l = block.subOutlines->next; l != block.subOutlines; l = l->next) {
        if (isEmptyList(l->subOutlines)) continue;
        for (const Outline* c = l->subOutlines->next; c != l->subOutlines; c = c->next) {
            const bool inside = c->left < block.right && c->right > block.left && c->top < block.bottom &&
                                c->bottom > block.top;
            if (!inside) continue;
            ++change[std::max(c->top, block.top) - block.top];
            --change[std::min(c->bottom, block.bottom) - block.top + 1];
        }
    }
    int cover = 0;
    for (std::int32_t y = 0; y < height;) {
        cover += change[y];
        if (cover != 0) {
            ++y;
            continue;
        }
        const std::int32_t start = y;
        while (y + 1 < height && cover + change[y + 1] == 0) cover += change[++y];
        const Band band{block.top + start, block.top + y};
        if (band.height() >= minHeight) bands.push_back(band);
        ++y;
    }
    return bands;
}

// The least height of a band that may split the block.
std::int32_t splittingBandHeight(const std::vector<Band>& bands, const LayoutContext& context) {
    std::vector<int> heights;
    for (const Band& b : bands) heights.push_back(b.height());
    double fraction = 0;
    const std::int32_t typical = robustTypicalValue(heights.data(), static_cast<int>(heights.size()), &fraction);
    const std::int32_t enough = std::max(typical * kRowBandPercentOfTypical / 100,
                                         context.charHeight * kRowBandFloorPercentOfChar / 100);
    return std::min(context.charHeight * kRowBandPercentOfChar / 100, enough);
}

bool nearCellTop(const Band& band, const LayoutContext& context, std::int32_t near) {
    for (int k = 0; k < cellCount(context); ++k) {
        const std::int32_t top = cellAt(context, k).top;
        if (top - near < band.bottom && band.top < top + near) return true;
    }
    return false;
}

// Moves the characters of the line from the first whose centre lies below y
// into a new line of `lower`, or the whole line when that is its first.
int moveLineBelow(Outline* line, std::int32_t y, Outline* lower) {
    Outline* characters = line->subOutlines;
    if (isEmptyList(characters)) return kSuccess;
    sortOutlineByY(characters);
    Outline* first = characters->next;
    while (first != characters && (first->top + first->bottom) / 2 <= y) first = first->next;
    if (first == characters) return kSuccess;
    if (first == characters->next) return moveLine(line, lower);
    if (ensureOutlineList(&lower->subOutlines) != kSuccess) return kOutOfMemory;
    Outline* part = createOutline(&lower->subOutlines);
    if (part == nullptr) return kOutOfMemory;
    part->classCode = line->classCode;
    part->mark = line->mark;
    part->flag = line->flag;
    while (first != characters) {
        Outline* following = first->next;
        if (moveLine(first, part) != kSuccess) return kOutOfMemory;
        first = following;
    }
    return kSuccess;
}

}  // namespace

int splitBlockAtY(LayoutContext& context, Outline* block, std::int32_t y) {
    Outline** blocks = &context.outlineLists[outlines];
    if (block == nullptr || isEmptyList(*blocks) || y < block->top || y > block->bottom) return kSuccess;
    Outline* lower = createOutline(blocks);
    if (lower == nullptr) return kOutOfMemory;
    lower->classCode = block->classCode;
    lower->mark = block->mark;
    lower->flag = block->flag;
    lower->pixelCount = block->pixelCount;
    int result = kSuccess;
    if (!isEmptyList(block->subOutlines)) {
        for (Outline* l = block->subOutlines->next; l != block->subOutlines && result == kSuccess;) {
            Outline* following = l->next;
            result = moveLineBelow(l, y, lower);
            l = following;
        }
    }
    refitBlock(block);
    if (isEmptyList(lower->subOutlines)) removeOutline(lower);
    else refitBlock(lower);
    return result;
}

int splitBlocksAtRowEdges(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (!hasCellGrid(context) || isEmptyList(blocks)) return kSuccess;
    const std::int32_t near = context.charHeight * kRowEdgeNearPercentOfChar / 100;
    const std::int32_t minHeight = context.gapV * kRowBandMinPercentOfGap / 100;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        const std::vector<Band> bands = whiteRowsInBlock(*b, minHeight);
        if (bands.empty()) continue;
        const std::int32_t enough = splittingBandHeight(bands, context);
        for (const Band& band : bands) {
            if (band.height() < enough || !nearCellTop(band, context, near)) continue;
            if (splitBlockAtY(context, b, (band.top + band.bottom) / 2) != kSuccess) return kOutOfMemory;
            break;
        }
    }
    return refitBlocks(blocks);
}

int splitBlockAtBands(Outline* block, const Outline* bands, LayoutContext& context, int lead) {
    Outline** blocks = &context.outlineLists[outlines];
    if (isEmptyList(bands) || isEmptyList(block->subOutlines)) return kSuccess;
    block->classCode = kBeingSplit;
    if (lead > 0) {
        Outline* apart = newBlockLike(blocks, *block);
        if (apart == nullptr) return kOutOfMemory;
        for (int i = 0; i < lead && !isEmptyList(block->subOutlines); ++i) {
            if (moveLine(block->subOutlines->next, apart) != kSuccess) return kOutOfMemory;
        }
        refitBlock(apart);
        refitBlock(block);
    }
    const auto cutHeight = static_cast<std::int32_t>(resolutionUnit(context) * kCutCharacterUnits);
    std::vector<const Outline*> ordered;
    for (const Outline* b = bands->next; b != bands; b = b->next) ordered.push_back(b);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Outline* x, const Outline* y) { return x->top < y->top; });
    for (const Outline* band : ordered) {
        Outline* upper = newBlockLike(blocks, *block);
        if (upper == nullptr) return kOutOfMemory;
        for (Outline* l = block->subOutlines->next; l != block->subOutlines; l = l->next) {
            if (isEmptyList(l->subOutlines)) continue;
            Outline* part = nullptr;
            for (Outline* c = l->subOutlines->next; c != l->subOutlines;) {
                Outline* following = c->next;
                if (c->bottom < band->top) {
                    if (part == nullptr) {
                        part = createOutline(&upper->subOutlines);
                        if (part == nullptr) return kOutOfMemory;
                        setRect(*part, rectOf(*c));
                    }
                    if (moveLine(c, part) != kSuccess) return kOutOfMemory;
                } else if (heightOf(*c) >= cutHeight && c->bottom > band->top && c->top < band->bottom) {
                    removeOutline(c);
                }
                c = following;
            }
        }
        refitBlock(upper);
    }
    return refitBlocks(*blocks);
}

int splitBlockAtColumnGaps(Outline* block, const Outline* gaps, LayoutContext& context) {
    Outline** blocks = &context.outlineLists[outlines];
    if (isEmptyList(gaps) || isEmptyList(block->subOutlines)) return kSuccess;
    // Gaps from the right: the lines right of each gap's middle form a group.
    std::vector<std::int32_t> middles;
    for (const Outline* g = gaps->next; g != gaps; g = g->next) middles.push_back((g->left + g->right) / 2);
    std::sort(middles.rbegin(), middles.rend());
    middles.push_back(INT32_MIN);
    for (const std::int32_t middle : middles) {
        Outline* group = newBlockLike(blocks, *block);
        if (group == nullptr) return kOutOfMemory;
        for (Outline* l = block->subOutlines->next; l != block->subOutlines;) {
            Outline* following = l->next;
            if ((l->left + l->right) / 2 > middle && moveLine(l, group) != kSuccess) return kOutOfMemory;
            l = following;
        }
        if (isEmptyList(group->subOutlines)) removeOutline(group);
        else refitBlock(group);
    }
    return kSuccess;
}

int splitTallBlocksIntoTiers(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    clearClassesAndRefit(blocks);
    const auto minHeight = static_cast<std::int32_t>(resolutionUnit(context) * kTierSplitHeightUnits);
    for (Outline* c = blocks->next; c != blocks; c = c->next) {
        if (!isSplittable(*c, minHeight, kMinTierSplitLines)) continue;
        Outline* bands = nullptr;
        int lead = 0;
        if (chooseTierBands(*c, context, &bands, &lead) != kSuccess) return kOutOfMemory;
        const int split = splitBlockAtBands(c, bands, context, lead);
        releaseOutlines(&bands);
        if (split != kSuccess) return kOutOfMemory;
    }
    clearClassesAndRefit(blocks);
    return sortOutlineList(context.outlineLists[outlines]);
}

int splitBlocksIntoColumnGroups(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    clearClassesAndRefit(blocks);
    const auto minHeight = static_cast<std::int32_t>(resolutionUnit(context) * kColumnSplitHeightUnits);
    const std::int64_t minGutter = std::int64_t{kGutterPitches} * (context.columnSpacing + context.columnWidth);
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (!isSplittable(*b, minHeight, kMinColumnSplitLines)) continue;
        Outline* gaps = nullptr;
        if (findBlockColumnGaps(&gaps, *b, context, 0) != kSuccess) {
            releaseOutlines(&gaps);
            return kOutOfMemory;
        }
        if (gaps != nullptr) {
            for (Outline* g = gaps->next; g != gaps; g = g->next) {
                if (widthOf(*g) < minGutter) g = removeOutline(g);
            }
        }
        if (!isEmptyList(gaps)) {
            b->classCode = kBeingSplit;
            const int split = splitBlockAtColumnGaps(b, gaps, context);
            releaseOutlines(&gaps);
            if (split != kSuccess) return kOutOfMemory;
            b = removeOutline(b);
            continue;
        }
        releaseOutlines(&gaps);
    }
    clearClassesAndRefit(blocks);
    return sortOutlineList(context.outlineLists[outlines]);
}

}  // namespace ostrane
