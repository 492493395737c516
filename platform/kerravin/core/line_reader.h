// Field reading of one text line. Character boxes come from the line image,
// never from Tesseract (its symbol boxes are unreliable):
//   1. the line's ink is cut into pieces: connected components, those that
//      share most of their extent along the line taken together;
//   2. every run of up to kMaxPiecesPerCharacter neighbouring pieces no longer
//      than kWidestCharacter character sizes is a possible character and is
//      read by the shape classifier;
//   3. Tesseract reads the whole line once (not where the shapes decide
//      alone, see shapesDecide, nor a line of faint or strewn ink that no
//      box of reads as a character: noise); a dynamic programme chooses the
//      segmentation and aligns Tesseract's characters with it at once: a
//      character whose candidates hold Tesseract's answer costs less
//      (kContextBonus), unmatched characters and skipped answers cost
//      kAlignmentPenalty. Each character's cost is weighted by the share of
//      the line it covers, so the number of characters does not bias the
//      choice.
//   4. Where Tesseract's answer is among a character's candidates it becomes
//      the first candidate (with the best shape score); but in a line of
//      kanji and katakana prose, where it and the first candidate are a
//      katakana and a kanji of the same strokes (ニ and 二), the first one
//      stays: the shapes see the size that tells them apart, and Tesseract,
//      taught on modern prose, reads the katakana particles as numbers. So
//      does, in such prose, a first candidate that is the old form of a
//      kanji (氣, 當) the language model cannot name, read at least fairly
//      (kOldFormLimit), where the model answers its new form (気) or is
//      unsure (below kSureAnswer) of a look-alike (営): the model has no
//      other answer for it; and such an old form the shapes rank close after
//      the first (kOldFormMargin) where the model answers its new form (衞
//      after 衛). Either way the answer confirms that candidate, whether
//      the shapes offered the answer or not.
//      Where it is not and
//      the shapes read poorly (first score at least kRecognisedLimit), it is
//      put first with that poor score, so the character stays doubtful
//      (not where the model is as unsure: below kConfidenceAtRecognisedLimit);
//      so it is where the shapes read only fairly (kClearShapeScore) and
//      the language model is confident (kConfidentAnswer) of an answer of
//      many strokes (an ideograph or a Hangul syllable);
//      elsewhere the shape order stands. A box the shapes read poorly
//      that is as long as two or three characters (kMaxHeldCharacters)
//      may hold that many touching ones: it takes as many answers, each on
//      its equal part of the box, with the shapes' poor score.
// The same programme chooses among the alternatives of a segmentation made
// by the caller (SegmentGraph).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "char_reader.h"  // for CharReading
#include "code_table.h"   // for Script

namespace engine {

enum class Writing { Horizontal, Vertical };

// Possible characters of a line: nodes 0..nodeCount-1 are cut positions in
// reading order; a segment joins two of them with its reading.
struct Segment {
    int from = 0, to = 0;  // nodes, from < to
    CharReading reading;
    float share = 0;       // part of the line it covers, in character sizes
};

struct SegmentGraph {
    int nodeCount = 0;
    std::vector<Segment> segments;
};

// Whether the language model can name a character: its character set holds
// it. Empty: it names every one.
using NamedByModel = std::function<bool(char32_t)>;

// Ink pieces of a line image in reading order.
std::vector<BoxRect> inkPieces(const InkImage& line, Writing writing);

// All possible characters of a line image (steps 1 and 2).
SegmentGraph segmentLine(const InkImage& line, Writing writing, const GlyphClassifier& classifier,
                         const CodeFilter& allowed);

// Steps 3 and 4: the best path through the graph, aligned with the line's
// text as the language model read it (may be empty); confidences, when
// there is one per character of lineText, are the language model's (0..100);
// named tells the characters the language model can name.
std::vector<CharReading> choosePath(const SegmentGraph& graph, const std::u32string& lineText, Script script,
                                    const std::vector<float>& confidences = {}, const NamedByModel& named = {});

// In a horizontal line, a ring read as a raised one (゜, °) whose ink lies
// in the lower half of the line's ink becomes the full stop 。, with the
// first score: the three are rings of one shape that only their place in
// the line tells apart, and spread ink makes a full stop's ring as thick
// as the marks' references with spread strokes.
void settleLowRings(std::vector<CharReading>& path, Writing writing, Script script);

// Whether the shapes alone decide what choosePath chooses, whatever the
// language model reads: every segment from one node to the next (the finest
// segmentation) reads below kClearShapeScore, none of its other candidates
// could win even where the line's text confirms it, and every wider segment,
// even confirmed, costs more than the finest segments it spans unconfirmed.
// choosePath then gives the finest segments' first candidates with any text,
// so the line need not be read by the language model.
bool shapesDecide(const SegmentGraph& graph);

// Whether no possible character of a line reads as one (every first score
// above kUnreadableLimit): any path through it is unreadable to the shapes.
bool readsNoCharacter(const SegmentGraph& graph);

// Whether a line's ink is strewn too thinly for text: the ink of its finest
// segments covers less than kTextInkCover of the length from the first to
// the last. Dust along a picture's edge is taken for such a line.
bool isStrewnInk(const SegmentGraph& graph, Writing writing);

// Whether a line's chosen characters are noise rather than text: the shapes
// find every one unreadable and the language model read few characters
// (languageModelCharacters) where the path has many.
bool isNoiseLine(const std::vector<CharReading>& path, std::size_t languageModelCharacters);

// Whether the ink of a line's finest segments is long enough to hold the
// given number of characters, each at least kShortestCharacter character
// sizes (the widest segment's ink across the line) long.
bool holdsCharacters(const SegmentGraph& graph, Writing writing, std::size_t characters);

// Whether a character can be ruby, the reading spelled out beside a word:
// kana, the long-vowel mark and the repetition marks (ゝゞヽヾ and the
// vertical 〱〲〳〴〵).
bool isRubyCharacter(char32_t c);

// The size the characters of a line have: its ink thickness across the
// reading direction.
float lineEm(const InkImage& line, Writing writing);

}  // namespace engine
