// The character-box steps that register a fixed-character area belong to
// the layout analysis, which is not built yet: until it is, registration
// boxes nothing and succeeds, so areas are made as for any other area.
#include "records/field_create_fixed_chars.h"

#include "records/status.h"

namespace ostrane {

int boxFixedCharsOnRegistration(Fld* /*area*/, CPICT_INFO* /*pageImage*/) { return kSuccess; }

}  // namespace ostrane
