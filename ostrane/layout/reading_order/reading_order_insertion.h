// The insertion pass both reading orders share: every field that is no
// barrier walks back over the fields it goes before, stopping at a barrier
// (laidOut 1); then each class of fields is numbered on its own.
#pragma once

#include "fld.h"
#include "layout/reading_order/reading_order.h"  // for numberFldsOfKind
#include "records/circular_list.h"              // for list::unlink, list::linkAfter

namespace ostrane {

// goesBefore(earlier, later): whether `later` is read before `earlier`.
template <class GoesBefore>
void insertInReadingOrder(Fld* fields, GoesBefore goesBefore) {
    for (Fld* p = fields->next->next; p != fields;) {
        Fld* following = p->next;
        if (p->laidOut != 1) {
            Fld* stop = p->prev;
            while (stop != fields && stop->laidOut != 1 && goesBefore(*stop, *p)) stop = stop->prev;
            if (stop != p->prev) {
                list::unlink(p);
                list::linkAfter(stop, p);
            }
        }
        p = following;
    }
    numberFldsOfKind(fields, kClassText);
    numberFldsOfKind(fields, kClassFigure);
    numberFldsOfKind(fields, kClassGroup);
}

}  // namespace ostrane
