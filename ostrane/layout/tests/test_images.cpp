/*
 * Builds, edits and reads back the pictures the threshold tests run on. The make functions clear
 * the descriptor they are given and then attach a fresh buffer, so one OwnedImage can be refilled.
 * The 1-bit helpers go through pixelOf and setPixelOf, which agree on one layout: a set bit is
 * black and the leftmost pixel sits in the high bit. Loading runs from library decoding through
 * depth conversion and Qt scaling, and ends in makeGray. The pixel accessors check no bounds, so
 * coordinates must lie inside the buffer.
 */
#include "test_images.h"

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <random>

#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for depth conversions, ClearCPictInfo

OwnedImage::OwnedImage() { InitCPictInfo(&info); }
OwnedImage::~OwnedImage() { ClearCPictInfo(&info); }

void makeBinary(OwnedImage& image, int bytesPerRow, int height, int width) {
    ClearCPictInfo(image.get());
    image->bitsPerPixel = 1;
    image->bytesPerRow = bytesPerRow;
    // Four bytes per row without a width give 32 pixels.
    image->width = width < 0 ? 8 * bytesPerRow : width;
    image->height = height;
    image->xDpi = image->yDpi = image->effectiveDpi = 400;
    // Zeroed bytes read as white. The extra byte keeps the request above zero for an empty image.
    image->bits = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(bytesPerRow) * height + 1, 1));
}

void makeGray(OwnedImage& image, int width, int height, int value, int dpi) {
    ClearCPictInfo(image.get());
    image->bitsPerPixel = 8;
    image->width = width;
    // Width 5 takes 8 bytes per row, width 8 stays at 8.
    image->bytesPerRow = (width + 3) / 4 * 4;
    image->height = height;
    image->xDpi = image->yDpi = image->effectiveDpi = static_cast<std::int16_t>(dpi);
    const std::size_t size = static_cast<std::size_t>(image->bytesPerRow) * height;
    image->bits = static_cast<std::uint8_t*>(std::malloc(size + 1));
    std::memset(image->bits, value, size);
}

bool pixelOf(const CPICT_INFO& image, int x, int y) {
    // For x = 10 this tests byte 1 of the row with mask 0x20.
    return (image.bits[static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + (x >> 3)] & (0x80u >> (x & 7))) != 0;
}

int blackPixelCount(const CPICT_INFO& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += pixelOf(image, x, y);
    return count;
}

void setPixelOf(CPICT_INFO& image, int x, int y, bool black) {
    std::uint8_t& byte = image.bits[static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + (x >> 3)];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = black ? (byte | bit) : (byte & ~bit);
}

std::uint8_t& grayAt(CPICT_INFO& image, int x, int y) {
    return image.bits[static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x];
}

void drawRows(CPICT_INFO& image, const std::vector<std::string>& rows, int x0, int y0) {
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) setPixelOf(image, x0 + x, y0 + y, rows[y][x] == '#');
}

std::vector<std::string> rowsOf(const CPICT_INFO& image, int x0, int y0, int width, int height) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + height; ++y) {
        std::string row;
        for (int x = x0; x < x0 + width; ++x) row += pixelOf(image, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

void makeRandomBinary(OwnedImage& image, int bytesPerRow, int height, unsigned seed, int blackPercent) {
    makeBinary(image, bytesPerRow, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    // Draws run from 0 to 99, so 0 percent leaves the image white and 100 makes it black.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8 * bytesPerRow; ++x) setPixelOf(image.info, x, y, percent(random) < blackPercent);
}

// Every failure returns before makeGray, so the caller's image then keeps its former content.
bool loadGrayImage(OwnedImage& image, const std::string& path, double scale) {
    OwnedImage loaded;
    std::string name = path;
    loaded->fileName = name.data();
    if (LoadImageFileProc(loaded.get(), 0, 0) != 1) return false;
    loaded->fileName = nullptr;
    // Every depth goes through 24-bit colour to gray.
    OwnedImage colour, gray;
    const CPICT_INFO* asColour = loaded.get();
    if (loaded->bitsPerPixel != 24) {
        if (Convert8BitImageTo24BitImage(loaded.get(), colour.get()) != 1) return false;
        asColour = colour.get();
    }
    if (Convert24BitColorImageTo8BitGrayscaleImage(asColour, gray.get()) != 1) return false;
    const int dpi = gray->xDpi > 0 ? gray->xDpi : 300;
    // Wraps the buffer without copying it, so gray must outlive page.
    QImage page(gray->bits, gray->width, gray->height, gray->bytesPerRow, QImage::Format_Grayscale8);
    if (scale != 1.0) page = page.scaledToWidth(static_cast<int>(gray->width * scale), Qt::SmoothTransformation);
    // The resolution shrinks or grows with the page: 300 dpi at scale 0.5 becomes 150.
    makeGray(image, page.width(), page.height(), 255, static_cast<int>(dpi * scale));
    // Copied row by row because the two strides may differ.
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow, page.constScanLine(y),
                    page.width());
    return true;
}

bool loadGrayPage(OwnedImage& image, const std::string& name, double scale) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    // An unset variable gives false before any file is tried.
    return shared && loadGrayImage(image, std::string(shared) + "/data/pages/" + name, scale);
}
