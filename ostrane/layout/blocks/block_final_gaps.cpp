// White columns and white rows inside a block: a profile of the boxes along
// one axis, its empty runs, and the runs that can part the block in two.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "records/outline.h"  // for createOutline, countOutlines, releaseOutlines
#include "records/status.h"   // for kSuccess, kOutOfMemory
#include "layout/blocks/block_final_passes.h"
#include "layout/layout_context.h"  // for LayoutContext, TableLine
#include "layout/lines/strings_area.h"    // for areaDpi, tenthsOfMillimetre, rectangle helpers
#include "morvash.h"                // for CALLOC, FREE

namespace ostrane {

namespace {

// Boxes narrower (along the axis) than this take no part in the profile, 0.1 mm.
constexpr double kProfileBoxTenths = 8;
// Gaps in the outer fifths of a block part nothing, percent of its extent.
constexpr int kOuterPercent = 20;
// Gaps further than this many character sizes from the block's centre part it
// only beside a table line.
constexpr int kCentreReachChars = 3;
// Each kept gap loses this share of its extent on both sides, percent.
constexpr int kNarrowPercent = 30;
// Column gaps are wider than this share of a character pitch, row bands higher
// than this share of a line pitch, percent.
constexpr int kColumnGapPercent = 130;
constexpr int kRowBandPercent = 115;

// One axis of the block: x for white columns, y for white rows.
struct Axis {
    bool rows;
    std::int32_t lo(const Outline& o) const { return rows ? o.top : o.left; }
    std::int32_t hi(const Outline& o) const { return rows ? o.bottom : o.right; }
    // A gap from a to b on the axis, spanning the block across it.
    void set(Outline& gap, const Outline& block, std::int32_t a, std::int32_t b) const {
        setRect(gap, rows ? LayoutRect{block.left, a, block.right, b} : LayoutRect{a, block.top, b, block.bottom});
    }
};

// What a gap must be to part the block.
struct GapRules {
    std::int32_t minBox;     // boxes counted in the profile are at least this long on the axis
    std::int32_t minGap;     // narrower gaps are dropped
    std::int32_t charSize;   // the character's size on the axis
    const TableLine* lines;  // table lines across the axis
    std::int32_t lineCount;
};

bool nearTableLine(const GapRules& rules, const Axis& axis, std::int32_t centre) {
    for (std::int32_t i = 0; i < rules.lineCount; ++i) {
        const std::int32_t at = axis.rows ? rules.lines[i].y1 : rules.lines[i].x1;
        if (std::abs(std::int64_t{at} - centre) < std::int64_t{kCentreReachChars} * rules.charSize) return true;
    }
    return false;
}

bool partsBlock(const Outline& gap, const Outline& block, const Axis& axis, const GapRules& rules) {
    const std::int32_t from = axis.lo(gap), to = axis.hi(gap);
    if (to - from + 1 < rules.minGap) return false;
    const std::int32_t centre = (from + to) / 2;
    const std::int32_t extent = axis.hi(block) - axis.lo(block) + 1;
    const std::int32_t outer = extent * kOuterPercent / 100;
    if (centre < axis.lo(block) + outer || centre > axis.hi(block) - outer) return false;
    const std::int32_t blockCentre = (axis.lo(block) + axis.hi(block)) / 2;
    if (std::abs(std::int64_t{centre} - blockCentre) >= std::int64_t{kCentreReachChars} * rules.charSize) {
        return nearTableLine(rules, axis, centre);
    }
    return true;
}

// The boxes of the lines after the first `skip` cover the profile.
void fillProfile(std::int32_t* profile, const Outline& block, const Axis& axis, const GapRules& rules, int skip) {
    const Outline* lines = block.subOutlines;
    int index = 0;
    for (const Outline* line = lines->next; line != lines; line = line->next, ++index) {
        if (index < skip || line->subOutlines == nullptr) continue;
        for (const Outline* box = line->subOutlines->next; box != line->subOutlines; box = box->next) {
            if (axis.hi(*box) - axis.lo(*box) + 1 < rules.minBox) continue;
            const std::int32_t from = std::max(axis.lo(*box), axis.lo(block));
            const std::int32_t to = std::min(axis.hi(*box), axis.hi(block));
            for (std::int32_t at = from; at <= to; ++at) ++profile[at - axis.lo(block)];
        }
    }
}

int findGaps(Outline** gaps, const Outline& block, const Axis& axis, const GapRules& rules, int skip) {
    *gaps = nullptr;
    if (skip >= countOutlines(block.subOutlines) - 1) return kSuccess;
    const std::int32_t extent = axis.hi(block) - axis.lo(block) + 1;
    if (extent <= 0) return kSuccess;
    auto* profile = static_cast<std::int32_t*>(CALLOC(extent, sizeof(std::int32_t)));
    if (profile == nullptr) return kOutOfMemory;
    fillProfile(profile, block, axis, rules, skip);
    int result = kSuccess;
    for (std::int32_t at = 0; at < extent && result == kSuccess; ++at) {
        if (profile[at] != 0) continue;
        const std::int32_t from = at;
        while (at + 1 < extent && profile[at + 1] == 0) ++at;
        Outline gap{};
        axis.set(gap, block, axis.lo(block) + from, axis.lo(block) + at);
        if (!partsBlock(gap, block, axis, rules)) continue;
        const std::int32_t cut = (at - from + 1) * kNarrowPercent / 100;
        Outline* kept = createOutline(gaps);
        if (kept == nullptr) {
            result = kOutOfMemory;
            break;
        }
        axis.set(*kept, block, axis.lo(gap) + cut, axis.hi(gap) - cut);
    }
    FREE(profile, static_cast<std::size_t>(extent) * sizeof(std::int32_t));
    if (result != kSuccess) releaseOutlines(gaps);
    return result;
}

}  // namespace

int findBlockColumnGaps(Outline** gaps, const Outline& block, const LayoutContext& context, int skip) {
    const std::int32_t pitch = context.gapH + context.charWidth;
    const GapRules rules{tenthsOfMillimetre(areaDpi(context), kProfileBoxTenths), pitch * kColumnGapPercent / 100,
                         context.charWidth, context.vLines, context.vLines != nullptr ? context.vLineCount : 0};
    return findGaps(gaps, block, Axis{false}, rules, skip);
}

int whiteRowsForTierSplit(Outline** rows, const Outline& block, const LayoutContext& context, int skip) {
    const std::int32_t pitch = context.gapV + context.charHeight;
    const GapRules rules{tenthsOfMillimetre(areaDpi(context), kProfileBoxTenths), pitch * kRowBandPercent / 100,
                         context.charHeight, context.hLines, context.hLines != nullptr ? context.hLineCount : 0};
    return findGaps(rows, block, Axis{true}, rules, skip);
}

}  // namespace ostrane
