// The multilingual engine (KernelAPI) as the server calls it: loaded at run
// time from the server's folder and bound by ordinal. A call whose entry
// point is missing answers REC_ENGINE_ERR, so that a missing or partial
// engine fails cleanly instead of crashing.
#pragma once

#include "kernelapi.h"  // for RECERR, ZONE, LETTER, HPAGE, the ordinals

namespace tessoran {

inline constexpr const char* kKernelFileName = "libkernelapi.so";

struct Kernel {
    RECERR (*openImgFile)(const char*, HIMGFILE*, int, int);
    RECERR (*getImgFilePageCount)(HIMGFILE, int*);
    RECERR (*loadImg)(int, HIMGFILE, HPAGE*, int);
    RECERR (*closeImgFile)(HIMGFILE);
    RECERR (*freeImg)(HPAGE);
    RECERR (*deleteAllZones)(HPAGE);
    RECERR (*getZoneCount)(HPAGE, int*);
    RECERR (*insertZone)(HPAGE, int, const ZONE*, int);
    RECERR (*getZoneInfo)(HPAGE, int, ZONE*, int);
    RECERR (*setLanguages)(int, const std::int32_t*);
    RECERR (*setProgressSetup)(int, int);
    RECERR (*setProgressCallback)(int, KernelProgressCallback, void*);
    RECERR (*recognize)(int, HPAGE, const char*);
    RECERR (*getLetters)(HPAGE, int, LETTER**, int*);
    RECERR (*convertUnicode2CodePage)(int, std::uint16_t, char*, int*);
    RECERR (*getCurrentCodePage)(char*, int);
    RECERR (*getNextCodePage)(char*, int);
    RECERR (*getCodePageAlias)(const char*, char*, int, int*);
    RECERR (*selectCodePage)(int, const char*);
    RECERR (*free)(void*);
    RECERR (*freeRecognitionData)(HPAGE);
};

// The engine's entry points; bound on first use from the file beside the
// library (entries the file lacks, or all when it is missing, answer
// REC_ENGINE_ERR).
const Kernel& kernel();

// The Japanese engine's run-time set-up, which the server opens from its own
// folder when it is not open, and reopens when the end mode changes. Nothing
// happens when the Japanese engine is not beside the library.
void openJapaneseRuntimeIfClosed();
void reopenJapaneseRuntime();

}  // namespace tessoran
