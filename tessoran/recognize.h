// Field recognition of the multilingual server: the caller's fields become
// engine zones, the engine reads them with the status box showing its
// progress, and the letters become the caller's records.
#pragma once

#include <cstdint>

#include "fld.h"
#include "windef.h"  // for HWND, HGLOBAL

namespace tessoran {

// Largest number of cells a table is read with in one pass; larger tables
// are read in batches of at least this many zones, cut at row ends.
inline constexpr int kMaxZonesPerPass = 400;

// Sets the engine's languages for an engine number (flags: the European
// languages of kMultiEuropean). 0, or -1 for a number outside the table or
// languages the engine refuses.
int setEngineLanguages(int engineNumber, std::int32_t flags);

int recognizeFields(HWND window, Fld* fields, int count, HGLOBAL request, std::int16_t* areaCounter,
                    std::int16_t languageCode, std::int32_t languageFlags);

}  // namespace tessoran
