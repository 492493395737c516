// Recognition of a laid-out page: the field list is cut into runs of fields
// that share area type, direction and language, each run goes to one
// engine, and the recognised text of every run is appended to the
// recognition output (recog_output.h).
#pragma once

#include "records/status.h"  // for the result codes

struct CPICT_INFO;
struct Fld;
struct LayoutResult;

namespace ostrane {

// Results besides 0 (success), kStoppedByUser, kPageTooLarge (status.h),
// kBufferFull and the engines' own negative codes.
inline constexpr int kGrayImageMissing = -3;

// Recognises every field of the list and writes its text.
//   fields       the head of the page's field list (null: nothing to do)
//   pageWidth    the layout image's bytes per row times 8
//   pageHeight   its height in rows
//   layoutResult the page's layout result; its lists are released when the
//                user stops (the page must be laid out again)
//   colourImage  the caller's page image, for letter colours (may be null)
//   layoutImage  the 1-bit image the fields were laid out on
//   grayImage    the gray page image (may be null)
// Returns 0, 99, kBufferFull, kPageTooLarge or an engine's negative code.
// Notes:
//  1. The area number starts at 0 on every call and runs across all groups.
//  2. Languages 1..2000 are read by the multilingual server when it is
//     bound (it is bound here when it is not yet) and the English engine is
//     not forced: the page must then pass checkPageSizeForServer, and the
//     server's document spans the call. Without the server, or with the
//     English engine forced, the English engine reads them.
//  3. A server that lacks an entry point answers -1 from it: the page ends
//     with -1 (a failed page image) or the group's -1.
int recognizeFldList(Fld* fields, int pageWidth, int pageHeight, LayoutResult* layoutResult,
                     const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage, const CPICT_INFO* grayImage);

// While it lives, the Japanese and English engines read lines from the
// scan's own gray pixels: the gray page the layout image was made from
// (null, or a page of another size than the layout image: from the layout
// image, as without it). gray must outlive it. enlargement: the factor by
// which the page was enlarged from its scan (1: not), so that the engines
// read its lines at the scan's own scale.
class EngineSourcePage {
public:
    EngineSourcePage(const CPICT_INFO* gray, double enlargement);
    ~EngineSourcePage();
    EngineSourcePage(const EngineSourcePage&) = delete;
    EngineSourcePage& operator=(const EngineSourcePage&) = delete;
};

// The page-size limit of the multilingual server: whole inches (pixels over
// dpi, truncated) times 25.4, truncated, must stay below 841 mm on the
// longer and 594 mm on the shorter side. 0 when the page fits, else
// kPageTooLarge. A resolution of 0 or less counts as the default resolution
// (400 dpi). Checked before a page goes to the multilingual server.
int checkPageSizeForServer(int width, int height, int dpi);

}  // namespace ostrane
