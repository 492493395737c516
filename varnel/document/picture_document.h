// The picture document: the image of the current page as a packed DIB, with
// its size, depth, resolution and rotation. Pages
// come and go through the page store; new images are read, prepared and
// registered here, and page images are saved in the image formats.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/image_limits.h"  // for kMaxImageSide
#include "document/packed_dib.h"
#include "document/page_entry.h"  // for PageRecord
#include "windef.h"               // for RECT

namespace varnel::pdf {
class CPDFfile;
}

namespace varnel::document {

class CDrawListDlg;
class ImageProgress;
class LayoutEngine;
class PictureHost;

inline constexpr int kDefaultResolution = 400;  // of a document without image
inline constexpr int kMaxKeptResolution = 600;  // higher resolutions are replaced

// Image format codes of the save commands.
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
const char* GetImageExtension(int code);  // ".bmp", ".tif", ".pdf", ".jpg", ".png"; "" for others

// Results of OpenImageFile and ReadImageFile.
enum OpenImageResult : int { kOpenDone = 0, kOpenStopped = 1, kOpenFailed = 2 };
enum ReadImageResult : int { kReadFailed = 0, kReadRegistered = 1, kReadStopped = 2, kReadNothing = 3 };

// DIB savers: 1 when the image library wrote the file, else 0.
int SaveDibAsBmp(const std::string& path, const PackedDib& dib);
int SaveDibAsTiff(const std::string& path, const PackedDib& dib, int code, PictureHost* ask);
int SaveDibAsJpeg(const std::string& path, const PackedDib& dib);
int SaveDibAsPng(const std::string& path, const PackedDib& dib);
// The layout engine's current image; 0 when a compressed TIFF code meets an image that is not 1-bit.
int SaveLayoutImage(LayoutEngine& engine, const std::string& path, int code);
// path with its extension replaced by the number in three digits and the extension.
std::string MakeNumberedFileName(const std::string& path, int number, const char* extension);
// path, or path "(2)", "(3)"... before the extension, whichever does not exist.
std::string MakeUniqueFileName(const std::string& path);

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

    int GetPageImageRecord(PageRecord& record) const;
    void ReplaceDib(PackedDib dib);
    void AddRotation(int angle);
    int SaveImageToCurrentPage();
    int ShowPageImage(const PageRecord& record, int engineMode);
    int AddScannedImage(const std::string& name, PackedDib dib);
    // Takes a new image with its geometry; rotation 0.
    void setImage(PackedDib dib, int width, int height, int resolution);

    // Image files to pages.
    int CheckPageRoom() const;
    int OpenImageFile(const std::string& path, int sourceKind, ImageProgress* progress);
    int ReadImageFile(const std::string& path, ImageProgress& progress, int sourceKind, bool ask);
    int PreparePageImage(const std::string& name, int sourceKind, ImageProgress* progress);

    // Saving.
    int SaveCurrentImage(const std::string& path, int code);
    // rect in image pixels, right and bottom outside it.
    int SaveImageRegion(const std::string& path, int code, const RECT& rect, int divisor);
    int SavePageImages(const std::string& path, int code, ImageProgress& progress);
    int SavePagesToImageFile(const std::string& folder, const std::string& name, int code,
                             std::span<const std::int16_t> ids);
    // The page images as an image PDF: every page with an image, or only the
    // current page. 1 written (also when the user stopped it: then nothing is
    // written), 0 when the user declined to overwrite or the file could not
    // be written (said in a message).
    int SavePagesAsPdf(const std::string& path, bool onlyCurrent, ImageProgress& progress);
    // The listed pages' images as an image PDF, without questions or
    // progress (a transfer); the current image goes into its page first.
    // 1 written, 0 when it could not be (said in a message).
    int SavePageListAsPdf(const std::string& path, std::span<const std::int16_t> ids);

private:
    int saveDibByCode(const std::string& path, const PackedDib& dib, int code, bool ask);
    // One page's image as a PDF page: 1 added, -1 the page has no image, 0 failed.
    int addPdfPage(pdf::CPDFfile& file, int id);
    // The listed pages (all pages with an image when ids is empty) as one image PDF.
    int writeImagePdf(const std::string& path, std::span<const std::int16_t> ids, ImageProgress* progress);
    int pdfFailed(const std::string& path, const std::string& reason);
    int saveMultiPageTiff(const std::string& path, int code, std::span<const std::int16_t> ids,
                          ImageProgress* progress);
    // Reads one page into a DIB at one resolution and the colour mode of the settings.
    enum class Loaded { kDone, kLoadFailed, kTooLarge, kConversionFailed, kCancelled };
    struct LoadedPage {
        PackedDib dib;
        int width = 0, height = 0, resolution = 0;
    };
    Loaded loadPageImage(const std::string& path, int page, bool single, LoadedPage& out, ImageProgress& progress);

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
