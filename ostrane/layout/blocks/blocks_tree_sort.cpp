/*
 * Orders a circular record list by top edge, then the member lists one level down.
 */
#include "layout/blocks/blocks_tree_sort.h"

#include "records/outline.h"  // for Outline, sortOutlineByY

namespace ostrane {

void sortOutlineTree(Outline* list, std::int16_t depth) {
    // An empty list is a head linked to itself.
    if (list == nullptr || list->next == list || depth < 0 || depth > 2) return;
    sortOutlineByY(list);
    if (depth == 0) return;
    for (Outline* r = list->next; r != list; r = r->next) {
        if (r->subOutlines != nullptr) sortOutlineByY(r->subOutlines);
    }
}

}  // namespace ostrane
