// Picture adjustment stand-in: the histogram, remap-table and tone
// operations of the imaging control that the correction dialogs and the
// automatic tone correction work with, on 8-bit (gray or palette) and 24-bit
// images.
//
// Planes: 0 is the picture's lightness (for 24-bit pixels the luminance
// 0.299 R + 0.587 G + 0.114 B, rounded), 1 red, 2 green, 3 blue; a gray
// picture has the same values in all four. A remap of plane 0 maps every
// colour component (red, green and blue alike), so that a stretch of the
// lightness keeps the hues. A palette picture keeps its indices: its palette
// entries are what the remaps change, and its histograms count its pixels'
// colours.
#pragma once

#include <array>
#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

namespace adjust {

enum Plane : int { kAllPlanes = 0, kRed = 1, kGreen = 2, kBlue = 3 };

using Histogram = std::array<std::uint32_t, 256>;
using RemapTable = std::array<std::uint8_t, 256>;

// False for a depth other than 8 and 24, a picture without pixels, or a
// plane outside 0..3.
bool computeHistogram(const CPICT_INFO& picture, int plane, Histogram& counts);
bool applyRemap(CPICT_INFO& picture, int plane, const RemapTable& table);

// Brightness and contrast of the manual correction, value -1000..1000 (0 no
// change; values outside are clamped): brightness adds value / 1000 of the
// full range to every component; contrast scales every component's distance
// from the middle level 128 by 1 + value / 1000.
bool applyBrightness(CPICT_INFO& picture, int value);
bool applyContrast(CPICT_INFO& picture, int value);
// The tables with which applyBrightness and applyContrast remap every
// component, to compose with other remaps into one pass.
RemapTable brightnessTable(int value);
RemapTable contrastTable(int value);
// The remap of `first` followed by the remap of `then`.
RemapTable composeTables(const RemapTable& first, const RemapTable& then);

// Remaps red, green and blue each by its own table in one pass over the
// pixels: the result of applyRemap of planes 1, 2 and 3 one after another.
// A channel whose table changes no level is left as it is; a gray picture
// has no channel to change. False as for applyRemap.
bool applyChannelRemaps(CPICT_INFO& picture, const RemapTable& red, const RemapTable& green, const RemapTable& blue);

// Saturation, -1000..1000 (0 no change; clamped): every colour's distance
// from its own gray (its luminance) is scaled by 1 + value / 1000, so -1000
// leaves gray and 1000 doubles the colourfulness. A gray picture is left as
// it is.
bool applySaturation(CPICT_INFO& picture, int value);
// Hue, degrees (any value; taken modulo 360): every colour's hue turns by
// the angle on the colour wheel (red towards yellow for positive values),
// its saturation and value kept. A gray picture is left as it is.
bool applyHue(CPICT_INFO& picture, int degrees);
// Sharpness, -1000..1000 (0 no change; clamped): every component moves away
// from (value > 0) or towards (value < 0) the mean of its 3 x 3
// neighbourhood by value / 1000 of the difference, so -1000 is a 3 x 3 box
// blur. Palette pictures are filtered in their lightness and mapped back to
// the entry of the nearest lightness.
bool applySharpness(CPICT_INFO& picture, int value);
// Noise removal, level 1..11 (clamped; 1 removes nothing): a component
// that differs from the median of its 3 x 3 neighbourhood by more than
// 256 x (12 - level) / 11 gray levels takes the median, so that level 2
// removes only lone specks of full contrast and level 11 also fainter
// ones, while edges of strokes (close to their median) stay.
bool applyNoiseRemoval(CPICT_INFO& picture, int level);

// The table that strengthens (v > 0) or weakens (v < 0) one colour channel:
// v > 0: entry i = v + (255 - v) i / 255; v < 0: entry i = (255 + v) i / 255;
// truncated toward zero. v is limited to -255..255.
RemapTable channelTable(int v);

}  // namespace adjust
