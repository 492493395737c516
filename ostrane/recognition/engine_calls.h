// What line segmentation and the recognition driver ask of the engines, as
// one table of function pointers: single-box and whole-field recognition of
// the Japanese, GBK and English engines, and pemblor's character-size and
// character-kind rules. A process-wide table is wired to the real engines;
// tests install a scripted engine in its place.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Fld;
struct FldLine;
struct Recg;

namespace ostrane {

struct EngineCalls {
    // Japanese engine, ordinal 5: fills record's result from the image inside
    // its rectangle. 1, or 0 and below on failure.
    int (*recognizeBox)(const CPICT_INFO* image, Recg* record, const FldLine* line, int mode);
    // GBK engine, ordinal 5, used while a GBK language is set.
    int (*recognizeBoxGbk)(const CPICT_INFO* image, Recg* record, const FldLine* line);
    // English engine: one box of European text.
    int (*recognizeEnglishChar)(const CPICT_INFO* image, Recg* record, int mode);
    // Japanese engine, ordinal 6: reads every line of a field from its
    // segmentation list (FldLine::text) into its result list (FldLine::chars).
    int (*recognizeField)(const CPICT_INFO* image, Fld* field, std::int32_t flags, int direction);
    // GBK engine, ordinal 6.
    int (*recognizeFieldGbk)(const CPICT_INFO* image, Fld* field);
    // Japanese engine: the kind flags its field reading reads ruby lines
    // with, in place of the restriction of the other lines.
    int (*setRubyCharKind)(int kinds);

    // Size rules: 1 when the recognised character of box fits the line.
    int (*chkCharSize)(const Recg* box, const FldLine* line, int tolerance);
    int (*chkCharHSize)(const Recg* box, const FldLine* line, int tolerance);
    int (*chkCharVSize)(const Recg* box, const FldLine* line, int tolerance);
    // The full character cell a code of this box size stands for.
    int (*getStdWidth)(std::uint16_t code, int width);
    int (*getStdHeight)(std::uint16_t code, int height);
    int (*isStableSizeChar)(std::uint16_t code);
    // 1 when the code can be the left ('L') or right ('R') half of a split character.
    int (*isHorizontalRadical)(std::uint16_t code, int side);
    // Puts code first among box's candidates.
    int (*setcode2cand)(Recg* box, std::uint16_t code);
    // Restricts what the engines may answer.
    int (*setRecogCharKind)(std::int16_t kinds, std::int16_t tableNumber);
};

// The table every caller goes through.
const EngineCalls& engineCalls();
// The table of the real engines.
const EngineCalls& realEngineCalls();
// Puts calls in place of the current table and returns the one it replaced,
// so that the caller can put it back.
EngineCalls installEngineCalls(const EngineCalls& calls);

}  // namespace ostrane
