// One text line of a field: a node of a circular, doubly linked FldLine list
// with a head record. Native layout in memory; the field file's 42-byte form is
// written by the record serialiser.
#pragma once

#include <cstdint>

struct Recg;

struct FldLine {
    static constexpr int kValueCount = 8;

    FldLine* prev;
    std::int32_t left, top, right, bottom;    // line rectangle, inclusive
    Recg* text;                               // output records: characters with inserted blanks and line feeds
    Recg* chars;                              // character boxes as segmented
    std::uint8_t lastLine;                    // 1 on the last line of the field
    std::uint8_t flag;                        // kept and copied
    std::int16_t lineValues[kValueCount];     // measures of the segmentation stage
    FldLine* next;
};
