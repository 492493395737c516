/*
 * Keeps the engine table in use, at first a copy of the constant real one. Callers get a reference
 * to it, so a newly installed table shows through references taken earlier.
 */
#include "recognition/engine_calls.h"

#include "fandrel.h"   // for recognizeEnglishChar
#include "kerravin.h"  // for Rcg_RecognizeBox, Rcg_RecognizeField, Rcg_SetRubyCharKind
#include "pemblor.h"   // for the size and kind rules
#include "sorvath.h"   // for Gbk_RecognizeBox, Gbk_RecognizeField

namespace ostrane {

namespace {

// Entries are matched by position and must follow the member order of EngineCalls; the three
// chkChar functions share one signature, so swapping them would still compile.
constexpr EngineCalls kRealEngineCalls{
    Rcg_RecognizeBox,    Gbk_RecognizeBox, recognizeEnglishChar, Rcg_RecognizeField, Gbk_RecognizeField,
    Rcg_SetRubyCharKind, chkCharSize,      chkCharHSize,         chkCharVSize,       getStdWidth,
    getStdHeight,        isStableSizeChar, isHorizontalRadical,  setcode2cand,       setRecogCharKind,
};

EngineCalls current = kRealEngineCalls;

}  // namespace

const EngineCalls& engineCalls() { return current; }

const EngineCalls& realEngineCalls() { return kRealEngineCalls; }

EngineCalls installEngineCalls(const EngineCalls& calls) {
    const EngineCalls previous = current;
    current = calls;
    return previous;
}

}  // namespace ostrane
