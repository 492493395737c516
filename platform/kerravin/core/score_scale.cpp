/*
 * Two stateless linear maps put distances and confidences on one scale, clamping out-of-range
 * input.
 */
#include "score_scale.h"

#include <algorithm>
#include <cmath>

namespace engine {

int scoreOfDistance(float squaredDistance) {
    constexpr float slope = (kRecognisedLimit - kScoreAtZero) / kDistanceAtRecognisedLimit;
    const float score = kScoreAtZero + slope * std::max(squaredDistance, 0.0f);
    // Capped while still a float, so a huge distance cannot overflow the integer; the cap bites
    // from about 0.3.
    return static_cast<int>(std::lround(std::min(score, static_cast<float>(kWorstScore))));
}

int scoreOfConfidence(float confidence) {
    // 600 / 60 = 10 per confidence point: 70 scores 800, 0 scores 1500.
    const float perPoint = (kRecognisedLimit - kScoreAtZero) / (100.0f - kConfidenceAtRecognisedLimit);
    const float score = kScoreAtZero + (100.0f - std::clamp(confidence, 0.0f, 100.0f)) * perPoint;
    return std::clamp(static_cast<int>(std::lround(score)), kScoreAtZero, kWorstScore);
}

}  // namespace engine
