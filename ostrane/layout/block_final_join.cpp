// A single-column area is one block wherever no ruled line parts it.
#include "engine/outline.h"  // for sortOutlineByY
#include "engine/status.h"   // for kSuccess
#include "layout/block_final_passes.h"
#include "layout/block_joins_loop.h"           // for joinRecords, Visit
#include "layout/block_output_refit.h"         // for refitBlocks
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/strings_area.h"               // for rectangle helpers
#include "layout/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

namespace ostrane {

int joinBlocksUnlessSeparated(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const Outline* vertical = context.outlineLists[vSeparators];
    const Outline* horizontal = context.outlineLists[hSeparators];
    sortOutlineByY(head);
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline&, const Outline& c) {
        const LayoutRect u = unite(g, c);
        const bool separated = anySeparatorMeetsRectV(vertical, u) == 1 || anySeparatorMeetsRectH(horizontal, u) == 1;
        return separated ? joins::Visit::PassOver : joins::Visit::Accept;
    });
    if (result != kSuccess) return result;
    sortOutlineByY(head);
    return refitBlocks(head);
}

}  // namespace ostrane
