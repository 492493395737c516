/*
 * Loads two engine libraries from the server's folder and turns their numbered exports into typed
 * function pointers. kernel() binds the multilingual engine on its first call and returns the same
 * table afterwards; japaneseRuntime() does this for the three run-time calls of the Japanese
 * engine. They differ on a missing entry: the first table gets a function that can still be
 * called, the second keeps null, so its users test a pointer before calling it.
 */
#include "kernel.h"

#include "module.h"  // for LoadLibraryA, GetProcAddress
#include "server_state.h"

namespace tessoran {

namespace {

// The answer of an entry point that the engine file does not have; the
// arguments are not touched.
template <typename... Args>
RECERR missingEntry(Args...) {
    return REC_ENGINE_ERR;
}

// Args is deduced from the field passed as entry, so the cast and missingEntry take exactly the
// signature declared in Kernel. An ordinal carries no type, so a wrong declaration there is not
// noticed here.
template <typename... Args>
void bind(HMODULE module, RECERR (*&entry)(Args...), WORD ordinal) {
    FARPROC found = module != nullptr ? GetProcAddress(module, MAKEINTRESOURCE(ordinal)) : nullptr;
    entry = found != nullptr ? reinterpret_cast<RECERR (*)(Args...)>(found) : &missingEntry<Args...>;
}

Kernel bindKernel() {
    const std::string path = moduleFolder() + "/" + kKernelFileName;
    // Without a folder the path would be "/libkernelapi.so", in the root directory, so nothing is
    // loaded and each field gets missingEntry. The handle is not released, because the bound
    // pointers stay in use.
    HMODULE module = moduleFolder().empty() ? nullptr : LoadLibraryA(path.c_str());
    Kernel k{};
    bind(module, k.openImgFile, kOrdinalOpenImgFile);
    bind(module, k.getImgFilePageCount, kOrdinalGetImgFilePageCount);
    bind(module, k.loadImg, kOrdinalLoadImg);
    bind(module, k.closeImgFile, kOrdinalCloseImgFile);
    bind(module, k.freeImg, kOrdinalFreeImg);
    bind(module, k.deleteAllZones, kOrdinalDeleteAllZones);
    bind(module, k.getZoneCount, kOrdinalGetZoneCount);
    bind(module, k.insertZone, kOrdinalInsertZone);
    bind(module, k.getZoneInfo, kOrdinalGetZoneInfo);
    bind(module, k.setLanguages, kOrdinalSetLanguages);
    bind(module, k.setProgressSetup, kOrdinalSetProgressSetup);
    bind(module, k.setProgressCallback, kOrdinalSetProgressCallback);
    bind(module, k.recognize, kOrdinalRecognize);
    bind(module, k.getLetters, kOrdinalGetLetters);
    bind(module, k.convertUnicode2CodePage, kOrdinalConvertUnicode2CodePage);
    bind(module, k.getCurrentCodePage, kOrdinalGetCurrentCodePage);
    bind(module, k.getNextCodePage, kOrdinalGetNextCodePage);
    bind(module, k.getCodePageAlias, kOrdinalGetCodePageAlias);
    bind(module, k.selectCodePage, kOrdinalSelectCodePage);
    bind(module, k.free, kOrdinalFree);
    bind(module, k.freeRecognitionData, kOrdinalFreeRecognitionData);
    return k;
}

// The Japanese engine's run-time entry points.
constexpr WORD kOpenRuntime = 30, kCloseRuntime = 31, kIsRuntimeOpen = 32;
constexpr const char* kJapaneseEngineFile = "libkerravin.so";

struct JapaneseRuntime {
    int (*open)(const char* folder) = nullptr;
    int (*close)() = nullptr;
    int (*isOpen)() = nullptr;
};

const JapaneseRuntime& japaneseRuntime() {
    static const JapaneseRuntime runtime = [] {
        JapaneseRuntime r;
        // An early return leaves all three pointers null, which the functions below read as no
        // Japanese engine.
        if (moduleFolder().empty()) return r;
        HMODULE module = LoadLibraryA((moduleFolder() + "/" + kJapaneseEngineFile).c_str());
        if (module == nullptr) return r;
        r.open = reinterpret_cast<int (*)(const char*)>(GetProcAddress(module, MAKEINTRESOURCE(kOpenRuntime)));
        r.close = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCE(kCloseRuntime)));
        r.isOpen = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCE(kIsRuntimeOpen)));
        return r;
    }();
    return runtime;
}

}  // namespace

const Kernel& kernel() {
    static const Kernel bound = bindKernel();
    return bound;
}

void openJapaneseRuntimeIfClosed() {
    const JapaneseRuntime& runtime = japaneseRuntime();
    if (runtime.isOpen != nullptr && runtime.open != nullptr && runtime.isOpen() == 0)
        runtime.open(moduleFolder().c_str());
}

// The second step asks isOpen again, so open is called only when the runtime reports 0 after the
// close.
void reopenJapaneseRuntime() {
    if (japaneseRuntime().close != nullptr) japaneseRuntime().close();
    openJapaneseRuntimeIfClosed();
}

}  // namespace tessoran
