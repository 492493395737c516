// Results of SetFolderPath.
#pragma once

namespace ostrane {

inline constexpr int kBadFolderKind = -1001;
// The path does not fit the 260-byte folder buffer with its terminator (or is
// null); the folder keeps its value.
inline constexpr int kFolderPathTooLong = -1002;

}  // namespace ostrane
