// Single-box reading for layout: the engine settings of the area, then one
// box read by the engine the area's language asks for.
#pragma once

#include <cstdint>

#include "layout/driver/driver_services.h"  // for BoxCandidates

struct CPICT_INFO;
struct FldAttr;

namespace ostrane {

struct LayoutRect;

// Sets the mixing grade and the character kinds of attr and zoom 2, then
// reads the box inside rect with the English engine when alphabetic, else
// with the GBK engine while a GBK language is set, else with the Japanese
// engine (mode 3). *score: the first candidate's score.
// Returns 1, or the engine's result below 1 when it refuses the character
// kinds or the zoom, or cannot read the box (*score is then unchanged).
int readSingleBox(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr, bool alphabetic,
                  std::int16_t* score);

// The same read with the Japanese (or GBK) engine, giving the first two
// candidates. Returns 1, or the engine's result below 1.
int readSingleBoxCandidates(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr,
                            BoxCandidates* candidates);

}  // namespace ostrane
