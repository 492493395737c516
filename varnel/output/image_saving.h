// Page images saved as BMP, TIFF (single and multi-page, every compression),
// JPEG, PNG and image PDF: the picture document's current image, a region of
// it, or the pages of its store. Codes are document::ImageFormatCode.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "document/packed_dib.h"
#include "windef.h"  // for RECT

namespace varnel::document {
class CDrawListDlg;
class COcrDwDoc;
class ImageProgress;
class LayoutEngine;
class PictureHost;
}  // namespace varnel::document

namespace varnel::pdf {
class CPDFfile;
}

namespace varnel::writers {

const char* GetImageExtension(int code);  // ".bmp", ".tif", ".pdf", ".jpg", ".png"; "" for others

// DIB savers: 1 when the image library wrote the file, else 0.
int SaveDibAsBmp(const std::string& path, const document::PackedDib& dib);
// A code of a 1-bit format asks ask (when given) before reducing a colour image.
int SaveDibAsTiff(const std::string& path, const document::PackedDib& dib, int code, document::PictureHost* ask);
int SaveDibAsJpeg(const std::string& path, const document::PackedDib& dib);
int SaveDibAsPng(const std::string& path, const document::PackedDib& dib);
// The layout engine's current image; 0 when a compressed TIFF code meets an image that is not 1-bit.
int SaveLayoutImage(document::LayoutEngine& engine, const std::string& path, int code);
// path with its extension replaced by the number in three digits and the extension.
std::string MakeNumberedFileName(const std::string& path, int number, const char* extension);
// path, or path "(2)", "(3)"... before the extension, whichever does not exist.
std::string MakeUniqueFileName(const std::string& path);

// Saves the picture document's images; questions (overwrite, colour
// reduction) and messages go to the document's host.
class PageImageSaver {
public:
    explicit PageImageSaver(document::COcrDwDoc& picture);

    int SaveCurrentImage(const std::string& path, int code);
    // rect in image pixels, right and bottom outside it.
    int SaveImageRegion(const std::string& path, int code, const RECT& rect, int divisor);
    int SavePageImages(const std::string& path, int code, document::ImageProgress& progress);
    int SavePagesToImageFile(const std::string& folder, const std::string& name, int code,
                             std::span<const std::int16_t> ids);
    // The page images as an image PDF: every page with an image, or only the
    // current page. 1 written (also when the user stopped it: then nothing is
    // written), 0 when the user declined to overwrite or the file could not
    // be written (said in a message).
    int SavePagesAsPdf(const std::string& path, bool onlyCurrent, document::ImageProgress& progress);
    // The listed pages' images as an image PDF, without questions or
    // progress (a transfer); the current image goes into its page first.
    // 1 written, 0 when it could not be (said in a message).
    int SavePageListAsPdf(const std::string& path, std::span<const std::int16_t> ids);

private:
    int saveDibByCode(const std::string& path, const document::PackedDib& dib, int code, bool ask);
    // One page's image as a PDF page: 1 added, -1 the page has no image, 0 failed.
    int addPdfPage(pdf::CPDFfile& file, int id);
    // The listed pages (all pages with an image when ids is empty) as one image PDF.
    int writeImagePdf(const std::string& path, std::span<const std::int16_t> ids, document::ImageProgress* progress);
    int pdfFailed(const std::string& path, const std::string& reason);
    int saveMultiPageTiff(const std::string& path, int code, std::span<const std::int16_t> ids,
                          document::ImageProgress* progress);

    document::COcrDwDoc& picture_;
    document::CDrawListDlg& pages_;
    document::PictureHost& host_;
};

}  // namespace varnel::writers
