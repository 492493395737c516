// The layout drivers: a list of areas, or one area, becomes a layout result
// of ordered text fields, figures, table groups and separators.
#pragma once

#include <cstdint>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct RuledLineSet;
struct LayoutResult;
struct Recg;

namespace ostrane {

// What a driver builds before it returns.
enum LayoutMode : std::int16_t {
    kLayoutFull = 0,          // everything, with the table grid steps after the last area
    kLayoutBlocksOnly = 1,    // stop once the blocks are fields
    kLayoutSeparators = 100,  // stop once the area's separators are in the context; keep the context
};

// The images one layout works on.
struct LayoutImages {
    CPICT_INFO* image;          // the layout image: read, noise erased
    CPICT_INFO* lineFreeImage;  // ruled lines removed; the recognition image afterwards
    CPICT_INFO* altImage;       // optional 3 x 3 closing of image: components come from it
    CPICT_INFO* reducedImage;   // 1/8 reduction of image for the picture search, made when it has no bits
};

// The rectangles of one area: where components are extracted (a table area
// widened by 1 mm), and the area itself.
struct AreaRects {
    LayoutRect extract;
    LayoutRect area;
};

// The rectangles of an input area on the image, both clamped to it.
AreaRects areaRectsOf(const Fld& area, const CPICT_INFO& image);

// Lays out every area of result.inputFlds in list order and gathers their
// fields and separators into the other four lists of result.
//   result  in/out: inputFlds is consumed (freed, also on success);
//           separators of an earlier layout that were not found in the
//           image are offered to every area again
//   images  in/out: see LayoutImages; image and lineFreeImage are changed
//   rules   in: the page's ruled lines; copied, never changed
//   mode    in: LayoutMode
// Returns 1, or -111 when memory is short (then all five lists are freed,
// unless the table grid steps failed: then the other lists are kept).
int layoutUserFlds(LayoutResult& result, const LayoutImages& images, const RuledLineSet* rules, std::int16_t mode);

// Prepares one area in the context (components, pictures, ruled lines,
// character metrics, direction) and runs its pipeline into subResult.
//   rects       in: the extraction and the area rectangle, clamped to the image
//   attributes  in: the area's attributes
//   exclusions  in: sub-areas excluded inside the area (copied)
//   recgs       in: registered character boxes of a fixed-character area (copied)
//   context     in/out: created by the caller; its lists are released at the
//               end unless mode is kLayoutSeparators
// Returns 1 (also for an area without components), -111, the image library's
// result when the reduced image cannot be made, or the result of the
// unreadable-small-field removal when that is not 1.
int layoutArea(const AreaRects& rects, LayoutResult& subResult, const LayoutImages& images, const RuledLineSet* rules,
               const FldAttr& attributes, const Fld* exclusions, const Recg* recgs, std::int16_t mode,
               LayoutContext& context);

// Appends to subResult's separator lists a copy of every separator of result
// that was not found in the image (origin flag 2 clear), as a user line
// (flags 2 and 8 cleared, 4 set). Returns 1 or -111.
int copyKeptSeparators(const LayoutResult& result, LayoutResult& subResult);

// Replaces every outline found on the closed image by the character-sized
// components of the layout image inside it; fragments the closing had joined
// become small outlines or are erased. Returns 1 or -111.
int refineOutlinesOnOriginal(LayoutContext& context, const LayoutRect& extractRect);

// Removes from every block the lines of kind 2 (ruby) and refits the block to
// the lines left. Returns 1.
int removeRubyLines(Fld* blocks);

// Removes from every block the lines at most a third of the context's
// character wide and high (specks of dust or paper grain), refits the block
// to the lines left and deletes the blocks left without lines. Returns 1.
int dropSpeckLines(Fld* blocks, const LayoutContext& context);

// Removes from every block the thin strokes in the page's margin: lines at
// most a third of a character thick, at least a character beyond the box of
// the other lines, whose ink breaks up along their length (the shaded edge of
// a book block, binarised into grains). A drawn stroke runs unbroken, marks
// set in a row (dashes, dots) break at one pitch: both stay. Refits the blocks and deletes those left without lines; a context
// without a 1-bit image changes nothing. Returns 1.
int dropMarginStrokeLines(Fld* blocks, const LayoutContext& context);

// Removes the fields that are one line no larger than a character and a half
// standing in a corner of the margin: at least half a character beyond the
// box of the other text both across and along (a blot of ink or dirt off the
// text's corner). Page numbers and running heads, level with the text's edge
// or beside it, stay. Returns 1.
int dropStrayCornerMarks(Fld* blocks, const LayoutContext& context);

// Copies every text line of the result from image into lineFreeImage, then
// puts back the line-free pixels inside the erasedLines rectangles.
// Returns 1, -111, or the image library's result of a failed cut or blend.
int composeRecognitionImage(LayoutResult& result, const CPICT_INFO* image, CPICT_INFO* lineFreeImage);

// The clean-up that ends both pipelines, on the area's sub-result. Returns 1.
int runFinishingSteps(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
