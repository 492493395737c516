// What the horizontal and the vertical pipeline share: the area attributes
// their conditions read, and the small steps both run.
#pragma once

#include "fld_attr.h"
#include "layout/layout_context.h"

struct LayoutResult;
struct Outline;

namespace ostrane {

class LayoutSteps;

// The attributes the pipelines' conditions read, in the pipelines' words.
struct AreaKind {
    bool table, text, automatic, purpose2, manual, rowGaps, columnGaps, singleColumn, noSplit1, noSplit2, alphabetic,
        deleteRuby, decidedHorizontal, decidedVertical, multilingual;

    explicit AreaKind(const FldAttr& a)
        : table(a.areaType == kAreaTable),
          text(a.areaType == kAreaText),
          automatic(a.areaType == kAreaAuto),
          purpose2(a.fixedArea == kAreaBinarisationPage),
          manual(a.layoutOpt1 == 1),
          rowGaps(a.layoutOpt2 == 1),
          columnGaps(a.layoutOpt3 == 1),
          singleColumn(a.directionFlag == 1),
          noSplit1(a.directionFlag2 == 1),
          noSplit2(a.directionFlag3 == 1),
          alphabetic(isAlphabeticArea(a)),
          deleteRuby(a.deleteRuby == 1),
          decidedHorizontal(a.direction == kDirectionMeasuredHorizontal),
          decidedVertical(a.direction == kDirectionMeasuredVertical),
          multilingual(a.multilingual != 0) {}
};

// No-split areas join characters across any gap, px.
inline constexpr int kUnlimitedReach = 21474836;
// A single column joins characters across this many character pitches.
inline constexpr int kSingleColumnReachPitches = 20;

// Releases the list; returns 1.
int releaseOutlineList(Outline** list);
// Single column: only the separators the user marked remain; the white-space
// and frame-edge lists go. Returns 1.
int keepUserSeparatorsOnly(LayoutContext& context);
// The table-line arrays are emptied (counts to 0). Returns 1.
int emptyLineArrays(LayoutContext& context);

// Pictures are told from text (unless the area is laid out for the
// layout-guided binarisation): a table area without manual layout first
// becomes a figure candidate, and pictures the text covers go.
void separatePicturesFromText(LayoutContext& context, LayoutSteps& steps, const AreaKind& area);

// The last steps of both pipelines once the fields are ordered (and the
// blocks of the other direction laid out again): text fields get their line
// kinds (ruby lines go when the area deletes ruby) and are split into
// paragraphs, regions become tables, and the result is finished.
void finishTextFields(LayoutContext& context, LayoutSteps& steps, LayoutResult& subResult, const AreaKind& area);

}  // namespace ostrane
