// The request block of GetRecg and InstantRecognize: the caller's result
// buffers with counts and capacities, and the options of the text assembly.
// Fields keep the order and integer widths of the block; pointers are native.
// The caller allocates it as a movable global memory block and frees it.
#pragma once

#include <cstdint>

struct TextChar;
struct TextRect;

struct GetRecgParam {
    std::int32_t mode;
    std::int16_t userByte;             // written into the multilingual server's character records
    TextChar* records;
    std::int16_t recordCount;          // in and out
    std::int16_t recordCapacity;
    TextRect* rects;
    std::int16_t rectCount;            // in and out
    std::int16_t rectCapacity;
    std::uint8_t* confidences;         // one class per rectangle index, or null
    std::int16_t confidenceCount;      // in and out
    std::int16_t reserved28;
    std::int16_t englishEngineForced;  // in: 1 = languages 1..2000 go to the English engine; out: 2
    std::int32_t reserved32;
    std::int32_t reserved36;
    std::int16_t halfWidthOn;
    std::int16_t halfWidthListBytes;   // length of halfWidthList in bytes
    const char* halfWidthList;         // double-byte characters converted to half width
    std::int16_t cellSeparator;        // 0 tab, 1 comma
    std::int16_t fieldEndCode;         // 1 tab, 2 comma, else line feed
    std::int16_t hyphenJoining;
    std::int16_t statusDisplay;        // stop box and status shown
    const char* rubyTargets;
    const char* rubyStartMark;
    const char* rubyEndMark;
    std::int16_t engineKind;           // 10 and 11 select engine sets 1 and 2, else set 3
    std::uint8_t reserved70[16];
    std::int32_t dropTextInFigures;    // 1 = leave out fields and characters inside figures
    std::int32_t minCharSize;
    std::int32_t maxCharSize;
    std::int32_t engineFlags;          // handed to the field recognition of the engines
    std::int32_t lowQuality;
    std::uint8_t reserved106[8];
};
