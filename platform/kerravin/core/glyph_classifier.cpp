#include "glyph_classifier.h"

#include <algorithm>
#include <array>
#include <future>
#include <unordered_map>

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

// The font's reference shapes: stored ones when they are there, else
// rendered and stored.
std::vector<ReferenceShape> renderReferences(const std::vector<CodedCharacter>& characters, const FontFile& font, int pixelSize) {
    std::vector<ReferenceShape> references;
    const auto renderer = GlyphRenderer::open(font, pixelSize);
    if (!renderer) return references;
    std::vector<std::uint16_t> codes;
    codes.reserve(characters.size());
    for (const CodedCharacter& character : characters) codes.push_back(character.code);
    const std::string key = referenceKey(font.path, font.faceIndex, pixelSize, codes, fingerprintOf(characters, *renderer));
    if (auto stored = loadReferenceShapes(key)) return std::move(*stored);
    references.reserve(characters.size());
    for (const CodedCharacter& character : characters) {
        const InkImage glyph = renderer->render(character.character);
        const BoxRect ink = inkBounds(glyph);
        if (ink.isEmpty()) continue;
        references.push_back({character.code, extractFeature(glyph, ink, static_cast<float>(pixelSize))});
    }
    storeReferenceShapes(key, references);
    return references;
}

}  // namespace

std::unique_ptr<GlyphClassifier> GlyphClassifier::build(const std::vector<CodedCharacter>& characters,
                                                        const std::vector<std::string>& fontFamilies, int pixelSize) {
    // Fonts render independently: one task each.
    std::vector<std::future<std::vector<ReferenceShape>>> tasks;
    for (const std::string& family : fontFamilies) {
        const FontFile font = findFont(family);
        if (font.path.empty()) continue;
        tasks.push_back(std::async(std::launch::async, renderReferences, std::cref(characters), font, pixelSize));
    }
    std::vector<std::vector<ReferenceShape>> fonts;
    std::size_t count = 0;
    for (auto& task : tasks) {
        fonts.push_back(task.get());
        count += fonts.back().size();
    }
    // Some ten megabytes: reserved at once rather than grown and copied.
    std::unique_ptr<GlyphClassifier> classifier(new GlyphClassifier);
    classifier->codes_.reserve(count);
    classifier->features_.reserve(count);
    std::vector<float> coarse;
    coarse.reserve(count * kCoarseSize);
    for (const std::vector<ReferenceShape>& references : fonts) {
        if (references.empty()) continue;
        ++classifier->fontCount_;
        for (const ReferenceShape& reference : references) {
            classifier->firstReference_.emplace(reference.code, static_cast<std::uint32_t>(classifier->codes_.size()));
            classifier->codes_.push_back(reference.code);
            coarse.insert(coarse.end(), reference.feature.coarse.begin(), reference.feature.coarse.end());
            classifier->features_.push_back(reference.feature);
        }
    }
    if (classifier->codes_.empty()) return nullptr;
    classifier->coarse_ = CoarseIndex(coarse);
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
    fineDistances(glyph, features_.data(), features_.size(), indices.data(), nearest.size(), fine.data());
    std::unordered_map<std::uint16_t, float> bestPerCode;
    for (std::size_t n = 0; n < nearest.size(); ++n) {
        const std::uint32_t i = indices[n];
        const float distance = fine[n] + kSizeWeight * sizePenalty(glyph, features_[i]);
        auto [it, inserted] = bestPerCode.emplace(codes_[i], distance);
        if (!inserted) it->second = std::min(it->second, distance);
    }
    std::vector<ShapeMatch> matches;
    for (const auto& [code, distance] : bestPerCode) matches.push_back({code, distance});
    std::sort(matches.begin(), matches.end(), [](const ShapeMatch& a, const ShapeMatch& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.code < b.code;
    });
    if (matches.size() > static_cast<std::size_t>(maxCandidates)) matches.resize(maxCandidates);
    return matches;
}

float GlyphClassifier::relativeHeight(std::uint16_t code) const {
    const auto it = firstReference_.find(code);
    return it == firstReference_.end() ? 0 : features_[it->second].relHeight;
}

float GlyphClassifier::relativeWidth(std::uint16_t code) const {
    const auto it = firstReference_.find(code);
    return it == firstReference_.end() ? 0 : features_[it->second].relWidth;
}

}  // namespace engine
