#include "score_scale.h"

#include <algorithm>
#include <cmath>

namespace engine {

int scoreOfDistance(float squaredDistance) {
    constexpr float slope = (kRecognisedLimit - kScoreAtZero) / kDistanceAtRecognisedLimit;
    const float score = kScoreAtZero + slope * std::max(squaredDistance, 0.0f);
    return static_cast<int>(std::lround(std::min(score, static_cast<float>(kWorstScore))));
}

}  // namespace engine
