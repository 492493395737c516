// The recognition driver over field lists: fields and the cells of their
// group fields are read, brackets re-read, mean scores stored, poor lines
// dropped, and the text finished with spaces, paragraph ends and ruby.
#pragma once

#include <cstdint>
#include <vector>

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct RuledLineSet;
struct LayoutResult;

namespace ostrane {

// Mode of a run that leaves out the bracket pass, the mean scores and the
// poor-line pass.
inline constexpr int kRecognizeWithoutScoring = 100;

// Reads field, or each cell of a group field ('f'). Returns 1, 99 when the
// user stopped, or the first result below 1.
int recognizeFieldOrCells(Fld* field, const CPICT_INFO* image);
// The bracket pass over field, or the text cells of a group field; fields
// whose text-kind byte is 1 are skipped. 1, or the first result below 1.
int rerecognizeBracketsOf(Fld* field, const CPICT_INFO* image, const CPICT_INFO* grayImage);
// Spaces, paragraph ends and ruby merge for field, or each cell of a group
// field. 1, or the first result below 1.
int finishFieldText(Fld* field, const CPICT_INFO* image, const LayoutResult* layoutResult);

// Reads every field of the list (the cells of group fields included) after a
// stretch of the page was laid out again; unless mode is 100, re-reads
// brackets, stores the mean scores and removes poor lines and fields of
// fields that ask for it; then finishes the text.
//   fields        in/out: a field list (head)
//   image         in: the recognition image
//   layoutResult  in: separators for the space insertion; may be null
//   grayImage     in: the gray page for the bracket pass; may be null
// Returns 1, 99 when the user stopped, or the first failing result.
int recognizeFldTree(Fld* fields, const CPICT_INFO* image, LayoutResult* layoutResult, int mode,
                     const CPICT_INFO* grayImage);

// The small-field filter of the area layout: with x = 0.4 x the page's
// resolution, a text field ('d') of at most trunc(x) squared pixels is
// removed when it is below trunc(x / 10) squared, else read and removed when
// its mean score is above 1150. Larger fields stay.
// Returns 1, or the first failing recognition result.
int removeUnreadableSmallFlds(LayoutResult& result, const CPICT_INFO* image);

// Lays out the page, splits its text fields into one field per line, and
// reads them in order until a well read line of at least minChars
// characters is found (fields in table columns are passed over).
//   text          out: its characters as double-byte codes, high byte
//                 first, and a terminating zero
//   length        out: 2 x characters + 1
//   attributes    in: of the page area, or null for a text area whose
//                 direction its shape decides
//   layoutImage, recognitionImage, rules, closedImage  in: for the layout
// Returns 1 when a line was found (also at once without image data), 0 when
// none was or the layout failed, -111 when memory ran out, or a failing
// recognition result.
int recognizeFirstSentence(std::vector<std::uint8_t>& text, int& length, int minChars, const FldAttr* attributes,
                           CPICT_INFO* layoutImage, CPICT_INFO* recognitionImage, const RuledLineSet* rules,
                           CPICT_INFO* closedImage);

}  // namespace ostrane
