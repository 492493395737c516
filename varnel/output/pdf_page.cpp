// The page model: pictures cut out of the page image and coded as a PDF
// reader takes them without further work (Group 4 fax data for 1-bit
// pictures and masks, JPEG files for the others; the coding goes through the
// image library's own TIFF and JPEG writers and a scratch file), and the
// recognised text placed character by character on its rectangles.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <tiffio.h>

#include "document/table_file.h"    // for IsTableCellMark
#include "idrava.h"                  // for idrava::saveImageAs, MakeSubPictImageFromPict, Convert*
#include "output/pdf_file.h"

namespace varnel::pdf {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr int kFallbackResolution = 400;  // of a page that names none
constexpr std::uint16_t kTiffGroup4 = 4;
// Share of a font's size below the baseline (the fonts' Descent of -140).
constexpr double kDescent = 0.14;
// 1-bit pictures at these qualities are reduced to that share of their
// resolution; other qualities keep it.
constexpr int kLowQuality = 30, kMediumQuality = 75;
constexpr double kLowQualityShare = 0.4, kMediumQualityShare = 0.7;
// Reductions by a factor at or below this are not made: the picture would be
// unreadable.
constexpr double kSmallestReduction = 0.1;
// The compressed page: colours are counted on their top three bits per byte;
// a colour group of fewer pixels joins the nearest group of its area; the
// characters are painted out over this many pixels round each of their
// pixels; a background brighter than this (each byte) counts as white.
constexpr std::uint8_t kColourBits = 0xE0;
constexpr int kSmallGroupPixels = 40;
// A small group joins only a colour nearer than this (sum of the three byte
// differences); a group small against its area (this share of the area's
// pixels) joins a group whose byte shares differ by at most the tolerance.
constexpr int kFarthestAbsorbedColour = 1000;
constexpr int kSimilarShareOfArea = 10;
constexpr double kSameHueTolerance = 0.2;
// A character whose surrounding ring is more than six tenths ink is light on
// dark, when its own box is more than half ink as well: in close-set print
// the ring of a dark character runs through its neighbours' ink.
constexpr int kInverseRingTenths = 6;
constexpr int kInverseBoxTenths = 5;
constexpr int kPaintRadius = 4;
constexpr int kWhiteLevel = 242;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kBestQuality = 100, kBestQualityUsed = 75;
constexpr int kFullResolutionSetting = 300;
// The compressed page's background is reduced to this share of the page's
// (and of the setting's) resolution, and never below the smallest share, a
// reduction small enough to be made.
constexpr double kBackgroundShare = 0.5, kSmallestBackgroundShare = 0.125;
constexpr std::uint8_t kVerticalMark = 0x80;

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

bool codeGroup4(CPICT_INFO& picture, PdfImage& out) {
    out.pixelWidth = static_cast<std::uint32_t>(picture.width);
    out.pixelHeight = static_cast<std::uint32_t>(picture.height);
    ScratchFile file(".tif");
    picture.compression = kTiffGroup4;
    out.coding = PdfImage::Coding::kCcittG4;
    return !file.path().empty() && idrava::saveImageAs(picture, file.path(), kSaveTiff) == kIdravaOk &&
           readGroup4Strip(file.path(), out.data);
}

bool codePicture(CPICT_INFO& picture, int quality, PdfImage& out) {
    if (picture.bitsPerPixel == 1) return codeGroup4(picture, out);
    out.pixelWidth = static_cast<std::uint32_t>(picture.width);
    out.pixelHeight = static_cast<std::uint32_t>(picture.height);
    if (!toJpegDepth(picture)) return false;
    ScratchFile file(".jpg");
    picture.quality = static_cast<std::int16_t>(std::clamp(quality, 1, 100));
    out.coding = PdfImage::Coding::kJpeg;
    out.colour = picture.bitsPerPixel == 24;
    return !file.path().empty() && idrava::saveImageAs(picture, file.path(), kSaveJpeg) == kIdravaOk &&
           readWholeFile(file.path(), out.data);
}


// A picture's target resolution: 1-bit pictures by the quality, others by
// the resolution setting.
int targetResolution(const CPICT_INFO& picture, int resolution, int resolutionSetting, int quality) {
    if (picture.bitsPerPixel != 1) return resolutionSetting > 0 ? resolutionSetting : resolution;
    if (quality == kLowQuality) return static_cast<int>(resolution * kLowQualityShare);
    if (quality == kMediumQuality) return static_cast<int>(resolution * kMediumQualityShare);
    return resolution;
}

// The picture reduced by factor, or left as it is when the factor is not a
// reduction worth making.
bool reduce(CPICT_INFO& picture, double factor) {
    if (factor >= 1 || factor <= kSmallestReduction) return true;
    Pict reduced;
    if (MakeShrinkImageFromPict(&picture, &reduced, factor, 1) != kIdravaOk) return false;
    return MICopyCPictToCPict(&reduced, &picture) == kIdravaOk;
}

bool isSpace(std::u16string_view text) { return text == u" " || text == u"\u3000"; }

// One character of an area as the text layer takes it.
struct PlacedChar {
    std::u16string_view text;
    const TextRect* rect = nullptr;  // null: typed or without a rectangle
    std::uint32_t colour = 0;
    bool latin = false;
};

bool usable(const TextRect& r) { return r.right >= r.left && r.bottom >= r.top && (r.right | r.bottom) != 0; }

// The Chinese and Korean fonts serve a document read by the Asian engines
// (asianFonts) and any Chinese or Korean area of another; the Japanese
// fonts have no Hangul.
int areaFont(bool vertical, bool latin, bool asianFonts, int charset) {
    if (asianFonts || document::isChineseOrKoreanCharset(charset)) {
        const bool simplified = charset == document::kCharsetSimplifiedChinese,
                   traditional = charset == document::kCharsetTraditionalChinese;
        if (vertical) return simplified ? kFontSimplifiedVertical : traditional ? kFontTraditionalVertical
                                                                                : kFontKoreanVertical;
        return simplified ? kFontSimplified : traditional ? kFontTraditional : kFontKorean;
    }
    if (vertical) return kFontMinchoVertical;
    return latin ? kFontTimes : kFontMincho;
}

// One pixel of a loaded image as 0x00BBGGRR (grey: three equal bytes).
std::uint32_t pixelAt(const CPICT_INFO& image, int x, int y) {
    const std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
    if (image.bitsPerPixel == 8) return row[x] * 0x010101u;
    const std::uint8_t* p = row + 3 * x;
    return p[0] | p[1] << 8 | p[2] << 16;
}

void setPixel(CPICT_INFO& image, int x, int y, std::uint32_t colour) {
    std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
    if (image.bitsPerPixel == 8) {
        row[x] = static_cast<std::uint8_t>(colour & 0xFF);
        return;
    }
    row[3 * x] = static_cast<std::uint8_t>(colour & 0xFF);
    row[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8 & 0xFF);
    row[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16 & 0xFF);
}

bool isInk(const CPICT_INFO& binary, int x, int y) {
    return (binary.bits[static_cast<std::ptrdiff_t>(y) * binary.bytesPerRow + x / 8] >> (7 - x % 8) & 1) != 0;
}

int colourDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return sum;
}

// A character of the compressed page: its box, and whether it is light on
// dark; or the leftover of a text area: the ink of the area's box that no
// character box holds (a character the recognition missed, a stroke reaching
// past its box), kept sharp with the area's letters.
struct MeasuredChar {
    TextRect box;
    bool inverse = false;
    bool leftover = false;
};

// One flag per pixel of the page, row by row.
class PixelFlags {
public:
    PixelFlags(int width, int height)
        : width_(width), flags_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    bool at(int x, int y) const { return flags_[index(x, y)] != 0; }
    void set(int x, int y) { flags_[index(x, y)] = 1; }
    void setBox(const TextRect& box) {
        for (int y = box.top; y <= box.bottom; ++y)
            std::fill_n(flags_.begin() + static_cast<std::ptrdiff_t>(index(box.left, y)), box.right - box.left + 1, 1);
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
    int width_;
    std::vector<std::uint8_t> flags_;
};

// The characters of one letter colour of an area: the boxes of their pixels.
struct ColourGroup {
    std::uint32_t colour = 0;
    std::vector<MeasuredChar> chars;
    int pixels = 0;
};

TextRect united(const TextRect& a, const TextRect& b) {
    return TextRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void absorb(ColourGroup& into, const ColourGroup& from) {
    into.chars.insert(into.chars.end(), from.chars.begin(), from.chars.end());
    into.pixels += from.pixels;
}

// A character is light on dark when most of the ring of pixels just outside
// its box is ink (the rows above and below it, one pixel wider on each side,
// and the columns left and right of it, where they lie inside the image) and
// most of its box is ink too.
bool isInverse(const CPICT_INFO& binary, const TextRect& box) {
    int ink = 0, ring = 0;
    for (const int y : {box.top - 1, box.bottom + 1}) {
        if (y < 0 || y >= binary.height) continue;
        ring += box.right - box.left + 1;
        for (int x = std::max(0, box.left - 1); x <= std::min(binary.width - 1, box.right + 1); ++x) ink += isInk(binary, x, y);
    }
    for (const int x : {box.left - 1, box.right + 1}) {
        if (x < 0 || x >= binary.width) continue;
        ring += box.bottom - box.top + 1;
        for (int y = box.top; y <= box.bottom; ++y) ink += isInk(binary, x, y);
    }
    if (ink <= ring * kInverseRingTenths / 10) return false;
    std::int64_t boxInk = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) boxInk += isInk(binary, x, y);
    return boxInk * 10 > std::int64_t{box.right - box.left + 1} * (box.bottom - box.top + 1) * kInverseBoxTenths;
}

// Groups of a few pixels join the nearest colour of their area, when one is
// near enough.
void absorbSmallGroups(std::vector<ColourGroup>& groups) {
    for (std::size_t i = 0; i < groups.size() && groups.size() > 1;) {
        std::size_t best = groups.size();
        int bestDistance = kFarthestAbsorbedColour;
        for (std::size_t j = 0; j < groups.size() && groups[i].pixels < kSmallGroupPixels; ++j) {
            const int distance = colourDistance(groups[j].colour, groups[i].colour);
            if (j != i && distance < bestDistance) best = j, bestDistance = distance;
        }
        if (best == groups.size()) {
            ++i;
            continue;
        }
        absorb(groups[best], groups[i]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The shares of a colour's bytes in its brightness; black and white alike
// are neutral.
std::array<double, 3> hue(std::uint32_t colour) {
    const double b0 = colour & 0xFF, b1 = colour >> 8 & 0xFF, b2 = colour >> 16 & 0xFF;
    const double third = (b0 + b1 + b2) / 3;
    if (third == 0) return {1, 1, 1};
    return {b0 / third, b1 / third, b2 / third};
}

// Two groups of the same hue, one of them small against the area, are one
// letter colour seen lighter or darker: the smaller joins the larger.
void absorbSimilarGroups(std::vector<ColourGroup>& groups, std::int64_t smallPixels) {
    auto similar = [&](const ColourGroup& a, const ColourGroup& b) {
        if (a.pixels >= smallPixels && b.pixels >= smallPixels) return false;
        if (a.chars.front().inverse != b.chars.front().inverse) return false;
        const auto ha = hue(a.colour), hb = hue(b.colour);
        for (int k = 0; k < 3; ++k)
            if (std::fabs(ha[k] - hb[k]) > kSameHueTolerance) return false;
        return true;
    };
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (std::size_t j = i + 1; j < groups.size();) {
            if (!similar(groups[i], groups[j])) {
                ++j;
                continue;
            }
            if (groups[j].pixels > groups[i].pixels) {
                absorb(groups[j], groups[i]);
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                absorb(groups[i], groups[j]);
                groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
            }
            j = i + 1;
        }
}

// Marks in flags the pixels within radius of a marked one along a row or a
// column of length pixels: first from the left or top, then from the other end.
template <typename IsMarked, typename Mark>
void spreadAlong(int length, int radius, IsMarked isMarked, Mark mark) {
    for (int i = 0, last = -radius - 1; i < length; ++i) {
        if (isMarked(i)) last = i;
        if (i - last <= radius) mark(i);
    }
    for (int i = length - 1, next = length + radius; i >= 0; --i) {
        if (isMarked(i)) next = i;
        if (next - i <= radius) mark(i);
    }
}

// The pixels with an ink pixel within radius in both directions (a square
// window clipped to the page), spread along the rows, then the columns.
PixelFlags nearInk(const CPICT_INFO& binary, int radius) {
    PixelFlags alongRows(binary.width, binary.height), near(binary.width, binary.height);
    for (int y = 0; y < binary.height; ++y)
        spreadAlong(binary.width, radius, [&](int x) { return isInk(binary, x, y); }, [&](int x) { alongRows.set(x, y); });
    for (int x = 0; x < binary.width; ++x)
        spreadAlong(binary.height, radius, [&](int y) { return alongRows.at(x, y); }, [&](int y) { near.set(x, y); });
    return near;
}

// The binarised page with the boxes of its measured characters.
struct InkPage {
    const CPICT_INFO& binary;
    PixelFlags charBoxes;
    PixelFlags nearInk;

    // Whether a pixel of c's box is one of its letters' pixels: ink (the
    // clear pixels of light letters on dark), for a leftover only outside
    // every character box.
    bool isLetter(const MeasuredChar& c, int x, int y) const {
        return isInk(binary, x, y) != c.inverse && !(c.leftover && charBoxes.at(x, y));
    }
};

// Paints a character out of the page in the colour round it: the average of
// its box's background pixels away from any ink, else of all its background
// pixels, else white.
void paintOut(CPICT_INFO& page, const InkPage& ink, const MeasuredChar& c) {
    const TextRect& box = c.box;
    std::uint64_t away[3] = {}, all[3] = {}, awayCount = 0, allCount = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (isInk(ink.binary, x, y) != c.inverse) continue;
            const bool nearInk = ink.nearInk.at(x, y);
            const std::uint32_t colour = pixelAt(page, x, y);
            for (int k = 0; k < 3; ++k) {
                all[k] += colour >> (8 * k) & 0xFF;
                if (!nearInk) away[k] += colour >> (8 * k) & 0xFF;
            }
            ++allCount;
            if (!nearInk) ++awayCount;
        }
    const std::uint64_t* sum = awayCount > 0 ? away : all;
    const std::uint64_t count = awayCount > 0 ? awayCount : allCount;
    std::uint32_t fill = kWhite;
    if (count > 0) {
        const auto r = static_cast<std::uint32_t>(sum[0] / count), g = static_cast<std::uint32_t>(sum[1] / count),
                   b = static_cast<std::uint32_t>(sum[2] / count);
        if (r <= kWhiteLevel || g <= kWhiteLevel || b <= kWhiteLevel) fill = r | g << 8 | b << 16;
    }
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (!ink.isLetter(c, x, y)) continue;
            for (int py = std::max(box.top, y - kPaintRadius); py <= std::min(box.bottom, y + kPaintRadius); ++py)
                for (int px = std::max(box.left, x - kPaintRadius); px <= std::min(box.right, x + kPaintRadius); ++px)
                    setPixel(page, px, py, fill);
        }
}

// The stencil mask of a letter colour: the letter pixels of its characters'
// boxes over the box round them, coded as Group 4; box receives that box in
// page pixels.
bool codeMask(const InkPage& ink, const ColourGroup& group, int resolution, PdfImage& out, TextRect& box) {
    box = TextRect{ink.binary.width, ink.binary.height, -1, -1};
    for (const MeasuredChar& c : group.chars) box = united(box, c.box);
    Pict mask;
    mask.width = box.right - box.left + 1;
    mask.height = box.bottom - box.top + 1;
    mask.bitsPerPixel = 1;
    mask.bytesPerRow = ((mask.width + 31) / 32) * 4;
    mask.xDpi = mask.yDpi = static_cast<std::int16_t>(resolution);
    if (CreateNewImageToCPictInfo(&mask) != kIdravaOk) return false;
    for (const MeasuredChar& c : group.chars)
        for (int y = c.box.top; y <= c.box.bottom; ++y)
            for (int x = c.box.left; x <= c.box.right; ++x)
                if (ink.isLetter(c, x, y))
                    mask.bits[static_cast<std::ptrdiff_t>(y - box.top) * mask.bytesPerRow + (x - box.left) / 8] |=
                        static_cast<std::uint8_t>(0x80 >> ((x - box.left) % 8));
    if (!codeGroup4(mask, out)) return false;
    out.mask = true;
    out.maskColour = group.colour;
    return true;
}

}  // namespace

CPDFdata::CPDFdata(int width, int height, int resolution)
    : width_(width), height_(height), resolution_(resolution > 0 ? resolution : kFallbackResolution) {}

CPDFdata::~CPDFdata() = default;

double CPDFdata::widthPoints() const { return width_ * kPointsPerInch / resolution_; }
double CPDFdata::heightPoints() const { return height_ * kPointsPerInch / resolution_; }
double CPDFdata::points(double pixels) const { return pixels * kPointsPerInch / resolution_; }
double CPDFdata::toPointsX(double pixels) const { return points(pixels); }
double CPDFdata::toPointsY(double pixels) const { return points(height_ - pixels); }

int CPDFdata::AddImageAreas(const CPICT_INFO& image, std::span<const RECT> rects, int resolutionSetting, int quality) {
    const int target = targetResolution(image, resolution_, resolutionSetting, quality);
    const double factor = static_cast<double>(target) / resolution_;
    for (const RECT& rect : rects) {
        Pict cut;
        if (MakeSubPictImageFromPict(&image, &rect, &cut) != kIdravaOk) return 0;
        // The cut is the rectangle clipped to the image. PDF counts from the
        // bottom left corner, the image from the top left.
        const int left = std::max(0, static_cast<int>(rect.left));
        const int top = std::max(0, static_cast<int>(rect.top));
        PdfImage picture;
        picture.x = points(left);
        picture.y = points(height_ - top - cut.height);
        picture.width = points(cut.width);
        picture.height = points(cut.height);
        if (!reduce(cut, factor) || !codePicture(cut, quality, picture)) return 0;
        images_.push_back(std::move(picture));
    }
    return 1;
}

std::vector<PdfText> CPDFdata::glyphTexts(const document::TextBlock& block, bool invisible, bool asianFonts) const {
    const bool vertical = block.vertical;
    // The area's lines, each a list of characters.
    std::vector<std::vector<PlacedChar>> lines;
    bool allLatin = true;
    for (const auto& stored : block.lines) {
        std::vector<PlacedChar>& line = lines.emplace_back();
        for (const document::ResultChar& r : stored) {
            PlacedChar c;
            c.text = r.text;
            if (r.hasBox && usable(r.box)) c.rect = &r.box;
            c.colour = static_cast<std::uint32_t>(r.color) & kWhite;
            c.latin = r.latin;
            if (c.rect) allLatin = allLatin && c.latin;
            line.push_back(c);
        }
    }
    PdfText text;
    text.invisible = invisible;
    text.font = areaFont(vertical, allLatin, asianFonts, block.charset);
    for (const auto& line : lines) {
        // The line's extent across its direction.
        double low = 1e9, high = -1e9;
        for (const PlacedChar& c : line) {
            if (!c.rect) continue;
            low = std::min<double>(low, vertical ? c.rect->left : c.rect->top);
            high = std::max<double>(high, vertical ? c.rect->right + 1 : c.rect->bottom + 1);
        }
        if (high < low) continue;  // nothing of the line was placed
        double lineSize = points(high - low);
        if (vertical) {
            // A column's glyphs are as high as its character pitch, so that
            // they follow one another without gaps.
            std::vector<const TextRect*> placed;
            for (const PlacedChar& c : line)
                if (c.rect) placed.push_back(c.rect);
            if (placed.size() > 1)
                lineSize = std::max(lineSize, points(static_cast<double>(placed.back()->top - placed.front()->top) /
                                                     static_cast<double>(placed.size() - 1)));
        }
        // Words: runs of placed characters without spaces. Visible text keeps
        // one size per line; invisible Latin words take their own height so
        // that a search finds them exactly where they stand.
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = start;
            while (end < line.size() && !isSpace(line[end].text)) ++end;
            double wordLow = 1e9, wordHigh = -1e9;
            for (std::size_t k = start; k < end; ++k) {
                if (!line[k].rect) continue;
                wordLow = std::min<double>(wordLow, vertical ? line[k].rect->left : line[k].rect->top);
                wordHigh = std::max<double>(wordHigh, vertical ? line[k].rect->right + 1 : line[k].rect->bottom + 1);
            }
            // A vertical word's characters stand at one even pitch from its
            // first to its last: ink tops vary from character to character
            // (の starts lower than 春), and a reader takes any step longer
            // than a glyph for a space between words.
            double firstTop = -1, pitch = 0;
            if (vertical) {
                double lastTop = -1;
                int placed = 0;
                for (std::size_t k = start; k < end; ++k) {
                    if (!line[k].rect) continue;
                    if (placed++ == 0) firstTop = line[k].rect->top;
                    lastTop = line[k].rect->top;
                }
                if (placed > 1) pitch = (lastTop - firstTop) / (placed - 1);
            }
            const bool ownSize = invisible && !vertical && wordHigh > wordLow && text.font == kFontTimes;
            const double size = ownSize ? points(wordHigh - wordLow) : std::max(lineSize, points(pitch));
            const double across = ownSize ? wordHigh : high;  // horizontal: bottom edge; vertical: right edge
            double along = -1;  // pixels: where the next character starts
            int placedIndex = 0;
            for (std::size_t k = start; k < end; ++k) {
                const PlacedChar& c = line[k];
                double from = c.rect ? (vertical ? c.rect->top : c.rect->left) : along;
                if (vertical && c.rect && pitch > 0) from = firstTop + pitch * placedIndex++;
                if (from < 0) continue;  // an unplaced character before any placed one
                double to = c.rect ? (vertical ? c.rect->bottom + 1 : c.rect->right + 1) : from + (high - low) / 2;
                // Up to the next character of the word, so that no gap opens.
                for (std::size_t n = k + 1; n < end; ++n) {
                    if (!line[n].rect) continue;
                    to = std::max(to, static_cast<double>(vertical ? line[n].rect->top : line[n].rect->left));
                    break;
                }
                if (vertical && c.rect && pitch > 0) to = from + pitch;
                PdfGlyph g;
                g.text = c.text;
                g.size = size;
                g.colour = c.colour;
                if (vertical && invisible) {
                    // Text readers take a vertical glyph to stand right of
                    // and above its origin; the invisible text is placed for
                    // them, so that a search finds it on its characters.
                    g.x = points(low);
                    g.y = toPointsY(from) - size;
                    g.advance = points(to - from);
                } else if (vertical) {
                    g.x = points((low + high) / 2);
                    g.y = toPointsY(from);
                    g.advance = points(to - from);
                } else {
                    g.x = points(from);
                    g.y = toPointsY(across) + kDescent * size;
                    g.advance = points(to - from);
                }
                text.glyphs.push_back(std::move(g));
                along = to;
            }
            // The spaces up to the next word fill the gap.
            std::size_t next = end;
            while (next < line.size() && isSpace(line[next].text)) ++next;
            if (end < line.size() && !text.glyphs.empty() && along >= 0) {
                double to = along;
                for (std::size_t n = next; n < line.size(); ++n) {
                    if (!line[n].rect) continue;
                    to = vertical ? line[n].rect->top : line[n].rect->left;
                    break;
                }
                PdfGlyph space = text.glyphs.back();
                space.text = u" ";
                if (vertical) space.y = toPointsY(along);
                else space.x = points(along);
                space.advance = std::max(0.0, points(to - along));
                text.glyphs.push_back(std::move(space));
            }
            start = next;
        }
    }
    std::vector<PdfText> out;
    if (!text.glyphs.empty()) out.push_back(std::move(text));
    return out;
}

int CPDFdata::AddText(std::span<const document::TextBlock> blocks, bool invisible, bool asianFonts) {
    // Visible cell text is drawn with its table.
    for (const document::TextBlock& block : blocks)
        if (invisible || !block.cell)
            for (PdfText& text : glyphTexts(block, invisible, asianFonts)) texts_.push_back(std::move(text));
    return static_cast<int>(texts_.size());
}

int CPDFdata::AddPageImage(const CPICT_INFO& source, std::span<const TextChar> records, std::span<const TextRect> rects,
                           int resolutionSetting, int quality) {
    const RECT whole{0, 0, source.width, source.height};
    const bool hasText = std::any_of(records.begin(), records.end(), [](const TextChar& r) { return r.rectIndex != 0 && (r.leadByte != 0 || r.codeByte >= kTextSpace); });
    if (source.bitsPerPixel == 1 || !hasText) return AddImageAreas(source, std::span(&whole, 1), resolutionSetting, quality);
    Pict page;
    if (MICopyCPictToCPict(&source, &page) != kIdravaOk || !toJpegDepth(page)) return 0;
    Pict grey, binary;
    const CPICT_INFO* greySource = &page;
    if (page.bitsPerPixel == 24) {
        if (Convert24BitColorImageTo8BitGrayscaleImage(&page, &grey) != kIdravaOk) return 0;
        greySource = &grey;
    }
    if (MakeBinDataFromGrayscaleData(greySource, &binary, 0, 0) != kIdravaOk) return 0;
    // Lone dots of print noise would each cost the masks a few codes; left
    // out of them, they stay in the background as they were.
    if (MIAutoNoiseReduction(&binary) != kIdravaOk) return 0;
    const int width = page.width, height = page.height;
    auto clipBox = [&](const TextRect& r) {
        return TextRect{std::max(0, r.left), std::max(0, r.top), std::min(width - 1, r.right + 1),
                        std::min(height - 1, r.bottom + 1)};
    };
    // Record 0 is the background, coded last.
    images_.emplace_back();
    const std::size_t background = images_.size() - 1;
    std::vector<MeasuredChar> measured;
    std::vector<ColourGroup> groups;
    TextRect areaBox{width, height, -1, -1};
    // The letter colours are told apart area by area; the groups of one
    // colour then share one mask over the page.
    std::vector<ColourGroup> pageGroups;
    InkPage ink{binary, PixelFlags(width, height), nearInk(binary, kPaintRadius)};
    bool areaHasInverse = false;
    auto closeArea = [&] {
        absorbSmallGroups(groups);
        absorbSimilarGroups(groups, (std::int64_t{areaBox.right - areaBox.left} + 1) * (areaBox.bottom - areaBox.top + 1) /
                                        kSimilarShareOfArea);
        // The area's leftover ink goes with its main letter colour; not in an
        // area with light letters on dark, where the ink round the letters is
        // their ground.
        const auto main = std::max_element(groups.begin(), groups.end(),
                                           [](const ColourGroup& a, const ColourGroup& b) { return a.pixels < b.pixels; });
        if (main != groups.end() && !areaHasInverse) {
            const MeasuredChar leftover{areaBox, false, true};
            main->chars.push_back(leftover);
            measured.push_back(leftover);
        }
        areaHasInverse = false;
        for (const ColourGroup& group : groups) {
            auto same = std::find_if(pageGroups.begin(), pageGroups.end(),
                                     [&](const ColourGroup& g) { return g.colour == group.colour; });
            if (same == pageGroups.end()) pageGroups.push_back(group);
            else absorb(*same, group);
        }
        groups.clear();
        areaBox = TextRect{width, height, -1, -1};
    };
    for (const TextChar& r : records) {
        if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) {
            closeArea();
            continue;
        }
        if (r.rectIndex == 0 || (r.leadByte == 0 && r.codeByte < kTextSpace)) continue;
        const std::size_t index = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        if (index >= rects.size() || !usable(rects[index])) continue;
        const TextRect box = clipBox(rects[index]);
        areaBox = united(areaBox, box);
        const bool inverse = isInverse(binary, box);
        ink.charBoxes.setBox(box);
        areaHasInverse = areaHasInverse || inverse;
        // The character's colour: the most frequent quantised colour of its
        // pixels (the clear ones of a light character on dark).
        std::map<std::uint32_t, int> histogram;
        TextRect inked{width, height, -1, -1};
        int pixels = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                if (isInk(binary, x, y) != inverse) {
                    ++histogram[pixelAt(page, x, y) & (kColourBits * 0x010101u)];
                    inked = united(inked, TextRect{x, y, x, y});
                    ++pixels;
                }
        measured.push_back({box, inverse});
        if (pixels == 0) continue;
        const auto top = std::max_element(histogram.begin(), histogram.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ColourGroup& g) { return g.colour == top->first; });
        if (group == groups.end()) group = groups.insert(groups.end(), ColourGroup{top->first, {}, 0});
        group->chars.push_back({inked, inverse});
        group->pixels += pixels;
    }
    closeArea();
    // A letter colour whose mask cannot be made fails the page: its letters
    // would otherwise be painted out of the background and lost.
    for (const ColourGroup& group : pageGroups) {
        PdfImage mask;
        TextRect box{};
        if (!codeMask(ink, group, resolution_, mask, box)) return 0;
        mask.x = points(box.left);
        mask.y = points(height_ - box.bottom - 1);
        mask.width = points(box.right - box.left + 1);
        mask.height = points(box.bottom - box.top + 1);
        images_.push_back(std::move(mask));
    }
    for (const MeasuredChar& c : measured) paintOut(page, ink, c);
    // The background at half the page's resolution and at most half the
    // resolution setting, as the page image PDF holds the page at that
    // setting and the letters are kept sharp by their masks; or whole at
    // the best quality with a high resolution setting.
    const bool full = resolutionSetting > kFullResolutionSetting && quality == kBestQuality;
    const int jpegQuality = quality >= kBestQuality ? kBestQualityUsed : quality;
    const double share = resolutionSetting > 0 ? std::min(kBackgroundShare, kBackgroundShare * resolutionSetting / resolution_)
                                               : kBackgroundShare;
    if (!full && !reduce(page, std::max(share, kSmallestBackgroundShare))) return 0;
    PdfImage& back = images_[background];
    back.x = back.y = 0;
    back.width = widthPoints();
    back.height = heightPoints();
    return codePicture(page, jpegQuality, back) ? 1 : 0;
}

}  // namespace varnel::pdf
