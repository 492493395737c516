/*
 * Maps result codes to fixed English texts; the pointers are string literals, so they stay valid
 * for the whole run and must not be freed, and a code without a case gives "unknown result"
 * instead of null.
 */
#include "idrava_result.h"

const char* IdravaResultText(int result) {
    switch (result) {
    case kIdravaOk: return "success";
    case kIdravaStopped: return "stopped by the progress callback";
    case kIdravaOutOfMemory: return "out of memory";
    case kIdravaCannotOpen: return "file cannot be opened";
    case kIdravaUnknownFormat: return "unknown file format";
    case kIdravaDamagedFile: return "damaged or truncated file";
    case kIdravaUnsupported: return "unsupported variant of the format";
    case kIdravaWriteFailed: return "file could not be written";
    case kIdravaNoSuchPage: return "no such page";
    case kIdravaTooLarge: return "image too large";
    case kIdravaBadParameter: return "bad parameter";
    case kIdravaBadDepth: return "unsupported bits per pixel";
    default: return "unknown result";
    }
}
