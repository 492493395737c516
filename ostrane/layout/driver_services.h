// Services of the recognition stage that the layout drivers call. Layout
// includes nothing from recognition: the recognition layer answers through
// these entries, which whoever initialises the library sets (the library's
// initialisation, a probe, a test). An entry left null is skipped.
#pragma once

struct CPICT_INFO;
struct LayoutResult;

namespace ostrane {

struct RecognitionServices {
    // Copies the default horizontal segmentation parameters into the working table.
    void (*resetHorzSegParams)() = nullptr;
    // Removes the text fields too small to be read; 1, or a recognition result of 0 or less.
    int (*removeUnreadableSmallFlds)(LayoutResult& result, const CPICT_INFO* image) = nullptr;
};

// Process-wide, like the other layout parameters.
extern RecognitionServices recognitionServices;

}  // namespace ostrane
