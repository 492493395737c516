#include "layout/driver/hpipeline.h"

#include <cstdint>

#include "layout/blocks/block_filters.h"
#include "layout/blocks/block_final_passes.h"
#include "layout/blocks/block_joins.h"
#include "layout/blocks/block_output.h"
#include "layout/columns_tables/column_joins.h"
#include "layout/driver/driver_layout.h"  // for removeRubyLines, runFinishingSteps, LayoutMode
#include "records/outline.h"
#include "fld_attr.h"
#include "layout/driver/block_directions.h"  // for setHorzBlockDirections, relayoutVerticalBlocks
#include "layout/columns_tables/cell_grid.h"
#include "layout/columns_tables/ruled_grid_lines.h"
#include "layout/columns_tables/table_cells.h"
#include "layout/driver/table_regions.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/finishing/paragraphs.h"
#include "layout/driver/hpipeline_steps.h"
#include "layout/driver/pipeline_support.h"  // for AreaKind and the shared small steps
#include "layout/blocks/layout_blocks.h"
#include "layout/layout_context.h"
#include "layout/lines/alphabetic_lines.h"
#include "layout/lines/layout_lines.h"
#include "layout_result.h"
#include "layout/lines/layout_strings.h"
#include "layout/layout_thresholds.h"  // for pitchPercent
#include "layout/lines/line_repair.h"
#include "layout/reading_order/reading_order.h"
#include "layout/columns_tables/white_gaps.h"  // for the frame-edge and white-gap steps

namespace ostrane {

namespace {

// Alphabetic text joins characters over three quarters of the Japanese reach, percent.
constexpr int kAlphabeticReachPercent = 75;

// The largest gap between neighbouring characters of one string, px.
int neighbourDistance(const LayoutContext& context, const AreaKind& area, std::uint8_t areaType) {
    const int pitch = context.gapH + context.charWidth;
    int d = pitch * layoutThresholds[pitchPercent] / 100;
    if (area.alphabetic) d = d * kAlphabeticReachPercent / 100;
    if (area.singleColumn) d = pitch * kSingleColumnReachPitches;
    if (areaType <= kAreaText && area.noSplit1) d = kUnlimitedReach;
    return d;
}

// Line repair across the vertical separators of every kind (the pipeline's S).
int repairAcrossSeparators(LayoutContext& context) {
    return repairBlockLines(context, context.outlineLists[vSeparators], context.outlineLists[kVertFrameEdgeList],
                            context.outlineLists[kVertWhiteSpaceList]);
}

int fallBackLineHeight(LayoutContext& context, int found) {
    if (found == 0) context.lineHeight = context.charHeight;
    return found;
}

// Strings to blocks, with the clean-up and repair of the block lines.
void buildBlocks(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    // Table cells come from separators later; elsewhere close lines make paragraphs.
    if (area.table) {
        steps.run("mergeOverlappingStrings", mergeOverlappingStrings, context);
    } else {
        steps.run("groupStringsIntoBlocks", groupStringsIntoBlocks, context);
    }
    // Tiny blocks are noise, except in alphabetic text where they may be punctuation.
    if (!area.table && !area.alphabetic) steps.run("dropNoiseBlocks", dropNoiseBlocks, context);
    // Pieces of one text line are joined, across no separator.
    steps.run("repairBlockLines", repairAcrossSeparators, context);
    // Dots, accents and punctuation set aside go to their lines.
    steps.run("attachSmallComponents", attachSmallComponents, context);
    steps.run("freeSmallOutlines", releaseOutlineList, &context.outlineLists[smallOutlines]);
    // Blocks that are pieces of one line join.
    if (!area.alphabetic) steps.run("joinBlocksOnALine", joinBlocksOnALine, context);
    if (area.table) steps.run("joinStackedLines", joinStackedLines, context, context.outlineLists[vSeparators]);
    steps.run("joinSideBySideLines", joinSideBySideLines, context, context.outlineLists[hSeparators]);
    steps.run("repairBlockLines", repairAcrossSeparators, context);
    // Small blocks join their neighbours; dotted leaders go.
    if (!area.table) {
        steps.run("absorbSmallBlocks", absorbSmallBlocks, context);
        steps.run("repairBlockLines", repairAcrossSeparators, context);
        steps.run("dropDottedLines", dropDottedLines, context);
    }
    steps.run("measureTextExtent", measureTextExtent, context);
    // Text inside pictures and figures is part of the picture.
    if (!area.purpose2 && !area.table && !area.text) {
        steps.run("dropBlocksInPictures", dropBlocksInPictures, context);
        steps.run("dropBlocksInFigures", dropBlocksInFigures, context);
        steps.run("dropSmallBlocksInPictures", dropSmallBlocksInPictures, context);
    }
}

// Column starts, and for tables the column and row lines and the cell grid.
void findColumnsAndRows(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    steps.run("emptyLineArrays", emptyLineArrays, context);
    if (!area.table) {
        steps.run("findColumnStarts", findColumnStarts, context, area.noSplit1 ? 1 : 0);
        return;
    }
    if (area.columnGaps) {
        steps.run("findColumnStarts", findColumnStarts, context, area.noSplit2 ? 1 : 0);
        steps.run("findWhiteColumns", findWhiteColumns, context);
    }
    steps.run("addRuledColumnsAndBorders", addRuledColumnsAndBorders, context);
    steps.run("rowLinesFromSeparators", rowLinesFromSeparators, context);
    if (area.rowGaps) steps.run("addWhiteRowLines", addWhiteRowLines, context);
    if (area.columnGaps) steps.run("dropColumnsThroughBlocks", dropColumnsThroughBlocks, context);
    steps.run("dropColumnsBesideRules", dropColumnsBesideRules, context);
    if (area.rowGaps) steps.run("dropRowLinesThroughText", dropRowLinesThroughText, context);
    steps.run("dedupeRowLines", dedupeRowLines, context);
    steps.run("emitSeparatorFields", emitSeparatorFields, context, subResult);
    steps.run("buildCellGrid", buildCellGrid, context);
}

// Blocks of one column or cell join; blocks of different columns never do.
void joinBlocks(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    steps.run("dropSeparatorsInsideBlocks", dropSeparatorsInsideBlocks, context);
    if (area.table) {
        steps.run("splitBlocksAtCellColumns", splitBlocksAtCellColumns, context);
        if (!area.rowGaps && !area.columnGaps) steps.run("joinBlocksWithinReach", joinBlocksWithinReach, context);
        steps.run("joinLinePairs", joinLinePairs, context);
        steps.run("joinBlocksInSameCell", joinBlocksInSameCell, context);
        steps.run("repairBlockLines", repairBlockLines, context, nullptr, nullptr, nullptr);
        return;
    }
    if (!area.alphabetic) {
        steps.run("joinNeighbourBlocksOnALine", joinNeighbourBlocksOnALine, context);
        steps.run("joinShortBlocksOnALine", joinShortBlocksOnALine, context);
    }
    steps.run("joinLinePairs", joinLinePairs, context);
    steps.run("joinBlocksWithinColumn", joinBlocksWithinColumn, context);
    steps.run("repairBlockLines", repairAcrossSeparators, context);
    steps.run("joinStackedBlocks", joinStackedBlocks, context);
    if (!area.purpose2) steps.run("dropDarkBlocks", dropDarkBlocks, context);
}

// Lines that are no text go; what they separated may join again.
void cleanBlockLines(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    if (area.singleColumn) {
        steps.run("keepUserSeparatorsOnly", keepUserSeparatorsOnly, context);
        steps.run("joinBlocksUnlessSeparated", joinBlocksUnlessSeparated, context);
    }
    if (!area.table) {
        if (!area.purpose2) steps.run("dropNonCharacterLines", dropNonCharacterLines, context);
        steps.run("dropPageEdgeLines", dropPageEdgeLines, context);
        if (!area.alphabetic) steps.run("dropThinFigureLines", dropThinFigureLines, context);
        steps.run("dropLinesWithoutTallBox", dropLinesWithoutTallBox, context);
        if (!area.alphabetic) {
            steps.run("joinNeighbourBlocksOnALine", joinNeighbourBlocksOnALine, context);
            steps.run("joinShortBlocksOnALine", joinShortBlocksOnALine, context);
        }
        steps.run("joinLinePairs", joinLinePairs, context);
        steps.run("joinBlocksWithinColumn", joinBlocksWithinColumn, context);
    }
    steps.run("repairBlockLines", repairBlockLines, context, context.outlineLists[vSeparators],
              context.outlineLists[kVertFrameEdgeList], nullptr);
    steps.run("setHorzBlockDirections", setHorzBlockDirections, context);
    if (!area.singleColumn && !area.table && !area.noSplit1) {
        steps.run("splitWideBlocks", splitWideBlocks, context);
        steps.run("splitTallBlocks", splitTallBlocks, context);
    }
}

// Blocks become fields in reading order.
void outputBlocks(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    steps.run("mergeNestedCharBoxes", mergeNestedCharBoxes, context);
    steps.run("splitLeadingTallChars", splitLeadingTallChars, context);
    if (area.alphabetic) {
        steps.run("cutAlphabeticLines", cutAlphabeticLines, context);
        steps.run("estimateLineHeight", [&] { return fallBackLineHeight(context, estimateLineHeight(context)); });
    }
    if (!area.multilingual) steps.run("repairBlockLines", repairAcrossSeparators, context);
    if (!area.table) steps.run("dropEdgeLitterLines", dropEdgeLitterLines, context);
    steps.run("dropFarSpecks", dropFarSpecks, context);
    steps.run("sortOutlineByY", [&] { return sortOutlineByY(context.outlineLists[outlines]), kSuccess; });
    steps.run("markHorzRubyLines", markHorzRubyLines, context);
    if (area.purpose2) steps.run("picturesToTextBlocks", picturesToTextBlocks, context);
    steps.run("blocksToFields", blocksToFields, context, &subResult.blockFlds);
    releaseOutlines(&context.outlineLists[outlines]);
    releaseOutlines(&context.outlineLists[pictures]);
    if (!area.table) {
        steps.run("addVirtualSeparators", addVirtualSeparators, subResult.blockFlds, context);
        steps.run("orderBlocks", orderBlocks, subResult.blockFlds, context, PageDirection::kHorizontal);
    } else if (area.manual) {
        steps.run("splitNarrowCells", splitNarrowCells, context, subResult);
        steps.run("cellsFromGrid", cellsFromGrid, context, subResult);
    }
}

// Text fields get line kinds and are split into paragraphs; regions become tables.
void finishFields(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    if (!area.table && area.decidedHorizontal) {
        steps.run("relayoutVerticalBlocks", relayoutVerticalBlocks, context, subResult);
    }
    finishTextFields(context, steps, subResult, area);
}

}  // namespace

int runHorzPipeline(LayoutContext& context, LayoutResult& subResult, int mode) {
    const AreaKind area(context.attr);
    LayoutSteps steps(context);

    // Characters that line up with small gaps become strings.
    steps.run("buildStrings", buildStrings, context, neighbourDistance(context, area, context.attr.areaType));
    // Characters cut by removed ruled lines are put back.
    steps.run("recoverUnderlinedText", recoverUnderlinedText, context, subResult);
    // Pictures are told from text; frame edges separate what they enclose.
    separatePicturesFromText(context, steps, area);
    if (!area.table) steps.run("addFrameEdgeSeparators", addFrameEdgeSeparators, context);
    // White gaps that run down between strings separate columns.
    if (!area.singleColumn && (!area.table || area.columnGaps)) {
        steps.run("findStringGaps", findStringGaps, context);
        steps.run("chainGapsVertically", chainGapsVertically, context);
        steps.run("placeGapSeparators", placeGapSeparators, context.outlineLists[workList11], context);
    }
    // Line height and spacing set the reach of block building.
    steps.run("estimateLineHeight", [&] { return fallBackLineHeight(context, estimateLineHeight(context)); });
    if (steps.run("estimateLineSpacing", estimateLineSpacing, context) == 0) context.lineSpacing = context.gapV;
    if (context.lineSpacing < context.gapV / 2) context.lineSpacing = context.gapV * 80 / 100;
    // Halftone dots and strings in dark boxes are no text; string heights tell ruby from lines.
    steps.run("removeDottedStrings", removeDottedStrings, context);
    if (!area.purpose2 && !area.text) steps.run("removeStringsInDarkBoxes", removeStringsInDarkBoxes, context);
    steps.run("classifyStringHeights", classifyStringHeights, context);
    // Strings become blocks of lines.
    buildBlocks(context, steps, area);
    // Columns, and for tables rows and cells.
    findColumnsAndRows(context, steps, subResult, area);
    if (mode == kLayoutSeparators || steps.failed()) return steps.status();
    // Blocks of one column join.
    joinBlocks(context, steps, area);
    // Lines that are no text go; wide and tall blocks split at columns.
    cleanBlockLines(context, steps, area);
    // Blocks become ordered fields.
    outputBlocks(context, steps, subResult, area);
    if (steps.failed()) return steps.status();
    if (mode == kLayoutBlocksOnly) {
        clearLayoutContext(context);
        return kSuccess;
    }
    // Fields are finished into paragraphs and tables, and the result cleaned.
    finishFields(context, steps, subResult, area);
    return steps.status();
}

}  // namespace ostrane
