// Character shapes rendered from the system's installed fonts: the reference
// shapes the glyph classifier matches against.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ink_image.h"  // for InkImage

namespace engine {

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

// Finds an installed font by family name through fontconfig; an empty path
// when no font of exactly that family is installed.
FontFile findFont(const std::string& family);

// How a renderer draws the strokes: as the font draws them, or spread as
// ink spreads into the strokes of old print and a blurred low-resolution
// scan thickens them (counters narrow, close strokes touch).
enum class Strokes { AsDrawn, Spread };

// One open font face at one pixel size.
class GlyphRenderer {
public:
    static std::unique_ptr<GlyphRenderer> open(const FontFile& font, int pixelSize, Strokes strokes = Strokes::AsDrawn);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Monochrome rendering of one character; empty when the font lacks it.
    InkImage render(char32_t character) const;
    int pixelSize() const { return pixelSize_; }

private:
    struct Private;
    GlyphRenderer(std::unique_ptr<Private> d, int pixelSize, Strokes strokes);
    std::unique_ptr<Private> d_;
    int pixelSize_;
    Strokes strokes_;
};

}  // namespace engine
