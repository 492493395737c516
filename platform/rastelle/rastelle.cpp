#include "rastelle.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "cpict_info.h"
#include "idrava_file.h"  // for idrava::saveImageAs

struct RastelleObject {
    std::unique_ptr<poppler::document> document;
    RastelleError error = RastelleError::kNone;
    bool smooth = false;
    std::uint16_t tiffCompression = 0;
    float xDpi = 72.0F;
    float yDpi = 72.0F;
    std::string output;
};

namespace {

constexpr double kPointsPerInch = 72.0;
// TIFF compression codes of the image library.
constexpr std::uint16_t kTiffNone = 1;
constexpr std::uint16_t kTiffLzw = 5;
// The mode values this rasteriser knows (others leave its defaults).
constexpr int kModeOn = 1;
constexpr int kCompressionLossless = 2;

int fail(RastelleObject* object, RastelleError error) {
    if (object != nullptr) object->error = error;
    return 0;
}

// Copies the renderer's rows (blue, green, red bytes) into a 24-bit
// descriptor and writes it as a TIFF file.
bool writeTiff(const poppler::image& image, const std::string& path, int dpi, std::uint16_t compression) {
    CPICT_INFO picture{};
    picture.width = image.width();
    picture.height = image.height();
    picture.bitsPerPixel = 24;
    picture.bytesPerRow = (picture.width * 3 + 3) / 4 * 4;
    picture.xDpi = picture.yDpi = static_cast<std::int16_t>(dpi);
    picture.compression = compression;
    const std::size_t size = static_cast<std::size_t>(picture.bytesPerRow) * static_cast<std::size_t>(picture.height);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> bits(static_cast<std::uint8_t*>(std::calloc(size, 1)),
                                                             &std::free);
    if (!bits) return false;
    const char* source = image.const_data();
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bits.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow),
                    source + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row()), rowBytes);
    picture.bits = bits.get();
    const int saved = idrava::saveImageAs(picture, path, kSaveTiff);
    picture.bits = nullptr;
    return saved > 0;
}

}  // namespace

int RastelleInitialize() { return 1; }
void RastelleUnInitialize() {}

RastelleObject* RastelleCreateObject() { return new RastelleObject; }
void RastelleDestroyObject(RastelleObject* object) { delete object; }

int RastelleOpenA(RastelleObject* object, const char* path, const char* password) {
    if (object == nullptr || path == nullptr) return fail(object, RastelleError::kNotOpen);
    object->document.reset();
    const std::string secret = password != nullptr ? password : "";
    // The text given opens the document as its user or its owner password.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path, secret, secret));
    if (!document) {
        // An encrypted document with a wrong password loads as locked on
        // some versions and not at all on others: the file says which.
        std::unique_ptr<poppler::document> bare(poppler::document::load_from_file(path));
        return fail(object, bare && bare->is_locked() ? RastelleError::kPasswordNeeded : RastelleError::kDamaged);
    }
    // A locked document crashes the renderer on first use.
    if (document->is_locked()) return fail(object, RastelleError::kPasswordNeeded);
    object->document = std::move(document);
    object->error = RastelleError::kNone;
    return 1;
}

int RastelleClose(RastelleObject* object) {
    if (object == nullptr) return 0;
    object->document.reset();
    return 1;
}

int RastelleSetRenderingMode(RastelleObject* object, int mode) {
    if (object == nullptr) return 0;
    object->smooth = mode == kModeOn;
    return 1;
}

int RastelleSetRotateMode(RastelleObject* object, int mode) {
    // Pages are always turned by their own rotation: the only mode known.
    return object != nullptr && mode == kModeOn ? 1 : 0;
}

int RastelleSetCompression(RastelleObject* object, int compression) {
    if (object == nullptr) return 0;
    object->tiffCompression = compression == kCompressionLossless ? kTiffLzw : kTiffNone;
    return 1;
}

int RastelleSetXDPI(RastelleObject* object, float dpi) {
    if (object == nullptr || !(dpi > 0.0F)) return 0;
    object->xDpi = dpi;
    return 1;
}

int RastelleSetYDPI(RastelleObject* object, float dpi) {
    if (object == nullptr || !(dpi > 0.0F)) return 0;
    object->yDpi = dpi;
    return 1;
}

int RastelleGetPageCount(RastelleObject* object) {
    if (object == nullptr || !object->document) return fail(object, RastelleError::kNotOpen);
    return object->document->pages();
}

int RastelleCreateImageA(RastelleObject* object, const char* path) {
    if (object == nullptr || path == nullptr) return 0;
    std::ofstream probe(path, std::ios::binary | std::ios::trunc);
    if (!probe) return fail(object, RastelleError::kOutputFailed);
    object->output = path;
    return 1;
}

int RastelleRenderPage(RastelleObject* object, int page) {
    if (object == nullptr || !object->document) return fail(object, RastelleError::kNotOpen);
    if (object->output.empty()) return fail(object, RastelleError::kOutputFailed);
    if (page < 1 || page > object->document->pages()) return fail(object, RastelleError::kBadPage);
    std::unique_ptr<poppler::page> source(object->document->create_page(page - 1));
    if (!source) return fail(object, RastelleError::kDamaged);
    // The size is checked on the page's box before anything is rendered.
    const poppler::rectf box = source->page_rect(poppler::crop_box);
    const double width = std::ceil(box.width() * object->xDpi / kPointsPerInch);
    const double height = std::ceil(box.height() * object->yDpi / kPointsPerInch);
    if (!(width >= 1.0 && height >= 1.0) || width * height > static_cast<double>(kRastelleMaxPixels))
        return fail(object, RastelleError::kPageTooLarge);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_bgr24);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, object->smooth);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, object->smooth);
    renderer.set_render_hint(poppler::page_renderer::text_hinting, false);
    const poppler::image image = renderer.render_page(source.get(), object->xDpi, object->yDpi);
    if (!image.is_valid() || image.format() != poppler::image::format_bgr24)
        return fail(object, RastelleError::kRenderFailed);
    if (!writeTiff(image, object->output, static_cast<int>(std::lround(object->xDpi)), object->tiffCompression))
        return fail(object, RastelleError::kOutputFailed);
    object->error = RastelleError::kNone;
    return 1;
}

int RastelleCloseImage(RastelleObject* object) {
    if (object == nullptr) return 0;
    object->output.clear();
    return 1;
}

RastelleError RastelleGetLastError(const RastelleObject* object) {
    return object != nullptr ? object->error : RastelleError::kNotOpen;
}
