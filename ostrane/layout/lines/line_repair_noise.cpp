// Blocks that are noise: too small in either direction to hold a character,
// or a stack of lines far narrower than a character (a column of specks); and
// specks of dust or grain that a line took in far beyond its text.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "layout/blocks/block_output_refit.h"  // for fitBoxToMembers, refitBlock
#include "records/status.h"                    // for kSuccess
#include "layout/lines/line_repair.h"
#include "layout/lines/strings_area.h"  // for areaDpi, tenthsOfMillimetre, rectangle helpers

namespace ostrane {

namespace {

// Blocks narrower or lower than this are no text, 0.1 mm.
constexpr double kMinBlockTenths = 4;
// Lines narrower than this share of a character are no text, percent ...
constexpr int kNarrowLinePercent = 30;
// ... and one such line is noise when its block is higher than this, percent of a character.
constexpr int kTallNarrowPercent = 300;
// A speck belongs to a line only within this many character widths of its
// text (or of the specks kept before it): a full stop or a comma sits within
// one, the dots of a leader stand less than one apart. A speck further off is
// noise on the paper, and keeping it stretches the line over blank paper that
// the engines would then read.
constexpr std::int64_t kSpeckReachChars = 2;

bool isNoise(const Outline& block, std::int32_t minSize, const LayoutContext& context) {
    if (widthOf(block) < minSize || heightOf(block) < minSize) return true;
    int lineCount = 0;
    std::int32_t widest = 0;
    if (block.subOutlines != nullptr) {
        for (const Outline* line = block.subOutlines->next; line != block.subOutlines; line = line->next) {
            ++lineCount;
            widest = std::max(widest, widthOf(*line));
        }
    }
    if (widest >= context.charWidth * kNarrowLinePercent / 100) return false;
    return lineCount > 1 || (lineCount == 1 && heightOf(block) > context.charHeight * kTallNarrowPercent / 100);
}

// Deletes the small components overlapping the block, walking them in order up
// to the first one that starts below it.
void dropSmallComponentsOn(const Outline& block, Outline* small) {
    if (small == nullptr) return;
    const LayoutRect rect = rectOf(block);
    for (Outline* s = small->next; s != small && s->top <= block.bottom; s = s->next) {
        if (overlaps(rect, *s)) s = removeOutline(s);
    }
}

// Drops the specks beyond the text of the line on one side: `outward` holds
// them nearest first, `edge` is the text's edge, `distance` the gap from an
// edge to a box. Returns whether any went.
template <class Distance, class Extend>
bool dropSpecksBeyond(std::vector<Outline*>& outward, std::int32_t edge, std::int64_t reach, Distance distance,
                      Extend extend) {
    for (std::size_t i = 0; i < outward.size(); ++i) {
        if (distance(edge, *outward[i]) <= reach) {
            edge = extend(edge, *outward[i]);
            continue;
        }
        for (std::size_t j = i; j < outward.size(); ++j) removeOutline(outward[j]);
        return true;
    }
    return false;
}

bool dropLineSpecks(Outline& line, const LayoutContext& context) {
    std::int32_t textLeft = std::numeric_limits<std::int32_t>::max();
    std::int32_t textRight = std::numeric_limits<std::int32_t>::min();
    std::vector<Outline*> specks;
    for (Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        // Dust up to half a character both ways goes like specks (a blot far beside a heading).
        if (2 * std::int64_t{widthOf(*box)} <= context.charWidth && 2 * std::int64_t{heightOf(*box)} <= context.charHeight) {
            specks.push_back(box);
        } else {
            textLeft = std::min(textLeft, box->left);
            textRight = std::max(textRight, box->right);
        }
    }
    // A line of specks alone is judged as a whole elsewhere.
    if (specks.empty() || textLeft > textRight) return false;
    std::vector<Outline*> right, left;
    for (Outline* s : specks) {
        if (s->left > textRight) right.push_back(s);
        if (s->right < textLeft) left.push_back(s);
    }
    std::sort(right.begin(), right.end(), [](const Outline* a, const Outline* b) { return a->left < b->left; });
    std::sort(left.begin(), left.end(), [](const Outline* a, const Outline* b) { return a->right > b->right; });
    const std::int64_t reach = std::int64_t{context.charWidth} * kSpeckReachChars;
    const bool rightGone = dropSpecksBeyond(
        right, textRight, reach, [](std::int32_t edge, const Outline& s) { return std::int64_t{s.left} - edge; },
        [](std::int32_t edge, const Outline& s) { return std::max(edge, s.right); });
    const bool leftGone = dropSpecksBeyond(
        left, textLeft, reach, [](std::int32_t edge, const Outline& s) { return std::int64_t{edge} - s.right; },
        [](std::int32_t edge, const Outline& s) { return std::min(edge, s.left); });
    return rightGone || leftGone;
}

}  // namespace

int dropFarSpecks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return kSuccess;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        bool refit = false;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            if (line->subOutlines == nullptr || !dropLineSpecks(*line, context)) continue;
            fitBoxToMembers(line);
            refit = true;
        }
        if (refit) refitBlock(block);
    }
    return kSuccess;
}

int dropNoiseBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return kSuccess;
    const std::int32_t minSize = tenthsOfMillimetre(areaDpi(context), kMinBlockTenths);
    for (Outline* block = head->next; block != head; block = block->next) {
        block->mark = 0;
        if (!isNoise(*block, minSize, context)) continue;
        dropSmallComponentsOn(*block, context.outlineLists[smallOutlines]);
        block = removeOutline(block);
    }
    return kSuccess;
}

}  // namespace ostrane
