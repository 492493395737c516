/*
 * Defines the one changeable score limit that recognition code shares.
 */
#include "recognition/score_limit.h"

namespace ostrane {

std::int16_t recognitionScoreLimit = 1100;

}  // namespace ostrane
