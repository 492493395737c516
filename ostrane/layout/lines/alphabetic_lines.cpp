#include "layout/lines/alphabetic_lines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/layout_strings.h"  // for buildStrings
#include "layout/lines/line_repair.h"     // for chooseLineForComponent
#include "records/circular_list.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A line is cut only from this many character heights, and when it has more than kMinBoxesToCut boxes.
constexpr double kMinCutHeightChars = 1.5;
constexpr int kMinBoxesToCut = 6;
// A window of the profile spans a line pitch give or take this share, percent.
constexpr int kWindowSlackPercent = 40;
// A valley is white enough at this share of the profile's mean, percent.
constexpr int kValleyPercent = 35;
// No cut lies closer to the line's bottom than this share of the line height, percent.
constexpr int kLastRowPercent = 80;
constexpr int kMaxCuts = 100;
// Boxes higher than this share of the line height are split at a cut, percent.
constexpr int kSplitBoxPercent = 130;
// A baseline is fitted from this many boxes; fewer give a level one.
constexpr int kMinBaselineBoxes = 5;
// Small boxes reach rows this share of the line spacing above and below, percent.
constexpr int kSmallBoxReachPercent = 20;
constexpr int kMaxCandidateRows = 29;
// Specks below this fraction of their line's height in both directions go.
constexpr int kSpeckDivisor = 20;
// A row of marks nearly touches the row below: their union stays under this share of its height, percent.
constexpr int kFlatRowUnionPercent = 150;

int millimetresTenths(const LayoutContext& c, int tenths) {
    return static_cast<int>(pageResolution(c.image) * 4 / 100.0 * tenths / 10);
}

void growTo(Outline& box, const Outline& part) {
    box.left = std::min(box.left, part.left);
    box.top = std::min(box.top, part.top);
    box.right = std::max(box.right, part.right);
    box.bottom = std::max(box.bottom, part.bottom);
}

void fitToMembers(Outline& row) {
    const Outline* first = row.subOutlines->next;
    row.left = first->left, row.top = first->top, row.right = first->right, row.bottom = first->bottom;
    for (const Outline* b = first->next; b != row.subOutlines; b = b->next) growTo(row, *b);
}

int moveInto(Outline* box, Outline** list) {
    if (ensureOutlineList(list) != kSuccess) return kOutOfMemory;
    list::unlink(box);
    list::linkBefore(*list, box);
    return kSuccess;
}

std::vector<int> rowProfile(const Outline& line) {
    std::vector<int> profile(static_cast<std::size_t>(heightOf(line)), 0);
    for (const Outline* b = line.subOutlines->next; b != line.subOutlines; b = b->next) {
        if (b->bottom <= line.top || b->top >= line.bottom) continue;
        for (int y = std::max(b->top, line.top); y <= std::min(b->bottom, line.bottom); ++y)
            profile[y - line.top] += widthOf(*b);
    }
    return profile;
}

// Splits the boxes that run through a cut into an upper and a lower box.
int splitBoxesAtCuts(const LayoutContext& c, const std::vector<int>& cuts, Outline* boxes) {
    const int margin = millimetresTenths(c, 10);
    for (const int y : cuts) {
        for (Outline* b = boxes->next; b != boxes; b = b->next) {
            if (heightOf(*b) * 100 <= c.lineHeight * kSplitBoxPercent || b->top >= y || b->bottom <= y) continue;
            if (y - b->top <= margin || b->bottom - y <= margin) continue;
            Outline* lower = createOutline(&boxes);
            if (lower == nullptr) return kOutOfMemory;
            *lower = Outline{lower->prev, b->left, y + 1, b->right, b->bottom, b->classCode, b->mark, 0,
                             nullptr, b->flag, b->lineMark, nullptr, lower->next};
            b->bottom = y;
        }
    }
    return kSuccess;
}

struct Baseline {
    double slope = 0, intercept = 0;
    int at(double x) const { return static_cast<int>(x * slope + intercept); }
};

// Least-squares baselines through the bottoms of the boxes of each row.
std::vector<Baseline> fitRowBaselines(const std::vector<const Outline*>& byBottom, const std::vector<int>& cuts,
                                      const Outline& line, const LayoutContext& c) {
    const std::size_t m = cuts.size();
    std::vector<Baseline> baselines(m + 1);
    std::size_t next = 0;
    for (std::size_t k = 0; k <= m; ++k) {
        const int limit = k + 1 < m ? (cuts[k] + cuts[k + 1]) / 2 : k + 1 == m ? (cuts[k] + line.bottom) / 2 : line.bottom;
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (; next < byBottom.size() && byBottom[next]->bottom <= limit; ++next) {
            const Outline& b = *byBottom[next];
            if (heightOf(b) - 1 <= c.charHeight / 2) continue;
            const double x = (b.left + b.right) * 0.5, y = b.bottom;
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        Baseline& base = baselines[k];
        if (n < kMinBaselineBoxes) {
            base.intercept = k < m ? cuts[k] : line.bottom;
            continue;
        }
        const double d = n * sxx - sx * sx;
        if (d == 0) {
            base.intercept = sy / n;
        } else {
            base.slope = (n * sxy - sx * sy) / d;
            base.intercept = (sy * sxx - sx * sxy) / d;
        }
    }
    return baselines;
}

// Deals the boxes of work (in top order) out to one row per baseline.
int dealBoxes(Outline* work, const std::vector<Baseline>& baselines, const Outline& line, Outline** rows) {
    for (const Baseline& base : baselines) {
        Outline* row = createOutline(rows);
        if (row == nullptr) return kOutOfMemory;
        row->classCode = line.classCode;
        row->flag = line.flag;
        const int highest = base.at(base.slope > 0 ? line.left : line.right);
        for (Outline* b = work->next; b != work;) {
            Outline* following = b->next;
            if (base.at((b->left + b->right) * 0.5) >= b->top) {
                if (moveInto(b, &row->subOutlines) != kSuccess) return kOutOfMemory;
            } else if (b->top > highest) {
                break;
            }
            b = following;
        }
        if (list::isEmpty(row->subOutlines)) {
            removeOutline(row);
        } else {
            fitToMembers(*row);
        }
    }
    return kSuccess;
}

bool overlapsStrictly(const Outline& a, const Outline& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Boxes left over join a line of another block (or another line) they overlap.
void giveToOverlappedLines(Outline* work, const Outline* cutLine, Outline* blocks) {
    for (Outline* b = work->next; b != work;) {
        Outline* following = b->next;
        for (Outline* block = blocks->next; block != blocks && b->next == following; block = block->next) {
            if (block->flag != 0 || block->subOutlines == nullptr) continue;
            for (Outline* l = block->subOutlines->next; l != block->subOutlines; l = l->next) {
                if (l == cutLine || !overlapsStrictly(*b, *l)) continue;
                if (moveInto(b, &l->subOutlines) != kSuccess) return;
                growTo(*l, *b);
                sortOutlineByY(l->subOutlines);
                break;
            }
        }
        b = following;
    }
}

// What is still left becomes strings of its own, built with twice the usual reach.
int stringsFromLeftovers(const LayoutContext& c, Outline** work, Outline** rows) {
    if (list::isEmpty(*work)) return kSuccess;
    LayoutContext temp;
    createLayoutContext(temp);
    temp.image = c.image;
    temp.attr = c.attr;
    temp.origAttr = c.origAttr;
    temp.charWidth = c.charWidth, temp.charHeight = c.charHeight;
    temp.gapH = c.gapH, temp.gapV = c.gapV * 2;
    temp.lineHeight = c.lineHeight, temp.lineSpacing = c.lineSpacing;
    temp.extractRect = c.extractRect, temp.areaRect = c.areaRect;
    temp.outlineLists[outlines] = *work;
    *work = nullptr;
    const int pitch = (c.charWidth + c.gapH) * layoutThresholds[pitchPercent] / 100;
    int result = buildStrings(temp, 2 * pitch);
    if (result != kOutOfMemory) result = appendOutlineList(&temp.outlineLists[outlines], rows);
    freeLayoutContext(temp);
    return result == kOutOfMemory ? kOutOfMemory : kSuccess;
}

// Dots, accents and punctuation are taken out of the rows and given back to
// the row they belong to; noise and what belongs nowhere go.
int reattachSmallBoxes(const LayoutContext& c, Outline* rows) {
    const int small = layoutThresholds[smallOutlineSize];
    Outline* smalls = nullptr;
    for (Outline* row = rows->next; row != rows; row = row->next) {
        if (row->subOutlines == nullptr) continue;
        for (Outline* b = row->subOutlines->next; b != row->subOutlines;) {
            Outline* following = b->next;
            if (widthOf(*b) <= small && heightOf(*b) <= small && moveInto(b, &smalls) != kSuccess) return kOutOfMemory;
            b = following;
        }
        // The row was fitted with its small boxes: without the refit a speck
        // far out would keep it stretched, and the reach below would count
        // from the speck instead of the row's text.
        if (!list::isEmpty(row->subOutlines)) fitToMembers(*row);
    }
    if (smalls == nullptr) return kSuccess;
    const int reachV = c.lineSpacing * kSmallBoxReachPercent / 100;
    const int pitch = c.charWidth + c.gapH;
    for (Outline* b = smalls->next; b != smalls;) {
        Outline* following = b->next;
        std::vector<Outline*> candidates;
        if (widthOf(*b) + heightOf(*b) >= layoutThresholds[blockNoiseSize]) {
            for (Outline* row = rows->next; row != rows; row = row->next) {
                if (b->bottom < row->top - reachV || b->top > row->bottom + reachV || b->right < row->left - pitch / 2 ||
                    b->left > row->right + pitch)
                    continue;
                if (static_cast<int>(candidates.size()) == kMaxCandidateRows) candidates.pop_back();
                candidates.push_back(row);
            }
        }
        if (!candidates.empty()) {
            Outline* row = candidates.size() == 1
                               ? candidates.front()
                               : chooseLineForComponent(c, *b, candidates.data(), static_cast<int>(candidates.size()));
            if (moveInto(b, &row->subOutlines) != kSuccess) break;
            growTo(*row, *b);
        }
        b = following;
    }
    releaseOutlines(&smalls);
    // Rows left without boxes go.
    for (Outline* row = rows->next; row != rows; row = row->next)
        if (list::isEmpty(row->subOutlines)) row = removeOutline(row);
    return kSuccess;
}

// Cuts one line; *line moves to the last row that replaced it.
int cutLine(LayoutContext& c, Outline** line, Outline* blocks) {
    Outline& l = **line;
    const int height = heightOf(l);
    if (height < kMinCutHeightChars * c.charHeight || countOutlines(l.subOutlines) <= kMinBoxesToCut) return kSuccess;
    sortOutlineByX(l.subOutlines);
    std::vector<int> cuts;
    if (findRowCuts(&cuts, rowProfile(l), l, c) != kSuccess || cuts.empty()) return kSuccess;
    Outline* work = nullptr;
    Outline* rows = nullptr;
    int result = copyOutlineList(l.subOutlines, &work);
    if (result == kSuccess) result = splitBoxesAtCuts(c, cuts, work);
    if (result == kSuccess) {
        list::insertionSort(work, [](const Outline& a, const Outline& b) { return a.bottom > b.bottom; });
        std::vector<const Outline*> byBottom;
        for (const Outline* b = work->next; b != work; b = b->next) byBottom.push_back(b);
        const std::vector<Baseline> baselines = fitRowBaselines(byBottom, cuts, l, c);
        sortOutlineByY(work);
        result = dealBoxes(work, baselines, l, &rows);
    }
    if (result == kSuccess) {
        giveToOverlappedLines(work, &l, blocks);
        result = stringsFromLeftovers(c, &work, &rows);
    }
    if (result == kSuccess && rows != nullptr) result = reattachSmallBoxes(c, rows);
    releaseOutlines(&work);
    if (result == kSuccess && countOutlines(rows) >= 2) {
        Outline* last = rows->prev;
        result = insertOutlineListAfter(&rows, &l);
        if (result == kSuccess) {
            removeOutline(&l);
            *line = last;
        }
    }
    releaseOutlines(&rows);
    return result;
}

}  // namespace

int findRowCuts(std::vector<int>* cuts, const std::vector<int>& profile, const Outline& line,
                const LayoutContext& c) {
    cuts->clear();
    const int h = static_cast<int>(profile.size());
    const int pitch = c.lineSpacing + c.charHeight;
    const int slack = pitch * kWindowSlackPercent / 100;
    if (h < pitch + slack || h == 0) return kSuccess;
    long long sum = 0;
    for (const int v : profile) sum += v;
    const double valley = static_cast<double>(sum) / h * kValleyPercent / 100;
    const int step = pitch - slack;
    int begin = step, end = pitch + slack;
    while (static_cast<int>(cuts->size()) < kMaxCuts) {
        const int last = std::min(end, h);
        if (begin >= last) break;
        const int f = static_cast<int>(std::min_element(profile.begin() + begin, profile.begin() + last) - profile.begin());
        if (profile[f] > valley) {
            cuts->clear();
            return kNothingDone;
        }
        if (f > h - c.lineHeight * kLastRowPercent / 100) break;
        cuts->push_back(line.top + f);
        begin = f + step;
        end = f + pitch + slack;
        if (end > h) break;
    }
    return kSuccess;
}

int mergeFlatRows(LayoutContext& c) {
    Outline* blocks = c.outlineLists[outlines];
    if (blocks == nullptr) return kSuccess;
    sortOutlineByY(blocks);
    const int b = millimetresTenths(c, 10);
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        Outline* lines = block->subOutlines;
        if (block->flag != 0 || lines == nullptr) continue;
        sortOutlineByY(lines);
        for (Outline* flat = lines->next; flat != lines && flat->next != lines; flat = flat->next) {
            Outline* below = flat->next;
            if (heightOf(*flat) > b || widthOf(*flat) < b || heightOf(*flat) * 2 >= heightOf(*below)) continue;
            if ((below->bottom - flat->top + 1) * 100 >= heightOf(*below) * kFlatRowUnionPercent) continue;
            growTo(*flat, *below);
            if (below->subOutlines != nullptr && appendOutlineList(&below->subOutlines, &flat->subOutlines) != kSuccess)
                return kOutOfMemory;
            removeOutline(below);
        }
    }
    sortOutlineByY(blocks);
    return kSuccess;
}

int cutAlphabeticLines(LayoutContext& c) {
    Outline* blocks = c.outlineLists[outlines];
    if (blocks == nullptr) return kSuccess;
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        if (block->flag != 0 || block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            if (countOutlines(line->subOutlines) < 2) continue;
            if (cutLine(c, &line, blocks) == kOutOfMemory) return kOutOfMemory;
        }
    }
    // Specks smaller than a twentieth of their line in both directions go.
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        if (block->flag != 0 || block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            if (line->subOutlines == nullptr) continue;
            const int speck = heightOf(*line) / kSpeckDivisor;
            for (Outline* box = line->subOutlines->next; box != line->subOutlines; box = box->next)
                if (widthOf(*box) <= speck && heightOf(*box) <= speck) box = removeOutline(box);
        }
    }
    return mergeFlatRows(c);
}

}  // namespace ostrane
