// Joining two page images into one: the second image beside the first (to
// its right or left, above or below it), each centred along the other axis,
// on a white canvas with a margin all round. The merged image takes the
// smallest depth that holds both (1-bit, 8-bit gray or 24-bit colour) and
// the larger resolution of the two.
#pragma once

#include <string>

#include "cpict_info.h"  // for CPICT_INFO

namespace varnel::document {

// Where the second image goes, in the order of the merge dialog's choices.
enum class MergeSide : int { kRight = 0, kLeft = 1, kAbove = 2, kBelow = 3 };

// What the merge reports to its caller: where the second image went, or
// that the user cancelled.
enum MergePositionCode : int {
    kMergedAbove = 1,
    kMergedRight = 2,
    kMergedBelow = 3,
    kMergedLeft = 4,
    kMergeCancelled = 9,
};
MergePositionCode positionCodeOf(MergeSide side);

// The canvas and where each image's top-left pixel lands on it.
struct MergeLayout {
    int width = 0;
    int height = 0;
    int firstX = 0, firstY = 0;
    int secondX = 0, secondY = 0;
};
// The layout of images of w1 x h1 and w2 x h2 with a margin of margin pixels.
MergeLayout PlanMerge(int w1, int h1, int w2, int h2, MergeSide side, int margin);

// A picture counts as gray when it is 1-bit, 8-bit without a palette, or has
// a palette (8 bits or less) whose every entry has equal red, green and blue.
bool IsGrayPicture(const CPICT_INFO& picture);
// 1 when both pictures are 1-bit; 8 when both are gray; 24 otherwise.
int MergedBitsPerPixel(const CPICT_INFO& first, const CPICT_INFO& second);

// Turns picture clockwise in place by 0, 90, 180 or 270 degrees; the image
// library's result (1 done), kIdravaBadParameter for any other angle.
int TurnPicture(CPICT_INFO& picture, int degrees);

// Composes first and second into merged (emptied first) at the depth
// bitsPerPixel (1, 8 gray or 24), each image converted to it, on a white
// canvas; the resolution is the larger of the two. 1 done, else the image
// library's failure code (merged then holds nothing).
int ComposeMergedImage(const CPICT_INFO& first, const CPICT_INFO& second, MergeSide side, int margin,
                       int bitsPerPixel, CPICT_INFO& merged);

// Results of WriteMergedImage.
enum class MergeFileResult {
    kWritten,
    kUnreadable,   // an image file could not be loaded
    kTooLarge,     // the canvas is beyond what the image library holds, or memory ran out
    kNotWritten,   // the PNG file could not be written
};
// The whole merge at full size: both files loaded, turned by their
// rotations (clockwise degrees), composed with the margin and written to
// output as PNG. Nothing is written unless every step succeeded.
MergeFileResult WriteMergedImage(const std::string& firstPath, const std::string& secondPath, int firstRotation,
                                 int secondRotation, MergeSide side, int margin, const std::string& output);

}  // namespace varnel::document
