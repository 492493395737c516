// Descriptor lifetime, copies, cut-outs and depth conversions of the image
// library. Images made here get rows of CalculateCje bytes (a multiple of 4,
// as in a DIB) and keep every other field of their source descriptor
// (resolutions, file name pointer, save settings). A target descriptor that
// holds pixels has them released when the new image replaces them; on failure
// the target is left as it was.
#pragma once

#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for RECT, POINT

// Empties a new descriptor: every field 0.
void InitCPictInfo(CPICT_INFO* info);
// Frees pixels and palette and empties the descriptor; harmless when empty.
void ClearCPictInfo(CPICT_INFO* info);
// Zero-filled (white for 1-bit) pixels for the width, height and bits per
// pixel in info; bytes per row from CalculateCje. An 8-bit image stays gray and
// a 4-bit image gets a 16-level gray palette. Any pixels held are released
// first. Returns 1, kIdravaBadParameter, kIdravaBadDepth, kIdravaTooLarge or
// kIdravaOutOfMemory.
int CreateNewImageToCPictInfo(CPICT_INFO* info);
// An independent copy of source into target: pixels and palette. A target
// with pixels of the same geometry keeps its buffer (the pixels are copied in
// place); otherwise the target becomes a new image.
int MICopyCPictToCPict(const CPICT_INFO* source, CPICT_INFO* target);

// Bytes per row for a width and depth: whole 32-bit words, as in a DIB;
// 0 when the width or depth is unusable or the row would pass 2^31 bytes.
int CalculateCje(int width, int bitsPerPixel);
// 1 when the descriptor can be processed: pixels present, width and height
// above 0, depth 1/4/8/24, rows at least the packed width, palette present for
// 4-bit, at most 2^31 bytes of pixels. Else kIdravaBadParameter,
// kIdravaBadDepth or kIdravaTooLarge. The storage flag is the caller's to check.
int CheckCPictParameter(const CPICT_INFO* info);

// The inclusive rectangle of source (right and bottom inside) as a new image;
// the rectangle is clipped to the image first; nothing left gives
// kIdravaBadParameter.
int MakeSubPictImageFromPict(const CPICT_INFO* source, const RECT* rect, CPICT_INFO* target);
// Pastes source into target with its top-left pixel at (at->x, at->y), clipped
// to the target; both must have the same depth. The RECT form takes the
// rectangle's left and top. The two trailing arguments are passed as 0.
int CreateBlendImage(CPICT_INFO* target, const POINT* at, const CPICT_INFO* source, int reserved1, int reserved2);
int CreateBlendImage(CPICT_INFO* target, const RECT* at, const CPICT_INFO* source, int reserved1, int reserved2);

// Depth conversions into a new target. Gray = (299 R + 587 G + 114 B) / 1000.
int Convert4BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target);
int Convert8BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target);
int Convert24BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target);
// 4-bit palette image to an 8-bit palette image with the same colours.
int Convert4BitColorImageTo8BitColorImage(const CPICT_INFO* source, CPICT_INFO* target);
// 8-bit gray or palette (and 4-bit, 1-bit) image to 24-bit colour.
int Convert8BitImageTo24BitImage(const CPICT_INFO* source, CPICT_INFO* target);
// 24-bit colour reduced to an 8-bit palette image: a fixed palette of 6 red x
// 7 green x 6 blue levels (252 entries), each pixel the nearest level per
// component. Answers 1 on success.
int Convert24BitColorImageTo8BitColorImage(const CPICT_INFO* source, CPICT_INFO* target);
// 8-bit gray to 1-bit: a pixel is black when its value is below the
// threshold; threshold 0 means the image's Otsu threshold (black at or below
// it). The last argument is passed as 0.
int MakeBinDataFromGrayscaleData(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold, int reserved);
// A 1-bit version of any image: 1-bit is copied, other depths go through
// gray and MakeBinDataFromGrayscaleData(threshold). flag and mode are accepted
// as callers pass them (1, 2) and change nothing.
int ConvertBinaryImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, int threshold, int reserved,
                               int flag, int mode);
