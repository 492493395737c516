// Between the Recg record of the callers and the engine's readings.
#pragma once

#include <cstdint>

#include "char_reader.h"  // for CharReading
#include "cpict_info.h"   // for CPICT_INFO, returned by value

struct FldLine;
struct Recg;

namespace engine {

class GlyphClassifier;

BoxRect boxOfRecord(const Recg& record);

// Writes the candidates of a reading into a record: codes, scores, one
// candidate-byte per candidate (1 for a single-byte code, 2 for a double-byte
// one), the count, and the character size in points (the first size value).
// A reading without candidates leaves code 0, count 0 and kNoInkScore, so
// that a caller that reads the first score sees an unreadable box.
void writeReading(Recg& record, const CharReading& reading, int dpi, const GlyphClassifier& classifier);
// The same for a reading without reference shapes: every candidate's size is
// the size of the line's characters, emPixels (0: no size).
void writeReading(Recg& record, const CharReading& reading, int dpi, float emPixels);

// The character size the segmentation measured for a line (0 without a line).
float lineCharSize(const FldLine* line);

// A 1-bit image descriptor over a caller's bits: rows of widthInBits / 8
// bytes, resolution unknown.
CPICT_INFO imageOverBits(const std::uint8_t* bits, int widthInBits, int height);
// Copies up to limit candidate codes of a reading; returns how many.
int copyCodes(const CharReading& reading, std::uint16_t* codes, int limit);

}  // namespace engine
