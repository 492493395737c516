#include "layout/driver/vpipeline.h"

#include <cstdint>

#include "fld_attr.h"
#include "layout/blocks/block_filters.h"          // for dropBlocksInFigures, dropEdgeLitterLines
#include "layout/blocks/block_final_passes.h"     // for dropDarkBlocks, dropNonCharacterLines
#include "layout/blocks/block_output.h"           // for picturesToTextBlocks
#include "layout/columns_tables/column_joins.h"   // for dropSeparatorsInsideBlocks
#include "layout/columns_tables/white_gaps.h"     // for addFrameSidesAsSeparators
#include "layout/driver/block_directions.h"         // for setBlockDirections, relayoutHorizontalFields
#include "layout/driver/driver_layout.h"          // for removeRubyLines, runFinishingSteps, LayoutMode
#include "layout/columns_tables/cell_grid.h"
#include "layout/columns_tables/ruled_grid_lines.h"
#include "layout/columns_tables/table_cells.h"
#include "layout/driver/hpipeline_steps.h"        // for LayoutSteps
#include "layout/driver/pipeline_support.h"       // for AreaKind and the shared small steps
#include "layout/layout_context.h"
#include "layout/reading_order/reading_order.h"  // for addSeparatorsBetweenFields, orderBlocks
#include "layout/vert_pass_params.h"              // for vertPassParams
#include "layout/vertical/vertical_layout.h"
#include "layout_result.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// The largest gap between a vertical line and its next character, px.
int neighbourDistance(const LayoutContext& context, const AreaKind& area, std::uint8_t areaType) {
    const int pitch = context.gapV + context.charHeight;
    int d = pitch * vertPassParams[vJoinPercent] / 100;
    if (area.singleColumn) d = pitch * kSingleColumnReachPitches;
    if (areaType <= kAreaText && area.noSplit1) d = kUnlimitedReach;
    return d;
}

int sortComponentLists(LayoutContext& context) {
    for (const int id : {static_cast<int>(outlines), static_cast<int>(pictures), static_cast<int>(smallOutlines)}) {
        Outline* list = context.outlineLists[id];
        if (list != nullptr && sortOutlineList(list) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

// Line refinement across the horizontal separators of every kind (the pipeline's V).
int refineAcrossSeparators(LayoutContext& context) {
    return refineBlockLines(context, context.outlineLists[hSeparators], context.outlineLists[kHorzFrameEdgeList],
                            context.outlineLists[kHorzWhiteSpaceList]);
}

int measureColumns(LayoutContext& context, LayoutSteps& steps) {
    if (steps.run("estimateColumnWidth", estimateColumnWidth, context) == 0) context.columnWidth = context.charWidth;
    if (steps.run("estimateColumnSpacing", estimateColumnSpacing, context) == 0) context.columnSpacing = context.gapH;
    if (context.columnSpacing < context.gapH / 2) context.columnSpacing = context.gapH * 80 / 100;
    return steps.status();
}

// Characters become vertical lines; pictures, frames and tier bands are found.
void buildLines(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    // Lines and pictures are read right to left.
    steps.run("sortComponentLists", sortComponentLists, context);
    // Characters that follow each other down a column become lines.
    steps.run("groupVerticalLines", groupVerticalLines, context,
              neighbourDistance(context, area, context.attr.areaType));
    // Characters touching a vertical rule are freed from it.
    steps.run("restoreRuledLineTouchedChars",
              [&] { return restoreRuledLineTouchedChars(context, subResult); });
    // Pictures are told from text; frame sides separate what they enclose.
    separatePicturesFromText(context, steps, area);
    if (!area.table) steps.run("addFrameSidesAsSeparators", addFrameSidesAsSeparators, context);
    // White bands across the columns separate tiers.
    const std::uint8_t direction = context.attr.direction;
    const bool measuredVertical = direction == kDirectionVertical || direction == kDirectionMeasuredVertical;
    if (measuredVertical && !area.singleColumn && (!area.table || area.rowGaps)) {
        steps.run("findTierGapCandidates", findTierGapCandidates, context);
        steps.run("chainTierGaps", chainTierGaps, context);
        steps.run("addTierSeparators", addTierSeparators, context.outlineLists[workList11], context);
    }
    // Column width and spacing set the reach of block building.
    measureColumns(context, steps);
    // Textures and text inside pictures are no lines; narrow lines may be ruby.
    steps.run("removeTexturedLines", removeTexturedLines, context);
    if (!area.purpose2 && !area.text) steps.run("removeLinesInsidePictures", removeLinesInsidePictures, context);
    steps.run("classifyColumns", classifyColumns, context);
}

// Lines become blocks; pieces, small components and short blocks join.
void buildBlocks(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    // Table cells come from separators later; elsewhere neighbouring columns make paragraphs.
    if (area.table) {
        steps.run("buildVerticalTableBlocks", buildVerticalTableBlocks, context);
    } else {
        steps.run("buildVerticalBlocks", buildVerticalBlocks, context);
        steps.run("removeTinyBlocks", removeTinyBlocks, context);
    }
    // Pieces of one line join, across no separator.
    steps.run("refineBlockLines", refineAcrossSeparators, context);
    // Punctuation, small kana and parts of characters go to their lines.
    steps.run("attachSmallOutlinesToLines", attachSmallOutlinesToLines, context, vertPassParams[vMergeMinSpan],
              vertPassParams[vMergeMaxSize]);
    steps.run("freeSmallOutlines", releaseOutlineList, &context.outlineLists[smallOutlines]);
    // Blocks and lines broken by small blanks join.
    steps.run("joinStackedVerticalBlocks", joinStackedVerticalBlocks, context);
    if (area.table) {
        steps.run("joinSplitColumnsInBlocks", joinSplitColumnsInBlocks, context, context.outlineLists[hSeparators]);
    }
    steps.run("joinBrokenLines", joinBrokenLines, context, context.outlineLists[hSeparators]);
    steps.run("refineBlockLines", refineAcrossSeparators, context);
    if (!area.table) {
        steps.run("absorbShortBlocks", absorbShortBlocks, context);
        steps.run("refineBlockLines", refineAcrossSeparators, context);
        steps.run("removeNoiseLines", removeNoiseLines, context);
    }
    steps.run("removeStrayBlocks", removeStrayBlocks, context);
    // Text inside pictures and figures is part of the picture.
    if (!area.purpose2 && !area.table && !area.text) {
        steps.run("removeBlocksInPictures", removeBlocksInPictures, context);
        steps.run("dropBlocksInFigures", dropBlocksInFigures, context);
        steps.run("removeSmallBlocksInFrames", removeSmallBlocksInFrames, context);
    }
}

// Row lines, and for tables the column lines and the cell grid.
void findRowsAndColumns(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    steps.run("emptyLineArrays", emptyLineArrays, context);
    if (!area.table) {
        steps.run("rowLinesFromLineEnds", rowLinesFromLineEnds, context, area.noSplit1 ? 1 : 0);
        return;
    }
    if (area.rowGaps) {
        // The first call only prepares the second; its result does not matter.
        rowLinesFromLineEnds(context, area.noSplit1 ? 1 : 0);
        steps.run("rowLinesFromLineEnds", rowLinesFromLineEnds, context, area.noSplit2 ? 1 : 0);
        steps.run("addWhiteRowLines", addWhiteRowLines, context);
    }
    steps.run("rowLinesFromSeparators", rowLinesFromSeparators, context);
    steps.run("addRuledColumnsAndBorders", addRuledColumnsAndBorders, context);
    if (area.columnGaps) steps.run("findWhiteColumns", findWhiteColumns, context);
    if (area.rowGaps) steps.run("dropRowLinesThroughText", dropRowLinesThroughText, context);
    steps.run("dedupeRowLines", dedupeRowLines, context);
    if (area.columnGaps) steps.run("dropColumnsThroughBlocks", dropColumnsThroughBlocks, context);
    steps.run("dropColumnsBesideRules", dropColumnsBesideRules, context);
    steps.run("emitSeparatorFields", emitSeparatorFields, context, subResult);
    steps.run("buildVerticalCellGrid", buildVerticalCellGrid, context);
}

// Blocks of one tier or cell merge; the tier-wise merges run again after the clean-up.
void mergeInTiers(LayoutContext& context, LayoutSteps& steps) {
    steps.run("mergeShortStackedBlocks", mergeShortStackedBlocks, context);
    steps.run("joinAdjacentShortLines", joinAdjacentShortLines, context);
    steps.run("mergeBlocksInTier", mergeBlocksInTier, context, 1);
    steps.run("mergeStackedBlocksInTier", mergeStackedBlocksInTier, context);
}

void mergeBlocks(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    steps.run("dropSeparatorsInsideBlocks", dropSeparatorsInsideBlocks, context);
    if (area.table) {
        steps.run("splitBlocksAtRowEdges", splitBlocksAtRowEdges, context);
        if (!area.rowGaps && !area.columnGaps) steps.run("mergeBlocksInRuledCells", mergeBlocksInRuledCells, context);
        steps.run("joinAdjacentShortLines", joinAdjacentShortLines, context);
        steps.run("mergeBlocksPerCell", mergeBlocksPerCell, context);
        steps.run("refineBlockLines", refineBlockLines, context, nullptr, nullptr, nullptr);
        return;
    }
    mergeInTiers(context, steps);
    steps.run("refineBlockLines", refineAcrossSeparators, context);
    steps.run("mergeNeighbouringBlocks", mergeNeighbouringBlocks, context);
    if (!area.purpose2) steps.run("dropDarkBlocks", dropDarkBlocks, context);
}

// Lines that are no text go; tall and wide blocks split into tiers and column groups.
void cleanBlocks(LayoutContext& context, LayoutSteps& steps, const AreaKind& area) {
    if (area.singleColumn) {
        steps.run("keepUserSeparatorsOnly", keepUserSeparatorsOnly, context);
        steps.run("mergeAllUnlessSeparated", mergeAllUnlessSeparated, context);
    }
    if (!area.table) {
        if (!area.purpose2) steps.run("dropNonCharacterLines", dropNonCharacterLines, context);
        steps.run("removePictureLikeLines", removePictureLikeLines, context);
        steps.run("removeThinStrokeLines", removeThinStrokeLines, context);
        steps.run("dropEdgeLitterLines", dropEdgeLitterLines, context);
        mergeInTiers(context, steps);
    }
    steps.run("refineBlockLines", refineBlockLines, context, context.outlineLists[hSeparators],
              context.outlineLists[kHorzFrameEdgeList], nullptr);
    steps.run("setBlockDirections", setBlockDirections, context);
    if (!area.singleColumn && !area.table && !area.noSplit1) {
        steps.run("splitTallBlocksIntoTiers", splitTallBlocksIntoTiers, context);
        steps.run("splitBlocksIntoColumnGroups", splitBlocksIntoColumnGroups, context);
    }
}

// Blocks become fields in reading order.
void outputBlocks(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    steps.run("absorbContainedCharacters", absorbContainedCharacters, context);
    steps.run("splitWideLines", splitWideLines, context);
    steps.run("refineBlockLines", refineAcrossSeparators, context);
    steps.run("sortOutlineList", [&] { return sortOutlineList(context.outlineLists[outlines]); });
    steps.run("markRubyLines", markRubyLines, context);
    if (area.purpose2) steps.run("picturesToTextBlocks", picturesToTextBlocks, context);
    steps.run("outputVerticalBlocks", outputVerticalBlocks, context, &subResult.blockFlds);
    releaseOutlines(&context.outlineLists[outlines]);
    releaseOutlines(&context.outlineLists[pictures]);
    if (!area.table) {
        steps.run("addSeparatorsBetweenFields", addSeparatorsBetweenFields, subResult.blockFlds, context);
        steps.run("orderBlocks", orderBlocks, subResult.blockFlds, context, PageDirection::kVertical);
    } else if (area.manual) {
        steps.run("cellsFromGrid", cellsFromGrid, context, subResult);
    }
}

// Text fields get line kinds and are split into paragraphs; regions become tables.
void finishFields(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area) {
    if (!area.table && area.decidedVertical) {
        steps.run("relayoutHorizontalFields", relayoutHorizontalFields, context, subResult);
    }
    finishTextFields(context, steps, subResult, area);
}

}  // namespace

int runVertPipeline(LayoutContext& context, LayoutResult& subResult, int mode) {
    const AreaKind area(context.attr);
    LayoutSteps steps(context);

    // Characters become vertical lines, measured and classified.
    buildLines(context, steps, subResult, area);
    // Lines become blocks.
    buildBlocks(context, steps, area);
    // Row lines, and for tables columns and cells.
    findRowsAndColumns(context, steps, subResult, area);
    if (mode == kLayoutSeparators || steps.failed()) return steps.status();
    // Blocks of one tier join; lines that are no text go.
    mergeBlocks(context, steps, area);
    cleanBlocks(context, steps, area);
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
