// The library's load and unload. Kept apart from attachLibrary so that tests
// linking the static parts attach explicitly, and the shared library does so
// on load.
#include "api/library_init.h"

#include <cstdio>

#include "records/library_state.h"

namespace {

__attribute__((constructor)) void onLibraryLoad() {
    if (ostrane::attachLibrary()) return;
    std::fputs("ostrane: the window classes LayGazouWnd and AttrWnd cannot be registered\n", stderr);
    ostrane::libraryState().loadFailed = true;
}
__attribute__((destructor)) void onLibraryUnload() { ostrane::detachLibrary(); }

}  // namespace
