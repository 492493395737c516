// The area dispatcher: prepares one area in the context and runs its pipeline.
#include <cstdint>
#include <utility>

#include "layout/area_measure.h"
#include "layout/image/bitimage.h"  // for pageResolution, maskImageInRect
#include "cpict_info.h"
#include "layout/driver/driver_layout.h"
#include "layout/driver/driver_services.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "layout/components/outline_extract.h"
#include "layout/components/outline_extract_pictures.h"
#include "layout/components/noise_speckle.h"
#include "layout/components/dot_runs.h"
#include "records/status.h"
#include "fld.h"
#include "layout/driver/hpipeline.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/finishing/field_conflicts.h"
#include "layout/driver/unruled_page_grids.h"  // for eraseGridsWithoutRuledLines
#include "layout/driver/vpipeline.h"
#include "layout/driver/hpipeline_trace.h"
#include "layout_result.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/components/outline_filters.h"
#include "layout/pictures/picture_separation.h"
#include "records/library_state.h"  // for libraryState: the caption merge flag

namespace ostrane {

namespace {

// Extraction gives up at this many components.
constexpr int kMaxComponents = 1000000;
// More components than this are cleaned of speckle first.
constexpr int kSpeckleComponentCount = 8000;
// Line removal works in pixels at 250 dpi; characters count 1.5 times their size.
constexpr double kLineRemovalCharShare = 1.5;
constexpr int kLineRemovalMinSize = 40;

int traced(const char* step, int result, const LayoutContext& context) {
    traceLayoutStep(step, result, context);
    return result;
}

// Lends altImage's bits to image while components are extracted from the
// closed image; gives image its own bits back at the latest when it ends.
class BorrowedBits {
public:
    BorrowedBits(CPICT_INFO* image, const CPICT_INFO* altImage) : image_(image) {
        if (altImage == nullptr || altImage->bits == nullptr || altImage->bits == image->bits) return;
        own_ = std::exchange(image_->bits, altImage->bits);
        lent_ = true;
    }
    ~BorrowedBits() { giveBack(); }
    BorrowedBits(const BorrowedBits&) = delete;
    BorrowedBits& operator=(const BorrowedBits&) = delete;

    bool lent() const { return lent_; }
    const std::uint8_t* ownBits() const { return lent_ ? own_ : image_->bits; }
    void giveBack() {
        if (lent_) image_->bits = own_;
        lent_ = false;
    }

private:
    CPICT_INFO* image_;
    std::uint8_t* own_ = nullptr;
    bool lent_ = false;
};

int extractComponents(LayoutContext& context, CPICT_INFO* image) {
    const int result = extractOutlines(&context.outlineLists[outlines], image, context.extractRect, 1,
                                       dotSpeckSize(context.image->yDpi), kMaxComponents, 0);
    if (result != kSuccess) return result;
    // Specks below the type's size were kept for the dots of thin rules only.
    dropSpecksOffDotRuns(context.outlineLists[outlines], layoutThresholds[minComponentSize], image, nullptr);
    return result;
}

// Table areas with manual ruled lines: ruled lines touching characters are
// removed into the line-free image, whose components join the outlines.
int removeTouchingRuledLines(LayoutContext& context) {
    const std::int16_t dpi = pageResolution(context.image);
    const double m = 1000.0 / dpi * 0.25;
    if (measureArea(context, context.areaRect) == kOutOfMemory) return kOutOfMemory;
    if (context.charWidth == 0 || context.charHeight == 0) {
        context.charWidth = context.charHeight = static_cast<int>(kLineRemovalMinSize / m);
    }
    const auto size = [m](int chars) {
        const int scaled = static_cast<int>(kLineRemovalCharShare * chars * m);
        const int least = static_cast<int>(kLineRemovalMinSize * m);
        return static_cast<std::int16_t>(scaled < least ? least : scaled);
    };
    const std::int16_t params[3] = {size(context.charWidth), size(context.charHeight), 0};
    RuledLineSet pageRules{};
    int result = extractPageRuledLines(pageRules, context.image, kRuledLinesForErasing);
    if (result != kOutOfMemory) {
        // The line-removal library reads the horizontal resolution: give it the vertical one.
        const std::int16_t xDpi = std::exchange(context.image->xDpi, context.image->yDpi);
        result = deleteLineRestoreTouchedCharacter(context.image, pageRules, context.extractRect, context.lineFreeImage,
                                                   params);
        context.image->xDpi = xDpi;
    }
    freeRuledLineList(&pageRules.horizontal);
    freeRuledLineList(&pageRules.vertical);
    if (result == kOutOfMemory) return kOutOfMemory;
    return extractComponents(context, context.lineFreeImage);
}

// Overlapping pieces of one character merge until nothing more is absorbed.
void mergeOverlappingPieces(LayoutContext& context) {
    mergeOverlappingOutlines(context.outlineLists[outlines], context.gapV, layoutThresholds[mergeMinSize],
                             layoutThresholds[mergeMaxSize]);
    for (int before = -1; before != countOutlines(context.outlineLists[outlines]);) {
        before = countOutlines(context.outlineLists[outlines]);
        absorbSmallOutlinesTwice(context);
    }
}

// Latin text is written horizontally, with blanks and without ruby.
void applyLanguageProbe(LayoutContext& context) {
    FldAttr& a = context.attr;
    const bool horizontal = isHorizontalDirection(a.direction);
    const int latin = horizontal ? probeLatinScript(context) : 0;
    a.language = latin == 1 ? kLanguageEnglish : kLanguageJapanese;
    if (latin == 1) {
        a.direction = kDirectionHorizontal;
        a.outputBlanks = 1;
        a.deleteRuby = 0;
        a.insertRuby = 0;
    }
    a.detectLanguage = 0;
}

// The area's ruled lines become separators of the context and of the sub-result.
int rulesToSeparators(LayoutContext& context, LayoutResult& subResult) {
    RuledLineSet local{};
    int result = copyRuledLineSet(context.rules, local);
    if (result != kOutOfMemory) result = markAllSegments(local);
    if (result != kOutOfMemory && isAlphabeticArea(context.attr)) result = markUnderlinedStrings(local, context);
    if (result != kOutOfMemory) result = filterSegmentsAgainstText(local, context, subResult);
    if (result != kOutOfMemory) result = segmentsToSeparators(local, context);
    if (result != kOutOfMemory && context.attr.areaType == kAreaTable) {
        removeFragmentsOnSeparators(context);
        removeCrossingComponents(context);
    }
    if (result != kOutOfMemory) result = separatorsToFields(local, context, subResult);
    freeRuledLineList(&local.horizontal);
    freeRuledLineList(&local.vertical);
    return result == kOutOfMemory ? kOutOfMemory : kSuccess;
}

// Components of the area from the closed image when there is one, measured,
// with the area's pictures and the caller's separators; then refined on the
// layout image. Returns 1 to go on, 0 when the area is done with nothing to
// lay out, or a failure.
int extractAndMeasure(LayoutContext& context, const LayoutImages& images, LayoutResult& subResult) {
    const FldAttr& a = context.attr;
    const bool table = a.areaType == kAreaTable;
    const bool text = a.areaType == kAreaText;
    BorrowedBits borrowed(images.image, images.altImage);

    // Connected components are the raw material of every step.
    int result = traced("extractOutlines", extractComponents(context, images.image), context);
    if (result != kSuccess) return result;
    // Dense speckle would swamp the character statistics.
    if (countOutlines(context.outlineLists[outlines]) > kSpeckleComponentCount) {
        if (removeSpeckleNoise(context, context.extractRect, 0) == kOutOfMemory) return kOutOfMemory;
        releaseOutlines(&context.outlineLists[outlines]);
        result = traced("extractOutlinesAfterSpeckle", extractComponents(context, images.image), context);
        if (result != kSuccess) return result;
    }
    // Manual table lines that touch characters are cut away first.
    if (table && a.layoutOpt1 == 1 && a.removeTouchingLines == 1) {
        result = traced("removeTouchingRuledLines", removeTouchingRuledLines(context), context);
        if (result != kSuccess) return result;
    }
    // Without the page's ruled lines a table is taken for a picture: its grid
    // is erased so that the text of its cells is read.
    traced("eraseGridsWithoutRuledLines", eraseGridsWithoutRuledLines(context), context);
    // Excluded sub-areas hold nothing to lay out.
    removeOutlinesInFldList(context.fields, context.outlineLists[outlines]);
    // Character size and direction decide every later limit.
    result = traced("measureArea", measureArea(context, context.areaRect), context);
    if (result != kSuccess) return result;
    // Pictures are searched on the reduced page.
    if (!text) {
        result = traced("findPictureCandidates", findPicturesOnReducedImage(context, images.reducedImage), context);
        if (result != kSuccess) return result;
    }
    // A line drawn over a photograph and on beyond it would widen the
    // photograph's component to the line's ends; frames, underlined text and
    // rules crossing blank paper keep their boxes.
    if (context.rules != nullptr) trimRuledLinesOffPictures(*context.rules, context, true);
    // Separators the caller kept bound this area too.
    if (callerSeparatorsToOutlines(context, subResult) == kOutOfMemory) return kOutOfMemory;
    sortOutlineByY(context.outlineLists[outlines]);
    if (!table && cutRulesAlongText(context, borrowed.ownBits()) == kOutOfMemory) return kOutOfMemory;
    // Underlines go before the picture step would drop an underlined line,
    // with the letters that touch it, as one line-like component.
    if (!table && a.removeUnderlines == 1 && removeUnderlines(context, subResult) == kOutOfMemory) return kOutOfMemory;
    // Pictures are told from text components.
    result = table ? separatePicturesInTable(context) : separatePictures(context);
    if (result == kOutOfMemory) return kOutOfMemory;
    if (text) releaseOutlines(&context.outlineLists[pictures]);
    if (!table && !text) {
        if (confirmSmallPictures(context) == kOutOfMemory || growPicturesOverComponents(context) == kOutOfMemory ||
            confirmSmallPictures(context) == kOutOfMemory) {
            return kOutOfMemory;
        }
    }
    if (!borrowed.lent()) return kSuccess;
    // What the closed image lost is erased from the layout image too; its
    // components are then split into the unclosed characters.
    borrowed.giveBack();
    maskImageInRect(images.altImage, images.image, context.extractRect);
    return traced("refineOutlinesOnOriginal", refineOutlinesOnOriginal(context, context.extractRect), context);
}

// Nested boxes, overlapping pieces and frames are cleaned from
// the outlines, which are measured again. Returns 1, 0 when no character is
// left, or -111.
int cleanOutlines(LayoutContext& context) {
    const FldAttr& a = context.attr;
    const bool table = a.areaType == kAreaTable;
    removeSmallInsideCharBoxes(context);
    if (!isAlphabeticArea(a)) mergeOverlappingPieces(context);
    removeEnclosingFrames(context);
    int result = kSuccess;
    if (table) {
        result = separatePicturesInTable(context);
        if (result != kOutOfMemory && a.fixedChars != 0) result = dropOutlinesOnRegisteredChars(context);
        if (result != kOutOfMemory) result = dropOutlinesOutsideArea(context);
        releaseOutlines(&context.outlineLists[pictures]);
    } else {
        result = separatePictures(context);
        if (a.areaType == kAreaText) releaseOutlines(&context.outlineLists[pictures]);
    }
    if (result == kOutOfMemory) return kOutOfMemory;
    // The direction measured on the raw components (pieces of characters
    // among them) served the picture steps; where the caller left the
    // direction to layout, the cleaned characters decide it again.
    if (!table && context.origAttr.direction == kDirectionByPage) context.attr.direction = kDirectionByPage;
    return traced("measureArea", measureArea(context, context.areaRect), context);
}

// Script, dotted lines and ruled lines: the separators of the area.
int findAreaSeparators(LayoutContext& context, LayoutResult& subResult) {
    FldAttr& a = context.attr;
    if (a.detectLanguage == 1) applyLanguageProbe(context);
    if (findDottedSeparators(context, subResult) == kOutOfMemory) return kOutOfMemory;
    if (rulesToSeparators(context, subResult) == kOutOfMemory) return kOutOfMemory;
    // A single column is split by the user's separators only.
    if (a.directionFlag == 1) {
        a.directionFlag2 = 1;
        a.directionFlag3 = 1;
        keepMarkedOutlines(&context.outlineLists[hSeparators], 1);
        keepMarkedOutlines(&context.outlineLists[vSeparators], 1);
    }
    removeExactDuplicates(&context.outlineLists[hSeparators]);
    removeExactDuplicates(&context.outlineLists[vSeparators]);
    return traced("findAreaSeparators", kSuccess, context);
}

// Overlaps and captions are settled, and unreadable small fields dropped.
int settleFields(LayoutContext& context, LayoutResult& subResult) {
    resolveOverlappingTextFields(&subResult.blockFlds);
    if (figuresSwallowContents(context, &subResult.blockFlds) == kOutOfMemory) return kOutOfMemory;
    if (libraryState().captionMerge == 1) mergeCaptions(context, subResult.blockFlds);
    const FldAttr& a = context.attr;
    if (a.fixedArea == 0 && a.multilingual == 0 && a.smallFieldCheck == 1 &&
        recognitionServices.removeUnreadableSmallFlds != nullptr) {
        return recognitionServices.removeUnreadableSmallFlds(subResult, context.image);
    }
    return kSuccess;
}

}  // namespace

int layoutArea(const AreaRects& rects, LayoutResult& subResult, const LayoutImages& images, const RuledLineSet* rules,
               const FldAttr& attributes, const Fld* exclusions, const Recg* recgs, std::int16_t mode,
               LayoutContext& context) {
    resetLayoutContext(context);
    context.image = images.image;
    context.altImage = images.altImage;
    context.lineFreeImage = images.lineFreeImage;
    context.rules = const_cast<RuledLineSet*>(rules);  // read only: the steps copy it
    context.attr = attributes;
    context.origAttr = attributes;
    context.extractRect = rects.extract;
    context.areaRect = rects.area;
    if (copyFldList(exclusions, &context.fields) != kSuccess || copyRecgList(recgs, &context.recgs) != kSuccess) {
        return kOutOfMemory;
    }
    // Every length of the steps follows this image's resolution.
    scaleLayoutParametersFor(pageResolution(images.image));

    // An area without characters is done: it gives no field.
    int result = extractAndMeasure(context, images, subResult);
    if (result == kSuccess) result = cleanOutlines(context);
    if (result == kNothingDone) return kSuccess;
    if (result != kSuccess) return result;
    if (findAreaSeparators(context, subResult) == kOutOfMemory) return kOutOfMemory;

    // Horizontal and mixed writing take the horizontal pipeline, vertical writing its own.
    const std::uint8_t direction = context.attr.direction;
    const bool horizontal = isHorizontalDirection(direction);
    const int pipeline =
        horizontal ? runHorzPipeline(context, subResult, mode) : runVertPipeline(context, subResult, mode);
    traced(horizontal ? "runHorzPipeline" : "runVertPipeline", pipeline, context);
    result = settleFields(context, subResult);
    if (result != kSuccess) return result;
    if (mode != kLayoutSeparators) clearLayoutContext(context);
    return pipeline == kOutOfMemory ? kOutOfMemory : kSuccess;
}

}  // namespace ostrane
