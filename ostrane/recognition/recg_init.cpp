/*
 * Resets a record's box and previous reading member by member, not as a whole, so that a record
 * already linked into a list stays linked; the pointer must not be null.
 */
#include "recognition/recg_init.h"

#include <algorithm>
#include <iterator>

#include "recg.h"

namespace ostrane {

int initRecg(Recg* record) {
    record->left = record->top = record->right = record->bottom = 0;
    std::fill(std::begin(record->codes), std::end(record->codes), 0);
    std::fill(std::begin(record->scores), std::end(record->scores), 0);
    std::fill(std::begin(record->candBytes), std::end(record->candBytes), 0);
    std::fill(std::begin(record->candSizes), std::end(record->candSizes), 0);
    record->candCount = 0;
    record->segMark = 0;
    record->segValue = 0;
    record->charFlags = 0;
    return 1;
}

}  // namespace ostrane
