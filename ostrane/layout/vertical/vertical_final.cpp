// The last passes over the lines of vertical blocks before output: a
// character inside another of its line goes, a line that is really a heading
// character over several narrow columns is split, and narrow lines beside a
// wider one are marked ruby.
#include <algorithm>
#include <cstdint>

#include "layout/blocks/block_output_refit.h"  // for refitBlocks, fitBoxToMembers
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// A block's flag byte: vertical writing.
constexpr std::uint8_t kVerticalBlock = 1;
// Lines split under a heading character: at least this many characters and character widths wide.
constexpr int kMinSplitCharacters = 10;
constexpr int kMinSplitWidthChars = 2;
// The columns under a heading read characters twice the line gap apart.
constexpr int kSplitGapFactor = 2;
// Ruby lines: at most this many characters; the line they belong to is wider by this factor, percent.
constexpr int kMaxRubyCharacters = 40;
constexpr int kRubyBaseWidthPercent = 160;
// Ruby marks in a line's lineMark.
constexpr std::uint8_t kNarrowLine = 1;
constexpr std::uint8_t kRubyLine = 2;
constexpr std::int16_t kTierSeparatorClass = 1;

bool isVerticalBlock(const Outline& b) { return b.flag == kVerticalBlock && !isEmptyList(b.subOutlines); }

// The columns of the characters below a heading, grouped afresh with twice
// the line gap, into *subLines; 1 or -111.
int groupUnderHeading(LayoutContext& context, const Outline* characters, Outline** subLines) {
    LayoutContext sub{};
    sub.charWidth = context.charWidth;
    sub.charHeight = context.charHeight;
    sub.gapH = context.gapH;
    sub.gapV = kSplitGapFactor * context.gapV;
    sub.lineHeight = context.lineHeight;
    sub.lineSpacing = context.lineSpacing;
    sub.image = context.image;
    sub.altImage = context.altImage;
    sub.attr = context.attr;
    sub.origAttr = context.origAttr;
    sub.outlineLists[hSeparators] = context.outlineLists[hSeparators];
    sub.outlineLists[vSeparators] = context.outlineLists[vSeparators];
    int result = copyOutlineList(characters, &sub.outlineLists[outlines]);
    if (result == kSuccess) {
        const int join = kSplitGapFactor * (pitchY(context) * vertPassParams[vJoinPercent] / 100);
        result = groupVerticalLines(sub, join);
    }
    sub.outlineLists[hSeparators] = nullptr;
    sub.outlineLists[vSeparators] = nullptr;
    *subLines = sub.outlineLists[outlines];
    sub.outlineLists[outlines] = nullptr;
    clearLayoutContext(sub);
    return result;
}

// Splits one line under its heading characters; 1, or -111.
int splitUnderHeading(LayoutContext& context, Outline* line) {
    const std::int32_t e = widthOf(*line);
    sortOutlineByY(line->subOutlines);
    const Outline* first = line->subOutlines->next;
    const Outline* second = first->next;
    int heading = 0;
    if (2 * widthOf(*second) >= e) heading = 2;
    else if (2 * widthOf(*first) >= e) heading = 1;
    if (heading == 0) return kSuccess;
    const Outline* rest = heading == 2 ? second->next : second;
    // The characters below the heading, as a list of their own.
    Outline* below = nullptr;
    for (const Outline* c = rest; c != line->subOutlines; c = c->next) {
        Outline* copy = createOutline(&below);
        if (copy == nullptr) {
            releaseOutlines(&below);
            return kOutOfMemory;
        }
        setRect(*copy, rectOf(*c));
        copy->mark = c->mark;
    }
    Outline* subLines = nullptr;
    const int grouped = groupUnderHeading(context, below, &subLines);
    releaseOutlines(&below);
    if (grouped != kSuccess) {
        releaseOutlines(&subLines);
        return grouped;
    }
    bool fits = countOutlines(subLines) >= 2;
    if (fits) {
        for (const Outline* s = subLines->next; s != subLines; s = s->next) fits = fits && 2 * widthOf(*s) <= e;
    }
    if (!fits) {
        releaseOutlines(&subLines);
        return kSuccess;
    }
    // The line keeps its heading; the columns under it follow it in the block.
    while (countOutlines(line->subOutlines) > heading) removeOutline(line->subOutlines->prev);
    fitBoxToMembers(line);
    insertOutlineListAfter(&subLines, line);
    Outline* separator = createOutline(&context.outlineLists[kHorzWhiteSpaceList]);
    if (separator == nullptr) return kOutOfMemory;
    setRect(*separator, {line->left, line->bottom + 1, line->right, line->bottom + 2});
    separator->classCode = kTierSeparatorClass;
    return kSuccess;
}

// The line that makes the narrow line R its ruby: the first to its left
// overlapping it, reaching close to it and wider by 60 %, or null.
const Outline* rubyBase(const Outline* lines, const Outline* r, const LayoutContext& context) {
    for (const Outline* p = r->next; p != lines && p->right >= r->left - context.columnSpacing; p = p->next) {
        if (!overlapsVertically(*p, *r)) continue;
        if (p->right > r->left - context.columnWidth / 2 &&
            std::int64_t{widthOf(*p)} * 100 > std::int64_t{widthOf(*r)} * kRubyBaseWidthPercent) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

int absorbContainedCharacters(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (!isVerticalBlock(*b)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            Outline* chars = l->subOutlines;
            if (isEmptyList(chars)) continue;
            for (Outline* c = chars->next; c != chars; c = c->next) {
                for (Outline* x = c->next; x != chars && x->right >= c->left; x = x->next) {
                    if (!liesInside(*x, *c)) continue;
                    if (x->mark == 1) c->mark = 1;
                    x = removeOutline(x);
                }
                for (Outline* x = c->prev; x != chars && x->left <= c->right; x = x->prev) {
                    if (!liesInside(*x, *c)) continue;
                    if (x->mark == 1) c->mark = 1;
                    Outline* following = x->next;
                    removeOutline(x);
                    x = following;
                }
            }
        }
    }
    return kSuccess;
}

int splitWideLines(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const std::int64_t minWidth = std::int64_t{kMinSplitWidthChars} * context.charWidth;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (!isVerticalBlock(*b)) continue;
        for (Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            if (countOutlines(l->subOutlines) < kMinSplitCharacters || widthOf(*l) < minWidth) continue;
            if (splitUnderHeading(context, l) != kSuccess) return kOutOfMemory;
        }
    }
    sortOutlineByCenterY(context.outlineLists[kHorzWhiteSpaceList]);
    return kSuccess;
}

int markRubyLines(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const bool keepRuby = context.attr.areaType == kAreaTable || context.attr.deleteRuby != 1;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (!isVerticalBlock(*b)) continue;
        Outline* lines = b->subOutlines;
        for (Outline* r = lines->next; r != lines; r = r->next) {
            if (!isRubyNarrow(*r, context) || countOutlines(r->subOutlines) > kMaxRubyCharacters) continue;
            // Specks beside a column are no ruby: a ruby line holds kana.
            if (holdsOnlySpecks(*r, context)) {
                r = removeOutline(r);
            } else if (r->next == lines || rubyBase(lines, r, context) == nullptr) {
                r->lineMark = kNarrowLine;
            } else if (keepRuby) {
                r->lineMark = kRubyLine;
            } else {
                r = removeOutline(r);
            }
        }
    }
    return refitBlocks(blocks);
}

}  // namespace ostrane
