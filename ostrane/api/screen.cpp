/*
 * Hands out the table of screen operations: the one set through useScreenCalls if there is one,
 * otherwise the one the separate module's entry returns.
 */
#include "api/screen.h"

#include <atomic>

#include "module.h"  // for win::windowModuleEntry

namespace ostrane {

namespace {

std::atomic<const ScreenCalls*> chosenCalls{nullptr};

const ScreenCalls* loadScreenModule() {
    using Entry = const ScreenCalls* (*)();
    const auto entry = reinterpret_cast<Entry>(
        win::windowModuleEntry(reinterpret_cast<const void*>(&screen), OSTRANE_SCREEN_LIBRARY, OSTRANE_SCREEN_ENTRY));
    return entry != nullptr ? entry() : nullptr;
}

}  // namespace

const ScreenCalls* screen() {
    if (const ScreenCalls* chosen = chosenCalls.load()) return chosen;
    // Initialised once, even with several threads calling; a null result is kept too, so a failed
    // load is not retried.
    static const ScreenCalls* const loaded = loadScreenModule();
    return loaded;
}

void useScreenCalls(const ScreenCalls* calls) { chosenCalls = calls; }

}  // namespace ostrane
