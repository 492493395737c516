/*
 * Small steps and step sequences shared by the horizontal and vertical pipelines. The small steps
 * return kSuccess so that LayoutSteps::run can take their result. The two sequences return
 * nothing: a kOutOfMemory stays in the steps object they are given, the steps after it are
 * skipped, and the caller asks that object for the outcome.
 */
#include "layout/driver/pipeline_support.h"

#include "layout/components/outline_filters.h"   // for addAreaFigure, dropPicturesCoveredByText
#include "layout/driver/driver_layout.h"          // for dropSpeckLines, removeRubyLines, runFinishingSteps
#include "layout/driver/table_regions.h"
#include "layout/driver/hpipeline_steps.h"        // for LayoutSteps
#include "layout/finishing/paragraphs.h"          // for classifyLines, splitAtIndentation, splitAtLineSize
#include "layout_result.h"
#include "layout/pictures/picture_separation.h"  // for classifyPictures
#include "records/outline.h"
#include "records/status.h"  // for kSuccess

namespace ostrane {

int releaseOutlineList(Outline** list) {
    releaseOutlines(list);
    return kSuccess;
}

int keepUserSeparatorsOnly(LayoutContext& context) {
    keepMarkedOutlines(&context.outlineLists[hSeparators], 1);
    keepMarkedOutlines(&context.outlineLists[vSeparators], 1);
    // These four lists are released whole, marked outlines included, unlike the two separator
    // lists above.
    for (const int id : {kHorzWhiteSpaceList, kVertWhiteSpaceList, kHorzFrameEdgeList, kVertFrameEdgeList}) {
        releaseOutlines(&context.outlineLists[id]);
    }
    return kSuccess;
}

int emptyLineArrays(LayoutContext& context) {
    // Only the counts are reset, so readers must go by them and not by what the arrays hold.
    context.hLineCount = 0;
    context.vLineCount = 0;
    return kSuccess;
}

void separatePicturesFromText(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    if (area.purpose2) return;
    if (area.table && !area.manual) steps.run("addAreaFigure", addAreaFigure, context);
    steps.run("classifyPictures", classifyPictures, context);
    // Skipped only for a table with manual layout; a table without it has been through
    // addAreaFigure first.
    if (!area.table || !area.manual) steps.run("dropPicturesCoveredByText", dropPicturesCoveredByText, context);
}

void finishTextFields(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    if (!area.table) {
        steps.run("dropSpeckLines", dropSpeckLines, subResult.blockFlds, context);
        steps.run("dropMarginStrokeLines", dropMarginStrokeLines, subResult.blockFlds, context);
        steps.run("dropStrayCornerMarks", dropStrayCornerMarks, subResult.blockFlds, context);
        // The comma expression gives run the kSuccess it needs, so nothing classifyLines returns
        // can stop the later steps.
        steps.run("classifyLines", [&] { return classifyLines(subResult.blockFlds), kSuccess; });
        if (area.deleteRuby) steps.run("removeRubyLines", removeRubyLines, subResult.blockFlds);
        steps.run("splitAtIndentation", splitAtIndentation, subResult.blockFlds);
        steps.run("splitAtLineSize", splitAtLineSize, subResult.blockFlds);
    }
    if (area.automatic || (area.table && !area.manual)) {
        steps.run("regionsToTables", regionsToTables, context, subResult);
    }
    steps.run("runFinishingSteps", runFinishingSteps, context, subResult);
}

}  // namespace ostrane
