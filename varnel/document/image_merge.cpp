/*
 * Joins two page images into one picture and can save the result as PNG. WriteMergedImage drives
 * the whole path: it loads both files, turns them, chooses a common depth, composes and saves,
 * stopping at the first step that fails. The order matters, because layout and depth are worked
 * out from the pictures as they stand after turning. PlanMerge is pure arithmetic on pixel sizes,
 * while placeOnCanvas brings each picture to the canvas's depth before pasting it. The steps in
 * between pass on the image library's result codes, which WriteMergedImage reduces to a
 * MergeFileResult.
 */
#include "document/image_merge.h"

#include <algorithm>
#include <cstring>

#include "document/dib_pict.h"  // for ScopedPict
#include "idrava_file.h"        // for LoadImageFileProc, saveImageAs
#include "idrava_image.h"       // for CreateNewImageToCPictInfo, CreateBlendImage, the depth conversions
#include "idrava_result.h"
#include "idrava_transform.h"   // for MakeShrink8BitPictFrom1BitPict, the quarter turns

namespace varnel::document {

namespace {

// Used as a byte fill, this gives white both in 8-bit gray and in 24-bit colour, where all three
// channels become 255.
constexpr std::uint8_t kWhiteLevel = 0xFF;
// A 1-bit image spread to 8-bit gray pixel for pixel.
constexpr double kSameSize = 1.0;

// picture, of another depth or with a palette, as an image of depth
// bitsPerPixel in converted (emptied first).
int convertToDepth(const CPICT_INFO& picture, int bitsPerPixel, CPICT_INFO& converted) {
    ClearCPictInfo(&converted);
    if (bitsPerPixel == 24) return Convert8BitImageTo24BitImage(&picture, &converted);
    // No conversion to 1 bit exists here, so a 1-bit canvas takes only pictures that placeOnCanvas
    // can paste as they are.
    if (bitsPerPixel != 8) return kIdravaBadDepth;
    switch (picture.bitsPerPixel) {
    case 1: return MakeShrink8BitPictFrom1BitPict(&picture, &converted, kSameSize);
    case 4: return Convert4BitColorImageTo8BitGrayscaleImage(&picture, &converted);
    // Needed although the depth stays the same: with a palette the pixel values are indexes, and
    // index 0 may well stand for white, so pasting them raw would give wrong grays.
    case 8: return Convert8BitColorImageTo8BitGrayscaleImage(&picture, &converted);
    default: return kIdravaBadDepth;
    }
}

int placeOnCanvas(CPICT_INFO& canvas, const CPICT_INFO& picture, int x, int y) {
    const POINT at{x, y};
    // A picture already in the canvas's form is pasted as it is: a copy of a
    // photograph costs as much as the paste.
    if (picture.bitsPerPixel == canvas.bitsPerPixel && picture.paletteCount == 0)
        return CreateBlendImage(&canvas, &at, &picture, 0, 0);
    ScopedPict converted;
    const int made = convertToDepth(picture, canvas.bitsPerPixel, converted);
    if (made != kIdravaOk) return made;
    return CreateBlendImage(&canvas, &at, &converted, 0, 0);
}

}  // namespace

// The codes don't follow the enum's order (kRight is 0 but reports 2, kAbove is 2 but reports 1),
// so a cast can't replace the switch.
MergePositionCode positionCodeOf(MergeSide side) {
    switch (side) {
    case MergeSide::kRight: return kMergedRight;
    case MergeSide::kLeft: return kMergedLeft;
    case MergeSide::kAbove: return kMergedAbove;
    case MergeSide::kBelow: return kMergedBelow;
    }
    // Reached only by a value outside the four sides, such as an integer cast to MergeSide.
    return kMergeCancelled;
}

// The margin runs round the outside only; the images touch each other. For 100 x 200 and 60 x 100
// with kRight and margin 10, the canvas is 180 x 220, the first image lands at (10, 10) and the
// second at (110, 60), as (200 - 100) / 2 = 50 centres it. An odd difference rounds down, leaving
// the spare pixel below or to the right.
MergeLayout PlanMerge(int w1, int h1, int w2, int h2, MergeSide side, int margin) {
    MergeLayout layout;
    const int wider = std::max(w1, w2);
    const int taller = std::max(h1, h2);
    const bool sideBySide = side == MergeSide::kRight || side == MergeSide::kLeft;
    if (sideBySide) {
        layout.width = w1 + w2 + 2 * margin;
        layout.height = taller + 2 * margin;
        layout.firstY = margin + (taller - h1) / 2;
        layout.secondY = margin + (taller - h2) / 2;
        layout.firstX = side == MergeSide::kRight ? margin : margin + w2;
        layout.secondX = side == MergeSide::kRight ? margin + w1 : margin;
    } else {
        layout.width = wider + 2 * margin;
        layout.height = h1 + h2 + 2 * margin;
        layout.firstX = margin + (wider - w1) / 2;
        layout.secondX = margin + (wider - w2) / 2;
        layout.firstY = side == MergeSide::kBelow ? margin : margin + h2;
        layout.secondY = side == MergeSide::kBelow ? margin + h1 : margin;
    }
    return layout;
}

bool IsGrayPicture(const CPICT_INFO& picture) {
    if (picture.bitsPerPixel == 1) return true;
    if (picture.bitsPerPixel > 8) return false;
    // Without a palette only 8-bit values are gray levels in themselves; a 4-bit picture lacking
    // one counts as colour.
    if (picture.paletteCount == 0 || picture.palette == nullptr) return picture.bitsPerPixel == 8;
    for (int i = 0; i < picture.paletteCount; ++i) {
        const std::uint16_t* entry = picture.palette + 3 * i;
        if (entry[0] != entry[1] || entry[1] != entry[2]) return false;
    }
    return true;
}

int MergedBitsPerPixel(const CPICT_INFO& first, const CPICT_INFO& second) {
    // Must come before the gray test, which 1-bit pictures pass as well and which would raise the
    // pair to 8 bits.
    if (first.bitsPerPixel == 1 && second.bitsPerPixel == 1) return 1;
    if (IsGrayPicture(first) && IsGrayPicture(second)) return 8;
    return 24;
}

int TurnPicture(CPICT_INFO& picture, int degrees) {
    switch (degrees) {
    case 0: return kIdravaOk;
    case 90: return Make90DegreeRotatedImage(&picture);
    case 180: return Make180DegreeRotatedImage(&picture);
    case 270: return Make270DegreeRotatedImage(&picture);
    default: return kIdravaBadParameter;
    }
}

int ComposeMergedImage(const CPICT_INFO& first, const CPICT_INFO& second, MergeSide side, int margin,
                       int bitsPerPixel, CPICT_INFO& merged) {
    // merged must be a different object from first and second, since it is emptied before they are
    // read.
    ClearCPictInfo(&merged);
    if (margin < 0) return kIdravaBadParameter;
    const MergeLayout layout = PlanMerge(first.width, first.height, second.width, second.height, side, margin);
    merged.width = layout.width;
    merged.height = layout.height;
    merged.bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel);
    // The plan counts pixels and ignores resolution: a 200 dpi picture joined to a 300 dpi one
    // keeps its pixel size there, and the result is marked 300 dpi.
    merged.xDpi = merged.yDpi = std::max(first.xDpi, second.xDpi);
    // Takes the size and depth from merged's own fields, so they have to be filled in before this
    // call.
    const int made = CreateNewImageToCPictInfo(&merged);
    if (made != kIdravaOk) {
        ClearCPictInfo(&merged);
        return made;
    }
    // A new 1-bit image is white already (a set bit is black).
    if (bitsPerPixel != 1)
        std::memset(merged.bits, kWhiteLevel, static_cast<std::size_t>(merged.bytesPerRow) * merged.height);
    int placed = placeOnCanvas(merged, first, layout.firstX, layout.firstY);
    if (placed == kIdravaOk) placed = placeOnCanvas(merged, second, layout.secondX, layout.secondY);
    // A canvas holding only one of the pictures is dropped, so a failure never hands back a
    // half-made merge.
    if (placed != kIdravaOk) ClearCPictInfo(&merged);
    return placed;
}

MergeFileResult WriteMergedImage(const std::string& firstPath, const std::string& secondPath, int firstRotation,
                                 int secondRotation, MergeSide side, int margin, const std::string& output) {
    ScopedPict first, second;
    // The paths are const, so these copies supply the writable characters fileName points to; they
    // must stay unchanged while the files are loaded.
    std::string firstName = firstPath, secondName = secondPath;
    first.fileName = firstName.data();
    second.fileName = secondName.data();
    if (LoadImageFileProc(&first, 0, 0) != kIdravaOk || LoadImageFileProc(&second, 0, 0) != kIdravaOk)
        return MergeFileResult::kUnreadable;
    // A quarter turn swaps width and height, so it has to be done before ComposeMergedImage plans
    // the canvas.
    if (TurnPicture(first, firstRotation) != kIdravaOk || TurnPicture(second, secondRotation) != kIdravaOk)
        return MergeFileResult::kTooLarge;
    ScopedPict merged;
    if (ComposeMergedImage(first, second, side, margin, MergedBitsPerPixel(first, second), merged) != kIdravaOk)
        return MergeFileResult::kTooLarge;
    merged.pngOptions[0] = merged.pngOptions[1] = 0;
    return idrava::saveImageAs(merged, output, kSavePng) == kIdravaOk ? MergeFileResult::kWritten
                                                                       : MergeFileResult::kNotWritten;
}

}  // namespace varnel::document
