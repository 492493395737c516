// Character and non-character sets for measuring the engines: the JIS
// character classes, and boxes that hold no character (blank, speckles,
// pictures, blobs).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

struct GlyphSet {
    const char* name;
    std::vector<std::uint16_t> codes;  // Shift-JIS
};

// JIS level-1 kanji (0x889F..0x9872), hiragana and katakana, full-width
// digits, full-width Latin letters, and punctuation and symbols of row 1/2.
std::vector<GlyphSet> japaneseGlyphSets();
// Every step-th code of a set, for tests that must stay fast.
std::vector<std::uint16_t> sample(const std::vector<std::uint16_t>& codes, std::size_t step);
QString characterOf(std::uint16_t code);

enum class NonTextKind { Blank, Speckles, Picture, Blob };
const char* nameOf(NonTextKind kind);

// Draws count boxes of a kind on a white canvas, 20 to 200 pixels a side at
// 300 dpi (blobs from 70, one and a half character cells), scaled to dpi;
// returns the canvas and the boxes.
struct NonTextBoxes {
    QImage canvas;
    std::vector<QRect> boxes;
};
NonTextBoxes drawNonTextBoxes(NonTextKind kind, int count, int dpi, unsigned seed);
