// Recognised text as it travels between the recognition stage, the
// multilingual server and the text document: one TextChar per character or
// control mark, a rectangle array the characters point into (entry 0 never
// used) and an optional confidence array indexed like the rectangles.
// Native layout in memory; the 18-byte little-endian form of the page text
// files is written by the TextChar serialiser (ostrane/recognition/textchar_codec.h).
#pragma once

#include <cstdint>

struct TextChar {
    std::uint8_t leadByte;     // lead byte of a double-byte character; 0 for single bytes and control records
    std::uint8_t codeByte;     // trail byte, single-byte character or control code (TextCharControl)
    std::int16_t rectIndex;    // characters: rectangle index (negative: not a Japanese-engine Shift-JIS character;
                               // 0: none); codes 1 and 2: row byte then column byte; else 0
    std::uint8_t userByte;     // the multilingual server's caller byte; 0 elsewhere
    std::uint8_t markByte;     // characters: 1 doubtful; codes 1 and 2: direction 0, 128 vertical, 255 other
    std::int16_t areaNo;       // codes 1 and 2: running area number of the page
    std::int16_t typeface;     // typeface class + 1, written after recognition on request; 0 until then
    std::int32_t letterColor;  // characters: three colour bytes, first lowest; code 1: 0x00FF0002 after a ruby line
    std::int16_t charClass;    // engine's class value; 0 in control records
    std::int16_t charSize;     // engine's size value; 10 for the GBK engine
};

// Control codes of TextChar::codeByte (leadByte 0).
enum TextCharControl : std::uint8_t {
    kTextLineBoundary = 1,
    kTextAreaEnd = 2,
    kTextTab = 9,
    kTextLineFeed = 10,
    kTextEnd = 26,
    kTextSpace = 32,
    kTextComma = 44,
};

// letterColor of the line boundary that ends a ruby line.
inline constexpr std::int32_t kRubyLineBoundaryColor = 0x00FF0002;

// One entry of the rectangle array: inclusive pixel edges of the layout image.
struct TextRect {
    std::int32_t left, top, right, bottom;
};
