// What became of an image file opened as pages.
#pragma once

namespace varnel {

enum class ImageFileResult {
    Added,              // one page or more joined the store
    RegisteredAlready,  // its pages are all registered already
    Unreadable,         // the file or its pages cannot be read
    Cancelled,          // the user cancelled the page choice: add no further files
    StoreFull,          // no page fits any more: add no further files
};

}  // namespace varnel
