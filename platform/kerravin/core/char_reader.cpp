#include "char_reader.h"

#include <algorithm>
#include <cstring>

#include "ink_statistics.h"  // for measureInk, isNotACharacter
#include "score_scale.h"     // for scoreOfDistance, kNoInkScore

namespace engine {
namespace {

// Readings a memo keeps before it starts afresh: some pages' worth.
constexpr std::size_t kMemoLimit = 20000;

// Solid symbols (★●◆■▲▼): solid ink of character size reads as them.
constexpr std::uint16_t kSolidSymbols[] = {0x819A, 0x819C, 0x819F, 0x81A1, 0x81A3, 0x81A5};
constexpr float kLargestSymbol = 1.2f;  // in character sizes

bool isSolidSymbolOfCharacterSize(const std::vector<ShapeMatch>& matches, const BoxRect& ink, float em) {
    if (matches.empty() || std::max(ink.width(), ink.height()) > kLargestSymbol * em) return false;
    return std::find(std::begin(kSolidSymbols), std::end(kSolidSymbols), matches.front().code) != std::end(kSolidSymbols);
}

// readCharacter of a box whose ink bounds are known.
CharReading readInk(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, const BoxRect& ink,
                    float emSize, const CodeFilter& allowed) {
    CharReading reading;
    reading.box = box;
    reading.ink = ink;
    if (reading.ink.isEmpty()) return reading;
    // A character larger than the expected size is measured against itself.
    const float em = std::max(emSize, std::max(reading.ink.width(), reading.ink.height()) / 0.92f);
    const GlyphFeature feature = extractFeature(image, reading.ink, em);
    const std::vector<ShapeMatch> matches = classifier.classify(feature, kMaxCandidates, allowed);
    // Ink that cannot be a character keeps its nearest shapes as candidates
    // but is scored unreadable.
    const bool notACharacter = isNotACharacter(measureInk(image, reading.ink, emSize), emSize) &&
                               !isSolidSymbolOfCharacterSize(matches, reading.ink, emSize);
    const int penalty = notACharacter ? kNotACharacterPenalty : 0;
    reading.candidates.reserve(matches.size());
    for (const ShapeMatch& match : matches)
        reading.candidates.push_back({match.code, std::min(scoreOfDistance(match.distance) + penalty, kWorstScore)});
    return reading;
}

}  // namespace

int CharReading::firstScore() const { return candidates.empty() ? kNoInkScore : candidates.front().score; }

float bodyTextEm(int dpi) { return (dpi > 0 ? dpi : 300) * 10.5f / 72.0f; }

CharReading readCharacter(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                          const CodeFilter& allowed) {
    return readInk(classifier, image, box, inkBounds(image, box), emSize, allowed);
}

CharReading ReadingMemo::read(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                              const CodeFilter& allowed) {
    const BoxRect ink = inkBounds(image, box);
    if (allowed || ink.isEmpty()) return readInk(classifier, image, box, ink, emSize, allowed);
    // The key: the size, the ink's extent and its pixels, eight a byte.
    std::string key(sizeof emSize + 2 * sizeof(int), '\0');
    const int extent[2] = {ink.width(), ink.height()};
    std::memcpy(key.data(), &emSize, sizeof emSize);
    std::memcpy(key.data() + sizeof emSize, extent, sizeof extent);
    key.reserve(key.size() + (static_cast<std::size_t>(ink.width()) * ink.height() + 7) / 8);
    unsigned bits = 0, count = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = ink.left; x <= ink.right; ++x) {
            bits = bits << 1 | (row[x] != 0 ? 1u : 0u);
            if (++count == 8) {
                key.push_back(static_cast<char>(bits));
                bits = count = 0;
            }
        }
    }
    if (count > 0) key.push_back(static_cast<char>(bits));
    if (const auto known = readings_.find(key); known != readings_.end()) {
        return {box, ink, known->second};
    }
    // Bounded: a long run of pages starts afresh rather than grow.
    if (readings_.size() >= kMemoLimit) readings_.clear();
    CharReading reading = readInk(classifier, image, box, ink, emSize, allowed);
    readings_.emplace(std::move(key), reading.candidates);
    return reading;
}

}  // namespace engine
