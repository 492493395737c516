// The page model: pictures cut out of the page image and coded as a PDF
// reader takes them without further work (Group 4 fax data for 1-bit
// pictures, JPEG files for the others). The coding goes through the image
// library's own TIFF and JPEG writers and a scratch file.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <tiffio.h>

#include "idrava.h"           // for idrava::saveImageAs, MakeSubPictImageFromPict, Convert*
#include "output/pdf_file.h"

namespace varnel::pdf {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr int kFallbackResolution = 400;  // of a page that names none
constexpr std::uint16_t kTiffGroup4 = 4;

// A descriptor that frees its pixels.
struct Pict : CPICT_INFO {
    Pict() : CPICT_INFO{} { InitCPictInfo(this); }
    ~Pict() { ClearCPictInfo(this); }
    Pict(const Pict&) = delete;
    Pict& operator=(const Pict&) = delete;
};

// A scratch file in the temporary folder, removed at the end.
class ScratchFile {
public:
    explicit ScratchFile(const char* suffix) {
        std::error_code ignored;
        std::string pattern = (std::filesystem::temp_directory_path(ignored) / "varnel-pdf-XXXXXX").string() + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
        if (fd < 0) return;
        close(fd);
        path_ = pattern;
    }
    ~ScratchFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The coded rows of a single-strip Group 4 TIFF.
bool readGroup4Strip(const std::string& path, std::vector<std::uint8_t>& data) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return false;
    std::uint16_t compression = 0;
    bool ok = TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression) && compression == kTiffGroup4 &&
              TIFFNumberOfStrips(tiff) == 1;
    if (ok) {
        const tmsize_t size = TIFFRawStripSize(tiff, 0);
        ok = size > 0;
        if (ok) {
            data.resize(static_cast<std::size_t>(size));
            ok = TIFFReadRawStrip(tiff, 0, data.data(), size) == size;
        }
    }
    TIFFClose(tiff);
    return ok;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !data.empty();
}

// Palette images become 24-bit colour first: JPEG takes grey or colour rows only.
bool toJpegDepth(CPICT_INFO& picture) {
    if (picture.bitsPerPixel == 24 || (picture.bitsPerPixel == 8 && picture.paletteCount == 0)) return true;
    Pict eight, colour;
    const CPICT_INFO* source = &picture;
    if (picture.bitsPerPixel == 4) {
        if (Convert4BitColorImageTo8BitColorImage(&picture, &eight) != kIdravaOk) return false;
        source = &eight;
    } else if (picture.bitsPerPixel != 8) {
        return false;
    }
    if (Convert8BitImageTo24BitImage(source, &colour) != kIdravaOk) return false;
    return MICopyCPictToCPict(&colour, &picture) == kIdravaOk;
}

bool codePicture(CPICT_INFO& picture, int quality, PdfImage& out) {
    out.pixelWidth = static_cast<std::uint32_t>(picture.width);
    out.pixelHeight = static_cast<std::uint32_t>(picture.height);
    if (picture.bitsPerPixel == 1) {
        ScratchFile file(".tif");
        picture.compression = kTiffGroup4;
        out.coding = PdfImage::Coding::kCcittG4;
        return !file.path().empty() && idrava::saveImageAs(picture, file.path(), kSaveTiff) == kIdravaOk &&
               readGroup4Strip(file.path(), out.data);
    }
    if (!toJpegDepth(picture)) return false;
    ScratchFile file(".jpg");
    picture.quality = static_cast<std::int16_t>(std::clamp(quality, 1, 100));
    out.coding = PdfImage::Coding::kJpeg;
    out.colour = picture.bitsPerPixel == 24;
    return !file.path().empty() && idrava::saveImageAs(picture, file.path(), kSaveJpeg) == kIdravaOk &&
           readWholeFile(file.path(), out.data);
}

}  // namespace

CPDFdata::CPDFdata(int width, int height, int resolution)
    : width_(width), height_(height), resolution_(resolution > 0 ? resolution : kFallbackResolution) {}

CPDFdata::~CPDFdata() = default;

double CPDFdata::widthPoints() const { return width_ * kPointsPerInch / resolution_; }
double CPDFdata::heightPoints() const { return height_ * kPointsPerInch / resolution_; }

int CPDFdata::AddImageAreas(const CPICT_INFO& image, std::span<const RECT> rects, int quality) {
    const double scale = kPointsPerInch / resolution_;
    for (const RECT& rect : rects) {
        Pict cut;
        if (MakeSubPictImageFromPict(&image, &rect, &cut) != kIdravaOk) return 0;
        PdfImage picture;
        if (!codePicture(cut, quality, picture)) return 0;
        // The cut is the rectangle clipped to the image. PDF counts from the
        // bottom left corner, the image from the top left.
        const int left = std::max(0, static_cast<int>(rect.left));
        const int top = std::max(0, static_cast<int>(rect.top));
        picture.x = left * scale;
        picture.y = (height_ - top - cut.height) * scale;
        picture.width = cut.width * scale;
        picture.height = cut.height * scale;
        images_.push_back(std::move(picture));
    }
    return 1;
}

}  // namespace varnel::pdf
