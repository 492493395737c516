// The attribute block of a field: what the user chose for an area and what
// layout decided about it. Native layout in memory; the 58-byte form of the
// field file is written by the record serialiser. Comments give the offset of
// each field in that form.
#pragma once

#include <cstdint>

struct FldAttr {
    std::uint8_t flag;                    // 0: kept; 1 in template field records
    std::uint8_t fixedArea;               // 1: 0 ordinary, 1 fixed area, 2 page area of layout-guided binarisation
    std::uint8_t areaType;                // 2: 0 auto, 1 text+figures, 2 text, 255 table, 254 figure, 253 excluded, 252 drawn line
    std::uint8_t multilingual;            // 3: set by layout
    std::uint8_t mixedEuropean;           // 4: Japanese text with European words
    std::uint8_t mixingGrade;             // 5: 1..3
    std::uint8_t removeUnreadable;        // 6
    std::uint8_t smallFieldCheck;         // 7
    std::uint8_t reserved8[2];            // 8
    std::uint8_t detectLanguage;          // 10
    std::int16_t language;                // 11: RecgLanguageCode
    std::int16_t option13;                // 13: kept; program default 9
    std::int16_t option15;                // 15: kept
    std::uint8_t direction;               // 17: 0 horizontal, 1 vertical, 2/3 measured, 4 decide by page
    std::uint8_t classCode;               // 18: 'd' text, 'e' figure, 'f' group, 'g' line/cell, 'i' drawn line
    std::uint8_t layoutOpt1;              // 19
    std::uint8_t layoutOpt2;              // 20
    std::uint8_t layoutOpt3;              // 21
    std::uint8_t wholeAreaExtent;         // 22
    std::uint8_t noCellMerge;             // 23
    std::uint8_t directionFlag;           // 24: a single column of text
    std::uint8_t hDottedCellLines;        // 25
    std::uint8_t vDottedCellLines;        // 26
    std::uint8_t hDottedLines;            // 27
    std::uint8_t vDottedLines;            // 28
    std::uint8_t splitAtIndentation;      // 29
    std::uint8_t splitAtLineSize;         // 30
    std::uint8_t outputBlanks;            // 31
    std::uint8_t deleteRuby;              // 32
    std::uint8_t insertRuby;              // 33
    std::uint8_t removeTouchingLines;     // 34
    std::uint8_t removeUnderlines;        // 35
    std::uint8_t option36;                // 36: kept
    std::uint8_t fixedChars;              // 37: characters boxed one by one
    std::int16_t directionFlag2;          // 38: no-split flags
    std::int16_t directionFlag3;          // 40
    std::uint8_t reserved42[2];           // 42
    const void* userPatterns;             // 44: the library's user-pattern path table (0 in files)
    std::uint8_t lineFeedMode;            // 48: 0 block ends, 1 every line, 2 natural
    std::uint8_t reserved49;              // 49
    std::int16_t charKinds[2];            // 50: character kinds handed to the engine
    std::uint8_t layoutChoice1;           // 54: manual ruled-line setting
    std::uint8_t layoutChoice2;           // 55: horizontal rules are not row separators
    std::int16_t layoutChoice3;           // 56: low byte 1: vertical rules are not column separators
};

// Area types of FldAttr::areaType.
enum FldAreaType : std::uint8_t {
    kAreaAuto = 0,
    kAreaTextWithFigures = 1,
    kAreaText = 2,
    kAreaDrawnLine = 252,
    kAreaExcluded = 253,
    kAreaFigure = 254,
    kAreaTable = 255,
};

// Class letters of FldAttr::classCode.
enum FldClass : std::uint8_t {
    kClassText = 'd',
    kClassFigure = 'e',
    kClassGroup = 'f',
    kClassLineOrCell = 'g',
    kClassDrawnLine = 'i',
};

// Kinds of FldAttr::fixedArea.
enum FldFixedArea : std::uint8_t {
    kAreaOrdinary = 0,
    kAreaFixed = 1,
    // The page area that layout-guided binarisation lays out.
    kAreaBinarisationPage = 2,
};

// Writing directions of FldAttr::direction.
enum FldDirection : std::uint8_t {
    kDirectionHorizontal = 0,
    kDirectionVertical = 1,
    // Layout's own: the directions it measured for an area left to it.
    kDirectionMeasuredHorizontal = 2,
    kDirectionMeasuredVertical = 3,
    kDirectionByPage = 4,
};

inline bool isHorizontalDirection(std::uint8_t direction) {
    return direction == kDirectionHorizontal || direction == kDirectionMeasuredHorizontal;
}

// RecgLanguageCode, the language of FldAttr::language: the same numbers in the
// program, both libraries and the field file. Codes 1 to 2000 go to the
// multilingual library when it is loaded, else to the English engine.
enum RecgLanguageCode : std::int16_t {
    kLanguageJapanese = 0,
    kLanguageEnglish = 1,
    // Japanese with European words.
    kLanguageJapaneseWithEuropean = 99,
    // The options dialog's European entry n is code n + 1001.
    kLanguageEuropeanBase = 1001,
    kLanguageFirstEuropean = 1002,
    // The last code laid out and read as multilingual text.
    kLanguageLastMultilingual = 2000,
};

// Codes the multilingual library reads when it is loaded.
inline bool isMultilingualLanguage(std::int16_t language) {
    return language >= kLanguageEnglish && language <= kLanguageLastMultilingual;
}

// An area of alphabetic text: marked multilingual by layout, or, before
// layout decided, one whose language is English.
inline bool isAlphabeticArea(const FldAttr& a) {
    return a.multilingual == 1 || (a.multilingual == 0 && a.language == kLanguageEnglish);
}
