// The engines' code filter over the current restriction (setRecogCharKind):
// no filter when nothing is restricted, which keeps the common case fast.
// Header only: an engine that includes it links pemblor.
#pragma once

#include <cstdint>
#include <functional>

#include "pemblor.h"  // for isRecogTargetRestricted, isRecogTargetCode

inline std::function<bool(std::uint16_t)> recogTargetFilter() {
    if (!isRecogTargetRestricted()) return {};
    return [](std::uint16_t code) { return isRecogTargetCode(code) != 0; };
}
