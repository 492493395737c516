/*
 * Walks the circular field list once and drops the fields of class 'd' whose area is under a
 * square that grows with the resolution; without an image or a list it succeeds at once.
 */
#include "recognition/small_fields.h"

#include <cstdint>

#include "cpict_info.h"
#include "engine/layout_lists.h"
#include "engine/status.h"
#include "fld.h"
#include "layout_result.h"

namespace ostrane {

namespace {

// dpi x 0.04 is one millimetre: a field below that side squared is never text.
constexpr double kUnreadableSideFactor = 0.04;

}  // namespace

int removeUnreadableSmallFlds(LayoutResult& result, const CPICT_INFO* image) {
    if (image == nullptr || result.blockFlds == nullptr) return kSuccess;
    const double dpi = image->effectiveDpi;
    const auto s = static_cast<std::int64_t>(dpi * kUnreadableSideFactor);
    Fld* head = result.blockFlds;
    for (Fld* field = head->next; field != head; field = field->next) {
        if (field->attr.classCode != 'd') continue;
        const std::int64_t area = std::int64_t{field->right - field->left + 1} * (field->bottom - field->top + 1);
        // At 300 dpi s is 12: an 11 by 13 field (143) goes, a 12 by 12 one (144) stays.
        if (area < s * s) field = removeFld(field);
    }
    return kSuccess;
}

}  // namespace ostrane
