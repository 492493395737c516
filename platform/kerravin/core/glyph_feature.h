// Shape features of one character: directional stroke-edge histograms over a
// grid of zones, the classic feature of printed Japanese character matching.
// The ink is scaled into a square (aspect ratio kept), its gradient is split
// into four orientations and summed per zone; square roots and unit length
// make a Euclidean distance between two features a shape dissimilarity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ink_image.h"  // for InkImage, BoxRect

namespace engine {

constexpr int kFineZones = 8;          // zones per side of the fine feature
constexpr int kCoarseZones = 4;        // zones per side of the pre-selection feature
constexpr int kOrientations = 4;       // 0, 45, 90 and 135 degrees
constexpr int kFineSize = kFineZones * kFineZones * kOrientations;
constexpr int kCoarseSize = kCoarseZones * kCoarseZones * kOrientations;

struct GlyphFeature {
    std::array<float, kFineSize> fine{};
    std::array<float, kCoarseSize> coarse{};
    float relWidth = 0;   // ink width / em size
    float relHeight = 0;  // ink height / em size
};

// Features of the ink inside inkBox (tight ink bounds in image coordinates);
// emSize is the full character size the box stands for (line height, or the
// size a body-text character has at the image's resolution).
GlyphFeature extractFeature(const InkImage& image, const BoxRect& inkBox, float emSize);

// Squared shape distance (0 same shape, 2 nothing in common).
float fineDistance(const GlyphFeature& a, const GlyphFeature& b);

// fineDistance(glyph, references[indices[i]]) into distances[i] for each of
// count indices, the same in every bit, several references at once.
void fineDistances(const GlyphFeature& glyph, const GlyphFeature* references, const std::uint32_t* indices,
                   std::size_t count, float* distances);

// Penalty for a size that does not fit: squared log ratios of the relative
// width and height, limited so that size only decides between similar shapes.
float sizePenalty(const GlyphFeature& glyph, const GlyphFeature& reference);

}  // namespace engine
