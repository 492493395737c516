// A single-column area is one block wherever no ruled line parts it.
#include "records/outline.h"  // for sortOutlineByY
#include "records/status.h"   // for kSuccess
#include "layout/blocks/block_final_passes.h"
#include "layout/blocks/block_joins_loop.h"           // for joinRecords, Visit
#include "layout/blocks/block_output_refit.h"         // for refitBlocks
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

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
