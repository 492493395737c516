// Rotation by any angle: each target pixel is looked up in the source by the
// inverse rotation, so no holes appear; what falls outside is white.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

constexpr double kPi = 3.14159265358979323846;

// An inclusive pixel rectangle.
struct Box {
    // All four edges belong to the box, so a row of 4 pixels has right = 3 and its centre at 1.5,
    // between pixels 1 and 2.
    std::int32_t left, top, right, bottom;
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

Box wholeOf(const CPICT_INFO& image) { return {0, 0, image.width - 1, image.height - 1}; }

bool inside(const Box& box, std::int32_t x, std::int32_t y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// The source value at (sx, sy), sampled inside `from` only.
std::uint32_t sampleAt(const CPICT_INFO& src, const Box& from, double sx, double sy, bool bilinear,
                       std::uint32_t white) {
    const int bpp = src.bitsPerPixel;
    // Palette indices are not intensities, so blending two of them would give an unrelated colour;
    // these images take the nearest pixel whatever the mode.
    if (!bilinear || src.paletteCount > 0 || bpp == 4) {
        const auto x = static_cast<std::int32_t>(std::floor(sx + 0.5));
        const auto y = static_cast<std::int32_t>(std::floor(sy + 0.5));
        return inside(from, x, y) ? pixelAt(rowOf(src, y), x, bpp) : white;
    }
    const auto x0 = static_cast<std::int32_t>(std::floor(sx));
    const auto y0 = static_cast<std::int32_t>(std::floor(sy));
    // One pixel of margin is kept on the left and top: at x0 = left - 1 the neighbour x0 + 1 is
    // still inside, so edges blend into white.
    if (x0 < from.left - 1 || x0 > from.right || y0 < from.top - 1 || y0 > from.bottom) return white;
    const double fx = sx - x0, fy = sy - y0;
    auto channels = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        const std::uint32_t v = inside(from, x, y) ? pixelAt(rowOf(src, y), x, bpp) : white;
        // A set bit is black, so 1-bit pixels become gray 0 or 255 before they are blended.
        return bpp == 1 ? (v ? 0u : 255u) : v;
    };
    const std::uint32_t p[4] = {channels(x0, y0), channels(x0 + 1, y0), channels(x0, y0 + 1), channels(x0 + 1, y0 + 1)};
    std::uint32_t out = 0;
    for (int c = 0; c < (bpp == 24 ? 3 : 1); ++c) {
        auto at = [&](int i) { return static_cast<double>((p[i] >> (8 * c)) & 0xFF); };
        // Blends along x in both rows, then along y. With fx = 0.25, fy = 0 and upper samples 100
        // and 200 the result is 125.
        const double v = (at(0) * (1 - fx) + at(1) * fx) * (1 - fy) + (at(2) * (1 - fx) + at(3) * fx) * fy;
        out |= static_cast<std::uint32_t>(std::lround(v)) << (8 * c);
    }
    // Back to one bit by threshold: 127 becomes black, 128 white.
    return bpp == 1 ? (out < 128 ? 1u : 0u) : out;
}

// Fills `to` in dst with `from` of src rotated clockwise by degrees about
// the boxes' centres.
void rotateBox(const CPICT_INFO& src, const Box& from, CPICT_INFO& dst, const Box& to, double degrees, int mode) {
    // Both images must have the same depth, since the source's depth and white value are used to
    // write dst. Pixels of dst outside `to` are left alone.
    const double radians = degrees * kPi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const std::uint32_t white = whiteValue(src);
    const bool bilinear = mode != kScaleNearest;
    for (std::int32_t y = to.top; y <= to.bottom; ++y) {
        std::uint8_t* row = rowOf(dst, y);
        const double dy = y - to.centreY();
        for (std::int32_t x = to.left; x <= to.right; ++x) {
            const double dx = x - to.centreX();
            // Turns the target offset back into the source. At 90 degrees (c = 0, s = 1) the
            // target pixel one right of the centre reads the source pixel one above it, which is a
            // clockwise turn as y grows downwards.
            const double sx = from.centreX() + dx * c + dy * s;
            const double sy = from.centreY() - dx * s + dy * c;
            setPixel(row, x, src.bitsPerPixel, sampleAt(src, from, sx, sy, bilinear, white));
        }
    }
}

// A new image like source (palette included) of the given size.
int makeLike(const CPICT_INFO& source, std::int32_t width, std::int32_t height, CPICT_INFO& made) {
    int result = makeImage(source, width, height, source.bitsPerPixel, made);
    if (result == kIdravaOk) result = copyPalette(source, made);
    // The pixels are released here on failure, so callers just return the code.
    if (result != kIdravaOk) std::free(made.bits);
    return result;
}

// An exact test: 90.001 is not a right angle and goes through resampling.
bool isRightAngle(double degrees) { return std::fmod(degrees, 90.0) == 0.0; }

}  // namespace

// Source and target may be the same image: the result is built apart and replaces the target only
// at the end, so a failure leaves the target as it was.
int MIExtendRotation(const CPICT_INFO* source, CPICT_INFO* target, double degrees, int mode) {
    if (!target || !std::isfinite(degrees)) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    const double radians = degrees * kPi / 180;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    // Round away the last bits of the trigonometry so that 0 and 180 degrees keep the size.
    const double w = std::ceil(source->width * c + source->height * s - 1e-6);
    // The bounding box of the turned image: 100 by 50 at 45 degrees needs 150 * 0.7071 = 106.07
    // each way, so both sides become 107.
    const double h = std::ceil(source->width * s + source->height * c - 1e-6);
    // Compared as doubles, before the casts to 32 bits below could overflow.
    if (w > kMaxSide || h > kMaxSide) return kIdravaTooLarge;
    CPICT_INFO made{};
    const int result = makeLike(*source, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), made);
    if (result != kIdravaOk) return result;
    rotateBox(*source, wholeOf(*source), made, wholeOf(made), degrees, mode);
    replaceImage(*target, made);
    return kIdravaOk;
}

int MIMakeRotatedImage(CPICT_INFO* info, double degrees) {
    if (!info || !std::isfinite(degrees)) return kIdravaBadParameter;
    // Brings the angle into 0 up to but not including 360: -90 becomes 270 and 450 becomes 90. The
    // outer fmod is needed because adding 360 to a positive angle overshoots.
    const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (isRightAngle(turn)) {
        const int check = CheckCPictParameter(info);
        if (check != kIdravaOk) return check;
        if (turn == 90) return Make90DegreeRotatedImage(info);
        if (turn == 180) return Make180DegreeRotatedImage(info);
        if (turn == 270) return Make270DegreeRotatedImage(info);
        // Only a turn of 0 gets here, and the image stays as it is.
        return kIdravaOk;
    }
    return MIExtendRotation(info, info, degrees, kScaleBilinear);
}

int MIExtendSkewHalf(const CPICT_INFO* source, double leftDegrees, double rightDegrees, CPICT_INFO* target, int mode) {
    if (!target || !std::isfinite(leftDegrees) || !std::isfinite(rightDegrees)) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    // A single column would leave the left half empty.
    if (source->width < 2) return kIdravaBadParameter;
    CPICT_INFO made{};
    const int result = makeLike(*source, source->width, source->height, made);
    if (result != kIdravaOk) return result;
    // For an odd width the right half gets the extra column: width 5 gives columns 0-1 and 2-4.
    const std::int32_t middle = source->width / 2;
    const Box left{0, 0, middle - 1, source->height - 1};
    const Box right{middle, 0, source->width - 1, source->height - 1};
    // Each half turns about its own centre and samples only its own box, so nothing crosses the
    // seam; gaps there turn white. The size stays the same, so corners turned out of a half are
    // lost.
    rotateBox(*source, left, made, left, leftDegrees, mode);
    rotateBox(*source, right, made, right, rightDegrees, mode);
    replaceImage(*target, made);
    return kIdravaOk;
}

int MISimpleRotationByRegion(CPICT_INFO* info, const RECT* region, double degrees) {
    if (!region || !std::isfinite(degrees)) return kIdravaBadParameter;
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    const Box box{std::max<std::int32_t>(region->left, 0), std::max<std::int32_t>(region->top, 0),
                  std::min<std::int32_t>(region->right, info->width - 1),
                  std::min<std::int32_t>(region->bottom, info->height - 1)};
    // True after clipping when the region is inverted or lies wholly outside the image.
    if (box.left > box.right || box.top > box.bottom) return kIdravaBadParameter;
    // The region is read from a copy because its pixels are overwritten as it turns.
    CPICT_INFO piece{};
    const RECT clipped{box.left, box.top, box.right, box.bottom};
    const int result = MakeSubPictImageFromPict(info, &clipped, &piece);
    if (result != kIdravaOk) return result;
    // The piece has its own coordinates from 0; rotateBox lines up the two centres. Only pixels
    // within the box change, and those the turned piece does not cover become white.
    rotateBox(piece, wholeOf(piece), *info, box, degrees, kScaleBilinear);
    ClearCPictInfo(&piece);
    return kIdravaOk;
}
