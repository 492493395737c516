// The picture document: the image of the current page as a packed DIB, with
// its size, depth, resolution and rotation. Pages come and go through the
// page store; new images are prepared and registered here. Image files are
// read into it by input::PageImageReader, and its page images are saved in
// the image formats by writers::PageImageSaver.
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
    void ReplaceDib(PackedDib dib);
    void AddRotation(int angle);
    int SaveImageToCurrentPage();
    int ShowPageImage(const PageRecord& record, int engineMode);
    int AddScannedImage(const std::string& name, PackedDib dib);
    // Takes a new image with its geometry; rotation 0.
    void setImage(PackedDib dib, int width, int height, int resolution);

    // New images to pages.
    int CheckPageRoom() const;
    int PreparePageImage(const std::string& name, int sourceKind, ImageProgress* progress);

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
