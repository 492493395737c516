#include "glyph_classifier.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <future>
#include <string>
#include <utility>

#include "font_glyphs.h"      // for findFont, GlyphRenderer
#include "reference_cache.h"  // for loadReferenceShapes, storeReferenceShapes

namespace engine {
namespace {

// References whose coarse distance is among the smallest are compared finely;
// 64 keeps every true answer of the calibration sets in the short list.
constexpr std::size_t kShortList = 64;

// Weight of the size penalty against the shape distance: enough to part
// shapes that differ in size only (small and large kana, ー and 一 at
// different sizes), too little to overrule a shape.
constexpr float kSizeWeight = 0.25f;

// The features of the first character the font has: they change when the
// renderer or the feature extraction does, and so name the stored shapes.
GlyphFeature fingerprintOf(const std::vector<CodedCharacter>& characters, const GlyphRenderer& renderer) {
    for (const CodedCharacter& character : characters) {
        const InkImage glyph = renderer.render(character.character);
        if (const BoxRect ink = inkBounds(glyph); !ink.isEmpty())
            return extractFeature(glyph, ink, static_cast<float>(renderer.pixelSize()));
    }
    return {};
}

// A font's reference shapes and the key they are stored under.
struct FontShapes {
    std::string key;
    ReferenceShapes shapes;
};

// The font's reference shapes: stored ones when they are there, else
// rendered and stored. capacity: see loadReferenceShapes.
FontShapes renderReferences(const std::vector<CodedCharacter>& characters, const FontFile& font, int pixelSize,
                            std::size_t capacity) {
    FontShapes references;
    const auto renderer = GlyphRenderer::open(font, pixelSize);
    if (!renderer) return references;
    std::vector<std::uint16_t> codes;
    codes.reserve(characters.size());
    for (const CodedCharacter& character : characters) codes.push_back(character.code);
    references.key = referenceKey(font.path, font.faceIndex, pixelSize, codes, fingerprintOf(characters, *renderer));
    if (auto stored = loadReferenceShapes(references.key, capacity)) {
        references.shapes = std::move(*stored);
        return references;
    }
    references.shapes.reserve(std::max(characters.size(), capacity));
    for (const CodedCharacter& character : characters) {
        const InkImage glyph = renderer->render(character.character);
        const BoxRect ink = inkBounds(glyph);
        if (ink.isEmpty()) continue;
        references.shapes.push_back(character.code, extractFeature(glyph, ink, static_cast<float>(pixelSize)));
    }
    storeReferenceShapes(references.key, references.shapes);
    return references;
}

// The coarse index of all fonts' shapes: stored tables when they are there
// and fit, else built and stored. The tables depend on the shapes alone,
// which their keys name.
CoarseIndex coarseIndexOf(const std::vector<GlyphFeature>& features, const std::string& shapeKeys) {
    // The coarse values are read where they lie, inside the full features.
    static_assert(sizeof(GlyphFeature) % sizeof(float) == 0 && offsetof(GlyphFeature, coarse) % sizeof(float) == 0);
    const float* coarse = features.front().coarse.data();
    constexpr std::size_t kStride = sizeof(GlyphFeature) / sizeof(float);
    const std::string key = "coarse index of " + std::to_string(features.size()) + " shapes: " + shapeKeys;
    if (const auto tables = loadBuiltTables(key))
        if (auto stored = CoarseIndex::fromTables(coarse, features.size(), kStride, *tables)) return std::move(*stored);
    CoarseIndex index(coarse, features.size(), kStride);
    storeBuiltTables(key, index.tables());
    return index;
}

}  // namespace

std::unique_ptr<GlyphClassifier> GlyphClassifier::build(const std::vector<CodedCharacter>& characters,
                                                        const std::vector<std::string>& fontFamilies, int pixelSize) {
    std::vector<FontFile> fonts;
    for (const std::string& family : fontFamilies)
        if (FontFile font = findFont(family); !font.path.empty()) fonts.push_back(std::move(font));
    // Fonts render independently: one task each. The first font's shapes
    // leave room for all fonts' (a font has at most one per character), so
    // they become the classifier's own and only the further fonts' are
    // copied after them: some ten megabytes each.
    std::vector<std::future<FontShapes>> tasks;
    for (std::size_t f = 0; f < fonts.size(); ++f)
        tasks.push_back(std::async(std::launch::async, renderReferences, std::cref(characters), fonts[f], pixelSize,
                                   f == 0 ? characters.size() * fonts.size() : std::size_t{0}));
    std::unique_ptr<GlyphClassifier> classifier(new GlyphClassifier);
    std::string shapeKeys;
    for (auto& task : tasks) {
        FontShapes font = task.get();
        ReferenceShapes& references = font.shapes;
        if (references.size() == 0) continue;
        ++classifier->fontCount_;
        shapeKeys += "[" + font.key + "]";
        if (classifier->codes_.empty()) {
            classifier->codes_ = std::move(references.codes);
            classifier->features_ = std::move(references.features);
        } else {
            classifier->codes_.insert(classifier->codes_.end(), references.codes.begin(), references.codes.end());
            classifier->features_.insert(classifier->features_.end(), references.features.begin(), references.features.end());
        }
    }
    if (classifier->codes_.empty()) return nullptr;
    // By code, the sizes of each code's first reference.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> firstReferences;
    firstReferences.reserve(classifier->codes_.size());
    for (std::size_t i = 0; i < classifier->codes_.size(); ++i)
        firstReferences.emplace_back(classifier->codes_[i], static_cast<std::uint32_t>(i));
    std::sort(firstReferences.begin(), firstReferences.end());
    for (const auto& [code, i] : firstReferences)
        if (classifier->sizedCodes_.empty() || classifier->sizedCodes_.back() != code) {
            classifier->sizedCodes_.push_back(code);
            classifier->codeSizes_.push_back({classifier->features_[i].relWidth, classifier->features_[i].relHeight});
        }
    classifier->coarse_ = coarseIndexOf(classifier->features_, shapeKeys);
    return classifier;
}

std::vector<ShapeMatch> GlyphClassifier::classify(const GlyphFeature& glyph, int maxCandidates, const CodeFilter& allowed) const {
    std::vector<CoarseNeighbour> nearest;
    if (allowed)
        nearest = coarse_.nearest(glyph.coarse.data(), kShortList, [&](std::uint32_t i) { return allowed(codes_[i]); });
    else
        nearest = coarse_.nearest(glyph.coarse.data(), kShortList);

    std::array<std::uint32_t, kShortList> indices;
    std::array<float, kShortList> fine;
    for (std::size_t n = 0; n < nearest.size(); ++n) indices[n] = nearest[n].second;
    fineDistances(glyph, features_.data(), indices.data(), nearest.size(), fine.data());
    // Nearest first; a code's first entry is its nearest reference, and the
    // codes' first entries come in the order of their distances.
    std::array<ShapeMatch, kShortList> byDistance;
    for (std::size_t n = 0; n < nearest.size(); ++n) {
        const std::uint32_t i = indices[n];
        byDistance[n] = {codes_[i], fine[n] + kSizeWeight * sizePenalty(glyph, features_[i])};
    }
    std::sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(nearest.size()),
              [](const ShapeMatch& a, const ShapeMatch& b) { return a.distance != b.distance ? a.distance < b.distance : a.code < b.code; });
    const auto wanted = static_cast<std::size_t>(std::max(maxCandidates, 0));
    std::vector<ShapeMatch> matches;
    matches.reserve(wanted);
    for (std::size_t n = 0; n < nearest.size() && matches.size() < wanted; ++n) {
        const auto seen = [&](const ShapeMatch& match) { return match.code == byDistance[n].code; };
        if (std::none_of(matches.begin(), matches.end(), seen)) matches.push_back(byDistance[n]);
    }
    return matches;
}

const GlyphClassifier::CodeSize* GlyphClassifier::sizeOf(std::uint16_t code) const {
    const auto it = std::lower_bound(sizedCodes_.begin(), sizedCodes_.end(), code);
    return it != sizedCodes_.end() && *it == code ? &codeSizes_[static_cast<std::size_t>(it - sizedCodes_.begin())] : nullptr;
}

float GlyphClassifier::relativeHeight(std::uint16_t code) const {
    const CodeSize* size = sizeOf(code);
    return size ? size->relHeight : 0;
}

float GlyphClassifier::relativeWidth(std::uint16_t code) const {
    const CodeSize* size = sizeOf(code);
    return size ? size->relWidth : 0;
}

}  // namespace engine
