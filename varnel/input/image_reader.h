// Image files read into the picture document: every page of the file at one
// resolution on both axes and in the colour mode of the settings, then
// prepared and registered as a page. Questions (which pages, duplicates) and
// messages go to the document's host.
#pragma once

#include <string>

#include "document/packed_dib.h"

namespace varnel::document {
class CDrawListDlg;
class COcrDwDoc;
class ImageProgress;
class PictureHost;
}  // namespace varnel::document

namespace varnel::input {

// Results of OpenImageFile and ReadImageFile.
enum OpenImageResult : int { kOpenDone = 0, kOpenStopped = 1, kOpenFailed = 2 };
enum ReadImageResult : int { kReadFailed = 0, kReadRegistered = 1, kReadStopped = 2, kReadNothing = 3 };

class PageImageReader {
public:
    explicit PageImageReader(document::COcrDwDoc& picture);

    // Opens a file as the user does: the current page is stored first and a
    // file that cannot be read is said (unless the host keeps quiet).
    int OpenImageFile(const std::string& path, int sourceKind, document::ImageProgress* progress);
    // Reads the file's pages (a file of several pages asks which) into the
    // document, each prepared and registered.
    int ReadImageFile(const std::string& path, document::ImageProgress& progress, int sourceKind, bool ask);

private:
    // Reads one page into a DIB at one resolution and the colour mode of the settings.
    enum class Loaded { kDone, kLoadFailed, kTooLarge, kConversionFailed, kCancelled };
    struct LoadedPage {
        document::PackedDib dib;
        int width = 0, height = 0, resolution = 0;
        // The file stored no usable resolution: resolution is assumed.
        bool resolutionAssumed = false;
    };
    Loaded loadPageImage(const std::string& path, int page, bool single, LoadedPage& out,
                         document::ImageProgress& progress);

    document::COcrDwDoc& picture_;
    document::CDrawListDlg& pages_;
    document::PictureHost& host_;
};

}  // namespace varnel::input
