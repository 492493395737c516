// The multilingual recognition server: the library loads it at run time from
// its own folder and binds its entry points by ordinal. While it is not bound
// (or lacks an entry point) every call to it answers -1 and the library runs
// with its own engines only.
#pragma once

#include <cstdint>

#include "windef.h"  // for HMODULE, HWND, HGLOBAL

struct Fld;

namespace ostrane {

// File of the server beside the library.
inline constexpr const char* kMultilingualServerFileName = "libtessoran.so";

// Loads the server from the library's folder unless it is loaded, and binds
// its entry points. 1 when ordinals 2..9 and 70 are all bound (10..15 are
// optional), else 0.
// Notes:
//  1. The server is loaded only by the absolute path of the file beside the
//     library, and only when that file opens for reading. When the path
//     cannot be built nothing is loaded: never a bare name that a search
//     path would resolve.
//  2. A library that loads but lacks a required ordinal stays loaded and
//     held (multilingualServerModule()), and its missing entry points answer -1.
int bindMultilingualServer();
// bindMultilingualServer with the server file given by its absolute path.
int bindMultilingualServerFile(const char* path);
// Forgets the module handle and the entry points; the server stays loaded.
// Returns 0.
int unbindMultilingualServer(int ignored = 0);
// The server's module while it is held: the library's record that the
// multilingual server is loaded. Null otherwise.
HMODULE multilingualServerModule();

// Hands the kept multilingual options to the server without its dialog and
// returns that call's result; the first time only, also hands over the
// kept font and confidence threshold and initialises the server with window
// and the two folders, and returns the initialisation's result instead.
// -1 for a missing entry point. callerName is not used.
int initMultilingualServerOnce(HWND window, const char* callerName, const char* learningFolder, const char* workFolder);

// The server's page calls; each answers -1 while its entry point is not
// bound, else the server's result.
int txbStartDoc(HWND window);
int txbEndDoc();
// A 1-bit page: rows of width / 8 bytes (a multiple of 2), bit 1 black.
int txbSetImage(const std::uint8_t* bits, int width, int height, int dpi);
// Reads count fields from first on in language (a field language code) into
// the records and rectangles the request block names, numbering their
// areas on from *areaCounter.
int txbRecognize(HWND window, Fld* first, int count, HGLOBAL request, std::int16_t* areaCounter,
                 std::int16_t language, std::int32_t flags);

// Fills the server's request block from the recognition output (its free
// records and rectangles, options and the caller's byte) for a page of
// width x height pixels at dpi. -1 when the block cannot be locked, else 0.
int fillTxbRequest(HGLOBAL request, int width, int height, int dpi);
// Adds the records and rectangles the server wrote to the recognition
// output's counts.
void takeTxbCounts(HGLOBAL request);

}  // namespace ostrane
