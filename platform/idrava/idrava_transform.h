// Scaling, rotation, skew measurement and noise reduction of the image
// library. Targets are handled as in idrava_image.h: replaced on success,
// untouched on failure. Angles are in degrees, positive clockwise.
#pragma once

#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for RECT

// Scaling methods: nearest neighbour, or bilinear interpolation (gray and
// 24-bit colour; 1-bit is interpolated as 0/255 gray and cut at the
// threshold; palette images always take the nearest pixel).
enum IdravaScaleMethod : int {
    kScaleNearest = 0,
    kScaleBilinear = 1,
};

// Scaled by factor on both axes (below 1 shrinks, above 1 enlarges). smooth 1:
// a reduction averages the covered area (1-bit: black when at least half of
// it is black), an enlargement interpolates; smooth 0: nearest pixel. Depth is
// kept. Resolutions are scaled with the size, as for every scaling here.
int MakeShrinkImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double factor, int smooth);
// A 1-bit image reduced by factor into 8-bit gray: each pixel the share of
// white in the area it covers.
int MakeShrink8BitPictFrom1BitPict(const CPICT_INFO* source, CPICT_INFO* target, double factor);
// A 1-bit image reduced by xFactor and yFactor (each in (0, 1]): a pixel is
// black when the black share of the area it covers is at least minBlackShare
// (0.01 keeps thin strokes).
int MIMakeAliasingShrink1BitPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor,
                                 double minBlackShare);
// Enlargement (or any scaling) by factor; method 0 nearest, any other
// bilinear; threshold: a 1-bit pixel is black when its interpolated gray is
// below it (144 thickens strokes slightly).
int MakeExpandImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double factor, int method, int threshold);
// The same with a factor per axis.
int MakeXYExpandImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor,
                              int method, int threshold);
// Scaling per axis; the first reserved argument is 0, the last is the 1-bit
// threshold (0 means 128).
int MakeXYScalingImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, double xFactor, double yFactor,
                               int reserved, int method, int threshold);

// Clockwise quarter and half turns in place; exact, every depth.
int Make90DegreeRotatedImage(CPICT_INFO* info);
int Make180DegreeRotatedImage(CPICT_INFO* info);
int Make270DegreeRotatedImage(CPICT_INFO* info);
// Rotation in place: multiples of 90 (including -90) are exact turns; any
// other angle rotates about the centre onto a canvas grown to hold the whole
// image, the uncovered corners white.
int MIMakeRotatedImage(CPICT_INFO* info, double degrees);
// Rotation about the centre into target, on a canvas that holds the whole
// rotated image (white corners). mode as IdravaScaleMethod.
int MIExtendRotation(const CPICT_INFO* source, CPICT_INFO* target, double degrees, int mode);
// Two facing pages of one scan, each straightened on its own: the left half
// rotated by leftDegrees and the right half by rightDegrees, each about its
// own centre, into a target of the source's size.
int MIExtendSkewHalf(const CPICT_INFO* source, double leftDegrees, double rightDegrees, CPICT_INFO* target, int mode);
// The inclusive region rotated in place about its centre, clipped to the
// region; the rest of the image untouched.
int MISimpleRotationByRegion(CPICT_INFO* info, const RECT* region, double degrees);

// Skew of the text lines by projection profiles (angles within +-15 degrees,
// 0.1-degree steps). *degrees receives the rotation that straightens the
// page (pass it to MIMakeRotatedImage). Returns 1 when measured, 0 when the
// image has too little ink to measure, or a negative code.
int MIAutoSkewWhole(const CPICT_INFO* info, double* degrees);
int MIAutoSkewRegion(const CPICT_INFO* info, const RECT* region, double* degrees);

// In place: a 1-bit image loses black pixels with no black 8-neighbour; gray
// and 24-bit images get a 3x3 median; palette images are refused.
int MIAutoNoiseReduction(CPICT_INFO* info);

namespace idrava {

// The width and height MakeShrinkImageFromPict gives source at factor.
// kIdravaOk, or the code MakeShrinkImageFromPict refuses the request with.
int shrunkSize(const CPICT_INFO* source, double factor, std::int32_t* width, std::int32_t* height);
// MakeShrinkImageFromPict written into pixels the caller provides (so that
// a page can be scaled straight into the block that hands it on): pixels
// holds shrunkSize's height rows of CalculateCje(width, depth) bytes, whose
// every byte is written (no need to clear them first). *made receives the scaled image's descriptor; its bits are pixels,
// still the caller's, its palette (a copy of the source's) is made's own.
// scaledGray (may be null) is the 24-bit source's gray page already enlarged
// smoothly at the same factor: where the source is a gray page stored in
// colour (three equal channels), its enlargement is that gray page in each
// channel, which is copied instead of worked out once more.
int shrinkImageInto(const CPICT_INFO* source, double factor, int smooth, std::uint8_t* pixels, CPICT_INFO* made,
                    const CPICT_INFO* scaledGray = nullptr);

}  // namespace idrava
