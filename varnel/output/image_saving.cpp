/*
 * Turns bitmaps held by the picture document, its page store or the layout engine into image files
 * and image PDFs. A packed bitmap is first converted to the image library's picture form, given
 * compression or quality settings, and then written. The free functions each save one bitmap,
 * while PageImageSaver picks the pages, puts questions to the host and sends each page to one of
 * those functions, to a multi-page TIFF or to a PDF. Results are 1 or 0. Saves that walk the whole
 * page store first put the current image back into its page when they start from SavePageImages or
 * SavePagesAsPdf.
 */
#include "output/image_saving.h"

#include <cstdio>
#include <filesystem>

#include "document/dib_pict.h"          // for ScopedPict, document::ConvertDibToPict, document::ConvertPictToBinary
#include "document/layout_engine.h"     // for LayoutEngine
#include "document/page_paths.h"        // for document::replaceExtension, fileStem
#include "document/page_store.h"        // for CDrawListDlg
#include "document/picture_document.h"  // for COcrDwDoc, ImageFormatCode
#include "document/picture_host.h"      // for PictureHost, ImageProgress
#include "files.h"                      // for win::joinPath
#include "idrava.h"                     // for idrava::saveImageAs, MTIFF*
#include "output/pdf_file.h"            // for pdf::CPDFfile, pdf::CPDFdata

namespace varnel::writers {

using document::ImageProgress;
using document::PackedDib;
using document::PageRecord;
using document::ScopedPict;
using enum document::ImageFormatCode;

namespace {

constexpr char kSavingText[] = "画像の保存中...";
constexpr char kSavingPdfText[] = "PDFファイル保存中...";
// Creator and producer of the PDF files written here.
constexpr char kProductText[] = "Varnel v.15.0";
// Used for JPEG files only; the image PDFs take their quality from the host's settings in
// addPdfPage.
constexpr int kJpegQuality = 75;
constexpr std::int16_t kPngInterlace = 0, kPngLevel = 6;
// Names built for saved pages keep room for a number and an extension.
constexpr int kMaxSaveNameBytes = 247;

// TIFF compression codes of the standard.
constexpr std::uint16_t kTiffNone = 1, kTiffHuffman = 2, kTiffG3 = 3, kTiffG4 = 4, kTiffLzw = 5;

// Single-page and multi-page codes share one mapping, so both TIFF paths can call it. A code
// without a compression of its own, such as kFormatTiff or kFormatMultiTiff, gives kTiffNone.
std::uint16_t tiffCompression(int code) {
    switch (code) {
    case kFormatTiffHuffman: case kFormatMultiTiffHuffman: return kTiffHuffman;
    case kFormatTiffG3: case kFormatMultiTiffG3: return kTiffG3;
    case kFormatTiffG4: case kFormatMultiTiffG4: return kTiffG4;
    case kFormatTiffLzw: case kFormatMultiTiffLzw: return kTiffLzw;
    default: return kTiffNone;
    }
}

bool isMultiPage(int code) {
    return code == kFormatMultiTiff || code == kFormatMultiTiffHuffman || code == kFormatMultiTiffG3 ||
           code == kFormatMultiTiffG4 || code == kFormatMultiTiffLzw;
}

// Codes whose files keep colour; the others take 1-bit images only.
bool keepsColour(int code) {
    // Knows only the TIFF codes: BMP, JPEG and PNG also give false here, which is why
    // SavePageImages tests for them separately before it asks about colour reduction.
    return code == kFormatTiff || code == kFormatTiffLzw || code == kFormatMultiTiff || code == kFormatMultiTiffLzw;
}

int savePict(CPICT_INFO& picture, const std::string& path, std::int16_t type) {
    return idrava::saveImageAs(picture, path, type) == kIdravaOk ? 1 : 0;
}

// The JPEG quality and the PNG options are set whatever the type, so one function serves all three
// formats. ScopedPict holds the converted picture until the save returns. A failed conversion
// gives 0 before the path is touched.
int saveDib(const std::string& path, const PackedDib& dib, std::int16_t type) {
    ScopedPict picture;
    if (!document::ConvertDibToPict(dib, &picture)) return 0;
    picture.quality = kJpegQuality;
    picture.pngOptions[0] = kPngInterlace;
    picture.pngOptions[1] = kPngLevel;
    return savePict(picture, path, type);
}

// The error_code overload does not throw; a path that cannot be examined counts as not there.
bool fileThere(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Cuts a UTF-8 name to at most bytes, never inside a character.
std::string cutName(const std::string& name, std::size_t bytes) {
    if (name.size() <= bytes) return name;
    // Looks at the first byte that would be dropped and steps back while it is a continuation
    // byte. With two three-byte characters and a limit of 4, byte 4 lies inside the second one, so
    // end goes back to 3 and only the first is kept.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

}  // namespace

const char* GetImageExtension(int code) {
    switch (code) {
    case kFormatBmp: return ".bmp";
    case kFormatPdf: return ".pdf";
    case kFormatJpeg: return ".jpg";
    case kFormatPng: return ".png";
    case kFormatTiff: case kFormatTiffHuffman: case kFormatTiffG3: case kFormatTiffG4: case kFormatTiffLzw:
    case kFormatMultiTiff: case kFormatMultiTiffHuffman: case kFormatMultiTiffG3: case kFormatMultiTiffG4:
    case kFormatMultiTiffLzw: return ".tif";
    // SavePageImages and SavePagesToImageFile take the empty string as the sign of a code they
    // cannot save, and return 0 before writing.
    default: return "";
    }
}

std::string MakeNumberedFileName(const std::string& path, int number, const char* extension) {
    char digits[16];
    // Three digits are a minimum, not a limit: 7 gives "007" and 1000 gives "1000".
    std::snprintf(digits, sizeof digits, "%03d", number);
    return document::replaceExtension(path, std::string(digits) + extension);
}

std::string MakeUniqueFileName(const std::string& path) {
    if (!fileThere(path)) return path;
    // The extension is whatever follows the path without it, so it keeps its dot: "a.pdf" splits
    // into "a" and ".pdf", and the first candidate is "a(2).pdf". The file is not created here, so
    // the name is free only as of this check.
    const std::string extension = path.substr(document::replaceExtension(path, "").size());
    const std::string base = document::replaceExtension(path, "");
    for (int n = 2;; ++n) {
        const std::string candidate = base + "(" + std::to_string(n) + ")" + extension;
        if (!fileThere(candidate)) return candidate;
    }
}

int SaveDibAsBmp(const std::string& path, const PackedDib& dib) { return saveDib(path, dib, kSaveBmp); }
int SaveDibAsJpeg(const std::string& path, const PackedDib& dib) { return saveDib(path, dib, kSaveJpeg); }
int SaveDibAsPng(const std::string& path, const PackedDib& dib) { return saveDib(path, dib, kSavePng); }

int SaveDibAsTiff(const std::string& path, const PackedDib& dib, int code, document::PictureHost* ask) {
    ScopedPict picture;
    if (!document::ConvertDibToPict(dib, &picture)) return 0;
    picture.compression = tiffCompression(code);
    // Only an image with more than one bit per pixel needs reducing, so a 1-bit page is never
    // asked about. With a null ask the reduction goes ahead without a question, as the page loops
    // need after asking once or not at all.
    if (!keepsColour(code) && picture.bitsPerPixel != 1) {
        if (ask && !ask->askColourReduction()) return 0;
        if (!document::ConvertPictToBinary(&picture)) return 0;
    }
    return savePict(picture, path, kSaveTiff);
}

int SaveLayoutImage(document::LayoutEngine& engine, const std::string& path, int code) {
    CPICT_INFO* image = engine.layoutImage();
    if (!image) return 0;
    const bool compressedTiff = code == kFormatTiffHuffman || code == kFormatTiffG3 || code == kFormatTiffG4 ||
                                code == kFormatTiffLzw;
    // Unlike SaveDibAsTiff this does not reduce the image: a colour image is refused, for LZW as
    // well. Plain kFormatTiff passes.
    if (compressedTiff && image->bitsPerPixel != 1) return 0;
    CPICT_INFO settings = *image;  // the engine keeps its pixels; only the save settings change
    std::int16_t type = settings.saveType;
    switch (code) {
    case kFormatBmp: type = kSaveBmp; break;
    case kFormatTiff: case kFormatTiffHuffman: case kFormatTiffG3: case kFormatTiffG4: case kFormatTiffLzw:
        type = kSaveTiff;
        settings.compression = tiffCompression(code);
        break;
    case kFormatJpeg: type = kSaveJpeg, settings.quality = kJpegQuality; break;
    case kFormatPng: type = kSavePng, settings.pngOptions[0] = kPngInterlace, settings.pngOptions[1] = kPngLevel; break;
    // A code outside the cases, such as PDF, is saved with the type the image already carries.
    default: break;
    }
    return savePict(settings, path, type);
}

// Only references are kept, so the picture document, its page store and its host must outlive the
// saver.
PageImageSaver::PageImageSaver(document::COcrDwDoc& picture)
    : picture_(picture), pages_(picture.pages()), host_(picture.host()) {}

// The ask flag matters to TIFF alone, where it decides whether the host may be asked about colour
// reduction. Multi-page and PDF codes end in 0, because they are handled before this point by the
// page-saving methods.
int PageImageSaver::saveDibByCode(const std::string& path, const PackedDib& dib, int code, bool ask) {
    switch (code) {
    case kFormatBmp: return SaveDibAsBmp(path, dib);
    case kFormatTiff: case kFormatTiffHuffman: case kFormatTiffG3: case kFormatTiffG4: case kFormatTiffLzw:
        return SaveDibAsTiff(path, dib, code, ask ? &host_ : nullptr);
    case kFormatJpeg: return SaveDibAsJpeg(path, dib);
    case kFormatPng: return SaveDibAsPng(path, dib);
    default: return 0;
    }
}

int PageImageSaver::SaveCurrentImage(const std::string& path, int code) {
    if (picture_.image().empty()) return 0;
    if (fileThere(path) && !host_.askOverwrite(path)) return 0;
    return saveDibByCode(path, picture_.image(), code, true);
}

int PageImageSaver::SaveImageRegion(const std::string& path, int code, const RECT& rect, int divisor) {
    if (picture_.image().empty()) return 0;
    // The rectangle ends before its right and bottom edges; the cut takes the last row and column.
    const RECT inclusive{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    // A divisor of 4 passes the factor 0.25; 1 or less passes 0.0. The cut is made before the
    // overwrite question, so the user is not asked about a region that turns out empty.
    const PackedDib cut = document::CropAndShrinkDib(picture_.image(), inclusive, divisor > 1 ? 1.0 / divisor : 0.0);
    if (cut.empty()) return 0;
    if (fileThere(path) && !host_.askOverwrite(path)) return 0;
    return saveDibByCode(path, cut, code, true);
}

int PageImageSaver::saveMultiPageTiff(const std::string& path, int code, std::span<const std::int16_t> ids,
                                 ImageProgress* progress) {
    std::error_code ignored;
    // Whatever stands at the path is removed before the new file is opened; the ignored error code
    // lets a missing file pass.
    std::filesystem::remove(path, ignored);
    HMTIFF file = MTIFFOpen(path.c_str());
    if (!file) return 0;
    int result = 0;
    // A page without an image, or one that cannot be converted, leaves the lambda early and the
    // next page follows. These returns stay inside the lambda, so the close below is still reached
    // once the file is open.
    auto appendPage = [&](int id) {
        if (progress) progress->step();
        PageRecord record;
        if (!pages_.GetPageImageInfo(id, record, true)) return;
        ScopedPict picture;
        if (!document::ConvertDibToPict(record.dib, &picture)) return;
        if (!keepsColour(code) && picture.bitsPerPixel != 1 && !document::ConvertPictToBinary(&picture)) return;
        // The second of two steps for a page, matching the range of twice the entry count that
        // SavePageImages sets. A page without an image takes just the first.
        if (progress) progress->step();
        picture.compression = tiffCompression(code);
        result = AppendToMultiPageTiffFileFromCPict(file, &picture) == kIdravaOk ? 1 : 0;
    };
    if (ids.empty()) {
        int position = 0;
        // The entry count bounds the walk to one round, while position carries the place from call
        // to call. On a cancel the loop ends and the file is still closed below.
        for (int steps = 0; steps < pages_.entryCount(); ++steps) {
            const int id = pages_.StepToAdjacentPage(nullptr, position, 1, true, false);
            if (id <= 0 || (progress && progress->cancelled())) break;
            appendPage(id);
        }
    } else {
        for (std::int16_t id : ids) appendPage(id);
    }
    // The file appears only when every appended page went in.
    if (MTIFFClose(file) != kIdravaOk) return 0;
    return result;
}

int PageImageSaver::SavePageImages(const std::string& path, int code, ImageProgress& progress) {
    // The current image goes into its page first, because the loops below read from the page store
    // and would otherwise miss changes made to it.
    picture_.SaveImageToCurrentPage();
    progress.setText(kSavingText);
    const int n = pages_.entryCount();
    if (isMultiPage(code)) {
        // Colour reduction is asked once for the whole run; the pages are then reduced without
        // further questions.
        if (!keepsColour(code) && !host_.askColourReduction()) return 0;
        progress.setText(path);
        progress.setRange(0, 2 * n);
        return saveMultiPageTiff(path, code, {}, &progress);
    }
    if (!keepsColour(code) && code != kFormatBmp && code != kFormatJpeg && code != kFormatPng &&
        !host_.askColourReduction())
        return 0;
    const char* extension = GetImageExtension(code);
    // PDF has an extension but is not written by this method; SavePagesAsPdf does that.
    if (!*extension || code == kFormatPdf) return 0;
    progress.setRange(0, 100);
    bool overwriteAll = false;
    int result = 0, number = 0, position = 0;
    for (int id; (id = pages_.StepToAdjacentPage(nullptr, position, 1, true, false)) > 0;) {
        // The number advances for each page visited, even if its file is then declined or it has
        // no image. If the second page is declined, the third still gets 003.
        const std::string file = MakeNumberedFileName(path, ++number, extension);
        if (!overwriteAll && fileThere(file)) {
            const document::OverwriteAnswer answer = host_.askOverwriteNumbered(file);
            // Cancel ends the run at once with 0; files written for earlier pages stay.
            if (answer == document::kOverwriteCancel) return 0;
            if (answer == document::kOverwriteNo) continue;
            overwriteAll = answer == document::kOverwriteAll;
        }
        progress.setText(file);
        PageRecord record;
        if (pages_.GetPageImageInfo(id, record, true)) {
            result = saveDibByCode(file, record.dib, code, false);
        }
        // Tested after the save, so the page in hand is finished before the run stops.
        if (progress.cancelled()) break;
    }
    return result;
}

int PageImageSaver::SavePagesToImageFile(const std::string& folder, const std::string& name, int code,
                                    std::span<const std::int16_t> ids) {
    const std::string extension = GetImageExtension(code);
    // With ".tif" and a folder of 40 bytes, 247 - 4 - 40 leaves 203 bytes for the name. A folder
    // that uses up the room gives 0.
    const int room = kMaxSaveNameBytes - static_cast<int>(extension.size()) - static_cast<int>(folder.size());
    if (room <= 0 || extension.empty()) return 0;
    const std::string path = win::joinPath(folder, cutName(name, static_cast<std::size_t>(room)) + extension);
    // A fresh name takes the place of an overwrite question. An empty ids means all pages to the
    // multi-page TIFF and PDF writers, while the loop below then saves nothing and returns 0.
    if (isMultiPage(code)) return saveMultiPageTiff(MakeUniqueFileName(path), code, ids, nullptr);
    if (code == kFormatPdf) return writeImagePdf(MakeUniqueFileName(path), ids, nullptr);
    int result = 0;
    for (std::int16_t id : ids) {
        PageRecord record;
        if (!pages_.GetPageImageInfo(id, record, true)) continue;
        // The name is looked up again for each page, since the file just written now occupies it:
        // pages go to "name.jpg", "name(2).jpg", "name(3).jpg".
        result = saveDibByCode(MakeUniqueFileName(path), record.dib, code, false);
    }
    return result;
}

int PageImageSaver::addPdfPage(pdf::CPDFfile& file, int id) {
    PageRecord record;
    if (!pages_.GetPageImageInfo(id, record, true)) return -1;  // no image: the page is left out
    ScopedPict picture;
    if (!document::ConvertDibToPict(record.dib, &picture)) return 0;
    pdf::CPDFdata page(picture.width, picture.height, record.resolution);
    const RECT whole{0, 0, picture.width, picture.height};
    const document::ImagePdfSettings settings = host_.imagePdfSettings();
    // The picture is added as a single area covering the whole page, at the resolution and quality
    // the host supplies.
    if (!page.AddImageAreas(picture, std::span(&whole, 1), settings.resolution, settings.quality)) return 0;
    file.AddPage(page);
    return 1;
}

int PageImageSaver::writeImagePdf(const std::string& path, std::span<const std::int16_t> ids, ImageProgress* progress) {
    pdf::CPDFfile file;
    bool cancelled = false;
    // Folds the three results of addPdfPage into two: -1, a page without an image, counts as
    // success and the walk goes on, while 0 ends the save. Without a progress object cancelled
    // stays false.
    auto addPage = [&](int id) {
        const int added = addPdfPage(file, id);
        if (progress) {
            progress->step();
            cancelled = progress->cancelled();
        }
        return added != 0;
    };
    if (ids.empty()) {
        int position = 0;
        for (int id; !cancelled && (id = pages_.StepToAdjacentPage(nullptr, position, 1, true, false)) > 0;)
            if (!addPage(id)) return pdfFailed(path, "");
    } else {
        for (std::int16_t id : ids)
            if (cancelled || !addPage(id)) return cancelled ? 1 : pdfFailed(path, "");
    }
    // A stopped save writes nothing and is no failure.
    if (cancelled) return 1;
    file.SetCreator(kProductText);
    file.SetProducer(kProductText);
    // The path is first used here, after all pages have been collected, so a cancel or a failed
    // page leaves an existing file as it was.
    if (file.Save(path)) return 1;
    return pdfFailed(path, file.errorText());
}

// Returns 0 so that callers can report and leave in one statement. An empty reason adds no line to
// the message.
int PageImageSaver::pdfFailed(const std::string& path, const std::string& reason) {
    std::string text = path + "\nPDFファイルを保存できませんでした。";
    if (!reason.empty()) text += "\n" + reason;
    host_.showMessage(text, document::MessageIcon::kError);
    return 0;
}

int PageImageSaver::SavePagesAsPdf(const std::string& path, bool onlyCurrent, ImageProgress& progress) {
    // Asked before anything else, so declining leaves the page store unchanged too.
    if (fileThere(path) && !host_.askOverwrite(path)) return 0;
    picture_.SaveImageToCurrentPage();
    const int n = onlyCurrent ? 1 : pages_.entryCount();
    progress.setText(kSavingPdfText);
    progress.setRange(0, n + 2);
    progress.step();
    if (!onlyCurrent) return writeImagePdf(path, {}, &progress);
    const int current = pages_.GetCurrentPageId();
    if (current <= 0) return pdfFailed(path, "");
    // A list of one id, not an empty one, since writeImagePdf would take an empty list as all
    // pages.
    const std::int16_t ids[] = {static_cast<std::int16_t>(current)};
    return writeImagePdf(path, ids, &progress);
}

int PageImageSaver::SavePageListAsPdf(const std::string& path, std::span<const std::int16_t> ids) {
    picture_.SaveImageToCurrentPage();
    // An empty ids therefore writes every page that has an image.
    return writeImagePdf(path, ids, nullptr);
}

}  // namespace varnel::writers
