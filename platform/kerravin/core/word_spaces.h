// Word spaces and line ends of European text, as an engine that reads words
// reports them in its results: a space between the words of a line, a space
// where a line ends inside a paragraph, and which lines end a paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ink_image.h"  // for BoxRect

namespace engine {

// The characters of a line (in reading order) that begin a word, the first
// character excepted. A character belongs to the word box that holds its
// centre, else to the nearest one; without word boxes there are no starts.
std::vector<std::size_t> wordStarts(const std::vector<BoxRect>& characters, const std::vector<BoxRect>& words);

// One text line of a field as the paragraph decision sees it.
struct LineShape {
    BoxRect first, last;  // its first and last character
    BoxRect firstWord;    // the characters of its first word together
    int height = 0;       // the line's height in pixels
};

// Whether line ends its paragraph when next follows it, in a text block
// whose lines reach from left to right: the next line is indented, or its
// first word would have fitted at the end of this line (word wrapping would
// have put it there).
bool endsParagraph(const LineShape& line, const LineShape& next, int left, int right);

// Whether a line's last character is a hyphen that carries its word over to
// the next line: the ASCII hyphen-minus or a full-width minus, dash or hyphen.
bool isWordBreakHyphen(std::uint16_t code);

}  // namespace engine
