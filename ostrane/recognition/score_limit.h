// Acceptance limit of the Japanese engine's first-candidate score.
#pragma once

#include <cstdint>

namespace ostrane {

// A first-candidate score below this counts as recognised (lower is better);
// 1100 unless the recognition stage changes it.
extern std::int16_t recognitionScoreLimit;

}  // namespace ostrane
