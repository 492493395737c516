// The clean-up passes of a layout result: duplicate separators and figures,
// separators across figures, excluded sub-areas, text lines or the image
// border, oversized, nested, overlapping and needle-shaped figures, and the
// marks and origins of separators. Separators are Fld records whose class
// byte holds the separator flags below.
//
// Every pass returns 1 and allocates nothing. A pass that takes the address
// of a list frees the list and nulls the pointer when no record is left in
// it (or it had none).
#pragma once

#include <cstdint>

struct Fld;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Separator flags (the class byte of a separator record).
enum SeparatorFlag : std::uint8_t {
    kSeparatorNearTable = 0x01,
    kSeparatorFromRuledLine = 0x02,  // origin: a detected ruled line
    kSeparatorUserLine = 0x04,       // origin: drawn by the user (or kept from an earlier layout)
    kSeparatorOtherOrigin = 0x08,    // origin: another segment
    kSeparatorDotted = 0x10,
    kSeparatorDouble = 0x20,
};

// Of separators with the same four edges one stays, the later in list order,
// with the flags of both: near-table, dotted and double when either had them,
// one origin (ruled line before user line before other); bits 64 and 128 its own.
int removeDuplicateSeparators(Fld** separators);
// Of figures ('e') with the same rectangle only the first in list order stays.
int removeDuplicateFigures(Fld** fields);
// Removes every separator but the user's that meets a figure of fields,
// save a detected line running on well beyond the figure at both ends.
int removeSeparatorsOnFigures(Fld** separators, const Fld* fields);
// Removes every separator lying inside one of the exclusion rectangles.
int removeSeparatorsInExclusions(Fld** separators, const Fld* exclusions);
// Removes figures larger than 150 mm both ways, then every figure lying
// inside another widened by 3 mm (lengths at the resolution of
// context.image).
int filterFigureSizes(Fld* fields, const LayoutContext& context);
// Each figure in list order swallows the figures meeting it, in list order,
// while the union meets no text field.
int mergeOverlappingFigures(Fld* fields);
// Removes figures more than 20 times as high as wide or as wide as high.
int removeNeedleFigures(Fld* fields);
// Separators meeting a table group are marked near-table; separators meeting
// a text line of a text field widened by 2 pixels are removed.
int checkSeparatorsAgainstFields(Fld** separators, const Fld* fields);
// Removes the separators lying along the border of context.image: a
// horizontal one reaching rows 0..3 or the last four rows, a vertical one
// the first or last four columns (8 x bytesPerRow wide).
int removeBorderSeparators(LayoutResult& result, const LayoutContext& context);
// Separators meeting a table group widened by 24 pixels are marked near-table.
int markSeparatorsNearTables(Fld* separators, const Fld* fields);
// Separators of another origin become the user's (flags 2 and 8 cleared, 4 set).
int userOriginForOtherRules(Fld* horzSeparators, Fld* vertSeparators);

}  // namespace ostrane
