/*
 * Supplies the resolution that lengths are scaled by, and folds one outline record into another's
 * member list.
 */
#include "layout/lines/strings_area.h"

#include "records/status.h"         // for kSuccess
#include "layout/image/bitimage.h"      // for pageResolution
#include "records/circular_list.h" // for list::unlink
#include "layout/lines/layout_strings.h" // for appendOutlineNode

namespace ostrane {

std::int16_t areaDpi(const LayoutContext& context) {
    // Without an image the resolution is 0, so lengths from tenthsOfMillimetre come out as 0.
    return context.image != nullptr ? pageResolution(context.image) : std::int16_t{0};
}

Outline* moveMembersAndDelete(Outline* from, Outline* into) {
    // Read first, because relinking `from` overwrites its prev.
    Outline* previous = from->prev;
    if (from->subOutlines == nullptr) {
        // The list must exist before the unlink, so that running out of memory here leaves `from`
        // linked where it was.
        if (ensureOutlineList(&into->subOutlines) != kSuccess) return nullptr;
        list::unlink(from);
        appendOutlineNode(from, &into->subOutlines);
        return previous;
    }
    if (appendOutlineList(&from->subOutlines, &into->subOutlines) != kSuccess) return nullptr;
    return removeOutline(from);
}

}  // namespace ostrane
