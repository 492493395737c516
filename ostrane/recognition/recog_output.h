// The library's one recognition-output state: the caller's record, rectangle
// and confidence buffers with their counts, and the options of the text
// assembly. GetRecg loads it from its request block, InstantRecognize from
// beginRecogOutput; the engine paths append to it; the caller reads the
// counts back afterwards.
#pragma once

#include <cstdint>

struct GetRecgParam;
struct TextChar;
struct TextRect;

namespace ostrane {

// The result of a writer that reached the capacity rule.
inline constexpr int kBufferFull = -1;

struct RecogOutput {
    TextChar* records;
    int recordCount;
    int recordCapacity;
    TextRect* rects;             // entry 0 never used: the count is the highest index in use
    int rectCount;
    int rectCapacity;
    std::uint8_t* confidences;   // indexed like rects, or null
    int confidenceCount;

    std::int32_t mode;
    std::uint8_t userByte;       // for the multilingual server's records
    std::uint8_t cellSeparator;  // 9 or 44
    std::uint8_t fieldEndCode;   // 10, 9 or 44
    bool hyphenJoining;
    int statusDisplay;           // non-zero: stop box and status shown
    std::int16_t statusWord;     // written back into the request block
    bool halfWidthOn;
    int halfWidthListBytes;
    const char* halfWidthList;   // double-byte characters, or null
    const char* rubyTargets;     // base mark
    const char* rubyStartMark;
    const char* rubyEndMark;
    int engineSet;               // 1, 2 or 3
    bool englishForced;          // languages 1..2000 never go to the multilingual server
    bool dropTextInFigures;
    std::int32_t engineFlags;
};

RecogOutput& recogOutput();

// Prepares the state for a private run: the two buffers and capacities, all
// counts 0, no confidence buffer, status word 2, tab between cells, line feed
// at field ends, half-width conversion on, engine set 3, the library's own
// ruby marks and the stop-box switch. Returns 0.
int beginRecogOutput(TextChar* records, int recordCapacity, TextRect* rects, int rectCapacity, int statusDisplay);
// The numbers of records and rectangles in the buffers; null pointers are skipped.
void getRecogOutputCounts(int* recordCount, int* rectCount);

// Loads the state from a request block (the options that the block leaves
// alone keep their values).
void loadRecogOutput(const GetRecgParam& request);
// Writes the three counts back into the request block and marks it answered
// (status word at the English-engine switch).
void storeRecogOutputCounts(GetRecgParam& request);

// Confidence class of a first-candidate score: 8 for 900 or less, 7 below
// 1000, then one class less per hundred down to 1 from 1500 on.
int confidenceClass(int score);

// The writers. Each follows the capacity rule: a record is committed only
// while the new record count stays within capacity - 2, and a new rectangle
// index within the rectangle capacity - 2; nothing is written otherwise.
// Appends a record; kBufferFull or 1.
int appendTextChar(const TextChar& record);
// Appends a character record, first storing rect (when given) at the next
// rectangle index and setting rectIndex to +index, or -index when negative
// is set; with a confidence buffer, stores confidenceClass(score) at the
// rectangle count. kBufferFull (nothing written) or 1.
int appendCharacter(TextChar record, const TextRect* rect, bool negative, int score);
// Stores a rectangle at the next index without a record; the index, or kBufferFull.
int appendRect(const TextRect& rect);
// True when the record buffer has reached its limit: the next record overflows.
bool recordBufferAtLimit();

}  // namespace ostrane
