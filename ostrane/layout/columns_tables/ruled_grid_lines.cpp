// Column and row entries of a table area from its ruled separators, with
// borders at the edges of its text, and the pruning of entries that lie too
// close together or beside a ruled line.
#include "layout/columns_tables/ruled_grid_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cpict_info.h"
#include "layout/columns_tables/cell_grid.h"  // for TableLineKind, sortLineEntries, removeLineEntry
#include "layout/layout_context.h"
#include "layout/lines/strings_area.h"              // for areaDpi, tenthsOfMillimetre
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectV, anySeparatorMeetsRectH
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr std::int16_t kTextFlag = 2;
constexpr std::int16_t kUserFlag = 1;
// Lengths in tenths of a millimetre: 3 mm around a column rule, 7 mm the
// shortest column rule, 4 mm the largest merge distance; 3 mm around a row
// rule, 7 mm the longest needed row rule, 1 mm the smallest row gap and block.
constexpr double kNearRuleTenthMm = 30.0;
constexpr double kShortestColumnRuleTenthMm = 70.0;
constexpr double kMergeTenthMm = 40.0;
constexpr double kRowRuleLengthTenthMm = 70.0;
constexpr double kRowGapTenthMm = 10.0;
// Shares in percent.
constexpr int kMergePercentOfPitch = 85;
constexpr int kBlockPercentOfPitch = 50;
constexpr int kLongRulePercent = 70;
constexpr int kRowRuleAreaPercent = 80;
constexpr int kRowGapPercentOfChar = 40;
constexpr int kRowBlockPercentOfChar = 20;
// An entry through the middle of a block (20 % in from each side) cuts it;
// cutting more than 20 % of the rows' (columns') blocks removes the entry.
constexpr int kBlockMiddlePercent = 20;
constexpr int kThroughBlocksPercent = 20;
// White columns and rows: wider than 80 % of the character pitch (half the
// column spacing in vertical areas), profiles floored at a fiftieth of their
// largest value, blocks counted 5 % in from their sides (a fifth of a
// character in from their tops and bottoms).
constexpr int kWhitePercentOfPitch = 80;
constexpr int kWhiteColumnPercentOfSpacing = 50;
constexpr int kVerticalRowGapPercent = 60;
constexpr long long kProfileFloorDivisor = 50;
constexpr int kProfileInsetPercent = 5;
constexpr int kRowInsetDivisor = 5;

// Entries run along y for columns (their position is x) and along x for rows.
struct EntryAxis {
    bool rows;
    int position(const TableLine& e) const { return rows ? e.y1 : e.x1; }
    int blockFrom(const Outline& o) const { return rows ? o.top : o.left; }
    int blockTo(const Outline& o) const { return rows ? o.bottom : o.right; }
};

void sortEntries(const EntryAxis& ax, TableLine* entries, int count) {
    if (!ax.rows) {
        sortLineEntries(entries, count);
        return;
    }
    for (int i = 1; i < count; ++i) {
        const TableLine moving = entries[i];
        int j = i;
        for (; j > 0 && entries[j - 1].y1 > moving.y1; --j) entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}

void addEntry(TableLine* entries, int& count, const TableLine& entry) {
    if (count < kTableLineCapacity) entries[count++] = entry;
}

// Whether a block of at least `least` across lies strictly between positions a < b.
bool blockBetween(const EntryAxis& ax, const Outline* blocks, int a, int b, int least) {
    if (blocks == nullptr) return false;
    for (const Outline* o = blocks->next; o != blocks; o = o->next) {
        if (a < ax.blockFrom(*o) && ax.blockTo(*o) < b && ax.blockTo(*o) - ax.blockFrom(*o) + 1 >= least) return true;
    }
    return false;
}

// Which of two neighbouring entries goes: -1 none, else the index. Kinds 10
// and then 20 go first; a border (40) keeps both; otherwise the later entry
// goes unless it is the user's, then the earlier one unless it is too.
int entryToDrop(const TableLine* e, int i, bool kindsFirst) {
    if (kindsFirst) {
        if (e[i + 1].kind == kWhiteLine) return i + 1;
        if (e[i].kind == kWhiteLine) return i;
        if (e[i + 1].kind == kColumnStartLine) return i + 1;
        if (e[i].kind == kColumnStartLine) return i;
    }
    if (e[i].kind == kBorderLine || e[i + 1].kind == kBorderLine) return -1;
    if (e[i + 1].flag != kUserFlag) return i + 1;
    if (e[i].flag != kUserFlag) return i;
    return -1;
}

// Neighbouring entries closer than `merge` with no block of at least `least`
// between them are reduced to one.
void pruneNeighbours(const EntryAxis& ax, TableLine* entries, int& count, const Outline* blocks, int merge,
                     int least) {
    for (int i = 0; i + 1 < count && count >= 3;) {
        const int a = ax.position(entries[i]), b = ax.position(entries[i + 1]);
        if (blockBetween(ax, blocks, a, b, least) || std::abs(b - a) + 1 >= merge) {
            ++i;
            continue;
        }
        const int drop = entryToDrop(entries, i, true);
        if (drop < 0) {
            ++i;
            continue;
        }
        removeLineEntry(entries, drop, count);
        --count;
    }
}

TableLine entryAt(const EntryAxis& ax, int at, const LayoutRect& extent, std::int16_t kind, std::int16_t flag) {
    return ax.rows ? TableLine{extent.left, at, extent.right, at, kind, flag}
                   : TableLine{at, extent.top, at, extent.bottom, kind, flag};
}

// Borders where blocks reach beyond the first or the last entry, and at
// both edges when there is no entry, or on the far side of a single one.
void addBorders(const EntryAxis& ax, TableLine* entries, int& count, const Outline* blocks, const LayoutRect& extent,
                int before, int after) {
    const int lo = ax.rows ? extent.top : extent.left, hi = ax.rows ? extent.bottom : extent.right;
    bool reachesBefore = false, reachesAfter = false;
    if (blocks != nullptr) {
        for (const Outline* o = blocks->next; o != blocks; o = o->next) {
            reachesBefore |= ax.blockFrom(*o) < (count > 0 ? ax.position(entries[0]) : hi);
            reachesAfter |= ax.blockTo(*o) > (count > 0 ? ax.position(entries[count - 1]) : lo);
        }
    }
    if (reachesBefore) addEntry(entries, count, entryAt(ax, lo + before, extent, kBorderLine, kTextFlag));
    if (reachesAfter) addEntry(entries, count, entryAt(ax, hi + after, extent, kBorderLine, kTextFlag));
    sortEntries(ax, entries, count);
}

void closeSingleOrNone(const EntryAxis& ax, TableLine* entries, int& count, const LayoutRect& extent, int before,
                       int after) {
    const int lo = ax.rows ? extent.top : extent.left, hi = ax.rows ? extent.bottom : extent.right;
    if (count == 0) {
        addEntry(entries, count, entryAt(ax, lo + before, extent, kBorderLine, kTextFlag));
        addEntry(entries, count, entryAt(ax, hi + after, extent, kBorderLine, kTextFlag));
    } else if (count == 1) {
        const bool firstHalf = ax.position(entries[0]) < (lo + hi) / 2;
        addEntry(entries, count, entryAt(ax, firstHalf ? hi + after : lo + before, extent, kBorderLine, kTextFlag));
    }
    sortEntries(ax, entries, count);
}

// Runs of the extent's columns (rows) that the blocks leave white: every
// block overlapping the extent adds its height (width) to the columns (rows)
// of its extent shrunk by `shrink` at both ends (all of it when that leaves
// nothing); every value then loses a fiftieth of the largest.
struct Run {
    int from, to;
};

std::vector<Run> whiteRuns(const EntryAxis& ax, const Outline* blocks, const LayoutRect& extent, int shrink) {
    const int lo = ax.rows ? extent.top : extent.left, hi = ax.rows ? extent.bottom : extent.right;
    std::vector<Run> runs;
    if (hi < lo) return runs;
    std::vector<long long> profile(static_cast<std::size_t>(hi - lo + 1), 0);
    if (blocks != nullptr) {
        for (const Outline* o = blocks->next; o != blocks; o = o->next) {
            if (o->right <= extent.left || o->left >= extent.right || o->bottom <= extent.top || o->top >= extent.bottom)
                continue;
            int from = ax.blockFrom(*o) + shrink, to = ax.blockTo(*o) - shrink;
            if (from > to) {
                from = ax.blockFrom(*o);
                to = ax.blockTo(*o);
            }
            const int weight = ax.rows ? widthOf(*o) : heightOf(*o);
            for (int a = std::max(from, lo); a <= std::min(to, hi); ++a) profile[static_cast<std::size_t>(a - lo)] += weight;
        }
    }
    const long long floor = *std::max_element(profile.begin(), profile.end()) / kProfileFloorDivisor;
    for (int a = lo; a <= hi; ++a) {
        long long& v = profile[static_cast<std::size_t>(a - lo)];
        v = std::max(0LL, v - floor);
        if (v != 0) continue;
        if (!runs.empty() && runs.back().to == a - 1) {
            runs.back().to = a;
        } else {
            runs.push_back({a, a});
        }
    }
    return runs;
}

// Whether blocks lie wholly before the position and begin after it.
bool blocksOnBothSides(const EntryAxis& ax, const Outline* blocks, int at) {
    bool before = false, after = false;
    if (blocks == nullptr) return false;
    for (const Outline* o = blocks->next; o != blocks; o = o->next) {
        before |= ax.blockTo(*o) < at;
        after |= ax.blockFrom(*o) > at;
    }
    return before && after;
}

// White runs wider than `least` with blocks on both sides become white entries (kind 10).
void addWhiteEntries(const EntryAxis& ax, LayoutContext& context, TableLine* entries, int& count, int least,
                     int merge, int shrink) {
    const Outline* blocks = context.outlineLists[outlines];
    const LayoutRect& extent = context.textExtent;
    for (const Run& r : whiteRuns(ax, blocks, extent, shrink)) {
        const int middle = (r.from + r.to) / 2;
        if (r.to - r.from + 1 <= least || !blocksOnBothSides(ax, blocks, middle)) continue;
        addEntry(entries, count, entryAt(ax, middle, extent, kWhiteLine, kTextFlag));
    }
    sortEntries(ax, entries, count);
    pruneNeighbours(ax, entries, count, blocks, merge, 0);
}

// Entries found from text (not the user's, no rule, no border) that cut
// through the middle of more than a fifth as many blocks as there are
// crossing rows (columns) go, while at least `keep` entries are left.
void dropThroughBlocks(const EntryAxis& ax, const Outline* blocks, TableLine* e, int& count, int crossing, int keep) {
    for (int i = 0; i < count && count >= keep;) {
        if (e[i].flag == kUserFlag || e[i].kind == kSeparatorLine || e[i].kind == kBorderLine || blocks == nullptr) {
            ++i;
            continue;
        }
        const int at = ax.position(e[i]);
        int through = 0;
        for (const Outline* o = blocks->next; o != blocks; o = o->next) {
            const int margin = (ax.blockTo(*o) - ax.blockFrom(*o) + 1) * kBlockMiddlePercent / 100;
            through += (ax.blockFrom(*o) + margin < at && at < ax.blockTo(*o) - margin) ? 1 : 0;
        }
        if (through * 100 / crossing > kThroughBlocksPercent) {
            removeLineEntry(e, i, count);
            --count;
            continue;
        }
        ++i;
    }
    sortEntries(ax, e, count);
}

// An entry beside a ruled entry, with no block centre between them, gives
// way to the rule (pairs from index `first` on, while three entries are
// left); with attribute byte 22 nothing gives way and the text's edges are
// closed by borders more than a millimetre beyond the outer entries.
void dropBesideRules(const EntryAxis& ax, const LayoutContext& context, TableLine* e, int& count, int first) {
    const Outline* blocks = context.outlineLists[outlines];
    const bool wholeArea = context.attr.wholeAreaExtent != 0;
    for (int i = first; i + 1 < count && count >= 3;) {
        bool centreBetween = false;
        if (blocks != nullptr) {
            for (const Outline* o = blocks->next; o != blocks && !centreBetween; o = o->next) {
                const int centre = (ax.blockFrom(*o) + ax.blockTo(*o)) / 2;
                centreBetween = ax.position(e[i]) < centre && centre < ax.position(e[i + 1]);
            }
        }
        const bool pass = e[i].flag == kUserFlag || (e[i].kind == kSeparatorLine && e[i + 1].kind == kSeparatorLine) ||
                          centreBetween || wholeArea;
        if (!pass && (e[i].kind == kSeparatorLine || e[i + 1].kind == kSeparatorLine)) {
            removeLineEntry(e, e[i].kind == kSeparatorLine ? i + 1 : i, count);
            --count;
            continue;
        }
        ++i;
    }
    if (context.attr.wholeAreaExtent == 1 && count > 0) {
        const int mm = tenthsOfMillimetre(areaDpi(context), kRowGapTenthMm);
        const LayoutRect& extent = context.textExtent;
        const int lo = ax.rows ? extent.top : extent.left, hi = ax.rows ? extent.bottom : extent.right;
        if (hi - ax.position(e[count - 1]) > mm) addEntry(e, count, entryAt(ax, hi, extent, kBorderLine, kTextFlag));
        if (ax.position(e[0]) - lo > mm) addEntry(e, count, entryAt(ax, lo, extent, kBorderLine, kTextFlag));
    }
    sortEntries(ax, e, count);
}

}  // namespace

int findWhiteColumns(LayoutContext& context) {
    if (context.vLines == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const int pitch = (context.gapH + context.charWidth) * kWhitePercentOfPitch / 100;
    const bool horizontal = context.attr.direction == 0 || context.attr.direction == 2;
    const int least = horizontal ? pitch : context.columnSpacing * kWhiteColumnPercentOfSpacing / 100;
    const int merge = std::min(pitch, tenthsOfMillimetre(dpi, kMergeTenthMm));
    addWhiteEntries(EntryAxis{false}, context, context.vLines, context.vLineCount, least, merge,
                    context.charWidth * kProfileInsetPercent / 100);
    return kSuccess;
}

int addWhiteRowLines(LayoutContext& context) {
    if (context.hLines == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const bool horizontal = context.attr.direction == 0 || context.attr.direction == 2;
    const int pitch = context.charHeight + context.gapV;
    const int merge = horizontal
                          ? std::min(context.charHeight * kRowGapPercentOfChar / 100, tenthsOfMillimetre(dpi, kRowGapTenthMm))
                          : std::min(pitch * kVerticalRowGapPercent / 100, tenthsOfMillimetre(dpi, kNearRuleTenthMm));
    const int least = horizontal ? context.charHeight * kRowBlockPercentOfChar / 100 : pitch * kWhitePercentOfPitch / 100;
    addWhiteEntries(EntryAxis{true}, context, context.hLines, context.hLineCount, least, merge,
                    context.charHeight / kRowInsetDivisor);
    return kSuccess;
}

int addRuledColumnsAndBorders(LayoutContext& context) {
    if (context.vLines == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const LayoutRect& extent = context.textExtent;
    const int m3 = tenthsOfMillimetre(dpi, kNearRuleTenthMm), m7 = tenthsOfMillimetre(dpi, kShortestColumnRuleTenthMm);
    const int pitch = context.gapH + context.charWidth;
    const int merge = std::min(pitch * kMergePercentOfPitch / 100, tenthsOfMillimetre(dpi, kMergeTenthMm));
    const int least = std::min(pitch * kBlockPercentOfPitch / 100, m3);
    const EntryAxis ax{false};
    TableLine* entries = context.vLines;
    int& count = context.vLineCount;
    if (const Outline* rules = context.outlineLists[vSeparators]; rules != nullptr) {
        for (const Outline* s = rules->next; s != rules; s = s->next) {
            const int height = heightOf(*s);
            if (context.attr.layoutOpt2 == 0 &&
                anySeparatorMeetsRectH(context.outlineLists[hSeparators],
                                       {s->left - m3, s->top - m3, s->right + m3, s->bottom + m3}) == 0 &&
                height < heightOf(extent) * kLongRulePercent / 100)
                continue;
            if (height <= m7) continue;
            const int meets = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, extent);
            if (meets == kRectLeftOfSegment) break;
            if (meets != 1) continue;
            addEntry(entries, count, {s->left, extent.top, s->right, extent.bottom, kSeparatorLine, s->mark});
        }
    }
    sortEntries(ax, entries, count);
    addBorders(ax, entries, count, context.outlineLists[outlines], extent, 0, 0);
    pruneNeighbours(ax, entries, count, context.outlineLists[outlines], merge, least / 2);
    closeSingleOrNone(ax, entries, count, extent, 0, 0);
    return kSuccess;
}

int dropColumnsBesideRules(LayoutContext& context) {
    if (context.vLines == nullptr) return kSuccess;
    dropBesideRules(EntryAxis{false}, context, context.vLines, context.vLineCount, 1);
    return kSuccess;
}

int dropColumnsThroughBlocks(LayoutContext& context) {
    if (context.vLines == nullptr || context.vLineCount < 3 || context.hLineCount < 2) return kSuccess;
    dropThroughBlocks(EntryAxis{false}, context.outlineLists[outlines], context.vLines, context.vLineCount,
                      context.hLineCount - 1, 3);
    return kSuccess;
}

int dropRowLinesThroughText(LayoutContext& context) {
    if (context.hLines == nullptr || context.hLineCount <= 2 || context.vLineCount < 2) return kSuccess;
    dropThroughBlocks(EntryAxis{true}, context.outlineLists[outlines], context.hLines, context.hLineCount,
                      context.vLineCount - 1, 3);
    return kSuccess;
}

int dedupeRowLines(LayoutContext& context) {
    if (context.hLines == nullptr) return kSuccess;
    dropBesideRules(EntryAxis{true}, context, context.hLines, context.hLineCount, 0);
    return kSuccess;
}

int rowLinesFromSeparators(LayoutContext& context) {
    if (context.hLines == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const LayoutRect& content = context.textExtent;
    const int near = tenthsOfMillimetre(dpi, kNearRuleTenthMm);
    const int minLength = std::min(widthOf(context.areaRect) * kRowRuleAreaPercent / 100,
                                   tenthsOfMillimetre(dpi, kRowRuleLengthTenthMm));
    const int minGap = std::min(context.charHeight * kRowGapPercentOfChar / 100, tenthsOfMillimetre(dpi, kRowGapTenthMm));
    const int minBlock =
        std::min(context.charHeight * kRowBlockPercentOfChar / 100, tenthsOfMillimetre(dpi, kRowGapTenthMm));
    const EntryAxis ax{true};
    TableLine* entries = context.hLines;
    int& count = context.hLineCount;
    if (const Outline* rules = context.outlineLists[hSeparators]; rules != nullptr) {
        for (const Outline* s = rules->next; s != rules; s = s->next) {
            if (s->top > content.bottom) break;
            const int length = widthOf(*s);
            const bool crossed = [&] {
                                     const Outline* columns = context.outlineLists[vSeparators];
                                     if (columns == nullptr) return false;
                                     const LayoutRect grown{s->left - near, s->top - near, s->right + near,
                                                            s->bottom + near};
                                     for (const Outline* v = columns->next; v != columns; v = v->next)
                                         if (segmentMeetsRectV(v->left, v->top, v->right, v->bottom, grown) == 1)
                                             return true;
                                     return false;
                                 }();
            if (context.attr.layoutOpt3 == 0 && !crossed && length < widthOf(content) * kLongRulePercent / 100)
                continue;
            if (length <= minLength) continue;
            if (segmentMeetsRectH(s->left, s->top, s->right, s->bottom, content) != 1) continue;
            addEntry(entries, count, {content.left, s->top, content.right, s->bottom, kSeparatorLine, s->mark});
        }
    }
    sortEntries(ax, entries, count);
    addBorders(ax, entries, count, context.outlineLists[outlines], content, -1, 1);
    pruneNeighbours(ax, entries, count, context.outlineLists[outlines], minGap, minBlock);
    closeSingleOrNone(ax, entries, count, content, 0, 0);
    return kSuccess;
}

}  // namespace ostrane
