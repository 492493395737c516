// The Japanese recognition engine: exported entry points. Callers reach most
// of them by ordinal (see the ordinal table in kerravin.cpp); codes are
// Shift-JIS, scores lower-is-better on the scale described in
// core/score_scale.h.
#pragma once

#include <cstdint>

#include "windef.h"  // for RECT

struct CPICT_INFO;
struct Fld;
struct FldLine;
struct Recg;

// Engine kind after opening; kinds 10 and 11 read colour pages and need the
// caller's gray image.
constexpr int kDefaultEngineKind = 2;

extern "C" {

// Ordinal 3. Opens the engine. The dictionary, list, learning and table paths
// belong to dictionaries this engine does not have: they are accepted and
// not read. 1, or -121 when Tesseract's Japanese data is missing.
int Rcg_OpenEngine(const char* red, const char* yellow, const char* green, const char* blue, const char* purple,
                   const char* deepblue, const char* redSpl, const char* yellowSpl, const char* greenSpl,
                   const char* const* datList, const char* const* inxList, int sysAppCount, const char* learning,
                   const char* learningSpl, const char* translationTable, const char* modeValue, int engineMode);
// Ordinal 9. Closes the engine and drops its run-time set-up. 1.
int Rcg_CloseEngine();

// Ordinal 30. Makes the run-time set-up (reference shapes, Tesseract), opening
// the engine first when needed; folder is the engine folder (not read). 1, or
// 0 when Tesseract's Japanese data is missing. The set-up is made when the
// first box or line is read, so that pages without Japanese never wait for it.
int Rcg_OpenRuntime(const char* folder);
// Ordinal 31. Releases the run-time set-up. 1.
int Rcg_CloseRuntime();
// Ordinal 32. 1 when the run-time set-up exists, else 0.
int Rcg_IsRuntimeOpen();

// Ordinal 5. Reads the box of record on a 1-bit image: up to ten candidates
// with scores and the count. line (may be null) gives the character size of
// the line; mode is the caller's (not used). 1, or 0 when the engine is not
// open, the image is not a 1-bit image, or record is null.
int Rcg_RecognizeBox(const CPICT_INFO* image, Recg* record, const FldLine* line, int mode);

// Ordinal 6. Reads a field: for each line, the possible characters the
// segmentation left in its first list (FldLine::text: boxes and their
// alternative chains), or boxes of its own when that list is empty, are
// chosen with the line's language-model reading and written as the line's
// result list (FldLine::chars). direction: 1 horizontal, 2 vertical. 1, 0 as
// ordinal 5, -111 when memory runs out. A line the layout marked as ruby
// (line kind kRubyLine in FldLine::flag) is handed to the language model
// with its long blank stretches closed up (core/line_gaps.h), and its
// characters keep to the ruby kinds (Rcg_SetRubyCharKind); the other lines
// keep to pemblor's current restriction.
int Rcg_RecognizeField(const CPICT_INFO* image, Fld* field, std::int32_t flags, int direction);

// Ordinal 24. Reads one box of a 1-bit image given by its bits (rows of
// widthInBits / 8 bytes): up to limit candidate codes into codes. Returns
// their number (0 without ink or when the engine is not open).
int Rcg_RecognizeCharBits(const std::uint8_t* bits, int widthInBits, int height, const RECT* box, std::uint16_t* codes,
                          int limit);
// Ordinal 34. The same with a character-kind restriction (kind flags of
// pemblor's setRecogCharKind).
int Rcg_RecognizeCharBitsKind(const std::uint8_t* bits, int widthInBits, int height, const RECT* box,
                              std::uint16_t* codes, int kinds, int limit);

// Private to the layout library, not in the ordinal table: the gray page
// (8 bits, no palette) that the 1-bit page of the coming readings was made
// from, or null to forget it. Lines are then read from its gray pixels
// where it has the 1-bit page's size (see core/source_page.h); the
// descriptor must stay valid until it is forgotten. enlargement: the factor
// by which the layout library enlarged a low-resolution scan before it made
// the 1-bit page (1: not enlarged); lines are read back at the scan's own
// scale. 1.
int Rcg_SetSourcePage(const CPICT_INFO* gray, double enlargement);
// Private to the layout library, not in the ordinal table: the kind flags
// (pemblor's RecogCharKind) that the lines the layout marked as ruby keep to
// in the field readings that follow (ordinal 6), in place of the current
// restriction, which the other lines keep to. The layout library reads ruby
// with the kana chosen for it; both kana until set. 1.
int Rcg_SetRubyCharKind(int kinds);

// Engine kind: SetRcgEngin returns the previous kind.
int SetRcgEngin(int kind);
int GetRcgEngin();
// Mixing grade of Japanese and European text, and character zoom: accepted
// (1); this engine's readings do not depend on them.
int setMixedGrade(int grade);
int setRecogCharZoom(int zoom);

}  // extern "C"
