// The shared vocabulary of line segmentation: box marks, the character
// classes the rules test, the fixed score thresholds, and small questions
// about boxes of a line's segmentation list.
#pragma once

#include <cstdint>

#include "recg.h"
#include "records/rect.h"  // for widthOf, heightOf

namespace ostrane {

// Decision marks of segmentation boxes.
enum SegBoxMark : std::int16_t {
    kSegUndecided = -1,
    kSegFragment = 5,          // small fragment waiting for its merge decision
    kSegDigitPairPiece = 10,   // one of two digits split out of one vertical-line box
    kSegLoneBetween = 20,      // single undecided box between settled boxes
    kSegSettledSmall = 30,     // settled small piece; also every 21st box of a long undecided run
    kSegSettledNarrow = 70,    // settled narrow piece
    kSegTwoBoxRunFirst = 80,   // first box of a two-box run scoring below the limit
    kSegNarrowPairFirst = 120, // first box of a narrow pair judged two characters
};
// Marks from this value up are left from earlier runs and read as undecided.
inline constexpr std::int16_t kSegStaleMarkFrom = 1005;

// Score thresholds (engine score units, lower is better).
inline constexpr int kSegInitialScoreLimit = 1100;
inline constexpr int kSegNoScore = 32767;  // a candidate that was not built
inline constexpr double kSegScoreLimitPerHeightScore = 1.7;  // score limit from the height box's score

inline bool inRange(std::uint16_t code, std::uint16_t low, std::uint16_t high) { return code >= low && code <= high; }
inline bool isFullwidthLetter(std::uint16_t code) { return inRange(code, 0x8260, 0x829A); }
inline bool isFullwidthDigit(std::uint16_t code) { return inRange(code, 0x824F, 0x8258); }
inline bool isSegKanji(std::uint16_t code) { return inRange(code, 0x889F, 0x9872) || inRange(code, 0x989F, 0xEA9F); }
// Punctuation a split piece may never be read as.
inline bool isExcludedPunct(std::uint16_t code) {
    return inRange(code, 0x8143, 0x8147) || code == 0x8165 || code == 0x8166;
}
// Codes of narrow shapes: of two equal-scoring pieces the wider one wins.
inline bool isNarrowShape(std::uint16_t code) {
    switch (code) {
        case 0x8144: case 0x8145: case 0x815B: case 0x817C: case 0x81AF:
        case 0x8250: case 0x8268: case 0x828C: case 0x88EA:
            return true;
        default:
            return inRange(code, 0x81A8, 0x81AB);
    }
}

inline int score(const Recg* box) { return box->scores[0]; }
inline std::uint16_t code(const Recg* box) { return box->codes[0]; }
// Plain functions, so that the passes can hand them over as measures.
inline int widthOf(const Recg* box) { return widthOf(*box); }
inline int heightOf(const Recg* box) { return heightOf(*box); }
inline bool isUndecided(const Recg* box) { return box->segMark == kSegUndecided; }
// A decision taken: marks 0..1004 other than -1.
inline bool isSettled(const Recg* box) { return box->segMark >= 0 && box->segMark < kSegStaleMarkFrom; }

// Turns the marks left from earlier runs (1005 and above) into undecided.
void clearStaleMarks(Recg* head);
// A box's neighbour inside the list, or null at the head.
inline Recg* nextIn(Recg* head, Recg* box) { return box->next != head ? box->next : nullptr; }
inline Recg* prevIn(Recg* head, Recg* box) { return box->prev != head ? box->prev : nullptr; }

}  // namespace ostrane
