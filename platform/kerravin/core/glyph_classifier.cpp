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

// A code filter that lets at most this many codes through is asked about
// every code once (about 0.1 ms for the seven thousand) and only its codes'
// references are compared, some 25 ns each: the scan would meet and ask
// about most references before it had the short list's worth of them
// (0.35 ms for the kana alone). One that lets more through is left to the
// scan, which then asks only about near references.
constexpr std::size_t kFewAllowedCodes = 1000;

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
// rendered and stored.
FontShapes renderReferences(const std::vector<CodedCharacter>& characters, const FontFile& font, int pixelSize,
                            Strokes strokes) {
    FontShapes references;
    const auto renderer = GlyphRenderer::open(font, pixelSize, strokes);
    if (!renderer) return references;
    std::vector<std::uint16_t> codes;
    codes.reserve(characters.size());
    for (const CodedCharacter& character : characters) codes.push_back(character.code);
    const std::string drawn = strokes == Strokes::Spread ? font.path + " with spread strokes" : font.path;
    references.key = referenceKey(drawn, font.faceIndex, pixelSize, codes, fingerprintOf(characters, *renderer));
    if (auto stored = loadReferenceShapes(references.key)) {
        references.shapes = std::move(*stored);
        return references;
    }
    std::vector<std::uint16_t> shapeCodes;
    std::vector<GlyphFeature> features;
    shapeCodes.reserve(characters.size());
    features.reserve(characters.size());
    for (const CodedCharacter& character : characters) {
        const InkImage glyph = renderer->render(character.character);
        const BoxRect ink = inkBounds(glyph);
        if (ink.isEmpty()) continue;
        shapeCodes.push_back(character.code);
        features.push_back(extractFeature(glyph, ink, static_cast<float>(pixelSize)));
    }
    references.shapes = ReferenceShapes::of(std::move(shapeCodes), std::move(features));
    storeReferenceShapes(references.key, references.shapes);
    return references;
}

// The coarse index of the fonts' shapes, built. The coarse values are read
// where they lie, inside the full features; several fonts' features lie
// apart, and their coarse values are gathered into one stretch.
CoarseIndex buildCoarseIndex(const std::vector<ReferenceShapes>& fonts, std::size_t count) {
    static_assert(sizeof(GlyphFeature) % sizeof(float) == 0 && offsetof(GlyphFeature, coarse) % sizeof(float) == 0);
    constexpr std::size_t kStride = sizeof(GlyphFeature) / sizeof(float);
    if (fonts.size() == 1) return CoarseIndex(fonts.front().features.front().coarse.data(), count, kStride);
    std::vector<float> coarse;
    coarse.reserve(count * kCoarseSize);
    for (const ReferenceShapes& font : fonts)
        for (const GlyphFeature& feature : font.features) coarse.insert(coarse.end(), feature.coarse.begin(), feature.coarse.end());
    return CoarseIndex(coarse);
}

// The coarse index of all fonts' shapes: stored tables when they are there
// and fit, else built and stored. The tables depend on the shapes alone,
// which their keys name.
CoarseIndex coarseIndexOf(const std::vector<ReferenceShapes>& fonts, std::size_t count, const std::string& shapeKeys) {
    const std::string key = "coarse index of " + std::to_string(count) + " shapes: " + shapeKeys;
    if (auto tables = loadBuiltTables(key))
        if (auto stored = CoarseIndex::fromTables(count, tables->bytes, std::move(tables->memory))) return std::move(*stored);
    CoarseIndex index = buildCoarseIndex(fonts, count);
    storeBuiltTables(key, index.tables());
    return index;
}

}  // namespace

std::unique_ptr<GlyphClassifier> GlyphClassifier::build(const std::vector<CodedCharacter>& characters,
                                                        const std::vector<std::string>& fontFamilies, int pixelSize) {
    std::vector<FontFile> fonts;
    for (const std::string& family : fontFamilies)
        if (FontFile font = findFont(family); !font.path.empty()) fonts.push_back(std::move(font));
    // Fonts render independently: one task each. Each font's shapes stay
    // where they lie; only their codes are copied, two bytes a shape.
    // Each font gives its shapes as drawn and with spread strokes: the
    // shapes of old print and of blurred low-resolution scans.
    std::vector<std::future<FontShapes>> tasks;
    for (const Strokes strokes : {Strokes::AsDrawn, Strokes::Spread})
        for (const FontFile& font : fonts)
            tasks.push_back(std::async(std::launch::async, renderReferences, std::cref(characters), font, pixelSize, strokes));
    std::unique_ptr<GlyphClassifier> classifier(new GlyphClassifier);
    classifier->codes_.reserve(characters.size() * tasks.size());
    std::string shapeKeys;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        FontShapes font = tasks[t].get();
        if (font.shapes.size() == 0) continue;
        if (t < fonts.size()) ++classifier->fontCount_;  // the shapes as drawn come first
        shapeKeys += "[" + font.key + "]";
        classifier->codes_.insert(classifier->codes_.end(), font.shapes.codes.begin(), font.shapes.codes.end());
        classifier->fonts_.push_back(std::move(font.shapes));
    }
    if (classifier->codes_.empty()) return nullptr;
    // By code, the sizes of each code's first reference.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> firstReferences;
    firstReferences.reserve(classifier->codes_.size());
    for (std::size_t i = 0; i < classifier->codes_.size(); ++i)
        firstReferences.emplace_back(classifier->codes_[i], static_cast<std::uint32_t>(i));
    std::sort(firstReferences.begin(), firstReferences.end());
    classifier->codeReferences_.reserve(firstReferences.size());
    for (const auto& [code, i] : firstReferences) {
        if (classifier->sizedCodes_.empty() || classifier->sizedCodes_.back() != code) {
            classifier->sizedCodes_.push_back(code);
            const GlyphFeature& feature = classifier->featureOf(i);
            classifier->codeSizes_.push_back({feature.relWidth, feature.relHeight});
            classifier->codeReferenceStarts_.push_back(static_cast<std::uint32_t>(classifier->codeReferences_.size()));
        }
        classifier->codeReferences_.push_back(i);
    }
    classifier->codeReferenceStarts_.push_back(static_cast<std::uint32_t>(classifier->codeReferences_.size()));
    classifier->coarse_ = coarseIndexOf(classifier->fonts_, classifier->codes_.size(), shapeKeys);
    return classifier;
}

const GlyphFeature& GlyphClassifier::featureOf(std::uint32_t reference) const {
    for (const ReferenceShapes& font : fonts_) {
        if (reference < font.size()) return font.features[reference];
        reference -= static_cast<std::uint32_t>(font.size());
    }
    return fonts_.back().features.back();  // not reached: every reference index lies in a font
}

std::vector<CoarseNeighbour> GlyphClassifier::nearestAllowed(const GlyphFeature& glyph, const CodeFilter& allowed) const {
    std::vector<std::uint32_t> references;
    std::size_t allowedCodes = 0;
    // Asked from the last code down: a filter that lets many through lets
    // the kanji through, which come last, and is told from one that does
    // not soon.
    for (std::size_t c = sizedCodes_.size(); c-- > 0;) {
        if (!allowed(sizedCodes_[c])) continue;
        if (++allowedCodes > kFewAllowedCodes)
            return coarse_.nearest(glyph.coarse.data(), kShortList, [&](std::uint32_t i) { return allowed(codes_[i]); });
        references.insert(references.end(), codeReferences_.begin() + codeReferenceStarts_[c],
                          codeReferences_.begin() + codeReferenceStarts_[c + 1]);
    }
    return coarse_.nearestAmong(glyph.coarse.data(), references, kShortList);
}

std::vector<ShapeMatch> GlyphClassifier::classify(const GlyphFeature& glyph, int maxCandidates, const CodeFilter& allowed) const {
    const std::vector<CoarseNeighbour> nearest =
        allowed ? nearestAllowed(glyph, allowed) : coarse_.nearest(glyph.coarse.data(), kShortList);

    // The short list's fine distances font by font: each font's features
    // lie in memory of their own.
    std::array<float, kShortList> fine;
    std::array<const GlyphFeature*, kShortList> features;
    std::array<std::uint32_t, kShortList> inFont, places;
    std::array<float, kShortList> fontFine;
    std::uint32_t first = 0;  // the font's first reference index
    for (const ReferenceShapes& font : fonts_) {
        std::size_t taken = 0;
        for (std::size_t n = 0; n < nearest.size(); ++n)
            if (const std::uint32_t i = nearest[n].second; i >= first && i - first < font.size()) {
                inFont[taken] = i - first;
                places[taken++] = static_cast<std::uint32_t>(n);
                features[n] = &font.features[i - first];
            }
        fineDistances(glyph, font.features.data(), inFont.data(), taken, fontFine.data());
        for (std::size_t k = 0; k < taken; ++k) fine[places[k]] = fontFine[k];
        first += static_cast<std::uint32_t>(font.size());
    }
    // Nearest first; a code's first entry is its nearest reference, and the
    // codes' first entries come in the order of their distances.
    std::array<ShapeMatch, kShortList> byDistance;
    for (std::size_t n = 0; n < nearest.size(); ++n)
        byDistance[n] = {codes_[nearest[n].second], fine[n] + kSizeWeight * sizePenalty(glyph, *features[n])};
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
