// The library's load and unload. Kept apart from attachLibrary so that tests
// linking the static parts attach explicitly, and the shared library does so
// on load.
#include "api/library_init.h"

namespace {

__attribute__((constructor)) void onLibraryLoad() { ostrane::attachLibrary(); }
__attribute__((destructor)) void onLibraryUnload() { ostrane::detachLibrary(); }

}  // namespace
