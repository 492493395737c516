// Result codes of the image library. Every function answers 1 on success and
// a negative code on failure; -111 is the system-wide "out of memory".
#pragma once

enum IdravaResult : int {
    kIdravaOk = 1,
    kIdravaStopped = 99,          // the progress callback asked to stop; nothing was changed
    kIdravaOutOfMemory = -111,
    kIdravaCannotOpen = -121,     // the file does not exist or cannot be opened for reading or writing
    kIdravaUnknownFormat = -122,  // the file starts like no format the library reads
    kIdravaDamagedFile = -123,    // truncated or inconsistent file
    kIdravaUnsupported = -124,    // a variant of the format the library does not read or write
    kIdravaWriteFailed = -125,    // the file could not be written completely; the old file is kept
    kIdravaNoSuchPage = -126,     // the page index is beyond the pages of the file
    kIdravaTooLarge = -127,       // width or height above 65535, or more than 2^31 bytes of pixels
    kIdravaBadParameter = -130,   // null pointer, empty or inconsistent descriptor, bad rectangle or factor
    kIdravaBadDepth = -131,       // bits per pixel the operation (or the chosen file format) does not take
};

// A short English description of a result code, for logs.
const char* IdravaResultText(int result);
