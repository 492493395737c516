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

// Eight pixels from p as the bits of a byte, the first pixel lowest: the
// top bit of each byte is set where the byte is not zero, then the eight top
// bits are gathered by one multiplication, whose partial products fall on
// distinct bits.
std::uint8_t inkBitsOfEight(const std::uint8_t* p) {
    constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kGather = 0x0102040810204080ULL;
    std::uint64_t pixels;
    std::memcpy(&pixels, p, sizeof pixels);
    const std::uint64_t inked = (((pixels & kLowSevenBits) + kLowSevenBits) | pixels) & ~kLowSevenBits;
    return static_cast<std::uint8_t>(((inked >> 7) * kGather) >> 56);
}

}  // namespace

int CharReading::firstScore() const { return candidates.empty() ? kNoInkScore : candidates.front().score; }

float bodyTextEm(int dpi) { return (dpi > 0 ? dpi : 300) * 10.5f / 72.0f; }

CharReading readCharacter(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                          const CodeFilter& allowed) {
    return readInk(classifier, image, box, inkBounds(image, box), emSize, allowed);
}

void ReadingMemo::makeKey(const InkImage& image, const BoxRect& ink, float emSize) {
    // The size, the ink's extent and its pixels row by row, eight a byte: a
    // row's last byte holds fewer when its width is no multiple of eight,
    // which the extent tells apart.
    const int extent[2] = {ink.width(), ink.height()};
    key_.resize(sizeof emSize + sizeof extent);
    std::memcpy(key_.data(), &emSize, sizeof emSize);
    std::memcpy(key_.data() + sizeof emSize, extent, sizeof extent);
    const int width = ink.width();
    key_.reserve(key_.size() + static_cast<std::size_t>(ink.height()) * ((width + 7) / 8));
    for (int y = ink.top; y <= ink.bottom; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width + ink.left];
        int x = 0;
        for (; x + 8 <= width; x += 8) key_.push_back(static_cast<char>(inkBitsOfEight(row + x)));
        if (x < width) {
            unsigned bits = 0;
            for (int bit = 0; x < width; ++x, ++bit) bits |= (row[x] != 0 ? 1u : 0u) << bit;
            key_.push_back(static_cast<char>(bits));
        }
    }
}

CharReading ReadingMemo::read(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                              const CodeFilter& allowed) {
    const BoxRect ink = inkBounds(image, box);
    if (allowed || ink.isEmpty()) return readInk(classifier, image, box, ink, emSize, allowed);
    makeKey(image, ink, emSize);
    if (const auto known = readings_.find(key_); known != readings_.end()) {
        return {box, ink, known->second};
    }
    // Bounded: a long run of pages starts afresh rather than grow.
    if (readings_.size() >= kMemoLimit) readings_.clear();
    CharReading reading = readInk(classifier, image, box, ink, emSize, allowed);
    readings_.emplace(key_, reading.candidates);
    return reading;
}

}  // namespace engine
