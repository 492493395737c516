// The engine's letters as TextChar records: characters with negative
// rectangle indexes, spaces, line feeds and tabs, and area marks (line
// boundaries, code 1, and area ends, code 2) with row, column and area
// number; then the records laid out area by area into the caller's buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "area_slots.h"  // for AreaSlot
#include "kernelapi.h"   // for LETTER
#include "textchar.h"

namespace tessoran {

// Where converted records and rectangles go.
struct ConversionTarget {
    TextChar* records;       // the work array
    int freeRecords;         // records it still holds
    TextRect* rects;         // the caller's rectangle array
    std::int16_t* highestRect;  // in/out: highest index in use
    int lastRectIndex;       // highest index the caller has room for
};

// What the conversion needs to know of the request and the language.
struct ConversionOptions {
    bool layoutMode = false;
    int zoneBase = 0;          // zones of earlier batches
    int engineLanguage = 0;    // the language the letters were read in
    std::uint8_t userByte = 0;
    bool hyphenJoining = false;
    std::int16_t confidence = 0;
    std::int16_t pageAreaTotal = 0;
};

// Converts letters (in zone order) into records. Returns the number of
// records written. Conversion stops, keeping what it wrote, when the next
// record would leave fewer than one free record or a letter would need a
// rectangle beyond lastRectIndex.
int convertLetters(const LETTER* letters, int letterCount, const std::vector<AreaSlot>& slots,
                   const ConversionTarget& target, const ConversionOptions& options);

// Fetches the engine's letters of the server's page, converts them and
// frees them with the recognition data. -1 when they cannot be fetched or
// freed, else the records written.
int convertTxbLetters(const std::vector<AreaSlot>& slots, const ConversionTarget& target,
                      const ConversionOptions& options);

// Copies the converted records area by area into output, giving each area
// the next number of areaCounter. Returns the records copied.
int distributeTxbRecords(TextChar* output, int freeRecords, const TextChar* work, int workCount,
                         const std::vector<AreaSlot>& slots, Fld* first, int count, const TextRect* rects,
                         std::int16_t* areaCounter);

}  // namespace tessoran
