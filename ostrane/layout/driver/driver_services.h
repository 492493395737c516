// Services of the recognition stage that the layout drivers call. Layout
// includes nothing from recognition: the recognition layer answers through
// these entries, which whoever initialises the library sets (the library's
// initialisation, a probe, a test). An entry left null is skipped.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct LayoutResult;

namespace ostrane {

struct LayoutRect;

struct RecognitionServices {
    // Copies the default horizontal segmentation parameters into the working table.
    void (*resetHorzSegParams)() = nullptr;
    // Removes the text fields too small to be read; 1, or a recognition result of 0 or less.
    int (*removeUnreadableSmallFlds)(LayoutResult& result, const CPICT_INFO* image) = nullptr;
    // Typical character height (width) of a text field from its lines'
    // boxes; 1 with *size written, 0 when too few boxes qualify.
    int (*estimateFldCharHeight)(int* size, Fld* field) = nullptr;
    int (*estimateFldCharWidth)(int* size, Fld* field) = nullptr;
    // Reads the one character inside the rectangle: sets the mixing grade and
    // the character kinds of attr and zoom 2, then reads with the English
    // engine when alphabetic, else with the GBK engine while a GBK language is
    // set, else with the Japanese engine. *score: the first candidate's score
    // (lower is better). 1, or below 1 when the engines refuse the settings or
    // the read fails.
    int (*readSingleBox)(const CPICT_INFO* image, const LayoutRect& rect, const FldAttr& attr, bool alphabetic,
                         std::int16_t* score) = nullptr;
    // The language the GBK engine reads single boxes in (0 off, 100
    // simplified Chinese, 200 traditional Chinese, 300 Korean).
    int (*gbkLanguage)() = nullptr;
};

// Process-wide, like the other layout parameters.
extern RecognitionServices recognitionServices;

}  // namespace ostrane
