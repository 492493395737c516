// The types of the multilingual server's entry points as the library binds
// them by ordinal. Each must be the type of the function the server
// exports: a call through a pointer of another function type is undefined
// (and stops a build with the function sanitizer).
#pragma once

#include <cstdint>

#include "windef.h"  // for HWND, HGLOBAL

struct Fld;
// The server's font record, which the library only keeps and hands over.
struct LOGFONTA;

namespace ostrane::multilingual_entries {

using InitServer = int (*)(HWND window, std::int32_t language, const char* programFolder, std::int32_t endMode,
                           std::int32_t imageState, const char* learningFolder, const char* workFolder);
using SetParam = int (*)(HWND window, std::int32_t* language, std::int16_t* learningModeIndex,
                         std::int16_t* endMode, std::int16_t* imageState, char* learningFile,
                         std::int16_t* confidence);
using SetFont = int (*)(const LOGFONTA* font);
using SetConfidence = int (*)(std::int32_t value);
using StartDoc = int (*)(HWND window);
using EndDoc = int (*)();
using SetImage = int (*)(const std::uint8_t* bits, std::int32_t width, std::int32_t height, std::int32_t dpi);
using Recognize = int (*)(HWND window, Fld* first, std::int16_t count, HGLOBAL request, std::int16_t* areaCounter,
                          std::int16_t language, std::int32_t flags);

}  // namespace ostrane::multilingual_entries
