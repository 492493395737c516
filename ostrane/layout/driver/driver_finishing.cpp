// The clean-up that ends both pipelines, and the removal of ruby lines.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/driver/driver_layout.h"
#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "layout/driver/hpipeline_steps.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"
#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn, countBlackPixelsPerRow
#include "cpict_info.h"
#include "records/rect.h"  // for widthOf, heightOf

namespace ostrane {

int runFinishingSteps(LayoutContext& context, LayoutResult& subResult) {
    LayoutSteps steps(context);
    // Equal separators and figures count once.
    steps.run("removeDuplicateSeparators", removeDuplicateSeparators, &subResult.horzSeparators);
    steps.run("removeDuplicateSeparators", removeDuplicateSeparators, &subResult.vertSeparators);
    steps.run("removeDuplicateFigures", removeDuplicateFigures, &subResult.blockFlds);
    // Separators found across figures or in excluded sub-areas are no separators.
    steps.run("removeSeparatorsOnFigures", removeSeparatorsOnFigures, &subResult.horzSeparators, subResult.blockFlds);
    steps.run("removeSeparatorsOnFigures", removeSeparatorsOnFigures, &subResult.vertSeparators, subResult.blockFlds);
    steps.run("removeSeparatorsInExclusions", removeSeparatorsInExclusions, &subResult.horzSeparators, context.fields);
    steps.run("removeSeparatorsInExclusions", removeSeparatorsInExclusions, &subResult.vertSeparators, context.fields);
    // Figures too large, nested, overlapping or needle-thin are settled.
    steps.run("filterFigureSizes", filterFigureSizes, subResult.blockFlds, context);
    steps.run("mergeOverlappingFigures", mergeOverlappingFigures, subResult.blockFlds);
    steps.run("removeNeedleFigures", removeNeedleFigures, subResult.blockFlds);
    // Separators crossing text lines go; those at tables are marked.
    steps.run("checkSeparatorsAgainstFields", checkSeparatorsAgainstFields, &subResult.horzSeparators,
              subResult.blockFlds);
    steps.run("checkSeparatorsAgainstFields", checkSeparatorsAgainstFields, &subResult.vertSeparators,
              subResult.blockFlds);
    // The page border is no separator.
    steps.run("removeBorderSeparators", removeBorderSeparators, subResult, context);
    return kSuccess;
}

namespace {

// A stroke is at most a third of a character thick, like a speck, but longer:
// lines of text are thicker, but for a line of a drawn stroke alone ("一",
// "ー", a dash, an underline) or of dots.
constexpr int kStrokeCharDivisor = kSpeckCharDivisor;
// The shaded bottom (or side) of a book block breaks up into grains where it
// is binarised: its longest unbroken stretch of ink is under half its length,
// percent. "一、" breaks only at its comma, after two thirds of its length.
constexpr int kUnbrokenRunPercent = 50;
// Marks a font sets in a row (the dashes of "――", the dots of "……") break
// the ink at one pitch into stretches of about one length: the shortest at
// least half the longest, percent. Grains of a shadow vary from a pixel to
// most of its length.
constexpr int kEvenMarksPercent = 50;
// Such a stroke stands in the page's margin: beyond the box of the text lines
// with at least a character of blank paper between, characters. A line of
// "……" among the text, or the bottom of a line cut off below it, lies within
// that reach.
constexpr int kMarginClearChars = 1;

// A mark no larger than this many characters and a half, both ways, that
// stands alone as a field in a corner of the margin is dust: a blot of ink or
// dirt set diagonally off the text. Half characters, so 3 is one and a half.
constexpr int kStrayMarkHalfChars = 3;
// The corner lies beyond the text's box on both axes by at least half a
// character: a page number or a running head is set level with the text's
// edge, above or below it, or beside it within its height.
constexpr int kCornerClearHalfChars = 1;

// Sets the block's box to the union of its lines' (at least one).
void refitToLines(Fld* block) {
    const FldLine* first = block->lines->next;
    block->left = first->left;
    block->top = first->top;
    block->right = first->right;
    block->bottom = first->bottom;
    for (const FldLine* line = first->next; line != block->lines; line = line->next) {
        block->left = std::min(block->left, line->left);
        block->top = std::min(block->top, line->top);
        block->right = std::max(block->right, line->right);
        block->bottom = std::max(block->bottom, line->bottom);
    }
}

// Removes from every block the lines drop(line) answers true for, refits the
// block to the lines left and deletes the blocks left without lines.
template <class Drop>
void dropLinesOf(Fld* blocks, Drop drop) {
    for (Fld* block = blocks->next; block != blocks; block = block->next) {
        if (list::isEmpty(block->lines)) continue;
        bool removed = false;
        for (FldLine* line = block->lines->next; line != block->lines; line = line->next) {
            if (!drop(*line)) continue;
            line = removeLine(line);
            removed = true;
        }
        if (!removed) continue;
        if (list::isEmpty(block->lines)) {
            block = removeFld(block);
        } else {
            refitToLines(block);
        }
    }
}

// Whether the line is a stroke: at most a third of a character thick across
// its longer side.
bool isThinStroke(const FldLine& line, const LayoutContext& context) {
    if (widthOf(line) >= heightOf(line)) return heightOf(line) <= context.charHeight / kStrokeCharDivisor;
    return widthOf(line) <= context.charWidth / kStrokeCharDivisor;
}

// Whether the line's ink, along its longer side, breaks into stretches of
// unequal length the longest of which is under kUnbrokenRunPercent of the
// line: grains, not a drawn stroke nor marks set at one pitch.
bool isBrokenStroke(const FldLine& line, const CPICT_INFO& image) {
    const bool flat = widthOf(line) >= heightOf(line);
    const std::int32_t length = flat ? widthOf(line) : heightOf(line);
    std::vector<int> profile(static_cast<std::size_t>(length), 0);
    const std::int32_t rect[4] = {line.left, line.top, line.right, line.bottom};
    if (flat) {
        countBlackPixelsPerColumn(profile.data(), &image, rect);
    } else {
        countBlackPixelsPerRow(profile.data(), &image, rect);
    }
    std::int32_t run = 0, longest = 0, shortest = length;
    for (std::size_t i = 0; i <= profile.size(); ++i) {
        if (i < profile.size() && profile[i] > 0) {
            ++run;
        } else if (run > 0) {
            longest = std::max(longest, run);
            shortest = std::min(shortest, run);
            run = 0;
        }
    }
    return std::int64_t{longest} * 100 < std::int64_t{length} * kUnbrokenRunPercent &&
           std::int64_t{shortest} * 100 < std::int64_t{longest} * kEvenMarksPercent;
}

// Whether the block is one line no larger than a character and a half.
bool isLoneMark(const Fld& block, const LayoutContext& context) {
    if (list::isEmpty(block.lines) || block.lines->next->next != block.lines) return false;
    const FldLine& line = *block.lines->next;
    return std::int64_t{widthOf(line)} * 2 <= std::int64_t{context.charWidth} * kStrayMarkHalfChars &&
           std::int64_t{heightOf(line)} * 2 <= std::int64_t{context.charHeight} * kStrayMarkHalfChars;
}

// The union of the lines that pass keep(block, line); false when none does.
template <class Keep>
bool textBoxOf(const Fld* blocks, LayoutRect& text, Keep keep) {
    bool anyText = false;
    for (const Fld* block = blocks->next; block != blocks; block = block->next) {
        if (list::isEmpty(block->lines)) continue;
        for (const FldLine* line = block->lines->next; line != block->lines; line = line->next) {
            if (!keep(*block, *line)) continue;
            const LayoutRect box{line->left, line->top, line->right, line->bottom};
            text = anyText ? LayoutRect{std::min(text.left, box.left), std::min(text.top, box.top),
                                        std::max(text.right, box.right), std::max(text.bottom, box.bottom)}
                           : box;
            anyText = true;
        }
    }
    return anyText;
}

}  // namespace

int removeRubyLines(Fld* blocks) {
    if (blocks == nullptr) return kSuccess;
    for (Fld* block = blocks->next; block != blocks; block = block->next) {
        if (list::isEmpty(block->lines)) continue;
        bool removed = false;
        for (FldLine* line = block->lines->next; line != block->lines; line = line->next) {
            if (line->flag != kRubyLine) continue;
            line = removeLine(line);
            removed = true;
        }
        if (removed && !list::isEmpty(block->lines)) refitToLines(block);
    }
    return kSuccess;
}

int dropSpeckLines(Fld* blocks, const LayoutContext& context) {
    if (blocks == nullptr || context.charWidth <= 0 || context.charHeight <= 0) return kSuccess;
    // A line no bigger than a speck holds no text (punctuation never stands
    // alone on a line), and a field of specks only is no text field.
    dropLinesOf(blocks, [&](const FldLine& line) { return isSpeckSized(line, context); });
    return kSuccess;
}

int dropMarginStrokeLines(Fld* blocks, const LayoutContext& context) {
    if (blocks == nullptr || context.image == nullptr || context.image->bitsPerPixel != 1 || context.charWidth <= 0 ||
        context.charHeight <= 0)
        return kSuccess;
    // The box of the text: every line that is no stroke.
    LayoutRect text{};
    if (!textBoxOf(blocks, text, [&](const Fld&, const FldLine& line) { return !isThinStroke(line, context); }))
        return kSuccess;
    const std::int32_t clearX = context.charWidth * kMarginClearChars;
    const std::int32_t clearY = context.charHeight * kMarginClearChars;
    const auto inMargin = [&](const FldLine& line) {
        return line.top > text.bottom + clearY || line.bottom < text.top - clearY || line.left > text.right + clearX ||
               line.right < text.left - clearX;
    };
    dropLinesOf(blocks, [&](const FldLine& line) {
        return isThinStroke(line, context) && inMargin(line) && isBrokenStroke(line, *context.image);
    });
    return kSuccess;
}

int dropStrayCornerMarks(Fld* blocks, const LayoutContext& context) {
    if (blocks == nullptr || context.charWidth <= 0 || context.charHeight <= 0) return kSuccess;
    // The box of the text: every line of the fields that are more than a lone
    // mark, strokes left out.
    LayoutRect text{};
    const bool anyText = textBoxOf(blocks, text, [&](const Fld& block, const FldLine& line) {
        return !isLoneMark(block, context) && !isThinStroke(line, context);
    });
    if (!anyText) return kSuccess;
    const std::int32_t clearX = context.charWidth * kCornerClearHalfChars / 2;
    const std::int32_t clearY = context.charHeight * kCornerClearHalfChars / 2;
    for (Fld* block = blocks->next; block != blocks; block = block->next) {
        if (!isLoneMark(*block, context)) continue;
        const FldLine& mark = *block->lines->next;
        const bool beside = mark.left > text.right + clearX || mark.right < text.left - clearX;
        const bool beyondEnds = mark.top > text.bottom + clearY || mark.bottom < text.top - clearY;
        if (beside && beyondEnds) block = removeFld(block);
    }
    return kSuccess;
}

}  // namespace ostrane
