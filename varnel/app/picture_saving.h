// The picture document's saves for the picture window: a picture document
// over the page store, holding a copy of the page image the window shows
// (edited or not), is saved by an image saver that asks its questions with
// message boxes and shows its progress in a box with a Cancel button.
#pragma once

#include <functional>
#include <string>

#include "document/packed_dib.h"

namespace varnel::document {
class ImageProgress;
}  // namespace varnel::document

namespace varnel::writers {
class PageImageSaver;
}

namespace varnel {

class CMainFrame;

// Runs save (of path) with the saver of a picture document holding a copy of
// shownDib (null: the document has no current image) as the current page;
// its result, or 0 when there is no page store.
// A save that fails without a question declined and without saying why
// itself is reported in a message naming path.
int RunPictureDocumentSave(CMainFrame& frame, const document::PackedDib* shownDib, const std::string& path,
                           const std::function<int(writers::PageImageSaver&, document::ImageProgress&)>& save);

}  // namespace varnel
