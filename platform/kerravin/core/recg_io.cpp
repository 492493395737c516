/*
 * Copies character readings into the fixed arrays of a Recg record and wraps raw one-bit pixels as
 * an image. Both writeReading forms go through writeCandidates and differ in where the point size
 * comes from: each candidate's own share of its cell, or one em for the whole reading. No state is
 * kept between calls, and a record's box is read here but not written.
 */
#include "recg_io.h"

#include <algorithm>
#include <cmath>

#include "fld_line.h"          // for FldLine
#include "glyph_classifier.h"  // for GlyphClassifier::relativeHeight
#include "recg.h"              // for Recg
#include "score_scale.h"       // for kNoInkScore

namespace engine {
namespace {

// Line measures among FldLine::lineValues, as the segmentation keeps them.
constexpr int kLineCharWidth = 1;
constexpr int kLineCharHeight = 2;

}  // namespace

BoxRect boxOfRecord(const Recg& record) { return {record.left, record.top, record.right, record.bottom}; }

namespace {

std::uint8_t pointsOf(float pixels, int dpi) {
    if (pixels <= 0 || dpi <= 0) return 0;
    // 50 pixels at 300 dpi give 12 points. The lower bound of 1 keeps a tiny positive size apart
    // from 0, which stands for no usable size; the upper bound is what a byte holds.
    return static_cast<std::uint8_t>(std::clamp(std::lround(pixels * 72.0f / dpi), 1L, 255L));
}

// Codes, scores, candidate bytes and count of a reading; sizeOf gives a
// candidate's size in points.
template <class SizeOf>
void writeCandidates(Recg& record, const CharReading& reading, SizeOf sizeOf) {
    // A record may be reused, so slots beyond the new candidate count must not keep old values.
    std::fill(std::begin(record.codes), std::end(record.codes), 0);
    std::fill(std::begin(record.scores), std::end(record.scores), 0);
    std::fill(std::begin(record.candBytes), std::end(record.candBytes), 0);
    std::fill(std::begin(record.candSizes), std::end(record.candSizes), 0);
    const int count = std::min<int>(static_cast<int>(reading.candidates.size()), Recg::kMaxCandidates);
    record.candCount = static_cast<std::int16_t>(count);
    if (count == 0) {
        // With no candidates, code 0 and this score in the first slot mark the record.
        record.scores[0] = kNoInkScore;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Candidate& candidate = reading.candidates[i];
        record.codes[i] = candidate.code;
        record.scores[i] = static_cast<std::int16_t>(candidate.score);
        record.candBytes[i] = candidate.code > 0xFF ? 2 : 1;
        record.candSizes[i] = sizeOf(candidate.code);
    }
}

}  // namespace

void writeReading(Recg& record, const CharReading& reading, int dpi, const GlyphClassifier& classifier) {
    writeCandidates(record, reading, [&](std::uint16_t code) -> std::uint8_t {
        // Character size in points: the ink height over the share of the
        // character cell the code's shape fills.
        const float share = classifier.relativeHeight(code);
        // Ink 40 pixels high with a share of 0.8 means a 50 pixel character. A share of 0 would
        // divide by zero, so it gives size 0.
        return share > 0 ? pointsOf(reading.ink.height() / share, dpi) : 0;
    });
}

void writeReading(Recg& record, const CharReading& reading, int dpi, float emPixels) {
    const std::uint8_t points = pointsOf(emPixels, dpi);
    writeCandidates(record, reading, [points](std::uint16_t) { return points; });
}

float lineCharSize(const FldLine* line) {
    if (!line) return 0;
    return std::max(line->lineValues[kLineCharHeight], line->lineValues[kLineCharWidth]);
}

CPICT_INFO imageOverBits(const std::uint8_t* bits, int widthInBits, int height) {
    CPICT_INFO image{};
    // The image borrows the caller's buffer, which must outlive it.
    image.bits = const_cast<std::uint8_t*>(bits);
    image.width = widthInBits;
    // Rounds down, so the width must be a multiple of 8: 20 bits would give 2 bytes.
    image.bytesPerRow = widthInBits / 8;
    image.height = height;
    image.bitsPerPixel = 1;
    return image;
}

int copyCodes(const CharReading& reading, std::uint16_t* codes, int limit) {
    // Entries of codes from the returned count on are left untouched.
    const int count = std::min<int>(limit, static_cast<int>(reading.candidates.size()));
    for (int i = 0; i < count; ++i) codes[i] = reading.candidates[i].code;
    return count;
}

}  // namespace engine
