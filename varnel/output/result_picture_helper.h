// Pictures of the HTML-family writers: the page image and picture settings of
// the page being written, figure areas cut out of the page image into
// numbered JPEG files beside the output file ("report001.jpg", ...) or
// into bitmaps, and the whole page with its recognised text painted out (in the
// paper's colour) for a page background.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "document/dib_pict.h"  // for ScopedPict, PackedDib
#include "textchar.h"            // for TextRect

namespace varnel::document {

class COcrResultImageHelper {
public:
    virtual ~COcrResultImageHelper() = default;

    // The page's image and geometry; the picture resolution is the wanted one
    // limited to the page's, and 72 when either is 72 or less.
    void SetPageImage(const std::string& imagePath, int width, int height, int resolution, int multiLevel,
                      int rotation, int wantedResolution, int quality);
    // Counter + 1; beside the output file, its stem + "%03d" + ".jpg"; name
    // receives the same without the folder.
    int MakeImageFileName(const std::string& outputPath, std::string& fullPath, std::string* name);
    // The rectangle of the page image as JPEG at the picture resolution.
    bool SaveFigureImage(const TextRect& rect, const std::string& target) const;
    // As SaveFigureImage with the given character rectangles (and cells)
    // painted over first with the paper's colour around each.
    bool SavePageImage(const TextRect& rect, const std::string& target, std::span<const TextRect> painted) const;
    // The rectangle of the page image at the picture resolution as a packed
    // DIB, with the painted rectangles painted over as SavePageImage does; no image when the page cannot
    // be read or cut.
    PackedDib FigureDib(const TextRect& rect, std::span<const TextRect> painted = {}) const;

    const std::string& imagePath() const { return imagePath_; }
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }
    int imageDpi() const { return resolution_; }
    int pictureDpi() const { return pictureDpi_; }
    double pictureScale() const { return scale_; }

private:
    // The decoded page image, loaded by the first picture of the page.
    const CPICT_INFO* pageImage() const;
    // The rectangle cut out of the page image (into cut) with the painted
    // rectangles painted over, shrunk (into scaled) to the picture resolution: the
    // one to use, or null on failure.
    CPICT_INFO* cutOut(const TextRect& rect, std::span<const TextRect> painted, ScopedPict& cut,
                             ScopedPict& scaled) const;

    std::string imagePath_;
    mutable std::unique_ptr<ScopedPict> page_;
    int width_ = 0, height_ = 0;
    int resolution_ = 400;
    int multiLevel_ = 0, rotation_ = 0;
    int pictureDpi_ = 72;
    double scale_ = 0.18;
    int quality_ = 0;
    int counter_ = 0;
};

}  // namespace varnel::document
