// Rules drawn along text that its characters touch: on a blurred or coarse
// scan an underline (or the side line of a vertical column) joins the
// characters over it into one component, which would be read as one
// character or dropped as a line with them. The rule is cut out of the layout
// image, the strokes that cross it are kept, and the component is replaced by
// the pieces it falls into. The cut is not the line-removal library's: its
// crossing test takes a blurred rule's ragged edge (a pixel beyond the
// measured band) for a stroke through the rule and keeps the rule wherever a
// character touches it, and the ragged edge it leaves becomes specks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for isAlphabeticArea
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/ruled_lines/segment_axis.h"  // for isBlackPixel
#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A rule is longer than three characters (of the larger character side),
// short underlines of Japanese words aside (below):
// the bottom strokes of two neighbouring characters (上陸) that a coarse scan
// joined make a full row two characters long, and the stem of a Latin letter
// with an ascender is one and a half x-heights.
constexpr int kRuleLeastLengthPercent = 300;
// The rule spans the component: the text along it lies within its ends, up to
// this many rule thicknesses (a curved letter or a blurred corner). The letters
// of a word that a coarse scan joined along their baseline or x-height reach
// beyond the full row at the word's ends.
constexpr int kEndOverhangThicknesses = 1;
// A shorter rule, from four fifths of a character, is the underline of a
// word of one or two characters only where the word stands a whole character
// beyond it: the component is then taller than a character by the rule and
// the gap above it (on blurred 150 and 200 dpi scans a third taller than the
// measured size). The bottom bars of characters that a coarse scan joined
// (上陸, 土) lie within the characters' height, and ideographs stand at most
// about an eighth above the measured size, which kana and punctuation lower.
constexpr int kShortRuleLeastPercent = 80;
constexpr int kShortRuleAcrossPercent = 120;
// The word is one line: two characters of a column that a coarse scan joined
// (a bar over the one below) are twice as tall. The rule lies under it.
constexpr int kShortRuleMostAcrossPercent = 160;
constexpr int kShortRuleTextPercent = 100;
// Character sizes below this (pixels) are no measure to judge rules by.
constexpr int kLeastCharSize = 8;
// Components up to this many character sizes across may be a rule with one
// line of text along it; taller ones are frames, tables and pictures.
constexpr int kMostAcrossPercent = 250;
// A rule is at most a quarter of a character thick (the line-removal
// library's own limit), and never thinner than this.
constexpr int kThickestRuleShare = 4;
constexpr int kThinnestRuleLimit = 3;
// The rule is found in steps of half a character along it: a step whose row
// (column) is black over this share of it holds the rule there.
constexpr int kStepPercentOfChar = 50;
constexpr int kFullRowPercent = 90;
// Between neighbouring steps a straight rule moves at most this many pixels
// across (a page skewed by up to about 2 degrees).
constexpr int kMostDriftPerStep = 2;
// A character standing on the rule with a stroke along its bottom (二, 上)
// makes the rule too thick over up to this many steps; they do not end it.
constexpr int kMostStepsUnderACharacter = 2;
// Gaps of up to this many pixels along the rule (noise of the scan) do not end it.
constexpr int kMostGapAlong = 2;
// The text lies on one side: the ink reaches at least this share of a
// character beyond the rule there, and the other side (descenders) holds at
// most a quarter as many black pixels. A dash between characters or after a
// letter, and a line struck through text, have ink on both sides and stay.
constexpr int kLeastTextPercent = 40;
constexpr int kOtherSideInkShare = 4;
// On the image before closing the rule runs alone over at least this share
// of its length (percent): the gaps between characters and words, and under
// characters that stand clear of it. Underlines on blurred 150-dpi scans
// measure 67 % and more, the baselines of words joined by a coarse scan at
// most 55 %.
constexpr int kLeastAlonePercent = 60;
// Pieces of the cut component are those within this many pixels of the rule.
constexpr int kPieceReach = 1;
// A blurred rule's edge is ragged by a pixel: its band is this much wider on
// each side than its measured thickness.
constexpr int kRaggedEdge = 1;
// Pieces are extracted again without a limit on their number.
constexpr int kMaxComponents = 1000000;

// Pixels of the layout image with "along" running with the rule.
struct RuleView {
    const CPICT_INFO& image;
    bool vertical;
    // White outside the image: a rule's run may be followed past a page edge.
    bool black(int along, int across) const {
        const int x = vertical ? across : along, y = vertical ? along : across;
        return x >= 0 && y >= 0 && x < 8 * image.bytesPerRow && y < image.height && isBlackPixel(image, x, y);
    }
};

// The same view, writable, for the cut.
struct CutView : RuleView {
    CPICT_INFO& target;
    CutView(CPICT_INFO& image, bool vertical) : RuleView{image, vertical}, target(image) {}
    void clear(int along, int across) const {
        const int x = vertical ? across : along, y = vertical ? along : across;
        target.bits[static_cast<std::size_t>(y) * target.bytesPerRow + x / 8] &=
            static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
};

// Runs of full rows across one step of the rule: their first and last row.
struct FullRun {
    int first, last;
    int centre2() const { return first + last; }  // twice the centre
};

// A rule found in a component: its centre line's ends and its thickness.
struct FoundRule {
    int along1, along2;    // ends along
    int across1, across2;  // the centre across at each end
    int thickness;
    bool textBefore;  // the text lies before it (above a horizontal rule, left of a vertical one)
};

struct RuleLimits {
    int leastLength;
    int mostThickness;
    int step;
    int leastText;
};

// Full rows of one step [a1, a2] between across c1 and c2.
std::vector<FullRun> fullRunsOf(const RuleView& view, int a1, int a2, int c1, int c2) {
    std::vector<FullRun> runs;
    const int need = (a2 - a1 + 1) * kFullRowPercent / 100;
    int open = -1;
    for (int c = c1; c <= c2 + 1; ++c) {
        int count = 0;
        if (c <= c2) {
            for (int a = a1; a <= a2; ++a) count += view.black(a, c) ? 1 : 0;
        }
        const bool full = c <= c2 && count >= need;
        if (full && open < 0) open = c;
        if (!full && open >= 0) {
            runs.push_back({open, c - 1});
            open = -1;
        }
    }
    return runs;
}

// Whether the rule goes on through steps a1..a2 along at `centre` across (or a
// pixel beside it) over the share of a full row: where the rule is not a full
// run by itself (a character's stroke lying on it, a pixel's drop of a skewed
// page within the step), not where nothing is (the gap between the bars of
// two characters).
bool ruleGoesOnThrough(const RuleView& view, int a1, int a2, int centre) {
    int black = 0;
    for (int a = a1; a <= a2; ++a)
        black += view.black(a, centre) || view.black(a, centre - 1) || view.black(a, centre + 1) ? 1 : 0;
    return black * 100 >= (a2 - a1 + 1) * kFullRowPercent;
}

// The longest straight chain of full runs through neighbouring steps. Each
// run remembers the chain that ends in it.
struct ChainEnd {
    int step;
    int run;
    int length;  // steps in the chain
    int firstStep, firstRun;
};

// The rule's centre across at `along`, on the straight line between its ends.
int centreAt(const FoundRule& rule, int along) {
    return rule.across1 +
           (rule.across2 - rule.across1) * (along - rule.along1) / std::max(1, rule.along2 - rule.along1);
}

// The run at `along` across from the centre c (or a pixel beside it), up to limit on each side.
int runThicknessAt(const RuleView& view, int along, int c, int limit) {
    if (!view.black(along, c)) return 0;
    int first = c, last = c;
    while (first > c - limit && view.black(along, first - 1)) --first;
    while (last < c + limit && view.black(along, last + 1)) ++last;
    return last - first + 1;
}

// The straight centre line through two points of the rule, as across at along.
struct CentreLine {
    double along0, across0, slope;
    int at(int along) const { return static_cast<int>(std::lround(across0 + slope * (along - along0))); }
};

// Extends an end of the rule pixel by pixel while its centre line stays black.
int extendEnd(const RuleView& view, int from, int direction, const CentreLine& line, int bound) {
    int end = from, gap = 0;
    for (int a = from + direction; direction > 0 ? a <= bound : a >= bound; a += direction) {
        const int centre = line.at(a);
        if (view.black(a, centre) || view.black(a, centre - 1) || view.black(a, centre + 1)) {
            end = a;
            gap = 0;
        } else if (++gap > kMostGapAlong) {
            break;
        }
    }
    return end;
}

// How far the component reaches beyond the rule's band on each side (to its
// own edge, as the rule runs through it), and how much ink lies there. The
// band follows the rule's centre line: a skewed page's rule drifts across.
struct Sides {
    int before = 0, after = 0;          // the farthest reach before (above, left) and after the band
    long inkBefore = 0, inkAfter = 0;   // black pixels there, within the rule's length
};

Sides sidesOf(const RuleView& view, const FoundRule& rule, int c1, int c2) {
    Sides sides;
    for (int a = rule.along1; a <= rule.along2; ++a) {
        const int band1 = centreAt(rule, a) - rule.thickness / 2;
        const int band2 = band1 + rule.thickness - 1;
        sides.before = std::max(sides.before, band1 - c1);
        sides.after = std::max(sides.after, c2 - band2);
        for (int c = c1; c < band1; ++c) sides.inkBefore += view.black(a, c) ? 1 : 0;
        for (int c = band2 + 1; c <= c2; ++c) sides.inkAfter += view.black(a, c) ? 1 : 0;
    }
    return sides;
}

// A frame round text: the component's far edge is a rule too, as full as
// this one. Characters seldom fill a row over three characters.
bool looksLikeFrame(const RuleView& view, const FoundRule& rule, int farEdge) {
    int black = 0;
    for (int a = rule.along1; a <= rule.along2; ++a) black += view.black(a, farEdge) ? 1 : 0;
    return black * 100 >= (rule.along2 - rule.along1 + 1) * kFullRowPercent;
}

// The share of the rule's length (percent) where it runs alone, its run
// across no thicker than itself: between characters and words. The letters
// of a word joined along their baseline stand on it nearly everywhere.
int alonePercent(const RuleView& view, const FoundRule& rule, int mostThickness) {
    int alone = 0;
    for (int a = rule.along1; a <= rule.along2; ++a) {
        const int t = runThicknessAt(view, a, centreAt(rule, a), mostThickness);
        if (t > 0 && t <= rule.thickness + 2 * kRaggedEdge) ++alone;
    }
    return alone * 100 / std::max(1, rule.along2 - rule.along1 + 1);
}

// The rule drawn along the text of component o, when it has one.
// view: the image the component was found on; unclosed: the same before closing.
bool findRule(const RuleView& view, const RuleView& unclosed, const Outline& o, const RuleLimits& limits,
              FoundRule& found) {
    const SegmentAxis axis{view.vertical};
    const int a1 = axis.along1(o), a2 = axis.along2(o), c1 = axis.across1(o), c2 = axis.across2(o);
    const int steps = (a2 - a1 + 1) / limits.step;
    if (steps < 2) return false;
    std::vector<std::vector<FullRun>> runs(static_cast<std::size_t>(steps));
    std::vector<std::vector<ChainEnd>> chains(static_cast<std::size_t>(steps));
    ChainEnd best{-1, -1, 0, -1, -1};
    for (int s = 0; s < steps; ++s) {
        const int from = a1 + s * limits.step;
        runs[s] = fullRunsOf(view, from, from + limits.step - 1, c1, c2);
        for (int r = 0; r < static_cast<int>(runs[s].size()); ++r) {
            const FullRun& run = runs[s][r];
            ChainEnd end{s, r, 1, s, r};
            if (run.last - run.first + 1 > limits.mostThickness) {
                chains[s].push_back(end);
                continue;
            }
            // The chain goes on from a step before, across steps where the
            // rule is there but no full run of its own.
            for (int back = 1; back <= kMostStepsUnderACharacter + 1 && back <= s; ++back) {
                for (const ChainEnd& before : chains[s - back]) {
                    const FullRun& prior = runs[s - back][before.run];
                    if (prior.last - prior.first + 1 > limits.mostThickness) continue;
                    if (std::abs(run.centre2() - prior.centre2()) > 2 * kMostDriftPerStep * back) continue;
                    if (back > 1 && !ruleGoesOnThrough(view, a1 + (s - back + 1) * limits.step, from - 1,
                                                       (prior.centre2() + run.centre2()) / 4))
                        continue;
                    if (before.length + back > end.length)
                        end = {s, r, before.length + back, before.firstStep, before.firstRun};
                }
            }
            chains[s].push_back(end);
            if (end.length > best.length) best = end;
        }
    }
    if (best.length < 2) return false;
    const FullRun& first = runs[best.firstStep][best.firstRun];
    const FullRun& last = runs[best.step][best.run];
    // The centre line through the middles of the chain's first and last steps.
    const double middle1 = a1 + best.firstStep * limits.step + (limits.step - 1) / 2.0;
    const double middle2 = a1 + best.step * limits.step + (limits.step - 1) / 2.0;
    const CentreLine line{middle1, first.centre2() / 2.0,
                          (last.centre2() - first.centre2()) / 2.0 / std::max(1.0, middle2 - middle1)};
    FoundRule rule{};
    rule.along1 = extendEnd(view, a1 + best.firstStep * limits.step, -1, line, a1);
    rule.along2 = extendEnd(view, a1 + (best.step + 1) * limits.step - 1, +1, line, a2);
    rule.across1 = line.at(rule.along1);
    rule.across2 = line.at(rule.along2);
    const int length = rule.along2 - rule.along1 + 1;
    if (length < limits.leastLength) return false;
    // The rule's thickness where nothing touches it: the thinnest common run.
    std::vector<int> thickness;
    for (int a = rule.along1; a <= rule.along2; ++a) {
        const int t = runThicknessAt(view, a, centreAt(rule, a), limits.mostThickness);
        if (t > 0) thickness.push_back(t);
    }
    if (thickness.empty()) return false;
    std::nth_element(thickness.begin(), thickness.begin() + static_cast<std::ptrdiff_t>(thickness.size() / 4),
                     thickness.end());
    rule.thickness = thickness[thickness.size() / 4];
    if (rule.thickness > limits.mostThickness) return false;
    const int overhang = std::max(kMostGapAlong, kEndOverhangThicknesses * rule.thickness);
    if (rule.along1 - a1 > overhang || a2 - rule.along2 > overhang) return false;

    // The text lies on one side of it.
    const Sides sides = sidesOf(view, rule, c1, c2);
    const bool textBefore = sides.inkBefore >= sides.inkAfter;
    rule.textBefore = textBefore;
    if ((textBefore ? sides.before : sides.after) < limits.leastText) return false;
    const long textInk = textBefore ? sides.inkBefore : sides.inkAfter;
    const long otherInk = textBefore ? sides.inkAfter : sides.inkBefore;
    if (otherInk * kOtherSideInkShare > textInk) return false;
    if (looksLikeFrame(view, rule, textBefore ? c1 : c2)) return false;
    if (alonePercent(unclosed, rule, limits.mostThickness) < kLeastAlonePercent) return false;
    found = rule;
    return true;
}

// Whether a piece extracted after the cut lay against the rule.
bool touchesRule(const Outline& piece, const FoundRule& rule, bool vertical) {
    const SegmentAxis axis{vertical};
    const int band1 = std::min(rule.across1, rule.across2) - rule.thickness - kPieceReach;
    const int band2 = std::max(rule.across1, rule.across2) + rule.thickness + kPieceReach;
    return axis.along2(piece) >= rule.along1 - kPieceReach && axis.along1(piece) <= rule.along2 + kPieceReach &&
           axis.across2(piece) >= band1 && axis.across1(piece) <= band2;
}

// What a component may be: a rule with a line of text along it, or a short
// rule under a word of one or two characters.
enum class Candidate { none, rule, shortRule };

Candidate candidateOf(const Outline& o, const LayoutContext& context, bool vertical) {
    const int along = vertical ? heightOf(o) : widthOf(o);
    const int across = vertical ? widthOf(o) : heightOf(o);
    const int charAlong = vertical ? context.charHeight : context.charWidth;
    const int charAcross = vertical ? context.charWidth : context.charHeight;
    const int charSize = std::max(context.charWidth, context.charHeight);
    if (across * 100 > charAcross * kMostAcrossPercent) return Candidate::none;
    if (along * 100 >= charSize * kRuleLeastLengthPercent)
        return across * 100 >= charAcross * kLeastTextPercent && along > across ? Candidate::rule : Candidate::none;
    // Latin letters stand on full rows too (E, L, Z), a capital a half taller
    // than the measured size, and a stem of b, d or h runs down a letter's
    // side: only areas known to be Japanese (not yet probed for their script)
    // and horizontal rules.
    if (vertical || isAlphabeticArea(context) || context.attr.detectLanguage == 1) return Candidate::none;
    return along * 100 >= charAlong * kShortRuleLeastPercent && across * 100 >= charAcross * kShortRuleAcrossPercent &&
                   across * 100 <= charAcross * kShortRuleMostAcrossPercent
               ? Candidate::shortRule
               : Candidate::none;
}

RuleLimits limitsFor(const LayoutContext& context, bool vertical, Candidate candidate) {
    const int charAlong = vertical ? context.charHeight : context.charWidth;
    const int charAcross = vertical ? context.charWidth : context.charHeight;
    const bool shortRule = candidate == Candidate::shortRule;
    RuleLimits limits{};
    limits.leastLength = shortRule ? charAlong * kShortRuleLeastPercent / 100
                                   : std::max(context.charWidth, context.charHeight) * kRuleLeastLengthPercent / 100;
    limits.mostThickness =
        std::max(kThinnestRuleLimit, std::max(context.charWidth, context.charHeight) / kThickestRuleShare);
    limits.step = std::max(1, charAlong * kStepPercentOfChar / 100);
    limits.leastText = charAcross * (shortRule ? kShortRuleTextPercent : kLeastTextPercent) / 100;
    return limits;
}

// Clears the rule from the image. At each point along it the run across
// through its centre is measured in depth, positive away from the text: the
// band is the rule's measured thickness and a ragged pixel either side. Ink
// beyond the band on the text side is a character touching it and keeps its
// pixels; ink that goes on more than a thickness beyond the band on the far
// side is a descender. A stroke with both goes through the rule and stays
// whole; anything else of the run is the rule, however ragged its edge.
void eraseRule(const CutView& view, const FoundRule& rule, int mostThickness) {
    const int farSign = rule.textBefore ? +1 : -1;
    const int half = rule.thickness / 2 + kRaggedEdge;
    for (int a = rule.along1; a <= rule.along2; ++a) {
        int c = centreAt(rule, a);
        if (!view.black(a, c)) {
            if (view.black(a, c - 1)) --c;
            else if (view.black(a, c + 1)) ++c;
            else continue;
        }
        const auto acrossAt = [&](int depth) { return c + farSign * depth; };
        int textEnd = 0, farEnd = 0;  // depths of the run's ends
        while (textEnd > -2 * mostThickness && view.black(a, acrossAt(textEnd - 1))) --textEnd;
        while (farEnd < 2 * mostThickness && view.black(a, acrossAt(farEnd + 1))) ++farEnd;
        const bool touchedByText = textEnd < -half;
        const bool goesOnBeyond = farEnd > half + rule.thickness;
        if (touchedByText && goesOnBeyond) continue;
        const int from = touchedByText ? -half : textEnd;
        const int to = goesOnBeyond ? half : farEnd;
        for (int depth = from; depth <= to; ++depth) view.clear(a, acrossAt(depth));
    }
}

// Cuts the rule out of the layout image and moves the pieces of o that lay
// against it to *pieces, releasing o. Returns 1 or -111.
int cutRule(LayoutContext& context, Outline* o, const FoundRule& rule, const RuleLimits& limits, bool vertical,
            Outline** pieces) {
    eraseRule(CutView{*context.image, vertical}, rule, limits.mostThickness);
    Outline* found = nullptr;
    const int extracted = extractOutlines(&found, context.image, LayoutRect{o->left, o->top, o->right, o->bottom}, 1,
                                          layoutThresholds[minComponentSize], kMaxComponents, 1);
    if (extracted == kOutOfMemory) return kOutOfMemory;
    if (found != nullptr) {
        for (Outline* p = found->next; p != found; p = p->next) {
            if (!touchesRule(*p, rule, vertical)) p = removeOutline(p);
        }
        if (appendOutlineList(&found, pieces) != kSuccess) {
            releaseOutlines(&found);
            return kOutOfMemory;
        }
    }
    removeOutline(o);
    return kSuccess;
}

}  // namespace

int cutRulesAlongText(LayoutContext& context, const std::uint8_t* unclosedBits) {
    Outline*& head = context.outlineLists[outlines];
    if (list::isEmpty(head) || context.image == nullptr || context.image->bits == nullptr ||
        context.charWidth < kLeastCharSize || context.charHeight < kLeastCharSize)
        return kSuccess;
    // The caller's underline removal cuts the page's ruled lines out of the
    // text where it was asked for and the lines were found.
    if (context.attr.removeUnderlines == 1 && context.rules != nullptr && context.rules->horizontal != nullptr &&
        context.lineFreeImage != nullptr)
        return kSuccess;
    // The layout image as read, before the closing joined what lies close
    // together; it is only read.
    CPICT_INFO unclosed = *context.image;
    if (unclosedBits != nullptr) unclosed.bits = const_cast<std::uint8_t*>(unclosedBits);
    Outline* pieces = nullptr;
    int status = kSuccess;
    for (Outline* o = head->next; o != head && status == kSuccess; o = o->next) {
        for (const bool vertical : {false, true}) {
            const Candidate candidate = candidateOf(*o, context, vertical);
            if (candidate == Candidate::none) continue;
            const RuleLimits limits = limitsFor(context, vertical, candidate);
            FoundRule rule{};
            if (!findRule(RuleView{*context.image, vertical}, RuleView{unclosed, vertical}, *o, limits, rule)) continue;
            if (candidate == Candidate::shortRule && !rule.textBefore) continue;
            Outline* before = o->prev;
            status = cutRule(context, o, rule, limits, vertical, &pieces);
            o = before;
            break;
        }
    }
    if (status == kSuccess && pieces != nullptr) {
        if (appendOutlineList(&pieces, &head) != kSuccess) status = kOutOfMemory;
        else sortOutlineByY(head);
    }
    releaseOutlines(&pieces);
    return status;
}

}  // namespace ostrane
