// Image file information, load and save: the format is chosen by the
// file's first bytes when reading and by the save type when writing.
#include <array>
#include <vector>

#include "codec.h"
#include "file_bytes.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"
#include "replacing_file.h"

using namespace idrava;

namespace {

constexpr std::size_t kSignatureBytes = 8;

// The table is built on the first call, so it does not depend on the initialization order of other
// source files. When reading, the first codec whose canRead accepts the head wins.
const std::array<const ImageCodec*, 4>& codecs() {
    static const std::array<const ImageCodec*, 4> all = {&bmpCodec(), &tiffCodec(), &pngCodec(), &jpegCodec()};
    return all;
}

// The codec for the file, or a negative result.
int codecForFile(const char* path, const ImageCodec*& codec) {
    std::vector<std::uint8_t> head;
    // A file shorter than the signature still succeeds with a shorter head, so canRead has to
    // check the length before it looks at bytes.
    const int result = readFileHead(path, kSignatureBytes, head);
    if (result != kIdravaOk) return result;
    for (const ImageCodec* c : codecs())
        if (c->canRead(head)) {
            codec = c;
            return kIdravaOk;
        }
    return kIdravaUnknownFormat;
}

const ImageCodec* codecForSaveType(int saveType) {
    for (const ImageCodec* c : codecs())
        if (c->saveType() == saveType) return c;
    return nullptr;
}

}  // namespace

int LookImageInfo(CPICT_INFO* info) {
    if (!info || !info->fileName) return kIdravaBadParameter;
    // Changing the geometry of held pixels would make the descriptor lie about them.
    if (info->bits) return kIdravaBadParameter;
    const ImageCodec* codec = nullptr;
    int result = codecForFile(info->fileName, codec);
    ImageFileInfo facts;
    // The facts go into a local first, so a failure here or in the format check leaves info as it
    // was.
    if (result == kIdravaOk) result = codec->readInfo(info->fileName, info->pageIndex, facts);
    if (result != kIdravaOk) return result;
    info->width = facts.width;
    info->height = facts.height;
    info->bitsPerPixel = facts.bitsPerPixel;
    info->bytesPerRow = CalculateCje(facts.width, facts.bitsPerPixel);
    info->xDpi = facts.xDpi;
    info->yDpi = facts.yDpi;
    info->paletteCount = facts.paletteCount;
    info->pageCount = facts.pageCount;
    return kIdravaOk;
}

int LoadImageFileProc(CPICT_INFO* info, int option, int reserved) {
    return LoadImageFileProcEx(info, option, reserved, nullptr, nullptr, nullptr);
}

int LoadImageFileProcEx(CPICT_INFO* info, int, int, IdravaProgressProc progressProc, HWND window, void* progressData) {
    if (!info || !info->fileName) return kIdravaBadParameter;
    const ImageCodec* codec = nullptr;
    int result = codecForFile(info->fileName, codec);
    if (result != kIdravaOk) return result;
    Progress progress(progressProc, window, progressData);
    // Read into a separate descriptor, so info keeps its present image until the new one is
    // complete.
    CPICT_INFO loaded{};
    result = codec->read(info->fileName, info->pageIndex, loaded, progress);
    // Compared with kIdravaOk rather than tested for a negative value, because kIdravaStopped is
    // 99.
    if (result != kIdravaOk) {
        // A reader stopped or failed midway may hold part of the image.
        ClearCPictInfo(&loaded);
        return result;
    }
    // A codec that leaves the count at 0, as the JPEG reader does, means one page. The value is
    // taken now because replacePixels empties loaded, and stored afterwards because replacePixels
    // does not move it.
    const std::int16_t pageCount = loaded.pageCount > 0 ? loaded.pageCount : 1;
    replacePixels(*info, loaded);
    info->pageCount = pageCount;
    return kIdravaOk;
}

int SaveImageFileProc(CPICT_INFO* info) { return SaveImageFileProcEx(info, nullptr, nullptr, nullptr); }

int SaveImageFileProcEx(CPICT_INFO* info, IdravaProgressProc progressProc, HWND window, void* progressData) {
    if (!info || !info->fileName) return kIdravaBadParameter;
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    const ImageCodec* codec = codecForSaveType(info->saveType);
    if (!codec) return kIdravaBadParameter;
    // Opened only after the descriptor and save type have passed, so a refused request never gets
    // as far as the file. A failed or stopped write returns before commit, the step that completes
    // the replacement.
    ReplacingFile file(info->fileName);
    if (!file.stream()) return kIdravaCannotOpen;
    Progress progress(progressProc, window, progressData);
    const int result = codec->write(file.stream(), *info, progress);
    if (result != kIdravaOk) return result;
    return file.commit();
}

int idrava::saveImageAs(CPICT_INFO& picture, const std::string& path, std::int16_t type) {
    // The descriptor needs a writable char pointer, so it borrows this local copy for the duration
    // of the save. The old pointer must be put back before returning, or fileName would dangle
    // once the string is destroyed. The save type, in contrast, stays at type afterwards.
    std::string name = path;
    char* const before = picture.fileName;
    picture.fileName = name.data();
    picture.saveType = type;
    const int result = SaveImageFileProc(&picture);
    picture.fileName = before;
    return result;
}
