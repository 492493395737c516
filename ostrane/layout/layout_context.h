// The record one area analysis runs on: the area's rectangles and images, the
// working outline lists, the measured character metrics, the table-line arrays
// and the attributes. Every layout step takes it first and talks to the others
// only through it. The lists and arrays it points to are owned by it.
#pragma once

#include "records/rect.h"  // for LayoutRect
#include <cstdint>

#include "fld_attr.h"  // for FldAttr, held by value

struct CPICT_INFO;
struct Fld;
struct RuledLineSet;
struct Outline;
struct Recg;

namespace ostrane {


// One table line: a segment and its kind (10, 20 and 30 are counted by the
// table test) and a flag.
struct TableLine {
    std::int32_t x1, y1, x2, y2;
    std::int16_t kind;
    std::int16_t flag;
};

inline constexpr int kTableLineCapacity = 3000;
// A cell of the cell grid is 18 bytes; the grid steps own its layout.
inline constexpr std::size_t kGridCellSize = 18;

// The thirteen working outline lists, in the order of LayoutContext::outlineLists.
enum OutlineListId : int {
    outlines,         // the area's components, later character boxes, strings and blocks
    pictures,         // picture components
    tables,           // table regions among the pictures
    hSeparators,      // horizontal separators
    vSeparators,      // vertical separators
    workList5,        // 5..8: white-space separators and their companions
    workList6,
    workList7,
    workList8,
    smallOutlines,    // dots, punctuation and noise set aside
    reducedOutlines,  // components of the 1/8-reduced image while pictures are searched
    workList11,
    workList12,
    kOutlineListCount
};

// What lists 5..8 hold in the horizontal pipeline.
inline constexpr int kHorzWhiteSpaceList = workList5;  // horizontal white-space separators
inline constexpr int kVertWhiteSpaceList = workList6;  // vertical white-space separators
inline constexpr int kHorzFrameEdgeList = workList7;   // horizontal edges of frames round text
inline constexpr int kVertFrameEdgeList = workList8;   // vertical edges of frames round text

struct LayoutContext {
    LayoutRect extractRect;  // where components are extracted; a table area widened by 1 mm
    LayoutRect areaRect;     // the area itself; size measurements use it
    Outline* outlineLists[kOutlineListCount];
    LayoutRect textExtent;
    std::int32_t charWidth, charHeight;  // typical character box
    std::int32_t gapH, gapV;             // typical gaps between neighbouring characters
    std::int32_t lineHeight, lineSpacing;
    std::int32_t columnWidth, columnSpacing;  // vertical writing
    FldAttr attr;                        // working copy, changed during analysis
    FldAttr origAttr;                    // copied into every field the analysis creates
    TableLine* hLines;
    std::int32_t hLineCount;
    TableLine* vLines;
    std::int32_t vLineCount;
    std::uint8_t* cellGrid;  // (vLineCount - 1) x (hLineCount - 1) cells, or null
    CPICT_INFO* image;
    CPICT_INFO* altImage;
    CPICT_INFO* lineFreeImage;
    RuledLineSet* rules;  // the area's ruled lines; not owned
    Fld* fields;
    Recg* recgs;
};

// A speck of dust or grain is at most a third of a character wide and high:
// a full stop or a comma may be as small, while a lone ruby kana, the
// smallest thing that stands alone on a line, is about half a character.
inline constexpr int kSpeckCharDivisor = 3;

template <class Rect>
bool isSpeckSized(const Rect& r, const LayoutContext& context) {
    return std::int64_t{widthOf(r)} * kSpeckCharDivisor <= context.charWidth &&
           std::int64_t{heightOf(r)} * kSpeckCharDivisor <= context.charHeight;
}

// Clears the context and allocates both line arrays; when either cannot be
// allocated both stay null (steps that need them test for them).
void createLayoutContext(LayoutContext& context);
// Zeroes the arrays and the record, keeping the arrays. Lists are not released.
void resetLayoutContext(LayoutContext& context);
// Releases the outline lists, the cell grid, fields and recgs; keeps the arrays.
void clearLayoutContext(LayoutContext& context);
// clearLayoutContext, then releases both arrays.
void freeLayoutContext(LayoutContext& context);

// A context made for one call and freed on every path out of it.
class ScopedLayoutContext {
public:
    ScopedLayoutContext() { createLayoutContext(context_); }
    ~ScopedLayoutContext() { freeLayoutContext(context_); }
    ScopedLayoutContext(const ScopedLayoutContext&) = delete;
    ScopedLayoutContext& operator=(const ScopedLayoutContext&) = delete;
    LayoutContext& get() { return context_; }

private:
    LayoutContext context_{};
};

// Clamps each edge to the image: left and top at least 0, right below the
// padded row width (8 x bytesPerRow), bottom below the height.
LayoutRect& clampRectToImage(LayoutRect& rect, const CPICT_INFO& image);

}  // namespace ostrane
