// Results the engine's primitives return, as across the library boundary.
#pragma once

namespace ostrane {

inline constexpr int kSuccess = 1;
inline constexpr int kNothingDone = 0;
inline constexpr int kOutOfMemory = -111;

}  // namespace ostrane
