// Sort of a block list together with the line lists of its blocks.
#pragma once

#include <cstdint>

struct Outline;

namespace ostrane {

// Depth 0: sorts the list by top edge (stable). Depth 1 or 2: also sorts the
// member list of every record by top edge; deeper lists keep their order.
// Any other depth, a null or an empty list: nothing happens.
void sortOutlineTree(Outline* list, std::int16_t depth);

}  // namespace ostrane
