// Single-box recognition through the line's recognition cache: a module-wide
// Recg list holding the result of every box recognised during the current
// line, so that each rectangle reaches the engine at most once per line.
#pragma once

#include <cstdint>

#include "records/rect.h"  // for LayoutRect

struct CPICT_INFO;
struct FldLine;
struct Recg;

namespace ostrane {

// Engine modes of single-box recognition.
enum BoxRecognitionMode : int {
    kBoxHorizontalLine = 1,
    kBoxVerticalLine = 2,
    kBoxDigitsInVerticalLine = 3,
};

// The module's cache; null while empty.
Recg*& recogCache();
// Releases the cache (when a line starts and ends).
void clearRecogCache();

// Gives box the cached result of its rectangle, or recognises it (the GBK
// engine while a GBK language is set, else the Japanese engine with mode)
// and caches the result. line may be null.
// Returns 1; the engine's result when it is 0 or less; -111 when the result
// cannot be cached (the cache is then released).
int recognizeBoxCached(const CPICT_INFO* image, Recg* box, Recg** cache, const FldLine* line, int mode);
// Sets target's rectangle to the union of a and b (left, top, right,
// bottom) and recognises it through the cache.
int recognizeUnion(const std::int32_t a[4], const std::int32_t b[4], Recg* target, const CPICT_INFO* image,
                   const FldLine* line, int mode);

// Rectangles of the current line that a pass weighed but left unread because
// no reading of them could change its decision, with the engine mode it would
// have read them in. The lattice takes a reading for its last alternative
// only where the line's passes have looked at that rectangle, and such a
// rectangle counts as looked at: it is read there. Released with the cache.
void notePassedOver(const LayoutRect& rect, int mode);
// The mode box's rectangle was passed over in, or 0 when no pass weighed it.
int passedOverMode(const Recg* box);

}  // namespace ostrane
