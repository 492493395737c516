/*
 * Looks up an installed font's file by family name and draws its characters as one-bit ink images.
 * The path and face index from findFont go to GlyphRenderer::open, which hands out a renderer only
 * once the face is loaded and sized. Each render call then overwrites the face's single glyph
 * slot, so one renderer must not draw in two threads at once, although render is const.
 */
#include "font_glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>

namespace engine {
namespace {

// Spread strokes grow by a 24th of the character size, FreeType's own
// synthetic bold: old print's spread ink at 200 dpi (0.6 pixels a side of
// a 29-pixel character) blurred by the scan.
constexpr int kSpreadDivisor = 24;

}  // namespace

FontFile findFont(const std::string& family) {
    FontFile found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return found;
    // FcFontMatch needs both substitutions applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return found;
    // fontconfig always answers with some font: accept it only when one of
    // its family names is the one asked for.
    bool sameFamily = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (family == reinterpret_cast<const char*>(name)) sameFamily = true;
    FcChar8* file = nullptr;
    int index = 0;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.faceIndex = index;
    }
    // The file name belongs to the match, so it is copied into found.path before this.
    FcPatternDestroy(match);
    return found;
}

struct GlyphRenderer::Private {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

GlyphRenderer::GlyphRenderer(std::unique_ptr<Private> d, int pixelSize, Strokes strokes)
    : d_(std::move(d)), pixelSize_(pixelSize), strokes_(strokes) {}

// The face goes before the library that owns it; either is null when open failed early.
GlyphRenderer::~GlyphRenderer() {
    if (d_->face) FT_Done_Face(d_->face);
    if (d_->library) FT_Done_FreeType(d_->library);
}

std::unique_ptr<GlyphRenderer> GlyphRenderer::open(const FontFile& font, int pixelSize, Strokes strokes) {
    if (font.path.empty()) return nullptr;
    auto d = std::make_unique<Private>();
    if (FT_Init_FreeType(&d->library) != 0) return nullptr;
    // Wrapped before the face is opened, so that a failure below releases the library through the
    // destructor.
    std::unique_ptr<GlyphRenderer> renderer(new GlyphRenderer(std::move(d), pixelSize, strokes));
    if (FT_New_Face(renderer->d_->library, font.path.c_str(), font.faceIndex, &renderer->d_->face) != 0 ||
        FT_Set_Pixel_Sizes(renderer->d_->face, 0, pixelSize) != 0)
        return nullptr;
    return renderer;
}

InkImage GlyphRenderer::render(char32_t character) const {
    const FT_UInt index = FT_Get_Char_Index(d_->face, character);
    // Index 0 is the font's missing-glyph shape, which would otherwise pass for the character.
    if (index == 0) return {};
    if (strokes_ == Strokes::AsDrawn) {
        if (FT_Load_Glyph(d_->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return {};
    } else {
        FT_GlyphSlot slot = d_->face->glyph;
        // Emboldening needs an outline, hence no embedded bitmaps, and must precede rendering. The
        // strength is in 64ths of a pixel: a size of 48 gives 48 * 64 / 24 = 128, two pixels.
        if (FT_Load_Glyph(d_->face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0 ||
            slot->format != FT_GLYPH_FORMAT_OUTLINE ||
            FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(pixelSize_) * 64 / kSpreadDivisor) != 0 ||
            FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return {};
    }
    const FT_Bitmap& bitmap = d_->face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0) return {};
    InkImage image(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        // Eight pixels a byte, leftmost in the highest bit: x = 10 tests 0x20 of byte 1.
        for (int x = 0; x < image.width; ++x)
            if (row[x >> 3] & (0x80 >> (x & 7))) image.setInk(x, y);
    }
    return image;
}

}  // namespace engine
