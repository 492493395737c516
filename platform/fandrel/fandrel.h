// The English recognition engine: single boxes and whole field groups of
// European text. Codes are single-byte ASCII; scores as core/score_scale.h.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Fld;
struct LayoutResult;
struct Recg;

extern "C" {

// Opens the engine. The dictionary and learning paths belong to
// dictionaries this engine does not have: accepted, not read. 1, or -121
// when Tesseract's English data is missing.
int openEnglishRecogDic(const char* dictionary, const char* const* learningList, int learningCount,
                        const char* learning);
// Closes the engine. 1.
int closeEnglishRecogDic();

// Reads the box of record on a 1-bit image as ordinal 5 of the Japanese
// engine does; mode is the caller's (not used). 1, or 0 when the engine is
// not open, the image is not a 1-bit image or record is null.
int recognizeEnglishChar(const CPICT_INFO* image, Recg* record, int mode);

// Reads count fields from group on (cells of table fields included), every
// line horizontally into its result list, with the text's spacing: spaces
// between words and at line ends inside a paragraph, and paragraph ends
// marked on the lines (engine::Spacing::EuropeanWords in field_records.h).
// The characters and their boxes are the language model's own; each field
// is read with its own character kinds (attr.charKinds, pemblor's choice).
// 1, 0 as above, -111 when memory runs out, pemblor's -121 or -128 when a
// field's character-kind table cannot be used. layoutResult is the caller's
// (not used).
int recognizeEnglishAllForWin(Fld* group, int count, const CPICT_INFO* layoutImage, LayoutResult* layoutResult);

// Private to the layout library, not in the ordinal table: the gray page
// that the 1-bit page of the coming readings was made from, or null; as the
// Japanese engine's Rcg_SetSourcePage, with the enlargement of the scan. 1.
int setEnglishSourcePage(const CPICT_INFO* gray, double enlargement);

}  // extern "C"
