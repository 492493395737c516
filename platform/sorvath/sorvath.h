// The GBK recognition engine: simplified Chinese, traditional Chinese or
// Korean, as its helper lumbrik selects (simplified Chinese while no
// language is selected). Codes are GBK, Big5 or CP949; scores as
// core/score_scale.h.
#pragma once

#include <cstdint>

#include "windef.h"  // for RECT

struct CPICT_INFO;
struct Fld;
struct FldLine;
struct Recg;

extern "C" {

// Ordinal 4. Opens the engine. 1, or -121 when Tesseract's Chinese data is
// missing.
int Gbk_OpenEngine();
// Ordinal 9. Closes the engine of every language read so far, as the
// Japanese engine's ordinal 9 does: their language models go before the
// process's own clean-up. The next reading opens its language's engine
// again. Always 1.
int Gbk_CloseEngine();
// Ordinal 5. Reads the box of record on a 1-bit image, as the Japanese
// engine's ordinal 5. 1, or 0 when the engine is not open, the image is not
// a 1-bit image or record is null.
int Gbk_RecognizeBox(const CPICT_INFO* image, Recg* record, const FldLine* line);
// Ordinal 6. Reads a field in the direction lumbrik was last told, as the
// Japanese engine's ordinal 6; horizontal Korean lines are read word by word
// with a space record between their words and after every line that does
// not end the field (as the European engine writes them). 1, 0 as above,
// -111 when memory runs out.
int Gbk_RecognizeField(const CPICT_INFO* image, Fld* field);
// Ordinal 24. Reads one box of a 1-bit image given by its bits; returns the
// number of candidate codes written (at most limit).
int Gbk_RecognizeCharBits(const std::uint8_t* bits, int widthInBits, int height, const RECT* box, std::uint16_t* codes,
                          int limit);

}  // extern "C"
