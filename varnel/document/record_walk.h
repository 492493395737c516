// Lines and areas of recognised text records (TextChar), found by their
// control records; none of these functions decodes a character.
#pragma once

#include <span>
#include <vector>

#include "textchar.h"  // for TextChar, TextRect

namespace varnel::document {

// Recognised records made ready for the page writers: each line boundary
// takes the first and the last character rectangle index of its line (plus
// base; -1 plus base for a line without one) in its rectangle index and its
// two bytes after it; the other records lose their caller byte and, with
// clearMarks, their mark byte. Area ends stay as they are.
void MarkLineRectRanges(std::span<TextChar> records, int base, bool clearMarks);
int FindNextBlockMark(std::span<const TextChar> records, int start);
int FindNextLineMark(std::span<const TextChar> records, int start);
int CountLineMarks(std::span<const TextChar> records);
int CountTextLines(std::span<const TextChar> records, int last);
int CountLineChars(std::span<const TextChar> records, int last, int start);
int GetLineStartPositions(std::span<const TextChar> records, int last, std::vector<int>& starts);
int GetAverageCharHeightOfLine(std::span<const TextChar> records, int last, int start,
                               std::span<const TextRect> rects);
int FindLineOfBlock(std::span<const TextChar> records, int k);
int GetMaxAreaNumber(std::span<const TextChar> records);
// 1 with the inclusive range of area k's records, 0 when the area is absent.
int FindAreaRecordRange(int area, std::span<const TextChar> records, int& first, int& last);

}  // namespace varnel::document
