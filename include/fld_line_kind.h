// Kinds of a text line, kept in FldLine::flag: layout's line finishing sets
// them, recognition reads ruby lines apart from their base lines.
#pragma once

#include <cstdint>

enum FldLineKind : std::uint8_t { kTallLine = 0, kOrdinaryLine = 1, kRubyLine = 2 };
