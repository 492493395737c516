#include "layout/driver/vertical_stand_in.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/blocks/block_output.h"  // for blocksToFields
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A white run at least this share of the fields' typical line width
// separates tiers, percent.
constexpr int kTierGapPercentOfLineWidth = 150;
// A block's flag byte: vertical writing.
constexpr std::uint8_t kVerticalBlock = 1;

struct Span {
    std::int32_t from, to;  // inclusive
};

// The vertical runs the fields cover, merged across gaps shorter than minGap.
std::vector<Span> tiersOf(const std::vector<Fld*>& fields, std::int32_t minGap) {
    std::vector<Span> extents;
    for (const Fld* f : fields) extents.push_back({f->top, f->bottom});
    std::sort(extents.begin(), extents.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> runs;
    for (const Span& e : extents) {
        if (!runs.empty() && e.from - runs.back().to - 1 < minGap) {
            runs.back().to = std::max(runs.back().to, e.to);
        } else {
            runs.push_back(e);
        }
    }
    return runs;
}

// The median width of the fields' lines: the column pitch the tiers are measured in.
std::int32_t typicalLineWidth(const std::vector<Fld*>& fields) {
    std::vector<std::int32_t> widths;
    for (const Fld* f : fields) {
        if (f->lines == nullptr) continue;
        for (const FldLine* l = f->lines->next; l != f->lines; l = l->next) widths.push_back(widthOf(*l));
    }
    if (widths.empty()) return 1;
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    return std::max(1, widths[widths.size() / 2]);
}

}  // namespace

void markBlocksVertical(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return;
    for (Outline* b = blocks->next; b != blocks; b = b->next) b->flag = kVerticalBlock;
}

int verticalBlocksToFields(LayoutContext& context, Fld** blockFlds) {
    markBlocksVertical(context);
    const int made = blocksToFields(context, blockFlds);
    if (made != kSuccess || *blockFlds == nullptr) return made;
    for (Fld* f = (*blockFlds)->next; f != *blockFlds; f = f->next) {
        if (f->lines == nullptr) continue;
        for (FldLine* line = f->lines->next; line != f->lines; line = line->next) sortRecgByY(line->text);
    }
    return kSuccess;
}

void orderFieldsByTiers(LayoutResult& subResult) {
    Fld* head = subResult.blockFlds;
    if (head == nullptr) return;
    std::vector<Fld*> fields;
    for (Fld* f = head->next; f != head; f = f->next) fields.push_back(f);
    const std::vector<Span> tiers = tiersOf(fields, typicalLineWidth(fields) * kTierGapPercentOfLineWidth / 100);
    const auto tierOf = [&](const Fld& f) {
        const std::int32_t centre = (f.top + f.bottom) / 2;
        for (std::size_t i = 0; i < tiers.size(); ++i)
            if (centre <= tiers[i].to) return static_cast<int>(i);
        return static_cast<int>(tiers.size());
    };
    std::stable_sort(fields.begin(), fields.end(), [&](const Fld* a, const Fld* b) {
        const int ta = tierOf(*a), tb = tierOf(*b);
        return ta != tb ? ta < tb : a->right > b->right;
    });
    Fld* previous = head;
    std::int32_t order = 0;
    for (Fld* f : fields) {
        previous->next = f;
        f->prev = previous;
        f->order = ++order;
        previous = f;
    }
    previous->next = head;
    head->prev = previous;
}

}  // namespace ostrane
