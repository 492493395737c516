// Multi-page TIFF writing: pages go into a temporary file one by one; the
// file takes its name when closed, unless a page could not be written.
#include <cstdio>
#include <memory>

#include "codec.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "replacing_file.h"
#include "tiff_io.h"

using namespace idrava;

struct IdravaMultiPageTiff {
    explicit IdravaMultiPageTiff(const char* path) : file(path) {
        if (file.stream()) tiff = opener.openForWriting(fileno(file.stream()));
    }
    ReplacingFile file;
    TiffOpener opener;
    TiffPtr tiff;
    int pages = 0;
    bool damaged = false;  // a page failed half-way: the file must not replace anything
};

HMTIFF MTIFFOpen(const char* path) {
    auto handle = std::make_unique<IdravaMultiPageTiff>(path);
    if (!handle->tiff) return nullptr;
    return handle.release();
}

int AppendToMultiPageTiffFileFromCPict(HMTIFF file, CPICT_INFO* info) {
    if (!file || !file->tiff) return kIdravaBadParameter;
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    Progress none;
    const int result = writeTiffPage(file->tiff.get(), *info, none);
    // Refusals come before any byte is written; other failures leave a broken page.
    if (result == kIdravaOk) ++file->pages;
    else if (result != kIdravaBadDepth && result != kIdravaUnsupported) file->damaged = true;
    return result;
}

int MTIFFClose(HMTIFF file) {
    if (!file) return kIdravaBadParameter;
    std::unique_ptr<IdravaMultiPageTiff> handle(file);
    handle->tiff.reset();
    if (handle->damaged || handle->pages == 0) return kIdravaWriteFailed;
    return handle->file.commit();
}
