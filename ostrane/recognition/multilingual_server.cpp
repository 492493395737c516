#include "recognition/multilingual_server.h"
#include "recognition/multilingual_entries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "globalmem.h"
#include "records/library_state.h"  // for kPathCapacity, the caller's window
#include "records/module_folder.h"
#include "module.h"  // for LoadLibraryA, GetProcAddress
#include "recognition/rdriver_settings.h"  // for recogDisplayReduction
#include "recognition/recog_output.h"
#include "txb_request.h"

namespace ostrane {

namespace {

using namespace multilingual_entries;

constexpr WORD kFirstRequired = 2, kLastRequired = 9;
constexpr WORD kFirstOptional = 10, kLastOptional = 15;
constexpr WORD kSetImageOrdinal = 70;
constexpr WORD kInitServerOrdinal = 2, kStartDocOrdinal = 4, kEndDocOrdinal = 5, kRecognizeOrdinal = 6,
               kSetParamOrdinal = 7, kSetFontOrdinal = 11, kSetConfidenceOrdinal = 13;
// The layout library's mark in the request block: its records are laid out
// in layout mode.
constexpr std::int16_t kCallerIsLayout = 1;

struct Binding {
    HMODULE module = nullptr;
    FARPROC entries[kLastOptional + 1] = {};  // indexed by ordinal 2..15
    FARPROC setImage = nullptr;               // ordinal 70
};
Binding binding;

// Server parameters the library keeps and hands over before each layout.
struct ServerParameters {
    std::int32_t language = 0;  // English
    std::int16_t endMode = 0;   // text output after checking
    std::int16_t imageState = 0;
    std::int16_t learningModeIndex = -1;
    char learningFile[kPathCapacity] = {};
    std::int16_t confidence = 500;
    // A LOGFONTA record (five 32-bit fields, eight bytes, a 32-byte face
    // name), aligned as one; nothing in the library changes it.
    alignas(std::int32_t) std::uint8_t font[60] = {};
    bool initialised = false;
};
ServerParameters parameters;

template <typename Function>
Function entry(WORD ordinal) {
    return reinterpret_cast<Function>(binding.entries[ordinal]);
}

bool fileOpensForReading(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

int setServerParameters(HWND window) {
    const auto setParam = entry<SetParam>(kSetParamOrdinal);
    if (setParam == nullptr) return -1;
    return setParam(window, &parameters.language, &parameters.learningModeIndex, &parameters.endMode,
                    &parameters.imageState, parameters.learningFile, &parameters.confidence);
}

// Marks the server initialised only once it really was, so that a server
// bound later still gets its initialisation.
int initialiseServer(HWND window, const char* learningFolder, const char* workFolder) {
    if (const auto setFont = entry<SetFont>(kSetFontOrdinal)) setFont(reinterpret_cast<const LOGFONTA*>(parameters.font));
    if (const auto setConfidence = entry<SetConfidence>(kSetConfidenceOrdinal)) setConfidence(parameters.confidence);
    const auto init = entry<InitServer>(kInitServerOrdinal);
    if (init == nullptr) return -1;
    parameters.initialised = true;
    // The server finds its data itself: the program's folder is not told.
    return init(window, parameters.language, nullptr, parameters.endMode, parameters.imageState, learningFolder,
                workFolder);
}

}  // namespace

int bindMultilingualServer() {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s", kMultilingualServerFileName);
    if (!prependModuleFolder(libraryModule(), path, sizeof path)) return 0;
    return bindMultilingualServerFile(path);
}

int bindMultilingualServerFile(const char* path) {
    if (binding.module == nullptr) {
        if (path == nullptr || path[0] != '/' || !fileOpensForReading(path)) return 0;
        binding.module = LoadLibraryA(path);
        if (binding.module == nullptr) return 0;
    }
    for (WORD ordinal = kFirstRequired; ordinal <= kLastRequired; ++ordinal) {
        binding.entries[ordinal] = GetProcAddress(binding.module, MAKEINTRESOURCE(ordinal));
        if (binding.entries[ordinal] == nullptr) return 0;
    }
    for (WORD ordinal = kFirstOptional; ordinal <= kLastOptional; ++ordinal) {
        binding.entries[ordinal] = GetProcAddress(binding.module, MAKEINTRESOURCE(ordinal));
    }
    binding.setImage = GetProcAddress(binding.module, MAKEINTRESOURCE(kSetImageOrdinal));
    return binding.setImage != nullptr ? 1 : 0;
}

int unbindMultilingualServer(int) {
    binding = Binding{};
    return 0;
}

HMODULE multilingualServerModule() { return binding.module; }

int initMultilingualServerOnce(HWND window, const char*, const char* learningFolder, const char* workFolder) {
    // The parameters go over on every call: the server's dialog may have
    // changed its own copy since.
    const int result = setServerParameters(nullptr);
    if (parameters.initialised) return result;
    return initialiseServer(window, learningFolder, workFolder);
}

int txbStartDoc(HWND window) {
    const auto start = entry<StartDoc>(kStartDocOrdinal);
    return start != nullptr ? start(window) : -1;
}

int txbEndDoc() {
    const auto end = entry<EndDoc>(kEndDocOrdinal);
    return end != nullptr ? end() : -1;
}

int txbSetImage(const std::uint8_t* bits, int width, int height, int dpi) {
    const auto setImage = reinterpret_cast<SetImage>(binding.setImage);
    return setImage != nullptr ? setImage(bits, width, height, dpi) : -1;
}

int txbRecognize(HWND window, Fld* first, int count, HGLOBAL request, std::int16_t* areaCounter,
                 std::int16_t language, std::int32_t flags) {
    const auto recognize = entry<Recognize>(kRecognizeOrdinal);
    if (recognize == nullptr) return -1;
    return recognize(window, first, static_cast<std::int16_t>(count), request, areaCounter, language, flags);
}

int fillTxbRequest(HGLOBAL request, int width, int height, int dpi) {
    auto* block = static_cast<TxbRequest*>(GlobalLock(request));
    if (block == nullptr) return -1;
    const RecogOutput& out = recogOutput();
    block->callerKind = kCallerIsLayout;
    block->languageLow = static_cast<std::uint8_t>(parameters.language);
    block->dpi = static_cast<std::int16_t>(dpi);
    block->pageWidth = static_cast<std::int16_t>(width);
    block->pageHeight = static_cast<std::int16_t>(height);
    block->statusDisplay = static_cast<std::int16_t>(out.statusDisplay);
    block->callerWindow = libraryState().callerWindow;
    // The layout images are not global memory blocks here: nothing for the
    // server to unlock.
    block->pageImage = nullptr;
    block->reduction = static_cast<std::int16_t>(recogDisplayReduction());
    block->userByte = out.userByte;
    block->hyphenJoining = out.hyphenJoining ? 1 : 0;
    block->records = out.records + out.recordCount;
    block->highestRect = static_cast<std::int16_t>(out.rectCount);
    block->recordCount = static_cast<std::int16_t>(out.recordCapacity - out.recordCount);
    block->rects = out.rects;
    block->rectCount = static_cast<std::int16_t>(out.rectCapacity - out.rectCount);
    GlobalUnlock(request);
    return 0;
}

void takeTxbCounts(HGLOBAL request) {
    const auto* block = static_cast<const TxbRequest*>(GlobalLock(request));
    if (block == nullptr) return;
    recogOutput().recordCount += block->recordCount;
    recogOutput().rectCount += block->rectCount;
    GlobalUnlock(request);
}

}  // namespace ostrane
