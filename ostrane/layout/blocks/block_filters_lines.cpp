// Lines that are no text: dotted leaders, specks, thin rules and figures.
#include <algorithm>
#include <cstdint>

#include "records/status.h"           // for kSuccess, kOutOfMemory
#include "layout/pictures/block_area_kind.h"  // for classifyBlockArea, isPictureKind
#include "layout/blocks/block_filters.h"
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/layout_context.h"      // for LayoutContext
#include "layout/layout_thresholds.h"   // for smallOutlineSize, smallBlockSize
#include "layout/lines/strings_area.h"        // for areaDpi, tenthsOfMillimetre, rectangle helpers

namespace ostrane {

namespace {

// Dotted lines are at most this many character heights high ...
constexpr int kDottedMaxHeightChars = 2;
// ... and hold more than this many tiny boxes per character pitch.
constexpr int kDotsPerPitch = 6;
// Lines narrower or lower than this are asked about, 0.1 mm.
constexpr double kThinLineTenths = 3;
// A line needs a box taller than this, 0.1 mm.
constexpr double kTallBoxTenths = 7;

// Deletes every line of every block for which drop(line, &result) answers
// true, then refits the blocks. A result other than 1 ends the walk and is
// returned; the blocks are refitted all the same, so that no block keeps the
// rectangle of a deleted line.
template <class Drop>
int dropLines(Outline* head, Drop drop) {
    if (isEmptyList(head)) return kSuccess;
    int result = kSuccess;
    for (Outline* block = head->next; block != head && result == kSuccess; block = block->next) {
        Outline* lines = block->subOutlines;
        if (lines == nullptr) continue;
        for (Outline* line = lines->next; line != lines; line = line->next) {
            const bool dropIt = drop(*line, &result);
            if (result != kSuccess) break;
            if (dropIt) line = removeOutline(line);
        }
    }
    refitBlocks(head);
    return result;
}

int countTinyBoxes(const Outline& line, std::int32_t size) {
    if (line.subOutlines == nullptr) return 0;
    int n = 0;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        if (widthOf(*box) <= size && heightOf(*box) <= size) ++n;
    }
    return n;
}

bool hasBoxTallerThan(const Outline& line, std::int32_t height) {
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        if (heightOf(*box) > height) return true;
    }
    return false;
}

}  // namespace

int dropDottedLines(LayoutContext& context) {
    const std::int64_t maxHeight = std::int64_t{kDottedMaxHeightChars} * context.charHeight;
    const std::int64_t pitch = std::max<std::int64_t>(std::int64_t{context.gapH} + context.charWidth, 1);
    const std::int32_t tiny = layoutThresholds[smallOutlineSize];
    const std::int32_t speck = layoutThresholds[smallBlockSize];
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int*) {
        if (heightOf(line) > maxHeight) return false;
        const std::int64_t pitches = std::max<std::int64_t>(widthOf(line) / pitch, 1);
        if (countTinyBoxes(line, tiny) > kDotsPerPitch * pitches) return true;
        return heightOf(line) <= speck && std::int64_t{widthOf(line)} < 2 * std::int64_t{speck};
    });
}

int dropThinFigureLines(LayoutContext& context) {
    const std::int32_t thin = tenthsOfMillimetre(areaDpi(context), kThinLineTenths);
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int* result) {
        if (widthOf(line) >= thin && heightOf(line) >= thin) return false;
        std::int16_t kind = 0;
        *result = classifyBlockArea(context, rectOf(line), &kind);
        return isPictureKind(kind);
    });
}

int dropLinesWithoutTallBox(LayoutContext& context) {
    const std::int32_t tall = tenthsOfMillimetre(areaDpi(context), kTallBoxTenths);
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int*) {
        return line.subOutlines != nullptr && !hasBoxTallerThan(line, tall);
    });
}

}  // namespace ostrane
