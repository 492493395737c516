// The Japanese engine: the entry points over one recognition engine of the
// core, restricted by pemblor's current character kinds.
#include "kerravin.h"

#include "cpict_info.h"          // for CPICT_INFO
#include "field_records.h"       // for readFieldLines
#include "fld.h"                 // for Fld
#include "module.h"              // for VARNEL_ORDINAL_TABLE
#include "pemblor.h"             // for pemblorKindOfCode, kind flags
#include "recog_target_filter.h"  // for recogTargetFilter
#include "recg.h"                // for Recg
#include "recg_io.h"             // for boxOfRecord, writeReading
#include "recognition_engine.h"  // for RecognitionEngine
#include "source_page.h"         // for setSourcePage

VARNEL_ORDINAL_TABLE({3, "Rcg_OpenEngine"}, {5, "Rcg_RecognizeBox"}, {6, "Rcg_RecognizeField"}, {9, "Rcg_CloseEngine"},
                     {24, "Rcg_RecognizeCharBits"}, {30, "Rcg_OpenRuntime"}, {31, "Rcg_CloseRuntime"},
                     {32, "Rcg_IsRuntimeOpen"}, {34, "Rcg_RecognizeCharBitsKind"});

namespace {

constexpr int kDictionaryUnreadable = -121;

// Set when the engine's state is destroyed at exit. The layout library
// releases the run-time set-up when it is unloaded, which comes later: by
// then there is nothing left to release, and the state must not be touched.
bool stateDestroyed = false;

struct EngineState {
    engine::RecognitionEngine recogniser{{engine::Script::Japanese, {"IPAMincho", "IPAGothic"}, "jpn", "jpn_vert"}};
    int kind = kDefaultEngineKind;
    // Kind flags of ruby lines in field readings (Rcg_SetRubyCharKind).
    int rubyKinds = kKindHiragana | kKindKatakana;
    ~EngineState() { stateDestroyed = true; }
};

EngineState& state() {
    static EngineState engineState;
    return engineState;
}

engine::CodeFilter kindTargets(int kinds) {
    if ((kinds & 0x3F) == 0) return recogTargetFilter();
    return [kinds](std::uint16_t code) {
        // Ask pemblor with the restriction selected for this call only.
        return (pemblorKindOfCode(code) & kinds) != 0;
    };
}

int recognizeBits(const std::uint8_t* bits, int widthInBits, int height, const RECT* box, std::uint16_t* codes,
                  const engine::CodeFilter& allowed, int limit) {
    if (!bits || widthInBits < 8 || height < 1 || !box || !codes || limit < 1) return 0;
    const auto reading = state().recogniser.readBox(engine::imageOverBits(bits, widthInBits, height),
                                                    {box->left, box->top, box->right, box->bottom}, 0, allowed);
    return reading ? engine::copyCodes(*reading, codes, limit) : 0;
}

}  // namespace

extern "C" {

int Rcg_OpenEngine(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                   const char*, const char*, const char* const*, const char* const*, int, const char*, const char*,
                   const char*, const char*, int) {
    return state().recogniser.open() ? 1 : kDictionaryUnreadable;
}

int Rcg_CloseEngine() {
    if (stateDestroyed) return 1;
    state().recogniser.close();
    return 1;
}

int Rcg_OpenRuntime(const char*) {
    engine::RecognitionEngine& recogniser = state().recogniser;
    if (!recogniser.isOpen() && !recogniser.open()) return 0;
    return recogniser.prepareLater() ? 1 : 0;
}

int Rcg_CloseRuntime() {
    if (stateDestroyed) return 1;
    state().recogniser.release();
    return 1;
}

int Rcg_IsRuntimeOpen() { return state().recogniser.isPrepared() ? 1 : 0; }

int Rcg_RecognizeBox(const CPICT_INFO* image, Recg* record, const FldLine* line, int) {
    if (!image || !record) return 0;
    engine::RecognitionEngine& recogniser = state().recogniser;
    const auto reading = recogniser.readBox(*image, engine::boxOfRecord(*record), engine::lineCharSize(line), recogTargetFilter());
    if (!reading) return 0;
    engine::writeReading(*record, *reading, engine::imageDpi(*image), *recogniser.classifier());
    return 1;
}

int Rcg_RecognizeField(const CPICT_INFO* image, Fld* field, std::int32_t, int direction) {
    if (!image || !field) return 0;
    return engine::readFieldLines(state().recogniser, *image, *field,
                                  direction == 2 ? engine::Writing::Vertical : engine::Writing::Horizontal,
                                  recogTargetFilter(), kindTargets(state().rubyKinds));
}

int Rcg_RecognizeCharBits(const std::uint8_t* bits, int widthInBits, int height, const RECT* box, std::uint16_t* codes,
                          int limit) {
    return recognizeBits(bits, widthInBits, height, box, codes, recogTargetFilter(), limit);
}

int Rcg_RecognizeCharBitsKind(const std::uint8_t* bits, int widthInBits, int height, const RECT* box,
                              std::uint16_t* codes, int kinds, int limit) {
    return recognizeBits(bits, widthInBits, height, box, codes, kindTargets(kinds), limit);
}

int Rcg_SetSourcePage(const CPICT_INFO* gray, double enlargement) {
    engine::setSourcePage(gray, enlargement);
    return 1;
}

int Rcg_SetRubyCharKind(int kinds) {
    state().rubyKinds = kinds;
    return 1;
}

int SetRcgEngin(int kind) {
    const int previous = state().kind;
    state().kind = kind;
    return previous;
}

int GetRcgEngin() { return state().kind; }

// The shape classifier reads Japanese and European characters alike and
// measures every box at its own size: neither setting changes a reading.
int setMixedGrade(int) { return 1; }
int setRecogCharZoom(int) { return 1; }

}  // extern "C"
