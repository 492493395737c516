/*
 * Holds the one process-wide function pointer through which field creation reaches the boxing
 * step, and hands that step the page's ruled lines from the library state.
 */
#include "records/field_create_fixed_chars.h"

#include "records/library_state.h"  // for the page's ruled lines
#include "records/status.h"

namespace ostrane {

namespace {

FixedCharsBoxer& installedBoxer() {
    // Null by constant initialisation, so a boxer installed while other statics are still being
    // initialised is not overwritten afterwards.
    static FixedCharsBoxer boxer = nullptr;
    return boxer;
}

}  // namespace

FixedCharsBoxer installFixedCharsBoxer(FixedCharsBoxer boxer) {
    const FixedCharsBoxer previous = installedBoxer();
    installedBoxer() = boxer;
    return previous;
}

int boxFixedCharsOnRegistration(Fld* area, CPICT_INFO* pageImage) {
    const FixedCharsBoxer boxer = installedBoxer();
    if (boxer == nullptr || area == nullptr || pageImage == nullptr) return kNothingDone;
    return boxer(area, pageImage, &libraryState().ruledLineSet);
}

}  // namespace ostrane
