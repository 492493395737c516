// The ordinals that exports not built yet are bound by: the table leaves
// them free (exports_ordinals.cpp).
#pragma once

#include <array>

namespace ostrane {

// The template dialog's browse export (17) and the template preview's
// window procedure (88).
inline constexpr std::array<int, 2> kReservedOrdinals = {17, 88};

}  // namespace ostrane
