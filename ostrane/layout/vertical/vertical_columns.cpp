// Column width and spacing of vertical text, and the clean-up of the line
// list before blocks are formed: every line gets a column class (ruby,
// ordinary column, wide group), and lines that are textures or lie in dark
// pictures go.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "layout/components/layout_charsize.h"  // for robustTypicalValue
#include "layout/components/pixel_count.h"      // for countBlackPixelsInRect
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Column classes in a line's class word.
enum ColumnClass : std::int16_t { kUnsetColumn = -1, kWideGroup = 0, kOrdinaryColumn = 1, kRubyColumn = 2 };
// Statistics selection in the class word while the measures run.
constexpr std::int16_t kTaken = 0;
constexpr std::int16_t kNotTaken = -1;

// Lines measured for the width lie within these shares of a character width, percent.
constexpr int kMinWidthPercent = 50;
constexpr int kMaxWidthPercent = 250;
// ... and for the spacing: above half the column width, below two character widths.
constexpr int kMinSpacingWidthPercent = 50;
constexpr int kMaxSpacingWidthPercent = 200;
// Outside tables, only lines taller than this many character widths count.
constexpr int kMeasuredHeightChars = 10;
// Distances are collected up to this many (the work array holds 10,000).
constexpr int kDistanceCapacity = 10000;
constexpr int kMaxDistances = 9996;
// The next line is looked for within this many character gaps.
constexpr int kSpacingReachGaps = 6;
// More small components than this per character cell make a line a texture.
constexpr int kTextureComponentsPerCell = 6;
// Side strips of a line inside a picture: share of the column spacing, percent;
// and their black share above which the line is part of the picture, percent.
constexpr int kSideStripPercent = 80;
constexpr int kDarkSurroundPercent = 32;

bool isMeasured(const LayoutContext& context, const Outline& line, std::int64_t lowerWidth, std::int64_t upperWidth) {
    const std::int32_t w = widthOf(line);
    const std::int64_t minHeight =
        context.attr.areaType == kAreaTable ? 0 : std::int64_t{kMeasuredHeightChars} * context.charWidth;
    return lowerWidth < w && w < upperWidth && heightOf(line) > minHeight;
}

// The smallest blank to a taken line left of `line` that overlaps it vertically.
std::int64_t nearestLeftDistance(const Outline* head, const Outline* line, std::int64_t reach) {
    std::int64_t nearest = -1;
    for (const Outline* x = line->next; x != head; x = x->next) {
        if (x->classCode != kTaken || !overlapsVertically(*x, *line) || x->right >= line->left) continue;
        const std::int64_t distance = std::int64_t{line->left} - x->right + 1;
        if (distance > reach) break;
        if (nearest < 0 || distance < nearest) nearest = distance;
    }
    return nearest;
}

// A line of another class than ruby reaching above and below the narrow line,
// standing to its right or close to its left.
bool hasRubyBase(const Outline* head, const Outline* narrow, const LayoutContext& context) {
    for (const Outline* x = head->next; x != head; x = x->next) {
        if (std::int64_t{narrow->left} - x->right + 1 > context.columnSpacing) break;
        if (x == narrow || x->classCode == kRubyColumn) continue;
        if (x->top < narrow->top && narrow->bottom < x->bottom && x->right > narrow->left - context.columnWidth) {
            return true;
        }
    }
    return false;
}

int smallOutlinesOverlapping(const Outline* small, const Outline& line) {
    int count = 0;
    for (const Outline* s = small->next; s != small && s->right >= line.left; s = s->next) {
        if (overlaps(rectOf(line), *s)) ++count;
    }
    return count;
}

void removeSmallOutlinesOverlapping(Outline* small, const Outline& line) {
    for (Outline* s = small->next; s != small && s->right >= line.left; s = s->next) {
        if (overlaps(rectOf(line), *s)) s = removeOutline(s);
    }
}

bool insideWidened(const Outline& l, const Outline& b, std::int32_t m) {
    return l.left >= b.left - m && l.right <= b.right + m && l.top >= b.top - m && l.bottom <= b.bottom + m;
}

// Whether the strips beside a line inside a picture are dark: then the line
// is part of the picture.
int standsInDarkSurroundings(bool* dark, const LayoutContext& context, const Outline& line, std::int32_t side) {
    *dark = false;
    int inLine = 0, inWidened = 0;
    LayoutRect widened = rectOf(line);
    widened.left -= side;
    widened.right += side;
    if (countBlackPixelsInRect(&inLine, context.image, rectOf(line), 0, 1) == kOutOfMemory ||
        countBlackPixelsInRect(&inWidened, context.image, widened, 0, 1) == kOutOfMemory) {
        return kOutOfMemory;
    }
    const std::int64_t strips =
        std::int64_t{widthOf(widened)} * heightOf(widened) - std::int64_t{widthOf(line)} * heightOf(line);
    if (strips != 0) *dark = (std::int64_t{inWidened} - inLine) * 100 / strips > kDarkSurroundPercent;
    return kSuccess;
}

}  // namespace

int estimateColumnWidth(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kNothingDone;
    if (head->next->next == head) {
        context.columnWidth = widthOf(*head->next);
        return kSuccess;
    }
    if (sortOutlineList(head) != kSuccess) return kOutOfMemory;
    const std::int64_t lower = std::int64_t{context.charWidth} * kMinWidthPercent / 100;
    const std::int64_t upper = std::int64_t{context.charWidth} * kMaxWidthPercent / 100;
    std::int64_t sum = 0;
    int taken = 0;
    for (Outline* l = head->next; l != head; l = l->next) {
        l->classCode = isMeasured(context, *l, lower, upper) ? kTaken : kNotTaken;
        if (l->classCode == kTaken) sum += widthOf(*l), ++taken;
    }
    if (taken == 0) return kNothingDone;
    const std::int64_t mean = sum / taken;
    context.columnWidth = static_cast<std::int32_t>(mean);
    if (taken == 1) return kSuccess;
    std::int64_t squares = 0;
    for (const Outline* l = head->next; l != head; l = l->next) {
        if (l->classCode == kTaken) squares += (mean - widthOf(*l)) * (mean - widthOf(*l));
    }
    const auto sd = static_cast<std::int64_t>(std::sqrt(static_cast<double>(squares / (taken - 1))));
    std::int64_t inSum = 0;
    int inCount = 0;
    for (const Outline* l = head->next; l != head; l = l->next) {
        const std::int32_t w = widthOf(*l);
        if (l->classCode == kTaken && w >= mean - sd && w <= mean + sd) inSum += w, ++inCount;
    }
    if (inCount > 0) context.columnWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, inSum / inCount));
    return kSuccess;
}

int estimateColumnSpacing(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || head->next->next == head) return kNothingDone;
    std::unique_ptr<int[]> distances(new (std::nothrow) int[kDistanceCapacity]);
    if (distances == nullptr) return kOutOfMemory;
    const std::int64_t lower = std::int64_t{context.columnWidth} * kMinSpacingWidthPercent / 100;
    const std::int64_t upper = std::int64_t{context.charWidth} * kMaxSpacingWidthPercent / 100;
    for (Outline* l = head->next; l != head; l = l->next) {
        l->classCode = isMeasured(context, *l, lower, upper) ? kTaken : kNotTaken;
    }
    const std::int64_t reach = std::int64_t{kSpacingReachGaps} * context.gapH;
    int count = 0;
    for (const Outline* l = head->next; l != head && count < kMaxDistances; l = l->next) {
        if (l->classCode != kTaken) continue;
        const std::int64_t nearest = nearestLeftDistance(head, l, reach);
        if (nearest >= 0) distances[count++] = static_cast<int>(nearest);
    }
    if (count == 0) return kNothingDone;
    double fraction = 0;
    const int typical = robustTypicalValue(distances.get(), count, &fraction);
    context.columnSpacing = std::max(typical, 2 * context.columnWidth / 3);
    return kSuccess;
}

int classifyColumns(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (context.attr.areaType == kAreaTable) {
        setOutlineClass(head, kOrdinaryColumn);
        return kSuccess;
    }
    setOutlineClass(head, kUnsetColumn);
    for (Outline* s = head->next; s != head; s = s->next) {
        if (!isRubyNarrow(*s, context)) continue;
        s->classCode = hasRubyBase(head, s, context) ? kRubyColumn : kUnsetColumn;
    }
    const std::int64_t columnLimit = std::int64_t{context.columnWidth} * vertPassParams[vColumnWidthPercent] / 100;
    for (Outline* l = head->next; l != head; l = l->next) {
        if (l->classCode != kRubyColumn) l->classCode = widthOf(*l) <= columnLimit ? kOrdinaryColumn : kWideGroup;
    }
    return kSuccess;
}

int removeTexturedLines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    Outline* small = context.outlineLists[smallOutlines];
    if (isEmptyList(head) || isEmptyList(small)) return kSuccess;
    const double cellHeight = std::max(1, pitchY(context));
    const double cellWidth = std::max(1, pitchX(context));
    for (Outline* l = head->next; l != head; l = l->next) {
        const int count = smallOutlinesOverlapping(small, *l);
        const double o = heightOf(*l) / cellHeight;
        const double t = widthOf(*l) / cellWidth + 0.5;
        if (std::max(o, 1.0) * kTextureComponentsPerCell < count / std::max(t, 1.0)) {
            removeSmallOutlinesOverlapping(small, *l);
            l = removeOutline(l);
        }
    }
    return kSuccess;
}

int removeLinesInsidePictures(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    if (pictureList == nullptr || head == nullptr) return kSuccess;
    const std::int32_t halfWidth = context.columnWidth / 2;
    const std::int32_t side = context.columnSpacing * kSideStripPercent / 100;
    setOutlineClass(head, 0);
    for (Outline* l = head->next; l != head; l = l->next) {
        for (const Outline* b = pictureList->next; b != pictureList; b = b->next) {
            if (insideWidened(*l, *b, halfWidth)) {
                l->classCode = 1;
                break;
            }
        }
    }
    for (Outline* l = head->next; l != head; l = l->next) {
        if (l->classCode != 1) continue;
        bool remove = !(widthOf(*l) > halfWidth && heightOf(*l) > halfWidth);
        if (!remove && standsInDarkSurroundings(&remove, context, *l, side) == kOutOfMemory) return kOutOfMemory;
        if (remove) l = removeOutline(l);
    }
    return kSuccess;
}

}  // namespace ostrane
