// The ordinals that exports not built yet are bound by: the table leaves
// them free (exports_ordinals.cpp).
#pragma once

#include <array>

namespace ostrane {

// The template preview's window procedure (88).
inline constexpr std::array<int, 1> kReservedOrdinals = {88};

}  // namespace ostrane
