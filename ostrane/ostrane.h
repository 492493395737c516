// Exported interface of the layout and recognition-driver library.
// Status codes: 1 success, 0 nothing done, negative codes for failures
// (-111 out of memory, -121..-125 file errors, -1001 bad folder kind),
// 99 stopped by the user. No exception leaves the library.
#pragma once

#include "windef.h"

struct Fld;
struct FldLine;
struct Outline;
struct Recg;

extern "C" {

// Sets the library's message switch and returns it: while it is 0 the
// library shows no warning box and no progress window.
int ShowMessage(int enabled);

// Records and lists (the records are declared in include/ and in
// ostrane/engine/outline.h). A null list counts 0.
int numberOfFlds(const Fld* head);
int numberOfLines(const FldLine* head);
int numberOfRecgs(const Recg* head);
// A zero-filled recognition record, or null; freeRecg releases it alone,
// without its alternatives.
Recg* allocRecg();
void freeRecg(Recg* record);
int numberOfOutline(const Outline* head);
// Releases every record and the head, then nulls the pointer.
void freeOutlineList(Outline** list);
// Moves the source records to the end of the destination and releases the
// source head: 1, or -111 when the destination head cannot be made.
int addOutline(Outline** source, Outline** destination);

// Writes the layout threshold defaults; called once at initialisation.
void LayoutThresholdInit();

// Option flags. Each setter returns the value it stored: the caption-merge and
// low-quality flags store 1 for any non-zero value, the reject-output value
// stores 0, 1 or 2 and 0 for anything else.
int SetCaptionMergeFlag(int value);
int GetCaptionMergeFlag();
int SetLowQualityRecog(int value);
int GetLowQualityRecog();
int SetRejectoutRecog(unsigned value);
int GetRejectoutRecog();

}  // extern "C"

// ---- Page binarisation ------------------------------------------------------

struct CPICT_INFO;

extern "C" {

// Threshold handed to the image library when a 1-bit page is enlarged;
// initially 144. Nothing in the library writes it.
extern std::int16_t BinThd;

// Binarises an 8-bit gray page (0 black) against a block threshold map, for
// pages whose lighting or background varies: blocks of 40/300 inch are
// grouped into brightness classes, each class gets a threshold from the Otsu
// analysis of its merged histogram, and the thresholds are interpolated
// bilinearly between block centres. `binary` may hold bits, which are reused
// when large enough; otherwise they are allocated.
// Returns 1; -111 when memory is short or the bits `binary` holds are too
// small (the 1-bit descriptor is then released); -132 for a gray image that
// is not 8 bits per pixel or whose storage flag is set; the code of
// CheckCPictParameter when it is not 1.
// Notes:
//  1. A resolution (the descriptor's effective resolution) below 10 dpi is
//     taken as 400 dpi, and 400 is written into the gray image's descriptor.
//  2. On a page narrower or lower than a block, the block side is the page's
//     shorter side.
//  3. A page of a single block row or column gets its thresholds spread over
//     the whole page.
int devideFixedGrayImage2(CPICT_INFO* gray, CPICT_INFO* binary);

}  // extern "C"
