/*
 * Lays a rectangle out as a table area, stops at the separator stage and copies the table lines
 * left in the context into segment lists for the caller. The context and the sub-result live in
 * one holder object, so every return path releases them. The lines come from the context and the
 * dotted separators from the sub-result, so both must outlive the collecting.
 */
#include "layout/driver/void_ruled_lines.h"

#include "cpict_info.h"
#include "fld.h"
#include "fld_attr.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"  // for kSeparatorDotted
#include "layout/driver/driver_layout.h"    // for layoutArea, kLayoutSeparators
#include "layout/layout_context.h"
#include "records/layout_lists.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Table line kinds: white-space and border lines, and lines taken from a separator.
constexpr std::int16_t kWhiteLine = 10;
constexpr std::int16_t kBorderLine = 20;
constexpr std::int16_t kSeparatorLine = 30;
constexpr std::int16_t kOuterLine = 40;
// Segment kind of a void line.
constexpr std::uint16_t kAuxiliaryLine = 1;

// Owns the context and the sub-result of one search.
class VoidLineLayout {
public:
    VoidLineLayout() { createLayoutContext(context); }
    ~VoidLineLayout() {
        freeLayoutContext(context);
        freeLayoutResult(result);
    }
    // A copy would hold the same lists, and both destructors would free them.
    VoidLineLayout(const VoidLineLayout&) = delete;
    VoidLineLayout& operator=(const VoidLineLayout&) = delete;
    LayoutContext context{};
    LayoutResult result{};
};

// A separator line of the table is a void line only where a dotted separator lies.
bool onDottedSeparator(const TableLine& line, const Fld* separators, bool vertical) {
    // Without separators no line of kind 30 is taken.
    if (separators == nullptr) return false;
    for (const Fld* s = separators->next; s != separators; s = s->next) {
        if ((s->attr.classCode & kSeparatorDotted) == 0) continue;
        // Across its direction the separator must match the line exactly; along it, one shared
        // pixel is enough. A vertical line at x 100 to 102, y 50 to 400, matches a separator at x
        // 100 to 102, y 400 to 600, but not one at x 101 to 103.
        const bool along = vertical ? s->left == line.x1 && s->right == line.x2 && s->top <= line.y2 &&
                                          s->bottom >= line.y1
                                    : s->top == line.y1 && s->bottom == line.y2 && s->left <= line.x2 &&
                                          s->right >= line.x1;
        if (along) return true;
    }
    return false;
}

int collect(RuledLineSegment** list, const TableLine* lines, int count, const Fld* separators, bool vertical) {
    if (lines == nullptr) return kSuccess;
    for (int i = 0; i < count; ++i) {
        const TableLine& line = lines[i];
        // Kinds 10, 20 and 40 are taken as they are; kind 30 has to pass the dotted test as well.
        const bool wanted = line.kind == kWhiteLine || line.kind == kBorderLine || line.kind == kOuterLine ||
                            (line.kind == kSeparatorLine && onDottedSeparator(line, separators, vertical));
        if (!wanted) continue;
        RuledLineSegment* s = createRuledLine(list);
        // Segments made before the failure stay linked in the list, which the caller still owns.
        if (s == nullptr) return kOutOfMemory;
        s->x1 = line.x1;
        s->x2 = line.x2;
        s->y1 = line.y1;
        s->y2 = line.y2;
        s->kind = kAuxiliaryLine;
        // The segment kind is the same for all, so the mark is what still tells where a line came
        // from.
        s->mark = line.kind;
    }
    return kSuccess;
}

}  // namespace

int findVoidRuledLines(RuledLineSet& found, const LayoutRect& rect, const RuledLineSet* pageRules, bool horizontal,
                       bool vertical, std::uint8_t direction, CPICT_INFO* image, CPICT_INFO* altImage) {
    found = RuledLineSet{};
    if (image == nullptr || image->bits == nullptr) return kSuccess;
    LayoutRect area = rect;
    clampRectToImage(area, *image);
    FldAttr attributes{};
    attributes.flag = 1;
    attributes.areaType = kAreaTable;
    attributes.direction = direction;
    attributes.classCode = kClassGroup;
    attributes.layoutOpt1 = 1;
    attributes.layoutOpt2 = horizontal ? 1 : 0;
    attributes.layoutOpt3 = vertical ? 1 : 0;
    attributes.hDottedCellLines = attributes.vDottedCellLines = 1;
    attributes.hDottedLines = attributes.vDottedLines = 1;

    VoidLineLayout layout;
    CPICT_INFO reduced{};
    const LayoutImages images{image, image, altImage, &reduced};
    const int laidOut = layoutArea(AreaRects{area, area}, layout.result, images, pageRules, attributes, nullptr,
                                   nullptr, kLayoutSeparators, layout.context);
    // Cleared before the result is examined, so that the early return below does not leave it
    // behind.
    ClearCPictInfo(&reduced);
    // Only a lack of memory ends the search; after another result the lines found so far are still
    // collected.
    if (laidOut == kOutOfMemory) return kOutOfMemory;
    const LayoutContext& c = layout.context;
    if (horizontal && collect(&found.horizontal, c.hLines, c.hLineCount, layout.result.horzSeparators, false) ==
                          kOutOfMemory)
        return kOutOfMemory;
    // When this fails, the horizontal segments already collected remain in found.
    if (vertical &&
        collect(&found.vertical, c.vLines, c.vLineCount, layout.result.vertSeparators, true) == kOutOfMemory)
        return kOutOfMemory;
    return kSuccess;
}

}  // namespace ostrane
