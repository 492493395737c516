// Separators kept from an earlier layout are offered to every area again.
#include <cstdint>

#include "layout/driver/driver_layout.h"
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"  // for removeDuplicateSeparators

namespace ostrane {

namespace {

// Separator flags (the class byte of a separator record).
constexpr std::uint8_t kFromDetectedLine = 2;
constexpr std::uint8_t kUserLine = 4;
constexpr std::uint8_t kFromOtherSegment = 8;

// A null source leaves the target untouched. A failed createFld leaves the copies made so far in
// the target, which layoutEachArea frees with its sub-result.
int copyUserSeparators(const Fld* source, Fld** target) {
    if (source == nullptr) return kSuccess;
    for (const Fld* s = source->next; s != source; s = s->next) {
        if ((s->attr.classCode & kFromDetectedLine) != 0) continue;
        Fld* copy = createFld(target);
        if (copy == nullptr) return kOutOfMemory;
        copy->left = s->left;
        copy->top = s->top;
        copy->right = s->right;
        copy->bottom = s->bottom;
        copy->attr = s->attr;
        // The other bits are kept: class byte 9 (1 + 8) loses 8, gains 4 and becomes 5.
        copy->attr.classCode =
            static_cast<std::uint8_t>((s->attr.classCode & ~(kFromDetectedLine | kFromOtherSegment)) | kUserLine);
    }
    return kSuccess;
}

}  // namespace

// Drawn-line areas already walked are in result with flag 2 clear, so the areas after them in the
// list receive them too.
int copyKeptSeparators(const LayoutResult& result, LayoutResult& subResult) {
    if (copyUserSeparators(result.horzSeparators, &subResult.horzSeparators) != kSuccess ||
        copyUserSeparators(result.vertSeparators, &subResult.vertSeparators) != kSuccess) {
        return kOutOfMemory;
    }
    // moveSubResult adds these copies to result beside their originals, so the next area would
    // copy both and the number would double with every area.
    removeDuplicateSeparators(&subResult.horzSeparators);
    removeDuplicateSeparators(&subResult.vertSeparators);
    return kSuccess;
}

}  // namespace ostrane
