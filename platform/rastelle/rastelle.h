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
};

// The most pixels one rendered page may have: an A3 page at 600 dpi
// (7016 x 9921) with a margin. A larger page would take gigabytes for its
// image alone, so it is refused before it is rendered.
inline constexpr long long kRastelleMaxPixels = 72'000'000;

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

// The output file of the next render: created (empty) now so that a folder
// that takes no file is known before rendering.
int RastelleCreateImageA(RastelleObject* object, const char* path);
// Renders page (from 1) into the output file.
int RastelleRenderPage(RastelleObject* object, int page);
int RastelleCloseImage(RastelleObject* object);

RastelleError RastelleGetLastError(const RastelleObject* object);
