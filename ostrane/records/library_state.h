// The one process-wide state of the library: working folders, page images,
// the current layout result with its history, the page's ruled lines and the
// option and stop-box state. Zero at load; every export works on it, on the
// caller's thread, one call at a time.
#pragma once

#include <cstdint>

#include "cpict_info.h"     // for CPICT_INFO, held by value
#include "records/image_set.h"  // for kImageSetSize
#include "records/ruled_line.h"  // for RuledLineSet, held by value
#include "layout_result.h"  // for LayoutResult, held by value
#include "windef.h"         // for HMODULE, HWND, RECT

class CDC;
class CDialog;

namespace ostrane {

// Folder and file paths: at most 259 bytes and the terminator.
inline constexpr int kPathCapacity = 260;
inline constexpr int kHistorySlots = 10;
inline constexpr int kUserPatternCount = 3;

struct LibraryState {
    HMODULE module;  // the library's own module, recorded at load
    // The load could not be completed (a window class was taken): the
    // library stays loaded, as a constructor cannot refuse it, but does not
    // initialise.
    bool loadFailed;

    char folderKind1[kPathCapacity];     // stored, read by nothing
    char workDataFolder[kPathCapacity];  // kinds 2 and 3: learning files, translation table
    char templateFolder[kPathCapacity];  // kind 4: the template store
    char keptPath[kPathCapacity];        // initLayoutParam's first argument

    // Mode -1 at initialisation: European text mixed into Japanese is English only.
    bool englishOnlyMixing;

    CPICT_INFO binaryImage[kImageSetSize];
    CPICT_INFO grayImage[kImageSetSize];
    CPICT_INFO colourImage[kImageSetSize];
    CPICT_INFO closedImage[kImageSetSize];
    CPICT_INFO recognisedMask[kImageSetSize];

    LayoutResult layoutResult;       // the current result
    LayoutResult splitCellResult;    // the copy with merged cells split; empty lists until made
    RuledLineSet ruledLineSet;             // the page's ruled lines

    LayoutResult history[kHistorySlots];
    int historyPosition;
    int historyCount;

    // Where the user patterns are read from; points at defaultUserPatterns
    // after initialisation.
    const char* userPatterns[kUserPatternCount];
    char defaultUserPatterns[kUserPatternCount][kPathCapacity];

    // The caller's window and device context while a layout or line call runs.
    HWND callerWindow;
    CDC* callerDc;
    // The window the latest call was bound to, which shows the current
    // result: emptying the result repaints it.
    HWND resultWindow;
    int scrollX, scrollY;  // the caller's scroll position, in display pixels

    RECT selectedRect;  // selection rectangle of GetSelectedRect
    CPICT_INFO cellColourImage;

    CDialog* stopBox;             // the open stop box, or null
    std::int16_t stopRequested;   // 1 once the user pressed stop, until the next open
    std::int16_t stopBoxEnabled;  // 0: recognition runs without a stop box

    // Option flags the program sets before layout and recognition. Only the
    // caption merge changes what the library does; the other two are kept
    // for the program and reported back.
    int captionMerge;      // 1: captions merge with their figures
    int lowQualityRecog;   // 0 or 1
    int rejectOutput;      // 0, 1 or 2
};

// The state, zero until something writes it.
LibraryState& libraryState();

}  // namespace ostrane

// The threshold (0..255 after interpolation) at which the image library
// binarises an enlarged 1-bit page. An exported variable (ostrane.h) that the
// program may write; initially 144.
extern "C" std::int16_t BinThd;
