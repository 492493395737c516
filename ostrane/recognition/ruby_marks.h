// The three ruby marks of the output state as arrays of double-byte codes.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrane {

struct RubyMarks {
    std::vector<std::uint16_t> base;   // put before the base characters
    std::vector<std::uint16_t> start;  // between the base characters and their ruby
    std::vector<std::uint16_t> end;    // after the ruby
};

// The codes of a Shift-JIS string: a Shift-JIS lead byte starts a
// two-byte code (lead byte high). At most 2047 codes; null gives none.
std::vector<std::uint16_t> sjisToCodes(const char* text);
// The marks of the output state (recogOutput).
RubyMarks loadRubyMarks();

}  // namespace ostrane
