// The PDF rasteriser: one document object per import, opened with the text
// of its password, whose pages are rendered one by one into TIFF files at
// the resolution set on the object. Calls answer non-zero on success; a
// failed call leaves its reason in RastelleGetLastError.
#pragma once

struct RastelleObject;

// Why the last call on an object failed.
enum class RastelleError {
    kNone = 0,
    kDamaged,          // the file is missing, unreadable or not a PDF
    kPasswordNeeded,   // the document is encrypted and the password does not open it
    kNotOpen,          // no document is open
    kBadPage,          // the page number is outside the document
    kPageTooLarge,     // the page at the set resolution exceeds kRastelleMaxPixels
    kRenderFailed,     // the renderer gave no image
    kOutputFailed,     // the output file cannot be created or written
    kRenderTimedOut,   // the page did not render within the time budget
    kRenderCancelled,  // the wait callback cancelled the render
    kRenderTooLarge,   // the render needed more memory than its page may take
};

// The largest page rendered by default, in pixels at the set resolution:
// either side, and in all. A larger page is refused on its box before it is
// rendered. Callers with limits of their own set them with
// RastelleSetPageLimits.
inline constexpr long long kRastelleMaxSide = 32767;
inline constexpr long long kRastelleMaxPixels = 72'000'000;
// A page renders in a child process for at most this long by default: a
// page whose drawing does not end (forms drawing forms, thousands deep) is
// stopped and refused instead of holding the program.
// The time counts the processor time the render used, so that a page on a
// busy machine, waiting for its turn, is not taken for one that never ends;
// a render that has waited this many times its time in all is stopped too.
inline constexpr double kRastelleRenderSeconds = 30.0;
inline constexpr double kRastelleWaitingFactor = 4.0;
// The memory a render may take beyond what it shares with the program: a few
// copies of the page's own pixels (the renderer's canvas, its image, the
// TIFF's rows; 3 bytes a pixel) and a share for fonts, the document's
// streams and the sanitizers' bookkeeping. A page that draws more (an image
// stream declaring a canvas of gigabytes, filled whatever it shows) is
// stopped and refused.
inline constexpr long long kRastellePageCopies = 4;
inline constexpr long long kRastelleBytesPerPixel = 3;
inline constexpr long long kRastelleRenderBaseBytes = 512LL << 20;
// The address space the render child may reserve beyond that memory (set
// in the child before it renders): more than the largest single image the
// decoders allocate (they stop at 2 GiB), so that such an image is seen
// filling the budget and refused, while a reservation past it fails in the
// child at once instead of being promised pages.
inline constexpr long long kRastelleAddressSpaceSlackBytes = 8LL << 30;

// Called about every 50 ms while a page renders, with the seconds since it
// began; returning true cancels the render.
using RastelleWaitCallback = bool (*)(double elapsedSeconds, void* context);

int RastelleInitialize();
void RastelleUnInitialize();
RastelleObject* RastelleCreateObject();
void RastelleDestroyObject(RastelleObject* object);

// Opens the PDF at path (UTF-8) with password (empty: none); 0 when it
// cannot be opened: damaged, or encrypted and the password does not open it.
int RastelleOpenA(RastelleObject* object, const char* path, const char* password);
int RastelleClose(RastelleObject* object);

// Rendering mode 1 smooths edges and text as page viewers do; rotate mode 1
// (the only one) turns each page by its own rotation. Compression 2 writes the TIFF files
// with LZW (lossless).
int RastelleSetRenderingMode(RastelleObject* object, int mode);
int RastelleSetRotateMode(RastelleObject* object, int mode);
int RastelleSetCompression(RastelleObject* object, int compression);
int RastelleSetXDPI(RastelleObject* object, float dpi);
int RastelleSetYDPI(RastelleObject* object, float dpi);
int RastelleGetPageCount(RastelleObject* object);
int RastelleSetPageLimits(RastelleObject* object, long long maxSide, long long maxPixels);
// The time budget of one page (seconds, above 0) and the callback of the
// wait (nullptr: none).
int RastelleSetRenderBudget(RastelleObject* object, double seconds, RastelleWaitCallback wait, void* context);

// The output file of the next render: created (empty) now so that a folder
// that takes no file is known before rendering.
int RastelleCreateImageA(RastelleObject* object, const char* path);
// Renders page (from 1) into the output file.
int RastelleRenderPage(RastelleObject* object, int page);
int RastelleCloseImage(RastelleObject* object);

RastelleError RastelleGetLastError(const RastelleObject* object);
