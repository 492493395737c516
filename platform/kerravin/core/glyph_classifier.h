// Nearest-neighbour character classifier over shapes rendered from installed
// fonts. A candidate's distance is the squared feature distance to the
// nearest reference shape of its code, plus a small penalty for a size that
// does not fit the character cell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coarse_index.h"   // for CoarseIndex
#include "code_table.h"     // for CodedCharacter
#include "glyph_feature.h"  // for GlyphFeature
#include "reference_cache.h"  // for ReferenceShapes

namespace engine {

struct ShapeMatch {
    std::uint16_t code;
    float distance;
};

// Which codes may be answered; empty function: all.
using CodeFilter = std::function<bool(std::uint16_t)>;

class GlyphClassifier {
public:
    // Renders every character with every installed font of fontFamilies at
    // pixelSize, as drawn and with spread strokes (font_glyphs.h); fonts that
    // are missing are left out. Null when no font of the list is installed.
    static std::unique_ptr<GlyphClassifier> build(const std::vector<CodedCharacter>& characters,
                                                  const std::vector<std::string>& fontFamilies, int pixelSize);

    // Up to maxCandidates codes, nearest first, each code once.
    std::vector<ShapeMatch> classify(const GlyphFeature& glyph, int maxCandidates, const CodeFilter& allowed) const;

    std::size_t referenceCount() const { return codes_.size(); }
    // Installed fonts whose shapes it holds (each as drawn and with spread strokes).
    int fontCount() const { return fontCount_; }
    // Ink height of a code's reference shape in em units (0 when unknown).
    float relativeHeight(std::uint16_t code) const;
    float relativeWidth(std::uint16_t code) const;

private:
    GlyphClassifier() = default;
    // A code's ink size in em units, from its first reference: kept apart
    // from the shapes, where asking for it would read a shape's memory.
    struct CodeSize {
        float relWidth, relHeight;
    };
    const CodeSize* sizeOf(std::uint16_t code) const;  // null for a code without shapes
    const GlyphFeature& featureOf(std::uint32_t reference) const;
    // The short list of references whose codes allowed lets through.
    std::vector<CoarseNeighbour> nearestAllowed(const GlyphFeature& glyph, const CodeFilter& allowed) const;

    // Each font's shapes where they lie (a stored file's mapping, or the
    // memory they were rendered into), one font after the other: a
    // reference's index counts through them in this order.
    std::vector<ReferenceShapes> fonts_;
    int fontCount_ = 0;
    std::vector<std::uint16_t> codes_;  // per reference index, its code: all fonts' codes in one array
    CoarseIndex coarse_;  // the references' coarse features, for the fast pre-selection
    // The codes with shapes in order, and their sizes in the same order: a
    // code is looked up among the few kilobytes of codes alone.
    std::vector<std::uint16_t> sizedCodes_;
    std::vector<CodeSize> codeSizes_;
    // Each code's references, in the order of sizedCodes_: those of code c
    // are codeReferences_[codeReferenceStarts_[c] .. codeReferenceStarts_[c + 1]).
    std::vector<std::uint32_t> codeReferences_;
    std::vector<std::uint32_t> codeReferenceStarts_;
};

}  // namespace engine
