// The hand corrections of a page image that the correction dialogs apply:
// its colours (contrast, brightness, saturation, hue, the three channels,
// sharpness and noise) and the restoration of camera shake and defocus.
// Each works on the whole image at full resolution.
#pragma once

#include <functional>

#include "cpict_info.h"  // for CPICT_INFO

namespace varnel::document {

// The colour dialog's nine values, 0 (and noise 1) meaning no change.
struct ColourAdjustments {
    int contrast = 0;    // -1000..1000
    int brightness = 0;  // -1000..1000
    int saturation = 0;  // -1000..1000
    int sharpness = 0;   // -1000..1000, negative blurs
    int hue = 0;         // degrees, -180..180
    int red = 0;         // -255..255, the channel's remap table
    int green = 0;
    int blue = 0;
    int noise = 1;       // 1..11, 1 removes nothing
};

// Applies every value that changes something, in this order: saturation,
// contrast, brightness, sharpness, hue, red, green, blue, noise. False for a
// picture the adjustments cannot take (under 8 bits per pixel).
bool ApplyColourAdjustments(CPICT_INFO& picture, const ColourAdjustments& values);

// Camera shake and defocus, in the restoration library's terms.
struct ShakeValues {
    double shake = 0;      // motion length, pixels
    double direction = 0;  // degrees counter-clockwise from the x axis, 0..180
    double defocus = 0;    // defocus radius, pixels
    bool none() const { return shake == 0 && direction == 0 && defocus == 0; }
};

enum class ShakeResult {
    kDone,
    kStopped,      // the progress answer asked to stop
    kNotColour,    // not 24 bits per pixel
    kTooSmall,     // under kShakeMinimumSide pixels across or down
    kFailed,
};

// Smallest width and height the analysis and restoration take, pixels.
constexpr int kShakeMinimumSide = 20;

// Progress in percent; true asks to stop.
using ShakeProgress = std::function<bool(int percent)>;

// Estimates the blur of a 24-bit picture. A sharp picture is done with all
// values 0.
ShakeResult AnalyseShake(const CPICT_INFO& picture, ShakeValues& values, const ShakeProgress& progress);
// Restores a 24-bit picture in place at a strength of 0..10 (the dialog's
// "全体の強弱"); the picture is unchanged unless done.
ShakeResult RestoreShake(CPICT_INFO& picture, const ShakeValues& values, double strength,
                         const ShakeProgress& progress);

// The library's values from the shake dialog's sliders (shake and defocus
// 0..20, neutral 10; direction 0..360) around the analysed values. Shake
// and defocus move by a pixel per slider step for every 3200 pixels of the
// picture's longer side and are at least 0; a direction beyond a half turn
// is the same line: 180 less.
ShakeValues ShakeFromSliders(int width, int height, const ShakeValues& analysed, int shakeSlider, int directionSlider,
                             int defocusSlider);

}  // namespace varnel::document
