// Word spaces of European text. The gaps are measured on a working copy of
// the line whose boxes are first evened out (evenly pitched text) or
// corrected for letters that lean into their neighbours (proportional text);
// a discriminant-analysis split of the gap histogram gives the word gap.
#include <algorithm>
#include "records/rect.h"  // for widthOf, heightOf
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "records/layout_lists.h"  // for copyRecgList, freeRecgList
#include "records/status.h"        // for kOutOfMemory
#include "fld_line.h"
#include "layout/binarise/binarise_otsu.h"  // for findOtsuThreshold
#include "recg.h"
#include "recognition/box_helpers.h"  // for shrinkToBlackColumns
#include "recognition/spaces_line.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// Full-width Shift-JIS codes. Capitals, small letters and digits each form an unbroken run, which
// the range tests and the offsets from kSmallA rely on.
constexpr std::uint16_t kCapitalA = 0x8260, kCapitalJ = 0x8269, kCapitalZ = 0x8279;
constexpr std::uint16_t kSmallA = 0x8281, kSmallF = 0x8286, kSmallJ = 0x828A;
constexpr std::uint16_t kDigitZero = 0x824F, kDigitNine = 0x8258;
// Small letters that sit on the baseline without a descender.
constexpr const char* kBaselineSmallLetters = "abcdefhiklmnorstuvwxz";
// Pixels. Returned when there are too few gaps to judge, and also the starting value that the
// first refined threshold has to undercut. A gap of 100 or more still counts as a word gap.
constexpr int kNoThreshold = 100;
constexpr int kMaxRefinements = 5;
constexpr int kHistogramLimit = 256;
constexpr double kMinGapSpread = 0.6;

// Index access to the records of a circular list, without its head. It holds pointers only, so it
// must not be used after the list is freed.
struct Boxes {
    std::vector<Recg*> records;
    std::size_t size() const { return records.size(); }
    Recg& operator[](std::size_t i) const { return *records[i]; }
};

Boxes boxesOf(Recg* list) {
    Boxes boxes;
    for (Recg* r = list->next; r != list; r = r->next) boxes.records.push_back(r);
    return boxes;
}

struct Stats {
    double mean = 0, sd = 0;
};

Stats statsOf(const std::vector<double>& values) {
    Stats s;
    if (values.empty()) return s;
    double sum = 0, squares = 0;
    for (double v : values) sum += v, squares += v * v;
    s.mean = sum / static_cast<double>(values.size());
    s.sd = std::sqrt(std::max(0.0, squares / static_cast<double>(values.size()) - s.mean * s.mean));
    return s;
}

// Both flags can be set together, and then both corrections run. Without a positive gap neither is
// set.
struct Spread {
    bool evenPitch = false, proportional = false;
    int widestBox = 0;
};

// Compares how much the gaps vary with how much the distances between box centres vary. In evenly
// pitched text the centres are regular while narrow letters make the gaps uneven: deviations of 5
// for gaps and 2 for centres set evenPitch alone, 5 and 5 set both flags.
Spread gapSpreadFlags(const Boxes& boxes) {
    Spread spread;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        spread.widestBox = std::max(spread.widestBox, boxes[i].right - boxes[i].left);
    std::vector<double> gaps;
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        if (const int g = boxes[i + 1].left - boxes[i].right; g > 0) gaps.push_back(g);
    if (gaps.empty()) return spread;
    const Stats all = statsOf(gaps);
    std::vector<double> inner, centres;
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
        const int g = boxes[i + 1].left - boxes[i].right;
        // The limits are strict, so equal gaps leave nothing inside; both deviations are then 0
        // and only proportional is set.
        if (g <= 0 || g <= all.mean - 2 * all.sd || g >= all.mean + 2 * all.sd) continue;
        inner.push_back(g);
        centres.push_back((g + boxes[i + 1].right - boxes[i].left) / 2.0);
    }
    const double sigmaGap = statsOf(inner).sd, sigmaPitch = statsOf(centres).sd;
    spread.evenPitch = 0.9 * sigmaPitch < sigmaGap;
    spread.proportional = sigmaGap <= 1.2 * sigmaPitch;
    return spread;
}

// Evenly pitched text: narrow boxes grow towards the full cell so that the
// gaps between them show only the word gaps.
void widenNarrowBoxes(const Boxes& boxes, int w, int widest) {
    // For w 30 and a widest box of 28, limit is 32, and right minus left stays below it.
    const int c = (w + widest) / 4, limit = (w + widest) / 2 + 3;
    // One column a side per pass, so neighbouring boxes share the room between them instead of the
    // first one taking it all.
    for (int pass = 0; pass < c + 3; ++pass) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            Recg& b = boxes[i];
            const int roomStart = i == 0 ? b.left - (c + 3) : boxes[i - 1].right + 1;
            const int roomEnd = i + 1 == boxes.size() ? b.right + (c + 3) : boxes[i + 1].left - 1;
            // A box grows only if both sides have room, which keeps it centred on its letter and
            // never lets it touch a neighbour.
            if (b.left - 1 < roomStart || b.right + 1 > roomEnd || b.right - (b.left - 1) >= limit) continue;
            --b.left;
            if (b.right + 1 - b.left < limit) ++b.right;
        }
    }
}

bool onBaseline(std::uint16_t c) {
    if ((c >= kCapitalA && c <= kCapitalZ) || (c >= kDigitZero && c <= kDigitNine)) return true;
    if (c < kSmallA || c > kSmallA + 25) return false;
    for (const char* s = kBaselineSmallLetters; *s != '\0'; ++s)
        if (c - kSmallA == *s - 'a') return true;
    return false;
}

// Mean bottom of the letters standing on the baseline; -1 when none.
int letterBaseline(const Recg* list) {
    double sum = 0;
    int count = 0;
    for (const Recg* r = list->next; r != list; r = r->next)
        if (onBaseline(r->codes[0])) sum += r->bottom, ++count;
    return count > 0 ? static_cast<int>(sum / count) : -1;
}

// The black columns of a part of a box.
bool shrunkPart(const Recg& box, int top, int bottom, const CPICT_INFO* image, std::int32_t out[4]) {
    // An all-white part still counts as success and comes back unchanged, so the caller then sees
    // the box's own left and right.
    out[0] = box.left, out[1] = top, out[2] = box.right, out[3] = bottom;
    return top <= bottom && shrinkToBlackColumns(out, image) == 1;
}

// Proportional text: letters whose ink leans over their neighbours' (the
// arm of f, the hook of J and j) are measured where they stand.
void correctLeaningLetters(const Boxes& boxes, const FldLine& line, const Recg* results, const CPICT_INFO* image) {
    if (image == nullptr) return;
    // Taken from the result list; the copy differs from it only in left and right edges by now.
    const int baseline = letterBaseline(results);
    std::int32_t part[4];
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        Recg& b = boxes[i];
        const std::uint16_t code = b.codes[0];
        if (code == kCapitalA && i > 0 && boxes[i - 1].codes[0] == kSmallF && baseline >= 0) {
            // After an f, the upper three fifths of the A are measured, where its ink is narrow
            // and the arm of the f reaches over. The new left edge lies halfway between the box
            // and that ink.
            const int height = heightOf(b);
            if (shrunkPart(b, b.top, b.bottom - 2 * height / 5, image, part)) b.left = (b.left + part[0]) / 2;
        } else if ((code == kCapitalJ || code == kSmallJ) && baseline >= 0) {
            // Stops a fifth of the height above the baseline, so the hook is left out and the stem
            // gives the left edge. With the line's top at 101 and the baseline at 150 the strip
            // ends at 140.
            if (shrunkPart(b, b.top, baseline - (baseline - line.top + 1) / 5, image, part)) b.left = part[0];
        } else if (code == kSmallF) {
            // The lower three fifths hold the stem without the arm: with the line's top at 100 and
            // the box's bottom at 149 the strip starts at 119. The right edge moves halfway back
            // to the stem.
            if (shrunkPart(b, b.bottom + (line.top - b.bottom - 1) * 3 / 5, b.bottom, image, part))
                b.right = (b.right + part[2]) / 2;
        }
    }
}

// Proportional text: every box grows by the letter gap's share so that
// only word gaps stay open.
void closeLetterGaps(const Boxes& boxes) {
    std::vector<double> gaps;
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        if (const int g = boxes[i + 1].left - boxes[i].right; g > 0) gaps.push_back(g);
    if (gaps.empty()) return;
    const double m = statsOf(gaps).mean;
    std::vector<double> band;
    for (double g : gaps)
        if (g >= m - 4 && g <= m + 2) band.push_back(g);
    // Word gaps raise the plain mean, so the band reaches further down than up. Gaps 4, 4, 5, 4,
    // 12 have mean 5.8; the band leaves out the 12 and averages 4.25, so c is 4 and steps is 2.
    const int c = band.empty() ? static_cast<int>(m) : static_cast<int>(statsOf(band).mean + 0.5);
    const int steps = static_cast<int>(0.6 * c + 0.5);
    for (int step = 0; step < steps; ++step) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            Recg& b = boxes[i];
            const int leftLimit = i == 0 ? b.left - steps : boxes[i - 1].right;
            const int rightLimit = i + 1 == boxes.size() ? b.right + steps : boxes[i + 1].left;
            // Both edges move or neither does, and the strict comparisons leave at least one unit
            // between neighbours.
            if (b.left - 1 > leftLimit && b.right + 1 < rightLimit) --b.left, ++b.right;
        }
    }
}

// The gap from which a gap separates words.
int wordSpaceThreshold(const Boxes& boxes, int w) {
    if (boxes.size() < 2) return kNoThreshold;
    // Gaps from cap on are dropped; those from clip on are counted as clip, so a few very wide
    // gaps cannot pull the split upwards.
    int cap = 4 * w, clip = 2 * w, previous = kNoThreshold;
    for (int refinement = 0;; ++refinement) {
        std::vector<double> values;
        for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
            const int v = boxes[i + 1].left - boxes[i].right + 1;
            if (v >= kHistogramLimit || v >= cap) continue;
            values.push_back(v >= clip ? clip : std::max(v, 0));
        }
        // A threshold of 0 would put a space between every pair of characters, hence the
        // replacement.
        if (values.size() < 2) return previous == 0 ? kNoThreshold : previous;
        const int top = static_cast<int>(*std::max_element(values.begin(), values.end()));
        const Stats s = statsOf(values);
        const double cv = s.mean == 0 ? DBL_MAX : s.sd / s.mean;
        std::vector<double> histogram(static_cast<std::size_t>(top) + 1, 0.0);
        for (double v : values) histogram[static_cast<std::size_t>(v)] += 1.0 / static_cast<double>(values.size());
        double separability = 0, lowerMean = 0, upperMean = 0, lowerWeight = 0, upperWeight = 0;
        const int h = findOtsuThreshold(histogram.data(), top + 1, &separability, &lowerMean, &upperMean, &lowerWeight,
                                        &upperWeight);
        // Moves the split a fifth of the way to the mean of the wide gaps: h 8 and upperMean 18
        // give 10. With lowerMean 3 the next round drops gaps from 12 on and clips at 6.
        const int o = static_cast<int>((4 * h + upperMean) / 5);
        cap = static_cast<int>(4 * lowerMean);
        clip = static_cast<int>(2 * lowerMean);
        const bool refine = static_cast<int>((3 * h + 2 * upperMean) / 5) > h && o > 0.1 * w + 0.5 &&
                            cv >= kMinGapSpread && o < previous && refinement + 1 < kMaxRefinements;
        // A round that fails the test does not contribute its own value: the last accepted
        // threshold is returned, or, if there is none, the widest gap counted.
        if (!refine) return previous < kNoThreshold ? previous : top;
        previous = o;
    }
}

}  // namespace

// Gaps are judged on the adjusted copy, but spaces go into the line itself, so the recognised
// boxes keep their positions.
int insertWordSpaces(FldLine* line, const CPICT_INFO* image) {
    if (line->chars == nullptr || line->chars->next == line->chars || line->chars->next->next == line->chars) return 1;
    Recg* copy = nullptr;
    if (copyRecgList(line->chars, &copy) != 1) {
        freeRecgList(&copy);
        return kOutOfMemory;
    }
    const int w = lineCharWidth(*line);
    const Boxes work = boxesOf(copy);
    const Spread spread = gapSpreadFlags(work);
    if (spread.evenPitch) widenNarrowBoxes(work, w, spread.widestBox);
    if (spread.proportional) {
        correctLeaningLetters(work, *line, line->chars, image);
        closeLetterGaps(work);
    }
    const int threshold = wordSpaceThreshold(work, w);
    // Taken before any insertion, so index i means the same character here and in the copy.
    const Boxes original = boxesOf(line->chars);
    const int quarter = heightOf(*line) / 4;
    int result = 1;
    for (std::size_t i = 0; i + 1 < original.size() && result == 1; ++i) {
        if (std::max(0, work[i + 1].left - work[i].right) < threshold) continue;
        const Recg& x = original[i];
        Recg& y = original[i + 1];
        // The original boxes may touch or overlap although the copy shows a gap, as after a
        // leaning letter. With x ending at 50 and y starting at 51 no column is free, and the
        // space takes the copy's gap instead.
        const bool empty = x.right + 1 > y.left - 1;
        const int left = empty ? work[i].right + 1 : x.right + 1, right = empty ? work[i + 1].left - 1 : y.left - 1;
        if (insertSpaceBefore(&y, left, line->top + quarter, right, line->bottom - quarter) == nullptr)
            result = kOutOfMemory;
    }
    // A failed insertion ends the loop through its condition rather than a return, so the copy is
    // released on that path too.
    freeRecgList(&copy);
    return result;
}

}  // namespace ostrane
