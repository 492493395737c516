// The picture document: the image of the current page as a packed DIB, with
// its size, depth, resolution and rotation. The picture window's document
// shows the store's pages (handed to the layout engine and the view), writes
// edits back and saves the page images in the image formats
// (writers::PageImageSaver); new images, from image files
// (input::PageImageReader) and the scanner's pages read as such, are
// prepared and registered by a document of the page intake.
#pragma once

#include <cstdint>
#include <string>

#include "document/image_limits.h"  // for kMaxImageSide
#include "document/packed_dib.h"
#include "document/page_entry.h"  // for PageRecord

namespace varnel::document {

class CDrawListDlg;
class ImageProgress;
class LayoutEngine;
class PictureHost;

inline constexpr int kDefaultResolution = 400;  // of a document without image
inline constexpr int kMaxKeptResolution = 600;  // higher resolutions are replaced

// Image format codes of the save commands (writers::PageImageSaver).
enum ImageFormatCode : int {
    kFormatBmp = 1,
    kFormatTiff = 2,
    kFormatTiffHuffman = 3,
    kFormatTiffG3 = 4,
    kFormatTiffG4 = 5,
    kFormatMultiTiff = 6,
    kFormatMultiTiffHuffman = 7,
    kFormatMultiTiffG3 = 8,
    kFormatMultiTiffG4 = 9,
    kFormatPdf = 10,
    kFormatJpeg = 11,
    kFormatPng = 12,
    kFormatTiffLzw = 13,
    kFormatMultiTiffLzw = 14,
};

class COcrDwDoc {
public:
    COcrDwDoc(CDrawListDlg& pages, LayoutEngine& engine, PictureHost& host);
    ~COcrDwDoc();
    COcrDwDoc(const COcrDwDoc&) = delete;
    COcrDwDoc& operator=(const COcrDwDoc&) = delete;

    int DeleteContents();
    const PackedDib& image() const { return image_; }
    // The image for the layout library's work on it in place (noise removal).
    PackedDib& image() { return image_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int colorDepth() const { return colorDepth_; }
    int resolution() const { return resolution_; }
    int rotation() const { return rotation_; }
    const std::string& pathName() const { return pathName_; }
    // The store the document's pages go to, and who answers its questions.
    CDrawListDlg& pages() const { return pages_; }
    PictureHost& host() const { return host_; }

    int GetPageImageRecord(PageRecord& record) const;
    // A new image (an edit, a crop) in place of the current one: the size
    // follows it, resolution and rotation stay.
    void ReplaceDib(PackedDib dib);
    void AddRotation(int angle);
    int SaveImageToCurrentPage();
    // Makes the store's current page, selected into record, the shown one:
    // its image, geometry and areas go to the view, and the image to the
    // layout engine (HandImageToLayoutEngine). 1 when the engine took the
    // image, 0 when not (the page is shown all the same).
    int ShowPageImage(const PageRecord& record, int engineMode);
    // Hands the image to the layout engine as the current page's again, with
    // the page's binarisation and extraction settings (so a layout made
    // later finds what the page's first layout found), and has its ruled
    // lines found. 1 when the engine took it.
    int HandImageToLayoutEngine();
    // Takes a new image with its geometry; rotation 0.
    void setImage(PackedDib dib, int width, int height, int resolution);

    // New images to pages. An image file that stores no resolution
    // (ResolutionSource::kFromText) is handed over as the setting to enlarge
    // images for recognition does: the layout engine measures its
    // resolution from the size of its characters and enlarges a page whose
    // letters are too small to read, as it does when the user asks for it.
    enum class ResolutionSource { kStored, kFromText };
    int CheckPageRoom() const;
    int PreparePageImage(const std::string& name, int sourceKind, ImageProgress* progress,
                         ResolutionSource resolution = ResolutionSource::kStored);

private:
    CDrawListDlg& pages_;
    LayoutEngine& engine_;
    PictureHost& host_;
    PackedDib image_;
    int width_ = 0, height_ = 0;
    int colorDepth_ = 1;
    int resolution_ = kDefaultResolution;
    std::int16_t rotation_ = 0;
    std::string pathName_;
};

}  // namespace varnel::document
