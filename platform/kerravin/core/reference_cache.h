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

// A font's reference shapes: per shape its code and its features, kept
// apart so that the classifier takes the features over as they are.
struct ReferenceShapes {
    std::vector<std::uint16_t> codes;
    std::vector<GlyphFeature> features;

    std::size_t size() const { return codes.size(); }
    void reserve(std::size_t count) {
        codes.reserve(count);
        features.reserve(count);
    }
    void push_back(std::uint16_t code, const GlyphFeature& feature) {
        codes.push_back(code);
        features.push_back(feature);
    }
};

// What a font's reference shapes depend on, in words (the cache key).
// fingerprint: the feature of one character rendered with the font, which
// changes with the renderer and the feature extraction.
std::string referenceKey(const std::string& fontPath, int faceIndex, int pixelSize, const std::vector<std::uint16_t>& codes,
                         const GlyphFeature& fingerprint);

// The shapes stored under key; nothing when there are none or the file is
// not whole. capacity: room reserved for at least that many shapes (only
// address space until written), so that a caller appends further fonts'
// shapes without moving these.
std::optional<ReferenceShapes> loadReferenceShapes(const std::string& key, std::size_t capacity = 0);
// Stores them under key; failures (no cache folder, full disk) only cost the
// next run the rendering.
void storeReferenceShapes(const std::string& key, const ReferenceShapes& shapes);

// Tables built from reference shapes (the coarse index), kept beside them:
// building them takes longer than reading them. key: everything the tables
// depend on, the shapes' keys among it. Nothing when there are none, or
// the file is not whole or its checksum does not match.
std::optional<std::vector<char>> loadBuiltTables(const std::string& key);
void storeBuiltTables(const std::string& key, const std::vector<char>& tables);

}  // namespace engine
