// The engines' score scale. Callers judge a first candidate's score by fixed
// limits (lower is better): below 1100 it counts as recognised, above 1150 as
// unreadable, and confidence classes change at 900, 1000 and 1500. Shape
// distances are mapped linearly onto that scale (distance 0 to kScoreAtZero,
// kDistanceAtRecognisedLimit to 1100). Measured with tools/probe_engine's
// engine_accuracy (kerravin_test keeps a sample):
//   - isolated IPA Mincho and IPA Gothic glyphs (10.5 pt at 300 dpi) of the
//     JIS level-1 kanji and the kana: all below 1100, 95 % below 710;
//   - blank boxes: no candidate and kNoInkScore;
//   - speckles, dithered pictures and solid areas larger than a character
//     (ink_statistics.h adds kNotACharacterPenalty): 98.5 to 100 % above
//     1150.
#pragma once

#include <cstdint>

namespace engine {

constexpr int kRecognisedLimit = 1100;  // callers: below it a character is recognised
constexpr int kUnreadableLimit = 1150;  // callers: above it a box is unreadable
constexpr int kNoInkScore = 2000;       // a box without ink: nothing to read
constexpr int kWorstScore = 1999;       // the largest score a candidate gets
// Added to every candidate of a box whose ink is dust, a dithered picture or
// a solid area (ink_statistics.h): it lifts even the nearest shape above
// kUnreadableLimit.
constexpr int kNotACharacterPenalty = 700;

constexpr int kScoreAtZero = 500;
constexpr float kDistanceAtRecognisedLimit = 0.12f;

// Score of a squared shape distance, 500..1999.
int scoreOfDistance(float squaredDistance);

// Score of a character that the language model read with its own box:
// Tesseract's confidence (0..100) mapped linearly, full confidence to
// kScoreAtZero and kConfidenceAtRecognisedLimit to kRecognisedLimit.
// Tesseract's LSTM reads a character right far more often than not at
// confidences of 60 and above and rarely below 40.
constexpr float kConfidenceAtRecognisedLimit = 40.0f;
int scoreOfConfidence(float confidence);

}  // namespace engine
