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

// What a field reading writes into a line's result list besides the
// characters.
enum class Spacing {
    None,            // the characters alone: the caller finishes the text
    EuropeanWords,   // as an engine of European text: see below
};

// Reads every line of the field into the line's result list, FldLine::chars
// (replacing a list that is there). The line's segmentation list,
// FldLine::text, when it holds boxes, is the
// segmentation to choose from: its records in order are the base boxes, and
// a record's alternative chain (records of mark -2) holds merged boxes that
// start at it; boxes the segmentation left unread are read here. A line
// without boxes is segmented from its image. A line of kind kRubyLine
// (FldLine::flag, fld_line_kind.h) is read as LineKind::Ruby, and its
// characters are those rubyAllowed allows, in place of allowed: the layout
// library reads ruby with kinds of its own (the kana chosen for ruby), which
// the whole-field reading keeps to as the line segmentation did. Records are
// allocated with the layout library's allocator, as the layout library
// releases them.
//
// With Spacing::EuropeanWords (horizontal lines), the characters and their
// boxes are the language model's own reading of the line (one candidate
// each); the segmentation list and the line's ink are used only when it
// gives characters without boxes. The engine reports the text's own spacing
// as its results:
//  1. a space record (code 0x20, score 0, one candidate) between the words
//     of a line, as the language model divided them, spanning the gap
//     between the two words across the middle half of the line;
//  2. every line's paragraph-end flag, FldLine::lastLine (1 on the last line);
//  3. a space record without a rectangle (all edges 0) after a line that
//     does not end the field, does not end in a hyphen and whose end the
//     field's line-feed mode does not turn into a line feed (a line feed
//     follows every line in mode 1 and a paragraph's last line in mode 2,
//     outside table cells), so that the last word of one line and the first
//     of the next stay apart when the lines are joined.
int readFieldLines(RecognitionEngine& engine, const CPICT_INFO& image, Fld& field, Writing writing,
                   const CodeFilter& allowed, const CodeFilter& rubyAllowed, Spacing spacing = Spacing::None);

}  // namespace engine
