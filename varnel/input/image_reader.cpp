#include "input/image_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/messages.h"           // for kStoreFullMessage
#include "document/dib_pict.h"          // for ScopedPict, CreateDibFromPict, colour modes
#include "document/image_limits.h"      // for kMaxImageSide, kMaxImagePixels
#include "document/page_store.h"        // for CDrawListDlg, MakeWorkTiffPath
#include "document/picture_document.h"  // for COcrDwDoc, kMaxKeptResolution
#include "document/picture_host.h"      // for PictureHost, ImageProgress
#include "idrava.h"                     // for LookImageInfo, LoadImageFileProcEx, MakeXYExpandImageFromPict
#include "input/image_file_pages.h"     // for multiPageName

namespace varnel::input {

using document::ImageProgress;
using document::MessageIcon;
using document::ScopedPict;

namespace {

// An assumed resolution leaves it to the page's text.
document::COcrDwDoc::ResolutionSource resolutionSource(bool assumed) {
    return assumed ? document::COcrDwDoc::ResolutionSource::kFromText : document::COcrDwDoc::ResolutionSource::kStored;
}

constexpr char kReadingText[] = "画像の読み込み中...";
constexpr char kRegisteringText[] = "画像の登録処理中...";
constexpr char kTooLargeText[] = "読み込み可能最大サイズをオーバーしています。";
// Expansion of the axis with the lower resolution: bilinear, 1-bit threshold.
constexpr int kExpandMethod = 2;
constexpr int kExpandThreshold = 144;
// Camera pictures below this resolution are given one by their pixel size.
constexpr int kLowestCameraResolution = 200;

std::string cannotReadText(const std::string& path) { return path + " は読めません。"; }

std::string pageTooLargeText(int page) {
    char text[128];
    std::snprintf(text, sizeof text, "%dページ目の画像は読み込み可能最大サイズをオーバーしています。", page);
    return text;
}

std::string storeFullInFileText(const std::string& path, int page) {
    char text[512];
    std::snprintf(text, sizeof text, "画像がいっぱいになりました。\n%s の%dページ以降は読み込むことが出来ません。",
                  path.c_str(), page);
    return text;
}

// A camera picture's resolution from its size: the page format it would fill.
int cameraResolution(int w, int h) {
    auto fits = [w, h](int a, int b) { return (w < a && h < b) || (w < b && h < a); };
    if (fits(1664, 2349)) return 200;
    if (fits(2491, 3518)) return 300;
    if (fits(3318, 4688)) return 400;
    return 600;
}

// Whether a page is too large (image_limits.h) once its lower-resolution axis is enlarged to
// the higher resolution: the limit holds for the page that is kept, not for
// the file's own pixel count (2 x 32,000 pixels at 1 x 32,000 dpi would
// otherwise become 64,000 x 32,000). 64-bit, rounding up as the enlargement does.
bool exceedsImageLimits(const CPICT_INFO& p) {
    long long width = p.width, height = p.height;
    if (p.xDpi != p.yDpi && p.xDpi > 0 && p.yDpi > 0) {
        const long long high = std::max<long long>(p.xDpi, p.yDpi);
        width = (width * high + p.xDpi - 1) / p.xDpi;
        height = (height * high + p.yDpi - 1) / p.yDpi;
    }
    return width > document::kMaxImageSide || height > document::kMaxImageSide ||
           width * height > document::kMaxImagePixels;
}

}  // namespace

PageImageReader::PageImageReader(document::COcrDwDoc& picture)
    : picture_(picture), pages_(picture.pages()), host_(picture.host()) {}

int PageImageReader::OpenImageFile(const std::string& path, int sourceKind, ImageProgress* progress) {
    if (!picture_.CheckPageRoom()) {
        if (!host_.quietImageMessages()) host_.showMessage(kStoreFullMessage, MessageIcon::kWarning);
        return kOpenStopped;
    }
    host_.storeCurrentPage();
    document::SilentProgress own;
    ImageProgress& shown = progress ? *progress : own;
    shown.setRange(0, 100);
    shown.setText(path);
    const int result = ReadImageFile(path, shown, sourceKind, false);
    if (shown.cancelled()) return kOpenStopped;
    switch (result) {
    case kReadRegistered: return kOpenDone;
    case kReadStopped: return kOpenStopped;
    case kReadNothing: return kOpenFailed;
    default:
        if (!host_.quietImageMessages()) host_.showMessage(cannotReadText(path), MessageIcon::kError);
        return kOpenFailed;
    }
}

PageImageReader::Loaded PageImageReader::loadPageImage(const std::string& path, int page, bool single,
                                                       LoadedPage& out, ImageProgress& progress) {
    ScopedPict picture;
    std::string name = path;
    picture.fileName = name.data();
    picture.pageIndex = static_cast<std::int16_t>(page - 1);
    if (LoadImageFileProcEx(&picture, 0, 0, nullptr, nullptr, nullptr) != kIdravaOk &&
        !host_.loadWithFallbackReader(path, page, &picture))
        return Loaded::kLoadFailed;
    progress.setText(kRegisteringText);
    if (progress.cancelled()) return Loaded::kCancelled;
    // The decoded picture, not only the header looked at before, must fit.
    if (exceedsImageLimits(picture)) return Loaded::kTooLarge;

    // One resolution on both axes: the lower axis is enlarged to the higher.
    if (picture.xDpi != picture.yDpi && picture.xDpi > 0 && picture.yDpi > 0) {
        const double high = std::max(picture.xDpi, picture.yDpi);
        ScopedPict expanded;
        if (MakeXYExpandImageFromPict(&picture, &expanded, high / picture.xDpi, high / picture.yDpi, kExpandMethod,
                                      kExpandThreshold) == kIdravaOk) {
            expanded.xDpi = expanded.yDpi = static_cast<std::int16_t>(high);
            MICopyCPictToCPict(&expanded, &picture);
            picture.width = expanded.width;
            picture.height = expanded.height;
            picture.xDpi = picture.yDpi = static_cast<std::int16_t>(high);
        }
    }

    const bool camera = single && host_.isCameraJpeg(path);
    const int lowest = camera ? kLowestCameraResolution : 1;
    int resolution = picture.xDpi;
    const bool assumed = resolution < lowest || resolution > document::kMaxKeptResolution;
    if (assumed) resolution = camera ? cameraResolution(picture.width, picture.height) : host_.standardResolution();
    picture.xDpi = picture.yDpi = static_cast<std::int16_t>(resolution);

    const int mode = host_.maxColorNum();
    if (mode == document::kColorBinary && !document::ConvertPictToBinary(&picture))
        return Loaded::kConversionFailed;
    if (mode == document::kColor256 && !document::ConvertPictColorMode(&picture, document::kColor256))
        return Loaded::kConversionFailed;
    out.dib = document::CreateDibFromPict(&picture);
    if (out.dib.empty()) return Loaded::kConversionFailed;
    out.width = picture.width;
    out.height = picture.height;
    out.resolution = resolution;
    out.resolutionAssumed = assumed;
    return Loaded::kDone;
}

int PageImageReader::ReadImageFile(const std::string& path, ImageProgress& progress, int sourceKind, bool ask) {
    const bool quiet = host_.quietImageMessages();
    ScopedPict info;
    std::string name = path;
    info.fileName = name.data();
    if (LookImageInfo(&info) != kIdravaOk) {
        if (!host_.loadWithFallbackReader(path, 1, &info)) return kReadFailed;
        const std::int16_t pages = info.pageCount;
        ClearCPictInfo(&info);
        info.pageCount = std::max<std::int16_t>(pages, 1);
    }

    if (info.pageCount <= 1) {
        progress.setText(kReadingText);
        switch (host_.checkDuplicateImageFile(path, ask)) {
        case document::kDuplicateSkip: return kReadNothing;
        case document::kDuplicateStop: progress.setCancelled(); return kReadStopped;
        default: break;
        }
        if (!host_.enoughDiskSpace()) {
            progress.setCancelled();
            return kReadStopped;
        }
        const auto refuseTooLarge = [&] {
            if (!quiet) host_.showMessage(kTooLargeText, MessageIcon::kWarning);
            return kReadFailed;
        };
        if (exceedsImageLimits(info)) return refuseTooLarge();
        LoadedPage loaded;
        switch (loadPageImage(path, 1, true, loaded, progress)) {
        case Loaded::kDone: break;
        case Loaded::kCancelled: return kReadStopped;
        case Loaded::kTooLarge: return refuseTooLarge();
        default: return kReadFailed;
        }
        if (progress.cancelled()) return kReadStopped;
        picture_.setImage(std::move(loaded.dib), loaded.width, loaded.height, loaded.resolution);
        return picture_.PreparePageImage(path, sourceKind, &progress, resolutionSource(loaded.resolutionAssumed)) ? kReadRegistered
                                                                                                 : kReadFailed;
    }

    std::vector<int> chosen;
    if (!host_.askPageRange(path, info.pageCount, chosen)) return kReadStopped;
    int result = kReadNothing;
    // The bar counts the chosen pages.
    progress.setRange(0, static_cast<int>(chosen.size()));
    for (std::size_t done = 0; done < chosen.size(); ++done) {
        const int page = chosen[done];
        progress.setText(kReadingText);
        progress.setPosition(static_cast<int>(done));
        ScopedPict pageInfo;
        pageInfo.fileName = name.data();
        pageInfo.pageIndex = static_cast<std::int16_t>(page - 1);
        // A page only the other reader reads is looked at by loading it.
        if (LookImageInfo(&pageInfo) != kIdravaOk && !host_.loadWithFallbackReader(path, page, &pageInfo)) continue;
        // The page is checked under the name it is kept by: a page of
        // doc.tiff or doc.dcx is kept as docpage1.tif.
        const std::string pageName = document::MakeWorkTiffPath(pages_.workFolder(), multiPageName(path, page));
        // Every chosen page but the last asks (so the rest can be ignored or
        // the file stopped); the last one is only said.
        const bool lastChosen = done + 1 == chosen.size();
        switch (host_.checkDuplicateImageFile(pageName, !lastChosen || ask)) {
        case document::kDuplicateStop: progress.setCancelled(); return kReadStopped;
        case document::kDuplicateSkip: continue;
        default: break;
        }
        if (!host_.enoughDiskSpace()) {
            progress.setCancelled();
            return kReadStopped;
        }
        const auto skipTooLarge = [&] {
            if (!quiet) host_.showMessage(pageTooLargeText(page), MessageIcon::kWarning);
        };
        if (exceedsImageLimits(pageInfo)) {
            skipTooLarge();
            continue;
        }
        LoadedPage loaded;
        switch (loadPageImage(path, page, false, loaded, progress)) {
        case Loaded::kDone: break;
        case Loaded::kLoadFailed: continue;
        case Loaded::kTooLarge: skipTooLarge(); continue;
        default: return kReadFailed;  // a cancel, or a page that cannot take the colour mode, stops the file
        }
        if (progress.cancelled()) return kReadFailed;
        picture_.setImage(std::move(loaded.dib), loaded.width, loaded.height, loaded.resolution);
        if (picture_.PreparePageImage(pageName, sourceKind, &progress, resolutionSource(loaded.resolutionAssumed)))
            result = kReadRegistered;
        else if (result != kReadRegistered)
            result = kReadFailed;
        if (progress.cancelled()) break;
        if (pages_.entryCount() >= document::kMaxPages && page != info.pageCount) {
            if (!quiet) host_.showMessage(storeFullInFileText(path, page + 1), MessageIcon::kWarning);
            progress.setCancelled();
            break;
        }
    }
    return result;
}

}  // namespace varnel::input
