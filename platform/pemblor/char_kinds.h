// Which coarse character kind a Shift-JIS code belongs to.
#pragma once

#include <cstdint>

namespace pemblor {

// The RecogCharKind flag of a code; 0 for codes outside the six kinds.
int kindOfCode(std::uint16_t code);
bool isSmallKana(std::uint16_t code);
bool isKanji(std::uint16_t code);
bool isKana(std::uint16_t code);

}  // namespace pemblor
