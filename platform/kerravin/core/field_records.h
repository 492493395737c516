// Field reading over the layout records: the lines of a field in, their text
// lists out (see line_reader.h for how a line is read).
#pragma once

#include "glyph_classifier.h"  // for CodeFilter
#include "line_reader.h"       // for Writing

struct CPICT_INFO;
struct Fld;
struct FldLine;

namespace engine {

class RecognitionEngine;

// Results of readFieldLines.
constexpr int kFieldRead = 1;
constexpr int kFieldEngineFailed = 0;  // engine not open or image unreadable
constexpr int kFieldOutOfMemory = -111;

// Reads every line of the field into the line's result list, FldLine::chars
// (replacing a list that is there). The line's segmentation list,
// FldLine::text, when it holds boxes, is the
// segmentation to choose from: its records in order are the base boxes, and
// a record's alternative chain (records of mark -2) holds merged boxes that
// start at it; boxes the segmentation left unread are read here. A line
// without boxes is segmented from its image. Records are allocated with the
// layout library's allocator, as the layout library releases them.
int readFieldLines(RecognitionEngine& engine, const CPICT_INFO& image, Fld& field, Writing writing,
                   const CodeFilter& allowed);

}  // namespace engine
