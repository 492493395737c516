// The 18-byte little-endian form of TextChar that page text files hold, and
// the 16-byte form of a rectangle. Records travel natively in memory; only
// these functions produce or read the stored bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct TextChar;
struct TextRect;

namespace ostrane {

inline constexpr int kTextCharBytes = 18;
inline constexpr int kTextRectBytes = 16;

// Appends the stored form of each record to out.
void writeTextChars(std::span<const TextChar> records, std::vector<std::uint8_t>& out);
void writeTextRects(std::span<const TextRect> rects, std::vector<std::uint8_t>& out);
// Reads whole records from bytes; a trailing partial record is not read.
// Returns the records read.
std::vector<TextChar> readTextChars(std::span<const std::uint8_t> bytes);

}  // namespace ostrane
