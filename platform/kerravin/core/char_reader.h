// Reading of one character box: its ink is matched against the reference
// shapes and the nearest codes become the candidates with their scores.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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

// Readings of ink already read. A reading depends only on the ink inside
// its ink bounds and on the character size it is measured against, and the
// layout library asks for the same ink again in boxes of other margins, of
// other lines' passes and of other segmentations: those are answered from
// here. Only unrestricted readings are kept (a code filter cannot be told
// apart from another).
class ReadingMemo {
public:
    // What readCharacter answers.
    CharReading read(const GlyphClassifier& classifier, const InkImage& image, const BoxRect& box, float emSize,
                     const CodeFilter& allowed);
    void clear() { readings_.clear(); }
    // The readings kept.
    std::size_t size() const { return readings_.size(); }

private:
    // key_ := what tells ink inside ink bounds, read at emSize, apart.
    void makeKey(const InkImage& image, const BoxRect& ink, float emSize);

    std::unordered_map<std::string, std::vector<Candidate>> readings_;
    std::string key_;  // the current read's key, kept for its buffer
};

}  // namespace engine
