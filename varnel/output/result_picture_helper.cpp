#include "output/result_picture_helper.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "idrava_file.h"        // for LoadImageFileProc, SaveImageFileProc
#include "idrava_image.h"       // for MakeSubPictImageFromPict
#include "idrava_transform.h"   // for MakeShrinkImageFromPict

namespace varnel::document {

namespace {

// Pictures are never written below screen resolution (dpi).
constexpr int kMinPictureDpi = 72;
constexpr int kSmoothScaling = 1;

// A character's box is drawn tight around its ink: the painted box grows by
// this (pixels) on each side so that no rim of the letter is left.
constexpr int kPaintMargin = 1;

// One pixel's stored value: the bit, nibble or byte of an indexed or gray
// image, or the three bytes of a colour one (blue lowest).
std::uint32_t pixelAt(const CPICT_INFO& picture, int x, int y) {
    const std::uint8_t* row = picture.bits + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow;
    switch (picture.bitsPerPixel) {
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8: return row[x];
    default: return row[3 * x] | row[3 * x + 1] << 8 | static_cast<std::uint32_t>(row[3 * x + 2]) << 16;
    }
}

void setPixel(CPICT_INFO& picture, int x, int y, std::uint32_t value) {
    std::uint8_t* row = picture.bits + static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow;
    switch (picture.bitsPerPixel) {
    case 1: {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        row[x / 8] = static_cast<std::uint8_t>(value != 0 ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4: {
        std::uint8_t& both = row[x / 2];
        both = static_cast<std::uint8_t>(x % 2 == 0 ? (both & 0x0F) | value << 4 : (both & 0xF0) | value);
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    default:
        row[3 * x] = value & 0xFF, row[3 * x + 1] = value >> 8 & 0xFF, row[3 * x + 2] = value >> 16 & 0xFF;
        break;
    }
}

// The paper's colour around a box: the pixels of the one-pixel ring just
// outside it. Gray and colour pixels take the median of each byte, so that
// neighbouring letters in the ring do not count; indexed and 1-bit pixels
// take the most frequent value. White when the ring lies outside the image.
std::uint32_t paperAround(const CPICT_INFO& picture, const TextRect& box) {
    std::vector<std::uint32_t> ring;
    const auto take = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) ring.push_back(pixelAt(picture, x, y));
    };
    for (int x = box.left - 1; x <= box.right + 1; ++x) take(x, box.top - 1), take(x, box.bottom + 1);
    for (int y = box.top; y <= box.bottom; ++y) take(box.left - 1, y), take(box.right + 1, y);
    const bool indexed = picture.bitsPerPixel < 8 || picture.paletteCount > 0;
    if (ring.empty()) {
        if (picture.bitsPerPixel == 1) return 0;  // a clear bit is white
        return indexed ? 0 : picture.bitsPerPixel == 8 ? 0xFF : 0xFFFFFF;
    }
    if (indexed) {
        std::map<std::uint32_t, int> counts;
        for (const std::uint32_t v : ring) ++counts[v];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    }
    std::uint32_t paper = 0;
    const int bytes = picture.bitsPerPixel / 8;
    for (int b = 0; b < bytes; ++b) {
        std::vector<std::uint32_t> channel;
        channel.reserve(ring.size());
        for (const std::uint32_t v : ring) channel.push_back(v >> (8 * b) & 0xFF);
        std::nth_element(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(channel.size() / 2), channel.end());
        paper |= channel[channel.size() / 2] << (8 * b);
    }
    return paper;
}

// The box grown by the margin; none for a character placed nowhere (an
// empty box).
std::optional<TextRect> paintedBox(const TextRect& r, const TextRect& cut) {
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return std::nullopt;
    if (r.right < r.left || r.bottom < r.top) return std::nullopt;
    return TextRect{r.left - cut.left - kPaintMargin, r.top - cut.top - kPaintMargin, r.right - cut.left + kPaintMargin,
                    r.bottom - cut.top + kPaintMargin};
}

void fill(CPICT_INFO& picture, const TextRect& box, std::uint32_t value) {
    const int left = std::max(0, box.left), top = std::max(0, box.top);
    const int right = std::min(picture.width - 1, box.right), bottom = std::min(picture.height - 1, box.bottom);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) setPixel(picture, x, y, value);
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
    // The cut-out is painted, so the decoded page stays as it is for the next
    // picture. Every box is measured before any is painted: a painted
    // neighbour would otherwise count as paper.
    std::vector<std::pair<TextRect, std::uint32_t>> boxes;
    for (const TextRect& r : painted)
        if (const auto box = paintedBox(r, rect)) boxes.emplace_back(*box, paperAround(cut, *box));
    for (const auto& [box, paper] : boxes) fill(cut, box, paper);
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
