// Layout-guided binarisation: an edge image finds the text lines of an
// unevenly lit page, then every line is binarised again from the gray or
// colour source with a threshold of its own.
#include <algorithm>

#include "layout/binarise/binarise.h"
#include "layout/binarise/binarise_otsu.h"  // for autoThresholdOfImage, isAnalysableGray
#include "layout/image/bitimage.h"
#include "layout/driver/driver_layout.h"        // for layoutUserFlds
#include "records/field_create.h"  // for setPageFld
#include "records/ruled_line.h"        // for RuledLineSet, freeRuledLineList
#include "records/layout_lists.h"  // for freeLayoutResult, countFlds
#include "records/status.h"        // for kSuccess, kNothingDone, kOutOfMemory
#include "fld.h"
#include "fld_line.h"
#include "layout/ruled_lines/ruled_lines.h"  // for extractPageRuledLines
#include "idrava_image.h"     // for InitCPictInfo, ClearCPictInfo
#include "layout_result.h"

namespace ostrane {

namespace {

// Edge components up to this size (hundredths of the 4-pixels-a-millimetre
// unit, see eraseSmallComponents) are noise, not strokes.
constexpr int kEdgeNoiseSize = 100;
// Each text line is binarised again this many pixels beyond its rectangle,
// so that strokes cut by the line box keep their ends.
constexpr int kLineMargin = 2;

// A descriptor that releases its bits on scope exit unless handed on.
class ScopedImage {
public:
    ScopedImage() { InitCPictInfo(&info_); }
    ~ScopedImage() { ClearCPictInfo(&info_); }
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;

    CPICT_INFO* get() { return &info_; }
    // Replaces target (its bits released) by this image.
    void moveInto(CPICT_INFO* target) {
        ClearCPictInfo(target);
        *target = info_;
        InitCPictInfo(&info_);
    }

private:
    CPICT_INFO info_;
};

// The lists one layout run fills, released on every exit.
struct ScopedLayout {
    RuledLineSet rules{};
    LayoutResult result{};
    ~ScopedLayout() {
        freeRuledLineList(&rules.horizontal);
        freeRuledLineList(&rules.vertical);
        freeLayoutResult(result);
    }
};

// The whole page as one text-and-figure area whose direction is decided by
// the page; the layout purpose skips the picture and frame steps.
FldAttr pageAreaAttributes() {
    FldAttr a{};
    a.fixedArea = kAreaBinarisationPage;
    a.areaType = kAreaTextWithFigures;
    a.mixedEuropean = 1;
    a.mixingGrade = 2;
    a.reserved8[0] = 1;
    a.option13 = 10;
    a.option15 = 2;
    a.direction = kDirectionByPage;
    a.noCellMerge = 1;
    a.hDottedLines = 1;
    a.vDottedLines = 1;
    a.language = kLanguageJapanese;
    return a;
}

// 1-bit image of the strong edges of the gray page, cleaned of small specks.
int binariseEdges(const CPICT_INFO* gray, CPICT_INFO* edgeBinary) {
    ScopedImage edges;
    if (computeEdgeImage(gray, edges.get()) != kSuccess) return kOutOfMemory;
    int threshold = 0;
    double separability = 0;
    double darkRatio = 0;
    if (autoThresholdOfImage(&threshold, edges.get(), &separability, &darkRatio) != kSuccess) return kNothingDone;
    if (binarizeByThreshold(edges.get(), edgeBinary, threshold) != kSuccess) return kOutOfMemory;
    const LayoutRect whole{0, 0, 8 * edgeBinary->bytesPerRow - 1, edgeBinary->height - 1};
    return eraseSmallComponents(edgeBinary, &whole, kEdgeNoiseSize);
}

// Lays the edge image out as one page area. Returns 1 with at least one
// field, 0 when the page gives none or the layout fails, or -111.
int layoutEdgeImage(CPICT_INFO* edgeBinary, ScopedLayout& layout) {
    // The edge image's own ruled lines separate its areas.
    int result = extractPageRuledLines(layout.rules, edgeBinary, kRuledLinesForPreparation);
    if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : kNothingDone;
    if (setPageFld(&layout.result.inputFlds, pageAreaAttributes(), edgeBinary) != kSuccess) return kOutOfMemory;

    // The line-free image the drivers compose is not wanted: a blank page takes it.
    ScopedImage blank;
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(edgeBinary->bytesPerRow) * edgeBinary->height);
    if (!bits) return kOutOfMemory;
    *blank.get() = describeImage(*edgeBinary, bits, edgeBinary->width, edgeBinary->bytesPerRow,
                                 edgeBinary->height, 1);
    ScopedImage reduced;
    const LayoutImages images{edgeBinary, blank.get(), nullptr, reduced.get()};
    result = layoutUserFlds(layout.result, images, &layout.rules, kLayoutFull);
    freeRuledLineList(&layout.rules.horizontal);
    freeRuledLineList(&layout.rules.vertical);
    if (result == kOutOfMemory) return kOutOfMemory;
    if (result != kSuccess || countFlds(layout.result.blockFlds) == 0) return kNothingDone;
    return kSuccess;
}

bool holdsTextLines(const Fld& field) {
    return field.attr.classCode == kClassText || field.attr.classCode == kClassLineOrCell;
}

// Every line of the field, grown by the margin and kept on the page,
// binarised again from the source into the page image.
int rebinariseLines(const Fld& field, const CPICT_INFO* source, CPICT_INFO* page, int useColour) {
    if (field.lines == nullptr) return kSuccess;
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        const LayoutRect rect{std::max(line->left - kLineMargin, 0), std::max(line->top - kLineMargin, 0),
                              std::min(line->right + kLineMargin, page->width - 1),
                              std::min(line->bottom + kLineMargin, page->height - 1)};
        if (binarizeRect(source, rect, page, useColour) == kOutOfMemory) return kOutOfMemory;
    }
    return kSuccess;
}

// The text and line fields of the result, and those among the cells of groups.
int rebinariseTextFields(const Fld* fields, const CPICT_INFO* source, CPICT_INFO* page, int useColour) {
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        if (holdsTextLines(*f) && rebinariseLines(*f, source, page, useColour) == kOutOfMemory) return kOutOfMemory;
        if (f->attr.classCode != kClassGroup || f->cells == nullptr) continue;
        for (const Fld* cell = f->cells->next; cell != f->cells; cell = cell->next) {
            if (holdsTextLines(*cell) && rebinariseLines(*cell, source, page, useColour) == kOutOfMemory) {
                return kOutOfMemory;
            }
        }
    }
    return kSuccess;
}

}  // namespace

int binarizeByLayoutBlocks(const CPICT_INFO* colour, const CPICT_INFO* gray, CPICT_INFO* page, int useColour) {
    if (!isAnalysableGray(gray)) return kNothingDone;
    // Edges do not follow the lighting: they find the strokes wherever the page is dark.
    ScopedImage edgeBinary;
    int result = binariseEdges(gray, edgeBinary.get());
    if (result != kSuccess) return result;
    // The layout of the edge image gives the text lines.
    ScopedLayout layout;
    result = layoutEdgeImage(edgeBinary.get(), layout);
    if (result != kSuccess) return result;
    // Each line gets a threshold of its own; the rest keeps the edge result.
    const bool fromColour = useColour && colour != nullptr && colour->bits != nullptr;
    result = rebinariseTextFields(layout.result.blockFlds, fromColour ? colour : gray, edgeBinary.get(),
                                  fromColour ? 1 : 0);
    if (result != kSuccess) return result;
    edgeBinary.moveInto(page);
    return kSuccess;
}

}  // namespace ostrane
