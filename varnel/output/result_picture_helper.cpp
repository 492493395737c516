#include "output/result_picture_helper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "idrava_file.h"        // for LoadImageFileProc, SaveImageFileProc
#include "idrava_image.h"       // for MakeSubPictImageFromPict
#include "idrava_transform.h"   // for MakeShrinkImageFromPict

namespace varnel::document {

namespace {

// Pictures are never written below screen resolution (dpi).
constexpr int kMinPictureDpi = 72;
constexpr int kSmoothScaling = 1;

void paintWhite(CPICT_INFO& picture, const TextRect& r) {
    const int left = std::max(0, r.left), top = std::max(0, r.top);
    const int right = std::min(picture.width - 1, r.right), bottom = std::min(picture.height - 1, r.bottom);
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = picture.bits + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow;
        for (int x = left; x <= right; ++x) {
            switch (picture.bitsPerPixel) {
            case 1: row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8))); break;
            case 8: if (picture.paletteCount == 0) row[x] = 0xFF; break;
            case 24: row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0xFF; break;
            default: break;  // palette images keep their pixels
            }
        }
    }
}

}  // namespace

void COcrResultImageHelper::SetPageImage(const std::string& imagePath, int width, int height, int resolution,
                                         int multiLevel, int rotation, int wantedResolution, int quality) {
    if (imagePath != imagePath_) page_.reset();
    imagePath_ = imagePath;
    width_ = width, height_ = height;
    resolution_ = resolution;
    multiLevel_ = multiLevel, rotation_ = rotation;
    quality_ = quality;
    if (std::min(wantedResolution, resolution) <= kMinPictureDpi) pictureDpi_ = kMinPictureDpi;
    else pictureDpi_ = std::min(wantedResolution, resolution);
    scale_ = resolution > 0 ? static_cast<double>(pictureDpi_) / resolution : 0.0;
}

int COcrResultImageHelper::MakeImageFileName(const std::string& outputPath, std::string& fullPath,
                                             std::string* name) {
    ++counter_;
    const std::filesystem::path output(outputPath);
    char number[16];
    std::snprintf(number, sizeof number, "%03d", counter_);
    const std::string file = output.stem().string() + number + ".jpg";
    fullPath = (output.parent_path() / file).string();
    if (name) *name = file;
    return 1;
}

const CPICT_INFO* COcrResultImageHelper::pageImage() const {
    // The page image is decoded once for all pictures of the page: decoding
    // is most of the time a picture takes.
    if (page_ == nullptr && !imagePath_.empty() && resolution_ > 0) {
        auto page = std::make_unique<ScopedPict>();
        std::string source = imagePath_;
        page->fileName = source.data();
        const bool loaded = LoadImageFileProc(page.get(), 0, 0) > 0;
        page->fileName = nullptr;
        if (loaded) page_ = std::move(page);
    }
    return page_.get();
}

CPICT_INFO* COcrResultImageHelper::cutOut(const TextRect& rect, std::span<const TextRect> painted,
                                                ScopedPict& cut, ScopedPict& scaled) const {
    const CPICT_INFO* page = pageImage();
    if (page == nullptr) return nullptr;
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    if (MakeSubPictImageFromPict(page, &area, &cut) <= 0) return nullptr;
    // The cut-out is painted, so the decoded page stays as it is for the next picture.
    for (const TextRect& r : painted)
        paintWhite(cut, {r.left - rect.left, r.top - rect.top, r.right - rect.left, r.bottom - rect.top});
    if (scale_ <= 0 || scale_ >= 1) return &cut;
    return MakeShrinkImageFromPict(&cut, &scaled, scale_, kSmoothScaling) > 0 ? &scaled : nullptr;
}

bool COcrResultImageHelper::SavePageImage(const TextRect& rect, const std::string& target,
                                          std::span<const TextRect> painted) const {
    ScopedPict cut, scaled;
    CPICT_INFO* out = cutOut(rect, painted, cut, scaled);
    if (out == nullptr) return false;
    std::string path = target;
    out->fileName = path.data();
    out->saveType = kSaveJpeg;
    out->quality = static_cast<std::int16_t>(std::clamp(quality_, 0, 100));
    out->xDpi = out->yDpi = static_cast<std::int16_t>(pictureDpi_);
    const int saved = SaveImageFileProc(out);
    out->fileName = nullptr;
    return saved > 0;
}

PackedDib COcrResultImageHelper::FigureDib(const TextRect& rect, std::span<const TextRect> painted) const {
    ScopedPict cut, scaled;
    CPICT_INFO* out = cutOut(rect, painted, cut, scaled);
    if (out == nullptr) return {};
    out->xDpi = out->yDpi = static_cast<std::int16_t>(pictureDpi_);
    return CreateDibFromPict(out);
}

bool COcrResultImageHelper::SaveFigureImage(const TextRect& rect, const std::string& target) const {
    return SavePageImage(rect, target, {});
}

}  // namespace varnel::document
