#include "records/library_state.h"

namespace ostrane {

LibraryState& libraryState() {
    // Made on first use, so that the load handling may run before any other
    // initialiser of the library.
    static LibraryState state{};
    return state;
}

}  // namespace ostrane

std::int16_t BinThd = 144;
