#include "document/manual_corrections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "adjust.h"   // for applySaturation, contrastTable, ... applyNoiseRemoval, channelTable
#include "drevant.h"  // for DrevantGetPSF, DrevantGetImage

namespace varnel::document {

namespace {

// The restoration's noise level is the strength, its detail the strength
// over this scale.
constexpr double kStrengthScale = 10.0;
// The shake and defocus sliders stand in the middle of their 0..20 range.
constexpr int kNeutralSlider = 10;
// Longer side of a picture on which a slider step is one pixel.
constexpr double kPixelsPerSliderStep = 3200.0;
constexpr int kHalfTurn = 180;

// The library takes rows without padding: the picture's own rows when they
// have none, else a packed copy made in `copy`.
const std::uint8_t* packedRows(const CPICT_INFO& p, std::vector<std::uint8_t>& copy) {
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 3;
    if (static_cast<std::size_t>(p.bytesPerRow) == rowBytes) return p.bits;
    copy.resize(rowBytes * p.height);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(copy.data() + y * rowBytes, p.bits + static_cast<std::size_t>(y) * p.bytesPerRow, rowBytes);
    return copy.data();
}

int askProgress(void* context, int percent) {
    const auto* progress = static_cast<const ShakeProgress*>(context);
    return *progress && (*progress)(percent) ? 1 : 0;
}

ShakeResult checkPicture(const CPICT_INFO& p) {
    if (p.bits == nullptr || p.bitsPerPixel != 24) return ShakeResult::kNotColour;
    if (p.width < kShakeMinimumSide || p.height < kShakeMinimumSide) return ShakeResult::kTooSmall;
    return ShakeResult::kDone;
}

ShakeResult resultOf(int code) {
    switch (code) {
    case kDrevantOk: return ShakeResult::kDone;
    case kDrevantStopped: return ShakeResult::kStopped;
    default: return ShakeResult::kFailed;
    }
}

}  // namespace

bool ApplyColourAdjustments(CPICT_INFO& picture, const ColourAdjustments& v) {
    if (picture.bits == nullptr || picture.bitsPerPixel < 8) return false;
    bool ok = true;
    if (v.saturation != 0) ok &= adjust::applySaturation(picture, v.saturation);
    // Contrast and then brightness are maps of each level: one table, one pass.
    if (v.contrast != 0 || v.brightness != 0)
        ok &= adjust::applyRemap(picture, adjust::kAllPlanes,
                                 adjust::composeTables(adjust::contrastTable(v.contrast),
                                                       adjust::brightnessTable(v.brightness)));
    if (v.sharpness != 0) ok &= adjust::applySharpness(picture, v.sharpness);
    if (v.hue != 0) ok &= adjust::applyHue(picture, v.hue);
    // The three channels' tables in one pass; a value of 0 is the identity.
    if (v.red != 0 || v.green != 0 || v.blue != 0)
        ok &= adjust::applyChannelRemaps(picture, adjust::channelTable(v.red), adjust::channelTable(v.green),
                                         adjust::channelTable(v.blue));
    ok &= adjust::applyNoiseRemoval(picture, v.noise);
    return ok;
}

ShakeResult AnalyseShake(const CPICT_INFO& picture, ShakeValues& values, const ShakeProgress& progress) {
    values = {};
    if (const ShakeResult refused = checkPicture(picture); refused != ShakeResult::kDone) return refused;
    std::vector<std::uint8_t> copy;
    const int code = DrevantGetPSF(packedRows(picture, copy), picture.width, picture.height, &values.shake,
                                   &values.direction, &values.defocus, askProgress,
                                   const_cast<ShakeProgress*>(&progress));
    // A sharp picture has nothing to restore: done, with no blur.
    if (code == kDrevantNoBlur) {
        values = {};
        return ShakeResult::kDone;
    }
    if (code != kDrevantOk) values = {};
    return resultOf(code);
}

ShakeResult RestoreShake(CPICT_INFO& picture, const ShakeValues& values, double strength,
                         const ShakeProgress& progress) {
    if (const ShakeResult refused = checkPicture(picture); refused != ShakeResult::kDone) return refused;
    std::vector<std::uint8_t> copy;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    // Restored aside: the picture changes only when the restoration is complete.
    std::vector<std::uint8_t> restored(rowBytes * picture.height);
    const int code = DrevantGetImage(packedRows(picture, copy), restored.data(), picture.width, picture.height,
                                     values.shake, values.direction, values.defocus, strength,
                                     strength / kStrengthScale, askProgress, const_cast<ShakeProgress*>(&progress));
    if (code != kDrevantOk) return resultOf(code);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.bits + static_cast<std::size_t>(y) * picture.bytesPerRow, restored.data() + y * rowBytes,
                    rowBytes);
    return ShakeResult::kDone;
}

ShakeValues ShakeFromSliders(int width, int height, const ShakeValues& analysed, int shakeSlider, int directionSlider,
                             int defocusSlider) {
    const double step = std::max(width, height) / kPixelsPerSliderStep;
    return ShakeValues{std::max(0.0, step * (shakeSlider - kNeutralSlider) + analysed.shake),
                       static_cast<double>(directionSlider > kHalfTurn ? directionSlider - kHalfTurn : directionSlider),
                       std::max(0.0, step * (defocusSlider - kNeutralSlider) + analysed.defocus)};
}

}  // namespace varnel::document
