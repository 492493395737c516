// Image files, pages and zones.
#include <algorithm>
#include <cstdio>
#include <new>

// Before leptonica (through kernel_state.h), whose TRUE and FALSE macros
// would clash with the platform's constants.
#include "module.h"  // for VARNEL_ORDINAL_TABLE

#include "kernel_state.h"

// Pairs ordinals with function names, including functions defined outside this file, such as
// kRecSelectCodePage.
VARNEL_ORDINAL_TABLE({kOrdinalSetProgressCallback, "kRecSetCBProgMon"}, {kOrdinalGetZoneCount, "kRecGetZoneCount"},
                     {kOrdinalGetZoneInfo, "kRecGetZoneInfo"}, {kOrdinalDeleteAllZones, "kRecDeleteAllZones"},
                     {kOrdinalInsertZone, "kRecInsertZone"}, {kOrdinalGetLetters, "kRecGetLetters"},
                     {kOrdinalFreeRecognitionData, "kRecFreeRecognitionData"}, {kOrdinalFree, "kRecFree"},
                     {kOrdinalSetProgressSetup, "kRecSetProgressSetup"}, {kOrdinalSetLanguages, "kRecSetLanguages"},
                     {kOrdinalRecognize, "kRecRecognize"}, {kOrdinalSelectCodePage, "kRecSelectCodePage"},
                     {kOrdinalGetCodePageAlias, "kRecGetCodePageAlias"},
                     {kOrdinalGetCurrentCodePage, "kRecGetCurrentCodePage"},
                     {kOrdinalGetNextCodePage, "kRecGetNextCodePage"}, {kOrdinalFreeImg, "kRecFreeImg"},
                     {kOrdinalOpenImgFile, "kRecOpenImgFile"}, {kOrdinalCloseImgFile, "kRecCloseImgFile"},
                     {kOrdinalLoadImg, "kRecLoadImg"}, {kOrdinalGetImgFilePageCount, "kRecGetImgFilePageCount"},
                     {kOrdinalConvertUnicode2CodePage, "kRecConvertUnicode2CodePage"});

namespace {

// Longest side the recogniser takes, in pixels (a 600-dpi page of 33
// inches; Tesseract's own limit is 32767).
constexpr l_int32 kMaxImageSide = 20000;

// Edges are inclusive, so right equal to left is a zone one pixel wide. Overlapping the page is
// enough: on a page 100 wide, left -5 and right 120 pass, while left 100 fails.
bool zoneIsOnPage(const ZONE& zone, const Pix* image) {
    return zone.right >= zone.left && zone.bottom >= zone.top && zone.left < pixGetWidth(image) &&
           zone.top < pixGetHeight(image) && zone.right >= 0 && zone.bottom >= 0;
}

// Needs a zone that zoneIsOnPage accepted, or the edges could cross. The zone from -5 to 120
// becomes 0 to 99.
ZONE clippedToPage(ZONE zone, const Pix* image) {
    zone.left = std::max(zone.left, 0);
    zone.top = std::max(zone.top, 0);
    zone.right = std::min(zone.right, pixGetWidth(image) - 1);
    zone.bottom = std::min(zone.bottom, pixGetHeight(image) - 1);
    return zone;
}

}  // namespace

extern "C" {

// Opening checks that the file is readable and keeps its path. kRecLoadImg reads the pixels from
// that path later, so the file has to stay in place until then.
RECERR kRecOpenImgFile(const char* path, HIMGFILE* file, int, int) {
    if (path == nullptr || file == nullptr) return REC_PARAMETER_ERR;
    *file = nullptr;
    std::FILE* probe = std::fopen(path, "rb");
    if (probe == nullptr) return REC_FILE_OPEN_ERR;
    std::fclose(probe);
    *file = new (std::nothrow) KernelImageFile{path};
    return *file != nullptr ? REC_OK : REC_MEMORY_ERR;
}

RECERR kRecGetImgFilePageCount(HIMGFILE file, int* count) {
    if (file == nullptr || count == nullptr) return REC_PARAMETER_ERR;
    // The files the server writes hold one page; a multi-page file is read
    // from its first page as well.
    *count = 1;
    return REC_OK;
}

// Page indexes -1 and 0 both load the first page. The loaded page does not refer to the file
// handle, which may be closed while the page is in use.
RECERR kRecLoadImg(int, HIMGFILE file, HPAGE* page, int pageIndex) {
    if (file == nullptr || page == nullptr || pageIndex < -1 || pageIndex > 0) return REC_PARAMETER_ERR;
    *page = nullptr;
    Pix* image = pixRead(file->path.c_str());
    if (image == nullptr) return REC_IMAGE_FORMAT_ERR;
    // The check comes after decoding, and a side of exactly 20000 still passes.
    if (pixGetWidth(image) > kMaxImageSide || pixGetHeight(image) > kMaxImageSide) {
        pixDestroy(&image);
        return REC_IMAGE_TOO_LARGE_ERR;
    }
    auto* loaded = new (std::nothrow) KernelPage;
    if (loaded == nullptr) {
        // No page owns the image yet, so it has to be released by hand.
        pixDestroy(&image);
        return REC_MEMORY_ERR;
    }
    loaded->image = image;
    *page = loaded;
    return REC_OK;
}

// Deleting null does nothing, so a null handle gives REC_OK; the same holds for kRecFreeImg.
RECERR kRecCloseImgFile(HIMGFILE file) {
    delete file;
    return REC_OK;
}

RECERR kRecFreeImg(HPAGE page) {
    delete page;
    return REC_OK;
}

RECERR kRecDeleteAllZones(HPAGE page) {
    if (page == nullptr) return REC_PARAMETER_ERR;
    page->zones.clear();
    return REC_OK;
}

RECERR kRecGetZoneCount(HPAGE page, int* count) {
    if (page == nullptr || count == nullptr) return REC_PARAMETER_ERR;
    *count = static_cast<int>(page->zones.size());
    return REC_OK;
}

// position may equal the number of zones, which appends; a smaller one moves the later zones up by
// one. The clipped zone is stored, so kRecGetZoneInfo can return other edges than were passed in.
RECERR kRecInsertZone(HPAGE page, int, const ZONE* zone, int position) {
    if (page == nullptr || zone == nullptr || position < 0 || position > static_cast<int>(page->zones.size()))
        return REC_PARAMETER_ERR;
    if (!zoneIsOnPage(*zone, page->image)) return REC_ZONE_ERR;
    page->zones.insert(page->zones.begin() + position, clippedToPage(*zone, page->image));
    return REC_OK;
}

RECERR kRecGetZoneInfo(HPAGE page, int, ZONE* zone, int position) {
    if (page == nullptr || zone == nullptr || position < 0 || position >= static_cast<int>(page->zones.size()))
        return REC_PARAMETER_ERR;
    *zone = page->zones[position];
    return REC_OK;
}

// Hands the caller an array of its own, to be released with kRecFree; it outlives
// kRecFreeRecognitionData. The extra element is not counted and leaves room for one even when
// there are no letters.
RECERR kRecGetLetters(HPAGE page, int, LETTER** letters, int* count) {
    if (page == nullptr || letters == nullptr || count == nullptr) return REC_PARAMETER_ERR;
    *count = static_cast<int>(page->letters.size());
    *letters = new (std::nothrow) LETTER[page->letters.size() + 1];
    if (*letters == nullptr) return REC_MEMORY_ERR;
    std::copy(page->letters.begin(), page->letters.end(), *letters);
    return REC_OK;
}

// Accepts null or the array from kRecGetLetters: delete[] needs the type the array was allocated
// with, which a void pointer does not carry.
RECERR kRecFree(void* memory) {
    delete[] static_cast<LETTER*>(memory);
    return REC_OK;
}

// Drops the letters but keeps the page's image and zones.
RECERR kRecFreeRecognitionData(HPAGE page) {
    if (page == nullptr) return REC_PARAMETER_ERR;
    page->letters.clear();
    return REC_OK;
}

}  // extern "C"
