// Reference shapes of one font kept on disk between runs: rendering and
// measuring every character of a font takes most of a second of a page's
// reading. A file is named by a hash of everything the features depend on
// and holds that description in full, so a changed font file, size,
// character set, renderer or feature extraction makes a new file and is
// never answered from an old one. The files live in
// $XDG_CACHE_HOME/varnel/reference-shapes (else
// ~/.cache/varnel/reference-shapes); without either nothing is kept.
//
// A stored file is used where it lies: mapped read-only, its pages are the
// page cache's own, neither copied nor cleared. Files are only ever
// replaced whole (written aside, then renamed over), never rewritten in
// place, so a mapping stays whole for as long as it is held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyph_feature.h"  // for GlyphFeature

namespace engine {

// Bytes used where they lie; memory holds them (a file's mapping, or the
// memory they were built in) for as long as any copy of it lives.
struct HeldBytes {
    std::span<const char> bytes;
    std::shared_ptr<const void> memory;
};

// A font's reference shapes: per shape its code and its features, in two
// arrays kept apart, so that the classifier reads the features as they lie.
// They lie in a stored file's mapping or, freshly rendered, in memory of
// their own; memory holds them for as long as any copy lives.
struct ReferenceShapes {
    std::span<const std::uint16_t> codes;
    std::span<const GlyphFeature> features;
    std::shared_ptr<const void> memory;

    std::size_t size() const { return codes.size(); }
    // Takes rendered shapes over; codes and features of the same length.
    static ReferenceShapes of(std::vector<std::uint16_t> codes, std::vector<GlyphFeature> features);
};

// What a font's reference shapes depend on, in words (the cache key).
// fingerprint: the feature of one character rendered with the font, which
// changes with the renderer and the feature extraction.
std::string referenceKey(const std::string& fontPath, int faceIndex, int pixelSize, const std::vector<std::uint16_t>& codes,
                         const GlyphFeature& fingerprint);

// The shapes stored under key, mapped; nothing when there are none or the
// file is not whole, not ours or its checksum does not match.
std::optional<ReferenceShapes> loadReferenceShapes(const std::string& key);
// Stores them under key; failures (no cache folder, full disk) only cost the
// next run the rendering.
void storeReferenceShapes(const std::string& key, const ReferenceShapes& shapes);

// Tables built from reference shapes (the coarse index), kept beside them:
// building them takes longer than reading them. key: everything the tables
// depend on, the shapes' keys among it. Mapped as the shapes are; nothing
// when there are none, or the file is not whole or its checksum does not
// match. A file's contents start at a multiple of kStoredAlignment bytes
// (and a mapping at a page), so what is aligned within them stays so.
constexpr std::size_t kStoredAlignment = 64;
std::optional<HeldBytes> loadBuiltTables(const std::string& key);
void storeBuiltTables(const std::string& key, std::span<const char> tables);

}  // namespace engine
