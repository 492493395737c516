#include "recognition/horz_seg_params.h"

#include <algorithm>
#include <iterator>

namespace ostrane {

namespace {

// Percentages of a line measure; entries 8, 13, 15 and 16 are kept for the
// table's shape but no pass reads them.
constexpr std::int32_t kDefaults[kHorzSegParamCount] = {
    120,  // pre-merge: widest union, of the expected character width
    25,   // pre-merge: small-box size and gap allowance, of the expected width
    7,    // pre-merge: least overlap of two large boxes, of the expected width
    8,    // pre-merge: gap allowance next to a small box, of the expected width
    37,   // fragments: size limit and merge gap, of the line height
    30,   // fragments: centre within this lowest part of the line height
    30,   // small pieces: gap limit, of the character gap
    70,   // small pieces: centre-distance limit, of the character pitch
    125,  // not read
    175,  // narrow pieces: width limit, of the character width
    125,  // small pieces and narrow pairs: width limit, of the character width
    120,  // half pitch: least box width, of the width (then halved)
    60,   // half pitch: tolerance, of the width (then halved)
    125,  // not read in any mode that runs
    150,  // lattice: widest merged group, of the character width
    30,   // not read
    70,   // not read
    40,   // alphanumeric spaces: least gap threshold, of the character width
    80,   // alphanumeric spaces: largest gap threshold, of the character width
    250,  // alphanumeric spaces: threshold without alphanumeric pairs, of the gap
};

}  // namespace

std::int32_t horzSegDefaults[kHorzSegParamCount];
std::int32_t horzSegParams[kHorzSegParamCount];

void initHorzSegParams() { std::copy(std::begin(kDefaults), std::end(kDefaults), horzSegDefaults); }

void resetHorzSegParams() { std::copy(std::begin(horzSegDefaults), std::end(horzSegDefaults), horzSegParams); }

}  // namespace ostrane
