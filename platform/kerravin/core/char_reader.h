// Reading of one character box: its ink is matched against the reference
// shapes and the nearest codes become the candidates with their scores.
#pragma once

#include <cstdint>
#include <vector>

#include "glyph_classifier.h"  // for GlyphClassifier, CodeFilter
#include "ink_image.h"         // for InkImage, BoxRect

namespace engine {

constexpr int kMaxCandidates = 10;

struct Candidate {
    std::uint16_t code;
    int score;  // lower is better
};

struct CharReading {
    BoxRect box;   // the box read, in the coordinates of the image given
    BoxRect ink;   // its ink; empty for a blank box
    std::vector<Candidate> candidates;  // best first; none for a blank box

    int firstScore() const;  // kNoInkScore without candidates
};

// The size a body-text character (10.5 pt) has at a resolution: what a lone
// box is measured against when no line tells its size.
float bodyTextEm(int dpi);

// Reads box of image; emSize is the character size the box is measured
// against (see bodyTextEm), allowed restricts the codes.
CharReading readCharacter(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                          const CodeFilter& allowed);

}  // namespace engine
