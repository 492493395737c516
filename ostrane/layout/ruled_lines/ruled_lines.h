// Ruled lines of a 1-bit page image: detection of horizontal and vertical
// runs, their joining into straight segments, the checks against the image
// and the page's characters, and the extraction of a whole page or of one
// rectangle into a RuledLineSet (records/ruled_line.h). Every function
// returns 1 for success and -111 when memory is short unless stated.
#pragma once

#include <cstdint>

#include "records/rect.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;
struct RuledLineSegment;
struct RuledLineSet;

namespace ostrane {

struct LayoutContext;

// What the extraction is for; it decides which page-level checks run.
enum RuledLineMode : int {
    kRuledLinesForLayout = 0,       // page layout, the program's requests: dense crossings are cut too
    kRuledLinesForErasing = 1,      // lines of an area erased before the area is laid out
    kRuledLinesForPreparation = 2,  // page preparation
};

// ---- Detection (ruled_detect.cpp) -------------------------------------------

// Runs of dark bytes along every row, merged over neighbouring rows
// (joinHorizontalRuns), appended to *list sorted by height.
int detectHorizontalRuns(RuledLineSegment** list, const CPICT_INFO& image);
// Runs of non-white bytes down every byte column, appended to *list.
int detectVerticalRuns(RuledLineSegment** list, const CPICT_INFO& image);
// Merges runs of neighbouring rows into the topmost one; the list is sorted by
// height first. xTolerance and yTolerance widen each run's window (pixels).
void joinHorizontalRuns(RuledLineSegment* head, int xTolerance, int yTolerance);

// ---- Checks and joins (ruled_join.cpp) --------------------------------------

// Whether the band holds a straight line of the given slope (dy/dx for a
// horizontal band, dx/dy for a vertical one): 1 or 0, -111 when memory is
// short. crossing: lines of the other direction; outlines: character
// outlines sorted by top, or null; maxDensity in percent of black pixels.
int checkLineBand(const LayoutRect& band, double slope, const RuledLineSegment* crossing, const Outline* outlines,
                  const CPICT_INFO& image, double maxDensity);
int checkVerticalLineBand(const LayoutRect& band, double slope, const RuledLineSegment* crossing,
                          const Outline* outlines, const CPICT_INFO& image, double maxDensity);
// Short segments whose band does not show a line leave the set.
int verifyShortRuledLines(RuledLineSet& set, const CPICT_INFO& image);
// Character outlines crossed by a ruled line leave the list.
int removeOutlinesCrossedByRuledLines(const RuledLineSet& set, Outline* outlines);
// Collinear segments close to each other become one, unless a different
// vertical (horizontal) line ends at each of the facing ends.
void joinCollinearHorizontal(RuledLineSegment* head, const RuledLineSegment* vertical);
void joinCollinearVertical(RuledLineSegment* head, const RuledLineSegment* horizontal);
// Gaps of up to 6 mm between collinear segments are bridged where the image
// shows a line across them.
int bridgeHorizontalGaps(RuledLineSet& set, const Outline* outlines, const CPICT_INFO& image);
int bridgeVerticalGaps(RuledLineSet& set, const Outline* outlines, const CPICT_INFO& image);

// ---- Crossings and pictures (ruled_crossings.cpp) -----------------------------

// A picture-sized component that a ruled line runs out of (a line drawn
// over a photograph and on across the page) is cut back to the picture: its
// edges move inward past the columns or rows holding no more ink than the
// line. Its box then shows where the picture is, for the classifier and for
// the lines found inside it. With photographsOnly, only components large
// both ways whose ink fills their box as a photograph's does are cut back.
void trimRuledLinesOffPictures(const RuledLineSet& set, LayoutContext& context, bool photographsOnly = false);
// Lines are cut at blocks of dense crossings (hatching, dense grids).
int cutRuledLinesAtDenseCrossings(RuledLineSet& set, const CPICT_INFO& image);
// The page's character outlines, sorted by top; the lines that prove to be
// strokes of characters or edges of pictures leave the set. 1, 0 when the
// page has too many components, or -111. *characters is null when the page
// has none.
int findCharactersForRuledLines(RuledLineSet& set, const CPICT_INFO& image, Outline** characters, int mode);

// ---- Extraction (ruled_extract.cpp) -----------------------------------------

// The detection sequence on an image, into a set whose lists are null.
// 1, 0 (too many components: the caller empties the lists) or -111.
int runRuledLineExtraction(RuledLineSet& set, const CPICT_INFO& image, int mode);
// The page's ruled lines into set (both lists freed first): 0 when the image
// has no bits, 1, or -111 with the lists freed. A page without lines leaves
// both lists null. image is the page's 1-bit image.
int extractPageRuledLines(RuledLineSet& set, const CPICT_INFO* image, int mode);
// Replaces the lines of set inside rect by those found in the rectangle's own
// image; a figure (-2) or excluded (-3) area only loses its lines. 1, the
// image library's result when the rectangle cannot be cut out, or -111.
int extractRuledLinesInRect(RuledLineSet& set, const CPICT_INFO* image, const LayoutRect& rect, int mode,
                            std::int8_t areaType);

}  // namespace ostrane
