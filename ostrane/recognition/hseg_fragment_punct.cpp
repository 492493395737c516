/*
 * Lowers the score of a fragment to the line's mean when its code and its position both fit a
 * punctuation rule of the current language. Lower scores are better, and a merge must beat the
 * scores of its parts, so a favoured fragment is harder to merge. It therefore has to run after
 * fragments are marked and before merges are decided.
 */
#include "recognition/hseg_fragment_punct.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "fld_line.h"
#include "lumbrik.h"  // for GbkLanguage
#include "recg.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"

namespace ostrane {

namespace {

// Punctuation is smaller than this share of the line height.
constexpr double kPunctSizeShare = 0.3;
// A comma-like mark with its predecessor is more than this many times as wide as high.
constexpr double kWideWithPrevRatio = 1.2;

// Where a punctuation mark sits in the line.
enum class Place { SmallLow, SmallHigh, Small, LowAfterWide, AcrossMiddleAfterWide };

struct PunctRule {
    std::initializer_list<std::uint16_t> codes;
    Place place;
};

bool contains(std::initializer_list<std::uint16_t> codes, std::uint16_t c) {
    return std::find(codes.begin(), codes.end(), c) != codes.end();
}

const PunctRule kSimplifiedRules[] = {
    {{0xA1A3, 0xA1A4, 0xA1F1, 0xA3AC, 0xA3AE}, Place::SmallLow},
    {{0xA1AE, 0xA1AF}, Place::SmallHigh},
    {{0xA1A2, 0xD8BC}, Place::LowAfterWide},
};
// The first row asks for size alone, so its marks count at any height in the line.
const PunctRule kTraditionalRules[] = {
    {{0xA141, 0xA143, 0xA145, 0xA14F, 0xA1B4}, Place::Small},
    {{0xA1A5, 0xA1A6}, Place::SmallHigh},
    {{0xA142}, Place::AcrossMiddleAfterWide},
};
const PunctRule kKoreanRules[] = {
    {{0xA1A3, 0xA1A4, 0xA1DC, 0xA3AC, 0xA3AE}, Place::SmallLow},
    {{0xA1AE, 0xA1AF}, Place::SmallHigh},
};

bool inPlace(SegLine& seg, Recg* box, Place place) {
    // For a line height of 40 the limit is 12, and both sides must be below it: 11 by 11 passes,
    // 12 by 5 does not.
    const double small = kPunctSizeShare * seg.lineHeight();
    const int middle = (seg.line->top + seg.line->bottom) / 2;
    const bool isSmall = widthOf(box) < small && heightOf(box) < small;
    auto wideWithPrev = [&] {
        const Recg* prev = prevIn(seg.head(), box);
        if (prev == nullptr) return false;
        // Both edges are inclusive, hence the + 1. A union 50 wide and 40 high passes (50 > 48),
        // one 45 wide does not.
        const int width = std::max(box->right, prev->right) - std::min(box->left, prev->left) + 1;
        const int height = std::max(box->bottom, prev->bottom) - std::min(box->top, prev->top) + 1;
        return width > kWideWithPrevRatio * height;
    };
    switch (place) {
        case Place::SmallLow: return isSmall && box->top > middle;
        case Place::SmallHigh: return isSmall && box->bottom < middle;
        case Place::Small: return isSmall;
        // No size limit here: the shape of the union with the predecessor stands in for it, so a
        // box without a predecessor never matches.
        case Place::LowAfterWide: return box->top > middle && wideWithPrev();
        case Place::AcrossMiddleAfterWide: return box->top < middle && box->bottom > middle && wideWithPrev();
    }
    return false;
}

template <std::size_t N>
bool matches(SegLine& seg, Recg* box, const PunctRule (&rules)[N]) {
    // The first rule listing the code decides alone; a code repeated in a later row would never be
    // tested there.
    for (const PunctRule& rule : rules)
        if (contains(rule.codes, code(box))) return inPlace(seg, box, rule.place);
    return false;
}

}  // namespace

void favourGbkPunctuation(SegLine& seg, Recg* fragment, int language) {
    const int mean = seg.measure(kLineMeanScore);
    // Scores are only ever lowered: with a mean of 300, a score of 500 becomes 300 and one of 250
    // stays.
    if (mean <= 0 || mean >= score(fragment)) return;
    bool punctuation = false;
    if (language == kGbkSimplified) punctuation = matches(seg, fragment, kSimplifiedRules);
    if (language == kGbkTraditional) punctuation = matches(seg, fragment, kTraditionalRules);
    if (language == kGbkKorean) punctuation = matches(seg, fragment, kKoreanRules);
    if (punctuation) fragment->scores[0] = static_cast<std::int16_t>(mean);
}

}  // namespace ostrane
