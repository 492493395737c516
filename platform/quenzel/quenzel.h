// Typeface classification of recognised characters: Mincho (serif, hairline
// horizontal strokes) against Gothic (sans serif, even thick strokes), by the
// thickness of the horizontal strokes (stroke_widths.h).
#pragma once

#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO, passed by value

struct Fld;

// Classes written into Recg::charClass, lineClass and areaClass.
enum TypefaceClass : std::uint8_t {
    kTypefaceUnknown = 0,  // too little ink to measure (small or blank boxes)
    kTypefaceMincho = 1,
    kTypefaceGothic = 2,
};

extern "C" {

// Opens the typeface dictionary: the classifier measures and has none. 1.
int OpenKwFDic();

// Classifies every recognised character of the text fields of the list
// (lines' result lists; the cells of table fields included) on the 1-bit page
// image, and gives each line and each field the class most of its
// characters have. mode is the caller's (not used). Returns the number of
// characters classified, or -1 for a null list or an image that is not 1-bit.
int FontClassificationALL(CPICT_INFO image, Fld* fields, int mode);

}  // extern "C"
