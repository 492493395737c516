// One character box with its recognition candidates: a node of a circular,
// doubly linked Recg list with a head record. Native layout in memory; the
// packed form of the field file is written by its own serialiser.
#pragma once

#include <cstdint>

struct Recg {
    static constexpr int kMaxCandidates = 10;

    Recg* prev;
    std::int32_t left, top, right, bottom;  // inclusive box; the head holds -1 in all four
    std::uint16_t codes[kMaxCandidates];     // candidate codes (Shift-JIS); the first is the result
    std::int16_t scores[kMaxCandidates];     // lower is better
    std::uint8_t candBytes[kMaxCandidates];  // one byte per candidate
    std::int16_t candCount;                  // valid candidates, 0..10
    std::int16_t segMark;                    // segmentation mark, -1 = none
    std::int16_t segValue;                   // cleared on creation; copied with the candidates
    std::int16_t charFlags;                  // low byte becomes the TextChar flag and direction byte
    std::int16_t charClass2;                 // becomes the TextChar word at bytes 14..15
    std::uint8_t candSizes[kMaxCandidates];  // size value per candidate; the first is the character size
    std::uint8_t reserved[17];
    std::uint8_t charClass, lineClass, areaClass;  // typeface classes
    Recg* alternatives;                      // alternative segmentation owned by the record, or null
    Recg* next;
};
