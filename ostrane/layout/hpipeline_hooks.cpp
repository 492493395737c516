/*
 * Answers the steps of a layout run with fixed results, so that a caller can go through its whole
 * sequence while the page data passes through unchanged. Nearly all functions return kSuccess
 * without touching their arguments, and their parameter names are commented out because nothing
 * reads them. The exceptions are selectPictureOutlines, which releases the list it is given,
 * probeLatinScript, which answers 0, and decideDirectionByTrialLayoutMixed, which writes a
 * direction. No state is kept between calls, so the functions here set no order of their own.
 */
#include "hpipeline_hooks.h"

#include "engine/outline.h"  // for freeOutlineList
#include "engine/status.h"   // for kSuccess

namespace ostrane {

// Success here says nothing about new outlines: context and subResult leave the call exactly as
// they came in.
int callerSeparatorsToOutlines(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int removeUnderlines(LayoutContext& /*context*/) { return kSuccess; }
// The target is not assigned, so after the call it holds what it held before; a caller that reads
// it must have initialised it itself. The source pointer is never dereferenced, so null is
// accepted.
int copyKeisenSet(const KeisenSet* /*source*/, KeisenSet& /*target*/) { return kSuccess; }
int markAllSegments(KeisenSet& /*set*/) { return kSuccess; }
int markUnderlinedStrings(KeisenSet& /*set*/, LayoutContext& /*context*/) { return kSuccess; }
int filterSegmentsAgainstText(KeisenSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) {
    return kSuccess;
}
int segmentsToSeparators(KeisenSet& /*set*/, LayoutContext& /*context*/) { return kSuccess; }
int removeCrossingComponents(LayoutContext& /*context*/) { return kSuccess; }
int separatorsToFields(KeisenSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int recoverUnderlinedText(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int extractPageKeisen(KeisenSet& /*set*/, const CPICT_INFO* /*image*/, int /*option*/) { return kSuccess; }
// The lineFreeImage descriptor is not written, so a caller that goes on to use or release it must
// have set it up beforehand. The 3 in params is no check: an array parameter is a pointer in C++,
// and a shorter array would compile as well.
int deleteLineRestoreTouchedCharacter(CPICT_INFO* /*image*/, KeisenSet& /*set*/, const LayoutRect& /*rect*/,
                                      CPICT_INFO* /*lineFreeImage*/, const std::int16_t /*params*/[3]) {
    return kSuccess;
}
int selectPictureOutlines(Outline** reducedList, LayoutContext& /*context*/) {
    // The release works on the caller's own list head, hence the double pointer. Outlines still
    // needed after this call must not be in that list, and pointers to its elements must not be
    // kept. What the release reports, if anything, does not reach the caller, who gets kSuccess
    // either way.
    freeOutlineList(reducedList);
    return kSuccess;
}
int separatePictures(LayoutContext& /*context*/) { return kSuccess; }
int separatePicturesInTable(LayoutContext& /*context*/) { return kSuccess; }
int confirmSmallPictures(LayoutContext& /*context*/) { return kSuccess; }
int growPicturesOverComponents(LayoutContext& /*context*/) { return kSuccess; }
int classifyPictures(LayoutContext& /*context*/) { return kSuccess; }
int removeSmallInsideCharBoxes(LayoutContext& /*context*/) { return kSuccess; }
// The three sizes have no influence: zero, negative or a minSize above maxSize give the same
// result as any other values.
int mergeOverlappingOutlines(LayoutContext& /*context*/, int /*gap*/, int /*minSize*/, int /*maxSize*/) {
    return kSuccess;
}
int absorbSmallOutlinesTwice(LayoutContext& /*context*/) { return kSuccess; }
int removeEnclosingFrames(LayoutContext& /*context*/) { return kSuccess; }
int dropOutlinesOnRegisteredChars(LayoutContext& /*context*/) { return kSuccess; }
int dropOutlinesOutsideArea(LayoutContext& /*context*/) { return kSuccess; }
int removeFragmentsOnSeparators(LayoutContext& /*context*/) { return kSuccess; }
// Although the list head is passed by address, neither the head nor the list changes, so
// duplicates present before the call are still there after it.
int removeExactDuplicates(Outline** /*separators*/) { return kSuccess; }
int addAreaFigure(LayoutContext& /*context*/) { return kSuccess; }
int dropPicturesCoveredByText(LayoutContext& /*context*/) { return kSuccess; }
// The answer is a literal 0 and not the status constant, so it must be read as the probe's result
// and not compared with kSuccess.
int probeLatinScript(LayoutContext& /*context*/) { return 0; }
// Without an output parameter the only place for a decision would be the context, and that is left
// alone: a direction set before the call stays in force.
int decideDirectionByTrialLayout(const LayoutRect& /*rect*/, LayoutContext& /*context*/) { return kSuccess; }
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& /*rect*/, int /*singleColumn*/,
                                      LayoutContext& /*context*/) {
    *direction = 2;
    return kSuccess;
}
int findDottedSeparators(LayoutContext& /*context*/) { return kSuccess; }
int addFrameEdgeSeparators(LayoutContext& /*context*/) { return kSuccess; }
int findStringGaps(LayoutContext& /*context*/) { return kSuccess; }
int chainGapsVertically(LayoutContext& /*context*/) { return kSuccess; }
int placeGapSeparators(LayoutContext& /*context*/) { return kSuccess; }
int dropNoiseBlocks(LayoutContext& /*context*/) { return kSuccess; }
// The three lists are not followed, so null or empty lists are as good as filled ones.
int repairBlockLines(LayoutContext& /*context*/, Outline* /*listA*/, Outline* /*listB*/, Outline* /*listC*/) {
    return kSuccess;
}
int attachSmallComponents(LayoutContext& /*context*/) { return kSuccess; }
int joinBlocksOnALine(LayoutContext& /*context*/) { return kSuccess; }
int joinStackedLines(LayoutContext& /*context*/, Outline* /*vSeparatorList*/) { return kSuccess; }
int joinSideBySideLines(LayoutContext& /*context*/, Outline* /*hSeparatorList*/) { return kSuccess; }
int absorbSmallBlocks(LayoutContext& /*context*/) { return kSuccess; }
int dropDottedLines(LayoutContext& /*context*/) { return kSuccess; }
int measureTextExtent(LayoutContext& /*context*/) { return kSuccess; }
int dropBlocksInPictures(LayoutContext& /*context*/) { return kSuccess; }
int dropBlocksInFigures(LayoutContext& /*context*/) { return kSuccess; }
int dropSmallBlocksInPictures(LayoutContext& /*context*/) { return kSuccess; }
int dropThinFigureLines(LayoutContext& /*context*/) { return kSuccess; }
int dropLinesWithoutTallBox(LayoutContext& /*context*/) { return kSuccess; }
int findColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return kSuccess; }
int findWhiteColumns(LayoutContext& /*context*/) { return kSuccess; }
int addRuledColumnsAndBorders(LayoutContext& /*context*/) { return kSuccess; }
int rowLinesFromSeparators(LayoutContext& /*context*/) { return kSuccess; }
int addWhiteRowLines(LayoutContext& /*context*/) { return kSuccess; }
int dropColumnsThroughBlocks(LayoutContext& /*context*/) { return kSuccess; }
int dropColumnsBesideRules(LayoutContext& /*context*/) { return kSuccess; }
int dropRowLinesThroughText(LayoutContext& /*context*/) { return kSuccess; }
int dedupeRowLines(LayoutContext& /*context*/) { return kSuccess; }
int emitSeparatorFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int buildCellGrid(LayoutContext& /*context*/) { return kSuccess; }
int dropSeparatorsInsideBlocks(LayoutContext& /*context*/) { return kSuccess; }
int joinNeighbourBlocksOnALine(LayoutContext& /*context*/) { return kSuccess; }
int joinShortBlocksOnALine(LayoutContext& /*context*/) { return kSuccess; }
int joinLinePairs(LayoutContext& /*context*/) { return kSuccess; }
int joinBlocksWithinColumn(LayoutContext& /*context*/) { return kSuccess; }
int splitBlocksAtCellColumns(LayoutContext& /*context*/) { return kSuccess; }
int joinBlocksWithinReach(LayoutContext& /*context*/) { return kSuccess; }
int joinBlocksInSameCell(LayoutContext& /*context*/) { return kSuccess; }
int joinStackedBlocks(LayoutContext& /*context*/) { return kSuccess; }
int dropDarkBlocks(LayoutContext& /*context*/) { return kSuccess; }
int joinBlocksUnlessSeparated(LayoutContext& /*context*/) { return kSuccess; }
int dropNonCharacterLines(LayoutContext& /*context*/) { return kSuccess; }
int splitWideBlocks(LayoutContext& /*context*/) { return kSuccess; }
int splitTallBlocks(LayoutContext& /*context*/) { return kSuccess; }
int setHorzBlockDirections(LayoutContext& /*context*/) { return kSuccess; }
int cutAlphabeticLines(LayoutContext& /*context*/) { return kSuccess; }
int relayoutVerticalBlocks(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
// Shares its name with classifyLines(Fld*), and the argument list picks between them. This
// overload sets no line flag, while the horizontal size split and the indentation measures read
// flags written by the Fld* one, so a call here cannot stand in for that.
int classifyLines(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
// With a context and a result as arguments no field is divided or renumbered; the overload taking
// a Fld* list does that work. The same holds for splitAtLineSize below.
int splitAtIndentation(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int splitAtLineSize(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int splitNarrowCells(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int cellsFromGrid(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int regionsToTables(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int measureSeparators(LayoutResult& /*result*/, const CPICT_INFO* /*image*/) { return kSuccess; }
int findCellBorders(LayoutResult& /*result*/) { return kSuccess; }
int mergeCells(LayoutResult& /*result*/) { return kSuccess; }
int alignCellText(LayoutResult& /*result*/) { return kSuccess; }
int growGroupsToCells(LayoutResult& /*result*/) { return kSuccess; }
// Passing the list itself selects this overload, passing its address the one that edits the list.
// Here the head arrives by value, so the caller's pointer cannot be nulled and stays usable
// afterwards.
int resolveOverlappingTextFields(Fld* /*blockFlds*/) { return kSuccess; }
// The overload that removes fields also takes a LayoutContext and the address of the list; leaving
// out the context ends up here, with every field kept.
int figuresSwallowContents(Fld* /*blockFlds*/) { return kSuccess; }
// Differs from the merging overload only by the absent context argument, so dropping that argument
// still compiles but joins no captions.
int mergeCaptions(Fld* /*blockFlds*/) { return kSuccess; }
int removeDuplicateSeparators(Fld** /*separators*/) { return kSuccess; }
int markSeparatorsNearTables(Fld* /*separators*/, Fld* /*fields*/) { return kSuccess; }
int userOriginForOtherRules(Fld* /*horzSeparators*/, Fld* /*vertSeparators*/) { return kSuccess; }
int removeDuplicateFigures(Fld** /*fields*/) { return kSuccess; }
// The separators stay in the list even where they lie on figures, and the fields are not
// consulted.
int removeSeparatorsOnFigures(Fld** /*separators*/, Fld* /*fields*/) { return kSuccess; }
int removeSeparatorsInExclusions(Fld** /*separators*/, Fld* /*exclusions*/) { return kSuccess; }
int filterFigureSizes(Fld* /*fields*/, LayoutContext& /*context*/) { return kSuccess; }
int mergeOverlappingFigures(Fld* /*fields*/) { return kSuccess; }
int removeNeedleFigures(Fld* /*fields*/) { return kSuccess; }
int checkSeparatorsAgainstFields(Fld** /*separators*/, Fld* /*fields*/) { return kSuccess; }
int removeBorderSeparators(LayoutResult& /*result*/, LayoutContext& /*context*/) { return kSuccess; }
// All values of mode behave alike, and subResult comes back with just the content it was passed in
// with.
int runVertPipeline(LayoutContext& /*context*/, LayoutResult& /*subResult*/, int /*mode*/) { return kSuccess; }

}  // namespace ostrane
