// The program's area list and the editing of laid-out fields by number.
// The exported calls are declared in ostrane.h; these are the helpers the
// library's own calls share.
#pragma once

#include <cstdint>

struct Fld;

namespace ostrane {

// The field of blockFlds numbered `number` (1, 2, ... in list order), or null.
Fld* fldByNumber(int number);

// Releases an area list and nulls the pointer. Each area's lines pointer is
// cleared first: an area's lines belong to the layout result.
void releaseAreaList(Fld** areas);

}  // namespace ostrane
