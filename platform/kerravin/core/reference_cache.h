// Reference shapes of one font kept on disk between runs: rendering and
// measuring every character of a font takes most of a second of a page's
// reading, reading the features back a few milliseconds. A file is named by
// a hash of everything the features depend on and holds that description
// in full, so a changed font file, size, character set, renderer or feature
// extraction makes a new file and is never answered from an old one. The
// files live in $XDG_CACHE_HOME/varnel/reference-shapes (else
// ~/.cache/varnel/reference-shapes); without either nothing is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glyph_feature.h"  // for GlyphFeature

namespace engine {

struct ReferenceShape {
    std::uint16_t code;
    GlyphFeature feature;
};

// What a font's reference shapes depend on, in words (the cache key).
// fingerprint: the feature of one character rendered with the font, which
// changes with the renderer and the feature extraction.
std::string referenceKey(const std::string& fontPath, int faceIndex, int pixelSize, const std::vector<std::uint16_t>& codes,
                         const GlyphFeature& fingerprint);

// The shapes stored under key; nothing when there are none or the file is
// not whole.
std::optional<std::vector<ReferenceShape>> loadReferenceShapes(const std::string& key);
// Stores them under key; failures (no cache folder, full disk) only cost the
// next run the rendering.
void storeReferenceShapes(const std::string& key, const std::vector<ReferenceShape>& shapes);

}  // namespace engine
