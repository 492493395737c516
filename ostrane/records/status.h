// Results the engine's primitives return, as across the library boundary.
#pragma once

namespace ostrane {

inline constexpr int kSuccess = 1;
inline constexpr int kNothingDone = 0;
inline constexpr int kOutOfMemory = -111;
// A step that is not built yet: never success, and the layout goes on by the
// nearest built path (layout/driver/unbuilt_steps.h).
inline constexpr int kNotBuilt = -999;

}  // namespace ostrane
