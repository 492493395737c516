/*
 * Numbers the fields of one class from 1 in list order, independently of other classes, and resets
 * their column to -1.
 */
#include "records/status.h"
#include "fld.h"
#include "layout/reading_order/reading_order.h"

namespace ostrane {

int numberFldsOfKind(Fld* fields, std::uint8_t classLetter) {
    if (fields == nullptr) return kSuccess;
    int order = 1;
    for (Fld* f = fields->next; f != fields; f = f->next) {
        if (f->attr.classCode != classLetter) continue;
        f->order = order++;
        f->column = -1;
    }
    return kSuccess;
}

}  // namespace ostrane
