// Measures of a box's ink that tell a character from what is not one: dust
// and dithered pictures break into many tiny pieces, solid areas have
// strokes far wider than a character's.
#pragma once

#include <vector>

#include "ink_image.h"  // for InkImage, BoxRect

namespace engine {

struct InkComponent {
    BoxRect box;  // in image coordinates
    int area = 0;  // ink pixels
};

// The 8-connected pieces of ink inside area.
std::vector<InkComponent> inkComponents(const InkImage& image, const BoxRect& area);

struct InkStatistics {
    int components = 0;      // 8-connected pieces of ink
    int tinyComponents = 0;  // pieces of at most tinyComponentArea(em) pixels
    float medianRun = 0;     // median length of the ink runs along rows and columns, in pixels
};

// Specks: at most 4 pixels at 300 dpi (a 44-pixel character), less at lower
// resolutions, where a character's own parts are small.
int tinyComponentArea(float em);

InkStatistics measureInk(const InkImage& image, const BoxRect& area, float em);

// True when the ink cannot be one character of size em:
//   - kMaxTinyComponents or more specks (a character's parts are larger),
//   - more than kMaxComponents pieces,
//   - a median stroke wider than kWidestStroke character sizes (solid areas).
bool isNotACharacter(const InkStatistics& statistics, float em);

constexpr int kMaxTinyComponents = 5;
constexpr int kMaxComponents = 24;
constexpr float kWidestStroke = 0.3f;

}  // namespace engine
