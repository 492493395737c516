// Initialisation and shutdown of the library (the exports are declared in
// ostrane.h) and its load handling.
#pragma once

namespace ostrane {

// The end of both initialisation exports: writes every parameter table's
// defaults, points the user-pattern table at the library's default paths,
// and forgets the page image, the current result, the ruled lines and the
// selection (nothing is released). Returns 1.
int resetLibraryState();

// Load handling: attach records the module, clears the folders and the
// binary image set and registers the library's resources; detach drops the
// multilingual server binding and the split-cell copy and releases the
// Japanese engine's run-time set-up. The library's load and unload call them.
// Attach registers the library's window classes first and fails (false,
// nothing else done) when either cannot be registered.
bool attachLibrary();
void detachLibrary();

}  // namespace ostrane
