// The request block of the multilingual server's field recognition: the
// caller allocates it as a zero-filled movable global memory block, fills
// it, passes its handle, reads the used counts back and frees it. Native
// layout in memory (pointers and handles are native); comments give each
// value's offset in the block's original 58-byte form.
#pragma once

#include <cstdint>

#include "textchar.h"  // for TextChar, TextRect
#include "windef.h"    // for HWND, HGLOBAL

struct TxbRequest {
    std::int16_t callerKind;       // 0: 1 the layout library, 0 the program; non-zero selects the layout mode
    std::uint8_t unused2;          // 2
    std::uint8_t languageLow;      // 3: low byte of the caller's engine language; not read
    std::int16_t dpi;              // 4: page resolution; not used
    std::int16_t statusDisplay;    // 6: non-zero shows the status box during recognition
    std::int16_t pageWidth;        // 8: pixels (bytes per row times 8); not used
    std::int16_t pageHeight;       // 10: rows; not used
    HWND callerWindow;             // 12: not used
    HGLOBAL pageImage;             // 16: the caller's page image block, unlocked once at the end
    std::int16_t reduction;        // 20: display reduction factor of the picture window
    std::int16_t userByte;         // 22: copied into TextChar::userByte of every letter
    std::int16_t hyphenJoining;    // 24: 1 drops a hyphen that ends a line in block mode
    std::int16_t cleared26;        // 26: written 0 by the server
    TextChar* records;             // 28: first free record
    std::int16_t highestRect;      // 32: highest rectangle index in use
    std::int16_t recordCount;      // 34: in, records still free; out, records written
    TextRect* rects;               // 36: the rectangle array (entry 0 never used)
    std::int16_t rectCount;        // 40: in, rectangles still free; out, rectangles written
    std::uint8_t unused42[14];     // 42
    std::int16_t cleared56;        // 56: read and cleared; not used
};
